// A picker list of the minute: the codes of the supply kinds, labour kinds,
// currencies or of a user list, laid over the minute cell being edited.
#pragma once

#include <QListWidget>
#include <QString>

namespace minute {

// Kinds of picker list: 20..37 are the user lists of environment pages 20..37.
enum PickerListKind : int {
    CurrencyPicker = 4,
    HoursPicker = 5,
    SupplyPicker = 6,
    FirstUserListPicker = 20,
    LastUserListPicker = 37
};

// The code a picked item stands for: two digits for a kind or currency, three for a
// user list; with names first the code is the one in brackets at the item's end.
QString PickedCode(const QString& item, bool userList, bool nameFirst);

// The first of the first `limit` entries whose code is the code shown in `cellText`
// (same cutting as PickedCode); -1 when the cell shows no code above 0.
int PreselectedEntry(const QStringList& entries, const QString& cellText, bool userList, bool nameFirst, int limit);

// The list's height in twips for `count` entries: 190 per entry and one more, 380 to 1500.
int PickerListHeight(int count);

// Arrow keys move through the list; Enter, Space or a click picks the highlighted
// item; Escape, a right click or the loss of the focus closes it without a pick.
// Any other key beeps.
class MinutePickerList : public QListWidget {
    Q_OBJECT

public:
    explicit MinutePickerList(QWidget* parent = nullptr);

Q_SIGNALS:
    void Picked(const QString& item);
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pickCurrent();
};

} // namespace minute
