/*
 * Cuts the empty tail off the sheets of a workbook. RemoveBottomLinesRightCols picks the sheets
 * and the spare columns, LastUsedLine finds where use ends in each direction, and TrimSheet
 * deletes from there to the fixed limits.
 */
#include "estimatefile/TrailingRows.h"

#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <map>

namespace estimatefile {

namespace {

constexpr int TrimLastRow = 65536;
constexpr int TrimLastCol = 256;
constexpr int SpareEnvironmentCols = 5;

// The last line holding a cell or, though empty, a setting the user sees (a
// format of the whole line, a heading, a hidden flag).
int LastUsedLine(int lastCellLine, const sheet::LineInfos& lines)
{
    // Searched from the far end, so the first line met with a setting is the outermost; entries up
    // to the last cell need no look.
    for (auto it = lines.rbegin(); it != lines.rend() && it->first > lastCellLine; ++it)
        if (it->second.format >= 0 || it->second.hidden || !it->second.heading.isEmpty())
            return it->first;
    return lastCellLine;
}

void TrimSheet(sheet::Sheet& s, int spareCols)
{
    const int lastCol = LastUsedLine(s.lastCol(), s.colInfos());
    const int firstDeletedCol = lastCol + 1 + spareCols;
    // With 5 spare columns, a last column of 40 deletes 46 to 256, which is 211 columns; at 251
    // the first would be 257, so nothing goes.
    if (lastCol <= TrimLastCol - spareCols && firstDeletedCol <= TrimLastCol)
        s.deleteCols(firstDeletedCol, TrimLastCol - firstDeletedCol + 1);
    const int lastRow = LastUsedLine(s.lastRow(), s.rowInfos());
    if (lastRow < TrimLastRow)
        s.deleteRows(lastRow + 1, TrimLastRow - lastRow);
}

} // namespace

void RemoveBottomLinesRightCols(sheet::Workbook& book, int bookIndex)
{
    const int current = book.currentSheet();
    const int sheets = bookIndex == EstimateBookIndex ? 2 : 8;
    for (int number = 1; number <= std::min(sheets, book.sheetCount()); ++number) {
        sheet::Sheet& s = book.sheet(number);
        const bool wasProtected = s.isProtected();
        s.setProtected(false);
        const bool spare = bookIndex == EnvironmentBookIndex && (number == 3 || number == 4);
        TrimSheet(s, spare ? SpareEnvironmentCols : 0);
        s.setProtected(wasProtected);
    }
    if (current >= 1)
        book.setCurrentSheet(current);
}

} // namespace estimatefile
