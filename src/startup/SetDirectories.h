// The database directories dialog: the ten numbered directories of the article,
// group and discount databases, their roles, and the current one.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

#include <array>

class QPushButton;
class QTimer;
class QTreeWidget;

namespace startup {

class SetDirectories : public QDialog {
    Q_OBJECT

public:
    explicit SetDirectories(QWidget* parent = nullptr);

    // Controls.
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 4> Button{};
    QList<QIcon> ImageList1;
    QTimer* Timer1 = nullptr;

    // Handlers.
    void Form_Load();
    void Button_Click(int index);
    void ListView1_Click();
    void ListView1_DblClick();
    void ListView1_KeyPress(int keyAscii);
    void Timer1_Timer();

    // The dialog's copy of DatabaseDirectories 0 to 10.
    std::array<QString, 11> WorkingDirectories;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDirectoriesCaptions();
    // Number 1..10 of the selected row.
    int SelectedDirectory() const;
    void ShowRow(int n);
    void ChangeSelectedFolder();
};

} // namespace startup
