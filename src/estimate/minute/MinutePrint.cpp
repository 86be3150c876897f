/*
 * Turns a range of sheet rows into lists of texts for printing, headings first. The visible
 * columns are chosen once, so headings and cells line up by position.
 */
#include "estimate/minute/MinutePrint.h"

#include "platform/sheet/Sheet.h"

#include <algorithm>

namespace minute {

std::vector<QStringList> MinutePrintRows(const sheet::Sheet& sheet, const ColumnMap& map, int firstRow, int lastRow)
{
    std::vector<int> columns;
    const int last = std::min<int>(map.LastBuiltColumn, MapColumnCount - 1);
    for (int col = FirstFieldColumn; col <= last; ++col)
        if (!sheet.colHidden(col))
            columns.push_back(col);
    QStringList headings;
    // The caption is copied first because replace() changes the string in place and the map must
    // keep its line breaks.
    for (int col : columns)
        headings << QString(map.ColumnCaptions[std::size_t(col)]).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::vector<QStringList> rows{headings};
    // Row 0 is never taken as a line, even when `firstRow` is 0.
    for (int row = std::max(firstRow, 1); row <= lastRow; ++row) {
        if (sheet.rowHidden(row))
            continue;
        QStringList cells;
        bool any = false;
        for (int col : columns) {
            cells << sheet.text(row, col);
            // Only visible columns count: a row whose sole text sits in a hidden column is left
            // out.
            any = any || !cells.back().trimmed().isEmpty();
        }
        if (any)
            rows.push_back(cells);
    }
    return rows;
}

} // namespace minute
