/*
 * Stores the choice between manual and automatic row heights in T1 of the bordereau and refits the
 * rows when the automatic mode is chosen. Choosing manual writes only the flag and leaves the
 * heights as they stand.
 */
#include "estimate/sheet/RowHeights.h"

#include "estimate/sheet/BlankRows.h"
#include "platform/sheet/Workbook.h"

namespace sheetcommands {

namespace {

constexpr int RowHeightsBordereauSheet = 2;

} // namespace

bool RowHeightsSetByHand(const sheet::Workbook& book)
{
    // A workbook without a second sheet has no flag to read and counts as automatic.
    if (book.sheetCount() < RowHeightsBordereauSheet)
        return false;
    return book.sheet(RowHeightsBordereauSheet).number(1, ManualRowHeightsColumn) != 0;
}

void AutoRowSettings(sheet::Workbook& book, bool manual, qint16& spacing)
{
    book.sheet(RowHeightsBordereauSheet).setNumber(1, ManualRowHeightsColumn, manual ? -1 : 0);
    if (!manual)
        FitBordereauRows(book, 1, spacing);
}

void FitBordereauRows(sheet::Workbook& book, int first, qint16& spacing)
{
    book.setCurrentSheet(RowHeightsBordereauSheet);
    sheet::Sheet& bill = book.current();
    if (const int last = bill.lastRow(); last >= first)
        bill.autoFitRows(first, last);
    HideBlankRows(book, spacing, first, bill.rowCount());
}

} // namespace sheetcommands
