// The formula editor: a sheet laid out like the minute's, where a column or
// group formula is typed with the minute's column letters, or where the whole
// layout is previewed and exchanged with formula set files (.PFM).
#pragma once

#include "estimate/columns/DefinerWork.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace columns {

class MinutesAttrib;

class FormulaEditor : public QDialog {
    Q_OBJECT

public:
    enum class Mode { ColumnFormula, GroupFormula, FormulaSet };
    // Formula kinds of a column formula: none, "@" (the total sums the lines), "#" (the total row's own).
    enum FormulaKind { PlainFormula = 0, SumMark, TotalMark };

    // `editedSlot`: the slot whose formula is edited (none in FormulaSet mode).
    FormulaEditor(MinutesAttrib& definer, Mode mode, int editedSlot, QWidget* parent = nullptr);
    ~FormulaEditor() override;

    // --- controls
    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // apply
    QPushButton* Command2 = nullptr; // close
    QPushButton* Command3 = nullptr; // OK (formula sets)
    QPushButton* Command4 = nullptr; // cancel (formula sets)
    QPushButton* Command5 = nullptr; // open a set
    QPushButton* Command6 = nullptr; // save a set
    QPushButton* Command7 = nullptr; // information
    QLabel* Label1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};

    // The editor's copy of the layout (FormulaEditorColumns and the rest).
    const DefinerWork& Columns() const { return columns_; }
    // The editor-sheet column of the edited slot (4 when it has none).
    int FormulaColumn() const { return formulaColumn_; }
    sheet::Workbook& Book() { return *book_; }
    // Apply handed a formula to the definer; OK wrote an opened set back.
    bool Applied() const { return applied_; }
    bool Validated() const { return validated_; }

    // --- handlers
    void Command1_Click();
    void Command3_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void F1Book1_EndEdit(QString& editString, int& cancel);
    // Lays the editor sheet out from the editor's copy.
    void BuildTheCols();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PrepareFormulaCell();
    void SetEditing(bool editing);
    bool ChooseSetFile(bool save, QString& path);
    void SetSetCaption(const QString& path);

    MinutesAttrib& definer_;
    Mode mode_;
    int editedSlot_;
    DefinerWork columns_;
    std::unique_ptr<sheet::Workbook> book_;
    int formulaColumn_ = 0;
    int descriptionColumn_ = 0;
    bool resetPositions_ = false;
    bool applied_ = false;
    bool validated_ = false;
    bool setOpened_ = false;
    bool editStarted_ = false;
    bool kindsOffered_ = false; // the formula kinds are offered (a user column's formula)
};

} // namespace columns
