/*
 * Deletes the unused columns and rows past the used area on the first sheets of a workbook, while
 * keeping protection, hidden lines and the current sheet as they were. RemoveBottomLinesRightCols
 * goes through the sheets and TrimSheet cuts each one, columns first and then rows.
 */
#include "estimate/sheet/TrailingRows.h"

#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace sheetcommands {

namespace {

constexpr int TrimLastRow = 65536;
constexpr int TrimLastCol = 256;
constexpr int SpareEnvironmentCols = 5;

// The runs of hidden lines among first..last, as pairs of first and last line.
std::vector<std::pair<int, int>> HiddenRuns(int first, int last, const std::function<bool(int)>& hidden)
{
    std::vector<std::pair<int, int>> runs;
    for (int line = first; line <= last; ++line) {
        if (!hidden(line))
            continue;
        if (!runs.empty() && runs.back().second == line - 1)
            runs.back().second = line;
        else
            runs.emplace_back(line, line);
    }
    return runs;
}

// Deleted lines come back empty and shown: the hidden ones are hidden again,
// so that the trim changes nothing the user sees.
void TrimSheet(sheet::Sheet& s, int spareCols)
{
    const int lastCol = s.lastCol();
    // With last column 10 and five spare columns, deletion starts at 16 and takes 256 - 16 + 1 =
    // 241 columns.
    const int firstDeletedCol = lastCol + 1 + spareCols;
    if (lastCol <= TrimLastCol - spareCols && firstDeletedCol <= TrimLastCol) {
        // Must be read before the deletion, which loses the hidden state.
        const auto runs = HiddenRuns(firstDeletedCol, TrimLastCol, [&s](int col) { return s.colHidden(col); });
        s.deleteCols(firstDeletedCol, TrimLastCol - firstDeletedCol + 1);
        for (const auto& [first, last] : runs)
            s.setColHidden(first, last, true);
    }
    const int lastRow = s.lastRow();
    if (lastRow < TrimLastRow) {
        const auto runs = HiddenRuns(lastRow + 1, TrimLastRow, [&s](int row) { return s.rowHidden(row); });
        s.deleteRows(lastRow + 1, TrimLastRow - lastRow);
        for (const auto& [first, last] : runs)
            s.setRowHidden(first, last, true);
    }
}

} // namespace

void RemoveBottomLinesRightCols(sheet::Workbook& book, int bookIndex)
{
    const int current = book.currentSheet();
    const int sheets = bookIndex == EstimateBookIndex ? 2 : 8;
    // A workbook with fewer sheets is handled up to its own count.
    for (int number = 1; number <= std::min(sheets, book.sheetCount()); ++number) {
        sheet::Sheet& s = book.sheet(number);
        // Protection is lifted for the deletions and put back as it was found.
        const bool wasProtected = s.isProtected();
        s.setProtected(false);
        const bool spare = bookIndex == EnvironmentBookIndex && (number == 3 || number == 4);
        TrimSheet(s, spare ? SpareEnvironmentCols : 0);
        s.setProtected(wasProtected);
    }
    if (current >= 1)
        book.setCurrentSheet(current);
}

} // namespace sheetcommands
