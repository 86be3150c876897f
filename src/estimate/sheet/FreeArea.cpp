/*
 * Classifies a selection against the rows under the grand total, whose row number is read from
 * cell M1. Sheet, columns and rows are checked in that order, and the first check that decides
 * returns.
 */
#include "estimate/sheet/FreeArea.h"

#include "platform/sheet/Workbook.h"

#include <algorithm>

namespace sheetcommands {

namespace {

constexpr int FreeAreaBordereauSheet = 2;
constexpr int FreeAreaGrandTotalColumn = 13; // M1: the grand-total row
constexpr int FreeAreaLastFixedColumn = 26;  // Z

} // namespace

FreeAreaAnswer InFreeArea(const sheet::Workbook& book, const FreeAreaBands& bands)
{
    if (book.currentSheet() != FreeAreaBordereauSheet)
        return OutsideFreeArea;
    const sheet::Sheet& bill = book.sheet(FreeAreaBordereauSheet);
    const sheet::Range area = bill.selection().areas.front();
    const int r1 = std::min(area.row1, area.row2), r2 = std::max(area.row1, area.row2);
    const int c1 = std::min(area.col1, area.col2), c2 = std::max(area.col1, area.col2);
    const bool beyondFixedColumns = c1 > FreeAreaLastFixedColumn && c2 > FreeAreaLastFixedColumn;
    // Columns wholly past Z are inside whatever the rows. For other columns, total rows that use
    // up all of FreeBottomLines leave no free row to be in.
    if (bands.FreeBottomLines - bands.MaxiTotalLine <= 0 || beyondFixedColumns)
        return beyondFixedColumns ? InsideFreeArea : OutsideFreeArea;
    const int n = int(bill.number(1, FreeAreaGrandTotalColumn));
    const int f = bands.FreeBottomLines;
    if (r2 <= n + bands.MaxiTotalLine || r1 > n + f)
        return OutsideFreeArea; // not one free row in it
    // With M1 at 50, MaxiTotalLine 3 and FreeBottomLines 10, the free rows are 54 to 60.
    if (r1 > n + bands.MaxiTotalLine && r2 <= n + f)
        return InsideFreeArea;
    if ((r1 <= n && r2 > n) || (r1 <= n + f + 1 && r2 > n + f))
        return AcrossFreeArea;
    return OutsideFreeArea;
}

} // namespace sheetcommands
