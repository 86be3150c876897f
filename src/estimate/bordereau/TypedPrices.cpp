// Prices typed into E to I of a task row, on the task sheet or the bordereau.
#include "estimate/bordereau/TypedPrices.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PriceChain.h"
#include "startup/WindowServices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <functional>

namespace bordereau {

namespace {

using namespace columns;
using startup::Text;

// Shown by SpreadOverBranch when AA of the parent row is 0, because no ratio can be formed from
// it.
constexpr int ZeroBranchTotalText = 8412;

// The style is more than a look: Forced and Typeable take their fill from the options, and
// IsPriceCell reads that fill back to decide whether a cell accepts typing.
enum class PriceCellStyle { Forced, Typeable, Plain, White };

void PaintPriceCell(sheet::Sheet& s, int row, int col, PriceCellStyle style, bool red,
                    const estimatefile::EstimateOptions& o)
{
    s.modifyFormat(sheet::Range::cell(row, col), [&](sheet::CellFormat& f) {
        f.font.bold = style == PriceCellStyle::Forced;
        f.font.color = style == PriceCellStyle::Forced || red ? 0x0000FF : 0;
        // Plain drops the pattern but still gets a white foreground below, so that no earlier
        // forced or typeable colour stays behind to be read back as state.
        f.fill.pattern = style == PriceCellStyle::Plain ? 0 : 1;
        f.fill.foreground = style == PriceCellStyle::Forced     ? sheet::Color(o.ForcedCellsColor)
                            : style == PriceCellStyle::Typeable ? sheet::Color(o.UnForcedCellsColor)
                                                                : sheet::Color(0xFFFFFF);
    });
}

bool IsSellingColumn(int col)
{
    return col == ColH || col == ColI;
}

// A stored 0 is not null, so a coefficient of 0 still counts as a forced value in
// RemoveTypedPrice.
bool IsNullField(const dao::Recordset& r, const char* field)
{
    const QVariant v = r(QLatin1String(field)).Value();
    return !v.isValid() || v.isNull();
}

// A number typed on a leaf: a forced price (E, F), coefficient (G) or selling price (H, I).
void ForceTypedPrice(dao::Recordset& r, int col, double number)
{
    static const char* const fields[] = {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff",
                                         "WPRForcedPricePerUnit", "WPRForcedTotalPrice"};
    r.Edit();
    r(QStringLiteral("WPRForcedMode")).setValue(true);
    r(QLatin1String(fields[col - ColE])).setValue(number);
    if (IsSellingColumn(col))
        r(QStringLiteral("WPRForcedCoeff")).setValue(0.0);
    r.Update();
}

// An emptied price cell of a leaf: what was forced there goes. Returns whether the task is still forced.
bool RemoveTypedPrice(dao::Recordset& r, int col)
{
    const bool byTotal = r(QStringLiteral("WPRByTotal")).Value().toBool();
    r.Edit();
    if (col != ColG) {
        r(QStringLiteral("WPRForcedPricePerUnit")).setValue(QVariant());
        r(QStringLiteral("WPRForcedTotalPrice")).setValue(QVariant());
    }
    if (col != ColE && col != ColF)
        r(QStringLiteral("WPRForcedCoeff")).setValue(QVariant());
    // The task stays forced while the other kind of value remains. With a forced coefficient of
    // 1.2, emptying E keeps the task forced; emptying G keeps it forced only if the price field it
    // is entered by is filled.
    const bool forced = col == ColG ? !IsNullField(r, byTotal ? "WPRForcedTotalPrice" : "WPRForcedPricePerUnit")
                        : IsSellingColumn(col) ? false
                                               : !IsNullField(r, "WPRForcedCoeff");
    if (!forced)
        r(QStringLiteral("WPRForcedMode")).setValue(false);
    r.Update();
    return forced;
}

// The style an emptied price cell goes back to.
PriceCellStyle UnforcedStyle(int col)
{
    return col == ColG            ? PriceCellStyle::Plain
           : IsSellingColumn(col) ? PriceCellStyle::White
                                  : PriceCellStyle::Typeable;
}

// Paints the cell on both sheets, changes the record, then sets `text` to what the typed cell must
// hold. Returns nothing for an emptied cell, a coefficient or a task that is not found, and 0 for
// a selling price.
std::optional<double> StoreLeafPrice(PricingWindow& w, const TypedCell& cell, double number, bool empty, QString& text)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    sheet::Sheet& bordereau = book.sheet(BordereauSheetNumber);
    const int bordereauRow = int(tasks.number(cell.taskRow, ColL));
    // Read before anything is written, so that a cell holding a formula can be given it back
    // instead of the typed number.
    const QString ownFormula = QLatin1Char('=') + book.sheet(cell.sheet).formula(cell.row, cell.col);
    if (!SeekTaskOfRow(w, cell.taskRow))
        return std::nullopt;
    dao::Recordset& r = w.TaskRecords();
    std::optional<double> handedOn;
    const PriceCellStyle style = empty ? UnforcedStyle(cell.col) : PriceCellStyle::Forced;
    // Only an emptied E or F can turn red here, as UnforcedStyle gives Typeable to no other price
    // column.
    const bool red = empty && style == PriceCellStyle::Typeable && tasks.number(cell.taskRow, ColQ) == -1;
    PaintPriceCell(tasks, cell.taskRow, cell.col, style, red, w.PricingOptions());
    if (bordereauRow > 0)
        PaintPriceCell(bordereau, bordereauRow, cell.col, style, red, w.PricingOptions());
    bool forced = true;
    QString taskText;
    if (!empty) {
        ForceTypedPrice(r, cell.col, number);
        taskText = TypedNumberText(number, -1);
        // A coefficient is no price: the linked rows never receive it.
        if (cell.col != ColG)
            handedOn = IsSellingColumn(cell.col) ? 0 : number;
    } else {
        forced = RemoveTypedPrice(r, cell.col);
        if (IsSellingColumn(cell.col))
            w.TypedEntry().ForcedSellingCleared = true;
        // With nothing forced in the cell any more, it shows the record's own coefficient or price
        // again, to six decimals.
        const char* shown = cell.col == ColG ? "WPRCoeff" : "WPRPRDataFromMinute";
        taskText = TypedNumberText(r(QLatin1String(shown)).Value().toDouble(), 6);
    }
    tasks.setNumber(cell.taskRow, ColO, forced ? -1 : 0);
    if (IsSellingColumn(cell.col))
        text = ownFormula;
    else if (cell.sheet == TaskSheetNumber)
        text = taskText;
    else {
        // A price typed on the bordereau goes to the task sheet's cell, while the bordereau cell
        // keeps its formula.
        tasks.setEntry(cell.taskRow, cell.col, taskText);
        text = ownFormula;
    }
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
    // When the flag is already up it is only set again; repricing starts only from a state not
    // marked wrong.
    if (w.Base().GlobalPVIsWrong)
        startup::SetGlobalPVIsWrong(w.Base(), true);
    else
        w.StartRepricing();
    return handedOn;
}

// The question of a price typed on a parent row; true on Yes.
bool SpreadIsConfirmed(int col, const QString& typed)
{
    if (col == ColG)
        return ui::MsgBox(Text(3089), ui::vbYesNo | ui::vbQuestion, Text(3090)) == ui::vbYes;
    return ui::MsgBox(Text(863) + QLatin1Char(' ') + typed.trimmed() + QStringLiteral(" ?"),
                      ui::vbYesNo | ui::vbQuestion, Text(1485)) == ui::vbYes;
}

// Runs `change` on the record of every leaf of the branch under the parent row, each
// leaf's row written again from its record; the intermediate parents stay as they are.
void ForEachBranchLeaf(PricingWindow& w, int parentRow, const std::function<void(dao::Recordset&)>& change)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    const QString key = tasks.text(parentRow, ColJ);
    // The key holds two characters per level: at depth 2 the prefix is the first four. The loop
    // stops at the first row without it, so the rows of a branch must follow their parent without
    // a gap.
    const QString prefix = key.left(2 * startup::GetTaskIndexDepth(key));
    const HasChildren hasChildren = [&w](int position) { return w.HasSubTasks(position); };
    dao::Recordset& r = w.TaskRecords();
    for (int row = parentRow + 1;
         row <= tasks.lastRow() && tasks.text(row, ColJ).startsWith(prefix, Qt::CaseInsensitive); ++row) {
        // HasSubTasks takes a position counted from 0 at the first task row, not a sheet row.
        if (w.HasSubTasks(row - FirstTaskSheetRow))
            continue;
        if (SeekTaskOfRow(w, row))
            change(r);
        int bordereauRow = 0;
        X_PullBasicDataInSheet1(book, r, hasChildren, row, true, bordereauRow, true, w.RowSettings());
    }
}

