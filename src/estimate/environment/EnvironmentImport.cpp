#include "estimate/environment/EnvironmentImport.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "exchange/ImportCSV.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <algorithm>

namespace environment {

namespace {

using startup::Text;

constexpr int LockCheckSteps = 10;

bool TakesImport(int sheetNumber)
{
    return sheetNumber == FreeSheet || sheetNumber == SummarySheet ||
           (sheetNumber >= FirstFreeSheet && sheetNumber <= SheetCount);
}

// A locked cell among the block's cells visited every tenth of its height and width.
bool BlockHasLockedCell(const sheet::Sheet& s, const sheet::Range& block)
{
    const int rowStep = std::max(1, (block.row2 - block.row1) / LockCheckSteps);
    const int colStep = std::max(1, (block.col2 - block.col1) / LockCheckSteps);
    for (int r = block.row1; r <= block.row2; r += rowStep)
        for (int c = block.col1; c <= block.col2; c += colStep)
            if (!s.canEdit(r, c))
                return true;
    return false;
}

} // namespace

void ImportCSVIntoEnviron(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    startup::EstimateWindowBase& base = window.Base();
    if (!TakesImport(book.currentSheet())) {
        ui::MsgBox(Text(7523), ui::vbExclamation);
        base.GiveFocusTOActiveControl();
        return;
    }
    sheet::Sheet& s = book.current();
    const sheet::Selection selection = s.selection();
    const sheet::Range block = selection.areas.empty() ? sheet::Range::cell(selection.active.row, selection.active.col)
                                                       : selection.areas.front().normalized();
    if (block.row1 == block.row2 && block.col1 == block.col2) {
        ui::MsgBox(Text(7524), ui::vbExclamation);
        return;
    }
    if (BlockHasLockedCell(s, block)) {
        ui::MsgBox(Text(7525), ui::vbExclamation);
    } else {
        exchange::ImportCSV dialog(s, block, [&] { base.SetNeedToSave(); });
        runModal(dialog);
    }
    s.setSelection(selection);
    base.GiveFocusTOActiveControl();
}

} // namespace environment
