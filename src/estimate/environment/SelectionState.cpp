/*
 * Decides from the current sheet, its active cell and the price mode what the cell box shows, and
 * from the sheet number and the locks whether the print tools apply. EnvironCellBox picks the rule
 * by sheet: the labour and supply pages share KindPage, the summary has SummaryCell, and the
 * others are settled on the spot. Nothing is stored or changed, so the answers hold only until the
 * selection, mode or locks change.
 */
#include "estimate/environment/SelectionState.h"

#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"

namespace environment {

namespace {

bool KindRow(int row, bool fromKindZero)
{
    // Row 4, kind 0, counts only for the two coefficient columns; names, units and rates start at
    // row 5.
    return row >= (fromKindZero ? FirstKindRow : FirstNumberedRow) && row <= LastKindRow;
}

// The dispatched coefficient formula of mode 1 in (row, col), sheet 2's name as the workbook gives it.
bool HoldsAutomaticFormula(const sheet::Workbook& book, int row, int col, bool labourPage)
{
    const sheet::Sheet& s = book.sheet(book.currentSheet());
    const QString amount = (labourPage ? QStringLiteral("K") : QStringLiteral("I")) + QString::number(row);
    const QString name = book.sheet(SummarySheet).name();
    // On row 12 of the labour page, with sheet 2 named Summary, this gives
    // IF(C12<>0,K12/C12,Summary!C10). The supply page has I12 instead of K12. The second spelling,
    // with the name in apostrophes, is accepted too because either may stand in the cell.
    const QString wanted = QStringLiteral("IF(C%1<>0,%2/C%1,%3!C10)").arg(row).arg(amount, name);
    const QString quoted = QStringLiteral("IF(C%1<>0,%2/C%1,'%3'!C10)").arg(row).arg(amount, name);
    const QString formula = s.formula(row, col).trimmed();
    return formula.compare(wanted, Qt::CaseInsensitive) == 0 || formula.compare(quoted, Qt::CaseInsensitive) == 0;
}

CellBox KindPage(const sheet::Workbook& book, int row, int col, int mode, bool labourPage)
{
    // The supply page has the same two columns two places further left: 7 and 8 instead of 9 and
    // 10.
    const int shift = labourPage ? 0 : 2;
    if (col == RateNameCol && KindRow(row, false))
        return CellBox::Hidden;
    if (col == UnitNameCol && KindRow(row, false))
        return CellBox::Value;
    if (col == 9 - shift && KindRow(row, true))
        return mode == OneCoefficient ? CellBox::Notice : CellBox::Hidden;
    if (col == 10 - shift && KindRow(row, true)) {
        // This column takes typing in mode 1 only. There a cell still holding the automatic
        // formula shows Auto, and one with other content hides the box.
        if (mode != Dispatch)
            return CellBox::Notice;
        return HoldsAutomaticFormula(book, row, col, labourPage) ? CellBox::Auto : CellBox::Hidden;
    }
    if (labourPage && KindRow(row, false)) {
        if (col == RateValueCol || col == UnitsPerHourCol)
            return CellBox::Hidden;
        if (col == RateCurrencyCol)
            return CellBox::Value;
    }
    return CellBox::Notice;
}

// The summary's selling price (C7), coefficient (C10) and margin (H10) when the program computes them:
// which input of the price mode sets them.
CellBox SummaryCell(const sheet::Sheet& summary, int row, int col, int mode)
{
    const bool priceFigure = (row == 7 && col == 3) || (row == 10 && (col == 3 || col == 8));
    // A locked price figure is one the program computes, so the box tells where it comes from; an
    // unlocked one falls through to the ordinary edit test.
    if (priceFigure && summary.format(row, col).locked)
        return mode == CoefficientPerKind ? CellBox::PriceFromKinds : CellBox::PriceFromSellingPrice;
    return summary.canEdit(row, col) ? CellBox::Hidden : CellBox::Notice;
}

} // namespace

CellBox EnvironCellBox(const sheet::Workbook& book, int priceMode)
{
    const int n = book.currentSheet();
    const sheet::CellRef at = book.sheet(n).activeCell();
    switch (n) {
    case FreeSheet: return CellBox::Hidden;
    case SummarySheet: return SummaryCell(book.sheet(n), at.row, at.col, priceMode);
    case LabourSheet: return KindPage(book, at.row, at.col, priceMode, true);
    case SupplySheet: return KindPage(book, at.row, at.col, priceMode, false);
    case SupplierSheet:
        return at.col == 6 && at.row >= FirstKindRow && at.row <= 253 ? CellBox::Value : CellBox::Notice;
    case CurrencySheet:
        if (at.col == CurrencyCodeCol && KindRow(at.row, false))
            return CellBox::Hidden;
        // Row 4, the base currency, fails KindRow here and so gets the notice.
        return (at.col == CurrencyRateCol || at.col == CurrencyInverseCol) && KindRow(at.row, false) ? CellBox::Value
                                                                                                     : CellBox::Notice;
    // The totals pages 6, 7 and 9 and the reserved sheets 10 to 19 end here with the notice.
    default: return n >= FirstFreeSheet ? CellBox::Hidden : CellBox::Notice;
    }
}

bool IsChoiceSheet(int number)
{
    return number == LabourSheet || number == SupplySheet || number == CurrencySheet || number == SupplierSheet;
}

bool PrintToolsEnabled(const sheet::Workbook& book, const estimatefile::EstimateOptions& options)
{
    // Works by exclusion: sheets 3, 4, 5 and 8 are refused whatever the locks say, and every other
    // sheet depends on its own lock.
    return !IsChoiceSheet(book.currentSheet()) && !IsThatSheetLocked(book, options);
}

} // namespace environment