// Forces every leaf of the branch under the parent row: prices at `ratio`
// times their present ones, or the coefficient `coefficient` in G.
void ForceBranchLeaves(PricingWindow& w, int parentRow, int col, double ratio, double coefficient)
{
    ForEachBranchLeaf(w, parentRow, [&](dao::Recordset& r) {
        // Each leaf is forced in the field it is entered by, so unit-priced and total-priced
        // leaves can stand in one branch. At a ratio of 1.2, a leaf priced 50 is forced to 60.
        const bool byTotal = r(QStringLiteral("WPRByTotal")).Value().toBool();
        const double present = r(QLatin1String(byTotal ? "WPRTotalPrice" : "WPRPricePerUnit")).Value().toDouble();
        r.Edit();
        if (col == ColG) {
            r(QStringLiteral("WPRForcedCoeff")).setValue(coefficient);
        } else {
            r(QLatin1String(byTotal ? "WPRForcedTotalPrice" : "WPRForcedPricePerUnit")).setValue(ratio * present);
            if (IsSellingColumn(col))
                r(QStringLiteral("WPRForcedCoeff")).setValue(0.0);
        }
        r(QStringLiteral("WPRForcedMode")).setValue(true);
        r.Update();
    });
}

void SpreadOverBranch(PricingWindow& w, const TypedCell& cell, double number, bool empty, const QString& typed)
{
    w.TypedEntry().PendingParentTaskKey.clear();
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    auto backToRow = [&] {
        tasks.setActiveCell(cell.row, cell.col);
        w.Base().GiveFocusTOActiveControl();
    };
    if (!SpreadIsConfirmed(cell.col, typed)) {
        backToRow();
        return;
    }
    double reference = 0;
    if (cell.col != ColG) {
        const QString notAvailable = QStringLiteral("#N/A");
        // The costs are recalculated once if the first task row has no total yet. If the parent
        // still shows none after that, the spread is given up.
        if (tasks.text(FirstTaskSheetRow, ColF) == notAvailable)
            w.RecalculateCosts();
        if (tasks.text(cell.row, ColF) == notAvailable) {
            backToRow();
            return;
        }
        reference = tasks.number(cell.row, ColAA);
    }
    if (empty) {
        ui::Beep();
        return;
    }
    double value = number;
    if (cell.col == ColF || cell.col == ColI) {
        const double quantity = tasks.number(cell.row, ColD);
        value = quantity == 0 ? 0 : value / quantity;
    }
    // Without a present total the leaves have no weights to share the price by.
    if (cell.col != ColG && reference == 0) {
        ui::MsgBox(Text(ZeroBranchTotalText), ui::vbExclamation);
        backToRow();
        return;
    }
    startup::EnableEstimateWindows(false);
    // ForceBranchLeaves uses the ratio for prices and the last argument for G only, so the 0
    // passed as ratio for G is never applied.
    ForceBranchLeaves(w, cell.row, cell.col, cell.col == ColG ? 0 : value / reference, value);
    bool unspread = false;
    // The leaves are all written first and the tasks recalculated once afterwards, while the
    // windows are still disabled.
    CalcAllAndUpdate(w.Base(), unspread, true);
    startup::EnableEstimateWindows(true);
    backToRow();
}

} // namespace

void ReleaseBranchLeaves(PricingWindow& w, int parentRow, int col)
{
    startup::EnableEstimateWindows(false);
    // The returned forced state is not needed here, because ForEachBranchLeaf writes the row again
    // from the changed record.
    ForEachBranchLeaf(w, parentRow, [col](dao::Recordset& r) { RemoveTypedPrice(r, col); });
    bool unused = false;
    CalcAllAndUpdate(w.Base(), unused, true);
    startup::EnableEstimateWindows(true);
}

std::optional<double> StoreTypedPrice(PricingWindow& w, const TypedCell& cell, double number, bool empty, QString& text,
                                      int& cancel)
{
    if (cell.sheet == TaskSheetNumber && w.HasSubTasks(cell.taskRow - FirstTaskSheetRow)) {
        // A parent holds no forced price of its own, so the typed text is cancelled whether or not
        // the spread goes through. On the bordereau a price always takes the leaf path.
        cancel = 1;
        SpreadOverBranch(w, cell, number, empty, text);
        return std::nullopt;
    }
    return StoreLeafPrice(w, cell, number, empty, text);
}

} // namespace bordereau
