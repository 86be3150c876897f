// The personalised-menus dialog: the customisable tools of the main window's
// toolbar control in two lists, hidden on the left and shown on the right;
// moves act on the live toolbar at once, and the hidden list is saved to
// TRV.INI when the user confirms on closing.
#pragma once

#include <QDialog>

#include <array>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace toolbars {

class PersoMenu : public QDialog {
    Q_OBJECT

public:
    explicit PersoMenu(QWidget* parent = nullptr);

    // Controls.
    QTreeWidget* ListView1 = nullptr;       // tools shown
    QTreeWidget* ListView2 = nullptr;       // tools hidden by the user
    std::array<QPushButton*, 5> Command1{}; // 0 hide, 1 show, 4 close; 2 and 3 unused

    // Handlers.
    void Form_Load();
    void Command1_Click(int index);
    void ListView1_GotFocus();
    void ListView2_GotFocus();

    bool Changed = false; // a move since the opening or the last save

    // Columns of a list entry: the shown text, then three of width 0.
    enum Column { ShownText = 0, Index = 1, IconIndex = 2, TheID = 3 };

    // The close box and Escape: the refreshes, no question, nothing written.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPersoMenuCaptions();
    void FillHiddenToolsList();
    void WriteHiddenToolsList();
    void ApplyHiddenToolsList();
    // Moves the selected entries of `from` to `to`; the tools are hidden or shown.
    void MoveSelected(QTreeWidget* from, QTreeWidget* to, bool hide);
    // The refreshes every way of closing runs once.
    void RefreshAfterClosing();
    bool closingFromCode_ = false;
};

} // namespace toolbars
