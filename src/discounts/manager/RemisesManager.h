// The discount manager: the supplier entries of the discount base remises.rem
// of directory 9, the discount table of the one shown (grouped by the first
// characters of the families), the firm's own entries, the exchange of a table
// with workbooks and its print. The window edits a copy of the table in its
// sheet; each save writes it in a short transaction of its own workspace.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace discounts {

// Columns of the discount table.
enum TableColumn : int {
    CodeColumn = 1,
    FamilyColumn = 2,
    DiscountColumn = 3,
    MonthBeforeColumn = 4,
    LabelColumn = 5,
    SecondLabelColumn = 6,
    // Each row's own values while rows are grouped.
    OwnFamilyColumn = 202,
    OwnDiscountColumn = 203,
    OwnMonthBeforeColumn = 204,
    OwnLabelColumn = 205,
    OwnSecondLabelColumn = 206,
};
inline constexpr int FirstTableRow = 3;
inline constexpr int LastOwnTableRow = 2000;
// The second label of every row of an own table.
inline const QString OwnTableMark = QStringLiteral("PRIVATE DATABASE USE");

// The list's icons.
enum EntryIcon : int { OwnTableIcon = 1, SupplierIcon = 2, NewerBaseIcon = 3, NoBaseIcon = 4 };

class RemisesManager : public QDialog {
public:
    explicit RemisesManager(QWidget* parent = nullptr);
    ~RemisesManager() override;

    // The list (name, month and year, code; the icon number as the item's user data).
    QTreeWidget* ListView1 = nullptr;
    sheet::SheetView* HeaderSheet = nullptr; // a supplier table's header
    sheet::SheetView* TableSheet = nullptr;  // the discount table
    QSlider* Slider1 = nullptr;
    QLabel* Label1 = nullptr;      // an entry without its header row
    QGroupBox* SSFrame1 = nullptr; // the header's frame
    // Save, close, copy, paste, clear, print, show-all, previous month, new, delete, import, export.
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr,
                *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr, *Command9 = nullptr,
                *Command10 = nullptr, *Command11 = nullptr, *Command12 = nullptr;
    // The own entry's panel: name, code, month, year, origin, comment; save and cancel creation.
    QGroupBox* SSPanel1 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr;
    QPushButton *Command13 = nullptr, *Command14 = nullptr;

    // The discount base opened and listed (the window's timer, 250 ms after it opens).
    void OpenDiscountBase();
    void ListSupplierCodes();
    // The selected entry shown, after the unsaved-edits question.
    void ListView1_Click();
    bool ReadOnly() const { return readOnly_; }
    bool OwnTable() const { return ownTable_; }
    QString SelectedCode() const { return selectedCode_; }

    // Buttons.
    void Command1_Click();  // save the table
    void Command3_Click();  // copy
    void Command4_Click();  // paste
    void Command5_Click();  // clear
    void Command6_Click();  // print
    void Command7_Click();  // show all families
    void Command8_Click();  // previous month's discounts
    void Command9_Click();  // new own entry
    void Command10_Click(); // delete the own entry
    void Command11_Click(); // import a workbook
    void Command12_Click(); // export to a workbook
    void Command13_Click(); // save the own entry's header
    void Command14_Click(); // cancel the creation
    void Command2_Click();  // close

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct EntryHeader;
    void SetManagerCaptions();
    void BuildLayout();
    dao::Database OpenBase(bool readOnly);
    // Runs `write` on the base in a transaction of the window's workspace; false, after
    // saying so, when it failed (nothing written).
    bool WriteInTransaction(const std::function<void(dao::Database&)>& write);
    bool AskUnsavedEdits();
    void ShowHeaderSheet(const EntryHeader& header, int icon);
    void FillPanel(const EntryHeader& header);
    void FillTable();
    void GroupRows();
    void CarryEdit(int row, const QString& entry);
    void TableEndEdit(QString& entry, int& cancel);
    void TableKeyDown(int& keyCode, int& shift);
    void TableSelChange();
    bool RowsGrouped() const;
    void MarkEdited();
    void SetPanelEnabled(bool on);
    void PanelChanged();
    void SelectListed(const QString& name);
    int LastTableRow() const;

    dao::Workspace workspace_;
    QString path_;
    bool readOnly_ = false;
    bool ownTable_ = false;
    bool showAll_ = false;
    bool ready_ = false;
    bool failed_ = false;
    bool filling_ = false;
    bool creating_ = false;
    bool closing_ = false;
    bool ctrlHeld_ = false; // from a Ctrl key down to a key released alone: no cell edit starts
    QString selectedCode_;
    QString selectedName_; // the list's text of the shown entry
    QString shownDatabaseName_;
    int lastFilledRow_ = FirstTableRow - 1;
};

} // namespace discounts
