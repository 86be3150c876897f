// The Delete command of the task sheet and the bordereau: what a cell shows is released
// or emptied in its task record, the bill's own cells are cleared keeping their formats.
#include "estimate/bordereau/CellClear.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/sheet/BlankRows.h"
#include "estimate/sheet/FreeArea.h"
#include "startup/WindowServices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace bordereau {

namespace {

using namespace columns;
using startup::Text;

constexpr int NothingToClearText = 1409;
constexpr int LockedCellsText = 3129;
constexpr int WholeEstimateQuantityText = 4244;
constexpr int ForcedSellingPriceFirstText = 9472;
constexpr int BranchPricesQuestion = 1009, BranchPricesTitle = 1010;
constexpr int BranchCoefficientsQuestion = 3087, BranchCoefficientsTitle = 3088;
constexpr int ClearLastFixedColumn = 26; // Z
constexpr int FormulaLimit = 255;
inline const QString RowOwnerFromTheRow = QStringLiteral("XXXCHECKXXX");

void RefuseClear(int text)
{
    ui::MsgBox(Text(text), ui::vbExclamation);
}

// Releases the forced value behind the active cell of `row`, stored as an emptied cell;
// answers what the cell must show (on the bordereau a formula).
QString ReleaseActiveCell(PricingWindow& w, int row)
{
    QString text;
    int cancel = 0;
    StoreTypedTaskValue(w.Base(), text, cancel, row);
    return text;
}

// A released E, F or G: the task sheet shows the number, the bordereau its formula again.
void ShowReleasedPrice(PricingWindow& w, int sheetNumber, int row, int col, const QString& shown)
{
    sheet::Sheet& s = w.PricingBook().sheet(sheetNumber);
    if (sheetNumber == TaskSheetNumber) {
        double number = 0;
        startup::ReadTypedNumber(shown, number);
        s.setNumber(row, col, number);
    } else if (shown.startsWith(QLatin1Char('='))) {
        s.setFormula(row, col, shown.mid(1).left(FormulaLimit));
    }
}

// E to I of a task's row on either sheet: a forced cost price or coefficient is released
// unless a forced selling price stands in the way; a selling price is released.
void ClearPriceCell(PricingWindow& w, int sheetNumber, int row, int col, int taskRow)
{
    const auto forcedSellingInTheWay = [&] {
        if (!HasForcedSellingPrice(w, taskRow))
            return false;
        RefuseClear(ForcedSellingPriceFirstText);
        return true;
    };
    if (col == ColH || col == ColI) {
        if (IsPriceCell(w, sheetNumber, row, col))
            ReleaseActiveCell(w, row);
        else if (sheetNumber != TaskSheetNumber || !w.TypedEntry().ForcedSellingCleared)
            RefuseClear(NothingToClearText);
        return;
    }
    const int priced = col == ColG ? ColE : col;
    if (IsPriceCell(w, sheetNumber, row, priced)) {
        if (forcedSellingInTheWay())
            return;
    } else if (col != ColG || !IsPriceCell(w, sheetNumber, row, ColF)) {
        RefuseClear(NothingToClearText);
        return;
    }
    ShowReleasedPrice(w, sheetNumber, row, col, ReleaseActiveCell(w, row));
}

// A quantity of the task-sheet row set to 0 in the cell and the record; the whole
// estimate's stays 1, with a message.
void ClearQuantity(PricingWindow& w, int taskRow, int col)
{
    const bool wholeEstimate = taskRow == FirstTaskSheetRow;
    const double quantity = wholeEstimate ? 1 : 0;
    w.PricingBook().sheet(TaskSheetNumber).setNumber(taskRow, col, quantity);
    if (SeekTaskOfRow(w, taskRow)) {
        dao::Recordset& r = w.TaskRecords();
        r.Edit();
        r(QuantityField(col)).setValue(quantity);
        r.Update();
    }
    if (wholeEstimate)
        ui::MsgBox(Text(WholeEstimateQuantityText), ui::vbExclamation);
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
}

// The bordereau rows of a cleared description fitted to their text (unless the heights
// are set by hand) and their blank rows sized; the bordereau is the current sheet.
void FitDescriptionRows(PricingWindow& w, int first, int last)
{
    if (w.RowHeightsSetByHand())
        return;
    w.PricingBook().current().autoFitRows(first, last);
    sheetcommands::HideBlankRows(w.PricingBook(), w.PricingOptions().GlobalInterligne, first, last);
}

void RecordRowFormat(PricingWindow& w, int row)
{
    QString owner = RowOwnerFromTheRow;
    w.Base().FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(row, owner);
}

// The description of a task-sheet row lives in B of its bordereau row.
void ClearTaskDescription(PricingWindow& w, int row)
{
    sheet::Workbook& book = w.PricingBook();
    const int b = int(book.sheet(TaskSheetNumber).number(row, ColM));
    if (b < FirstTaskSheetRow) {
        RefuseClear(NothingToClearText);
        return;
    }
    bool& running = w.RunningRecallFlag();
    const bool wasRunning = running;
    running = true;
    const bool repaint = book.repaint();
    book.setRepaint(false);
    book.sheet(BordereauSheetNumber).setText(b, ColB, QString());
    book.setCurrentSheet(BordereauSheetNumber);
    book.current().setActiveCell(b, ColB);
    FitDescriptionRows(w, b, b);
    RecordRowFormat(w, b);
    book.setCurrentSheet(TaskSheetNumber);
    book.setRepaint(repaint);
    running = wasRunning;
}

void ClearOnTaskSheet(PricingWindow& w, int row, int col)
{
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    if (col >= ColE && col <= ColI && row >= FirstTaskSheetRow && w.HasSubTasks(row - FirstTaskSheetRow)) {
        const bool coefficient = col == ColG;
        const int question = coefficient ? BranchCoefficientsQuestion : BranchPricesQuestion;
        const int title = coefficient ? BranchCoefficientsTitle : BranchPricesTitle;
        if (ui::MsgBox(Text(question), ui::vbYesNo | ui::vbQuestion, Text(title)) == ui::vbYes)
            ReleaseBranchLeaves(w, row, col);
        return;
    }
    if (row < FirstTaskSheetRow) {
        RefuseClear(NothingToClearText);
        return;
    }
    switch (col) {
    case ColE:
    case ColF:
    case ColG:
    case ColH:
    case ColI: ClearPriceCell(w, TaskSheetNumber, row, col, row); break;
    case ColA:
    case ColC:
        tasks.setText(row, col, ReleaseActiveCell(w, row));
        w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        break;
    case ColAO:
        tasks.setText(row, col, QString());
        if (SeekTaskOfRow(w, row))
            StoreLeafOwner(w, QString());
        w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        break;
    case ColB: ClearTaskDescription(w, row); break;
    default:
        if (col != ColD && (col < ColAP || col > ColAT)) {
            RefuseClear(NothingToClearText);
            break;
        }
        ClearQuantity(w, row, col);
        if (col == ColD)
            w.QuantityStored();
    }
}

void ClearSelectionContents(sheet::Sheet& s)
{
    for (const sheet::Range& area : s.selection().areas)
        s.clear(area.normalized(), sheet::ClearKind::Contents);
}

void ClearOnBordereau(PricingWindow& w, const sheetcommands::FreeAreaBands& bands)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& bill = book.sheet(BordereauSheetNumber);
    const sheet::CellRef at = bill.activeCell();
    if (bill.format(at.row, at.col).locked) {
        RefuseClear(LockedCellsText);
        return;
    }
    if (sheetcommands::InFreeArea(book, bands) == sheetcommands::InsideFreeArea || at.col > ClearLastFixedColumn) {
        ClearSelectionContents(bill);
        return;
    }
    const bool keyed = !bill.text(at.row, ColJ).trimmed().isEmpty();
    const int taskRow = int(bill.number(at.row, ColL));
    const bool taskLine = taskRow >= FirstTaskSheetRow;
    if (at.col > ColI)
        return; // the bill's own columns J to Z
    if (at.col == ColB || (at.col == ColA && !keyed)) {
        const sheet::Range first = bill.selection().areas.front().normalized();
        ClearSelectionContents(bill);
        if (at.col == ColB)
            FitDescriptionRows(w, first.row1, first.row2);
        RecordRowFormat(w, at.row);
        return;
    }
    if (!taskLine) {
        RefuseClear(NothingToClearText);
        return;
    }
    if (at.col >= ColE) {
        ClearPriceCell(w, BordereauSheetNumber, at.row, at.col, taskRow);
    } else if (at.col == ColD) {
        ClearQuantity(w, taskRow, ColD);
        startup::SetGlobalPVIsWrong(w.Base(), true);
    } else {
        ReleaseActiveCell(w, at.row); // the label or unit of the task
    }
}

} // namespace

void C_Clear(startup::EstimateWindowBase& window, const sheetcommands::FreeAreaBands& bands)
{
    PricingWindow& w = PricingOf(window);
    sheet::Workbook& book = w.PricingBook();
    if (book.currentSheet() == TaskSheetNumber) {
        const sheet::CellRef at = book.current().activeCell();
        ClearOnTaskSheet(w, at.row, at.col);
    } else {
        ClearOnBordereau(w, bands);
    }
}

} // namespace bordereau
