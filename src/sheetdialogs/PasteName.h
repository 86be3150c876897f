// The paste-name dialog over the environment workbook (DialogParam4 empty) or
// into the bordereau ("INBORDEREAU"). Name mode: the chosen name is entered as
// "=" + name in the environment's active cell, or the bordereau's from the
// estimate workbook's names. Binding mode (DialogParam5 "TOWRITE"): the list offers
// "WRITE_" + each estimate variable, and the chosen name is defined in the
// estimate and environment workbooks as the reference in DialogParam6.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace sheet {
class Sheet;
class Workbook;
struct CellRef;
} // namespace sheet

namespace sheetcommands {

// A defined name "WRITE_" + a variable's name binds that variable to a cell.
inline const QString WriteNamePrefix = QStringLiteral("WRITE_");

class PasteName : public QDialog {
public:
    // `markModified` marks the estimate modified after a change.
    PasteName(sheet::Workbook& environment, sheet::Workbook& estimate, std::function<void()> markModified,
              QWidget* parent = nullptr);

    QListWidget* List1;    // sorted
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void FillNames();
    // The workbook whose names the list offers.
    sheet::Workbook& NamesSource() const;

    sheet::Workbook& environment_;
    sheet::Workbook& estimate_;
    std::function<void()> markModified_;
    bool binding_ = false;
    bool intoBordereau_ = false;
    bool inGroups_ = false;       // a group's calculation workbook
    bool nothingToOffer_ = false; // told at load; the dialog closes as soon as it shows
};

// The cell a variable is bound to: the selection of `s` when it is a single
// cell; otherwise warning 1415 and nothing.
std::optional<sheet::CellRef> SingleSelectedCell(const sheet::Sheet& s);

// The dialog over a workbook of another window (a group's calculation
// workbook, a line's workbook): a name into its current sheet's active cell, or
// (`binding`) a "WRITE_" variable bound to that cell. `destination` goes in DialogParam4.
void PasteNameInOtherWorkbook(sheet::Workbook& book, bool binding, QWidget* owner,
                              const QString& destination = QStringLiteral("INGROUPS"));

// Shows PasteName in binding mode through `runModal` for cell `at` of `s`
// (DialogParam4 `destination`, DialogParam6 the cell's absolute reference);
// the three dialog parameters are cleared afterwards.
void BindCellToVariable(const QString& destination, const sheet::Sheet& s, const sheet::CellRef& at,
                        sheet::Workbook& environment, sheet::Workbook& estimate, std::function<void()> markModified,
                        const std::function<void(QDialog&)>& runModal);

} // namespace sheetcommands
