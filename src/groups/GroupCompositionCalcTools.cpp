// The calculation group's tools on its sheet 1: find and replace, names
// pasted into a cell and estimate variables bound to a cell.
#include "groups/GroupComposition.h"
#include "groups/GroupWorkbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/PasteName.h"
#include "sheetdialogs/SheetReplace.h"
#include "startup/Globals.h"

#include <optional>

namespace groups {

using startup::Text;

// This text has a place for the number of replacements.
constexpr int ReplacedCount = 9118;

void GroupComposition::FindAndReplaceInGroupCalc()
{
    // The workbook is tested before anything is touched: outside edit mode, or away from sheet 1
    // of a calculation group, the command does nothing.
    sheet::Workbook& book = F1BookGROUP1->workbook();
    if (!host_.InEditMode() || !IntelliGroup || book.currentSheet() != CalcSheet)
        return;
    F1BookGROUP1->abandonEdit();
    sheet::Sheet& calc = book.sheet(CalcSheet);
    // Recalculation is held back while the dialog changes cells, then done once for the whole
    // workbook below.
    book.setAutoRecalc(false);
    calc.setProtected(false);
    // The copy must be taken before the dialog runs. It becomes the undo step if something was
    // replaced, and is otherwise dropped, so the earlier undo step stays.
    auto before = std::make_unique<sheet::Workbook>();
    before->copyFrom(book);
    const std::optional<int> replaced = sheetcommands::AskAndReplace(calc, F1BookGROUP1);
    calc.setProtected(false);
    book.setAutoRecalc(true);
    book.recalcAll();
    if (replaced && *replaced > 0) {
        KeepUndoStep(std::move(before), Text(5685));
        ui::MsgBox(Text(ReplacedCount).arg(*replaced), ui::vbInformation, Text(5685));
    }
    F1BookGROUP1->setFocus();
}

void GroupComposition::PasteNameInGroupCalc()
{
    RunNameDialog(false, Text(1630));
}

void GroupComposition::WriteVariableInGroupCalc()
{
    // In browse mode the command is ignored without a beep, as names are bound to cells in edit
    // mode only.
    if (host_.InEditMode())
        RunNameDialog(true, Text(3589));
}

// The name dialog on sheet 1 of a calculation group; elsewhere a beep.
void GroupComposition::RunNameDialog(bool binding, const QString& command)
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    if (!IntelliGroup || book.currentSheet() != CalcSheet) {
        ui::Beep();
        return;
    }
    // The undo step is opened before the dialog, so that it holds the workbook as it was before
    // the name went in.
    CommitAndBeginSheetTrans(command);
    book.sheet(CalcSheet).setProtected(false);
    sheetcommands::PasteNameInOtherWorkbook(book, binding, F1BookGROUP1);
    F1BookGROUP1->setFocus();
}

} // namespace groups
