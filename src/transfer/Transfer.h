// The update-from-databases dialog: the article bases the price update of the
// whole estimate draws on, the keys lines are matched on and the fields
// rewritten. Its OK leaves them in Update.TMP of the temporary folder.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace transfer {

// Update.TMP of the temporary folder.
QString UpdateParameterPath();

class Transfer : public QDialog {
public:
    explicit Transfer(QWidget* parent = nullptr);

    // Buttons of Command1: moves between the lists, OK and cancel.
    enum Command : int {
        MoveSelected = 0,
        MoveSelectedBack = 1,
        MovePlain = 2,
        MoveAllBack = 3,
        Confirm = 4,
        Cancel = 5,
        MoveDatedSupplier = 6,
        MoveDatedOther = 7,
    };
    // Kinds of base (the item's icon): plain, dated in directory 9, dated in directory 10.
    enum BaseKind : int { PlainBase = 1, DatedSupplierBase = 2, DatedOtherBase = 3 };

    QTreeWidget* ListView1 = nullptr; // available bases
    QTreeWidget* ListView2 = nullptr; // chosen bases
    std::array<QPushButton*, 8> Command1{};
    // SSDesigID, SSReferID, SSFamiID, SSFournID, SSChampID and their rewrite boxes SSDesigUPG ...
    std::array<QCheckBox*, 5> KeyBoxes{};
    std::array<QCheckBox*, 5> RewriteBoxes{};
    std::array<QCheckBox*, 11> SSCheck1{};
    QPushButton* Command2 = nullptr; // the user-column chooser
    QTimer Timer1{this};             // the automatic modes
    QTimer Timer2{this};             // fills the lists
    // The three 40-character parts of the user-column mask.
    QString EmOneToForty, EmFortyOneToEighty, EmEightyOneToEnd;

    void Command1_Click(int index);
    void KeyBox_Click(int index);
    void RewriteBox_Click(int index);
    void SSCheck1_Click(int index);
    void MsgUPGWarning();
    void FillDatabaseLists();
    void Timer1_Timer();

private:
    void MoveItems(QTreeWidget& from, QTreeWidget& to, const std::function<bool(int kind, bool selected)>& take);
    bool WriteUpdateParameters();
    bool upgradeConfirmed_ = false;
    bool automaticRun_ = false;
};

} // namespace transfer
