#include "estimate/sheet/BlankRows.h"

#include "platform/sheet/Workbook.h"

#include <QString>

#include <algorithm>
#include <array>

namespace sheetcommands {

namespace {

constexpr int BlankRowsSheet = 2;
constexpr int BlankRowsKeyColumn = 10; // J: the task key on the task's own row
constexpr int BlankRowsFirstRow = 4;   // the row above stays at 3 at least
constexpr int BlankRowsLastRow = 65535;
constexpr std::array<int, 4> BlankRowHeights{128, 64, 32, 0}; // twips, by spacing 1 to 4

} // namespace

void HideBlankRows(sheet::Workbook& book, qint16& spacing, int first, int last)
{
    if (spacing < 0 || spacing > qint16(BlankRowHeights.size()))
        spacing = 0;
    if (spacing == 0 || book.currentSheet() != BlankRowsSheet)
        return;
    sheet::Sheet& bordereau = book.current();
    const int height = BlankRowHeights[std::size_t(spacing - 1)];
    last = std::min({last, BlankRowsLastRow, bordereau.rowCount()});
    for (int row = std::max(first, BlankRowsFirstRow); row <= last; ++row)
        if (!bordereau.text(row, BlankRowsKeyColumn).trimmed().isEmpty())
            bordereau.setRowHeight(row - 1, row - 1, height);
}

} // namespace sheetcommands
