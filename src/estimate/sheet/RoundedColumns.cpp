#include "estimate/sheet/RoundedColumns.h"

#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <algorithm>
#include <utility>

namespace sheetcommands {

namespace {

constexpr int RoundedFirstRow = 3;
constexpr int QuantityColumn = 4;    // D
constexpr int GrandTotalRowCol = 13; // M1 of the bordereau holds the grand-total row
// The price columns: E and F, H and I (G is the coefficient, not a price).
constexpr std::pair<int, int> PriceColumns[] = {{5, 6}, {8, 9}};

sheet::HAlign HorizontalOf(int alignment)
{
    return alignment == 1 ? sheet::HAlign::Left : alignment == 3 ? sheet::HAlign::Right : sheet::HAlign::Center;
}

void ShapeColumns(sheet::Sheet& s, int row1, int row2, int firstColumn, int lastColumn, int decimals, int alignment)
{
    const sheet::Range range{row1, firstColumn, row2, lastColumn};
    s.setNumberFormat(range, RoundedNumberFormat(decimals));
    s.modifyFormat(range, [alignment](sheet::CellFormat& f) { f.alignment.horizontal = HorizontalOf(alignment); });
}

void ShapeRows(sheet::Sheet& s, int row1, int row2, const RoundedColumnOptions& options)
{
    if (row2 < row1)
        return;
    ShapeColumns(s, row1, row2, QuantityColumn, QuantityColumn, options.NbDecQty, options.AlignTheQuantity);
    for (const auto& [first, last] : PriceColumns)
        ShapeColumns(s, row1, row2, first, last, options.NbDecPrice, options.AlignThePrices);
}

// The first row of the options heading (column A), or 0.
int OptionsHeadingRow(const sheet::Sheet& bordereau)
{
    const QString heading = startup::Text(5139);
    for (int row = RoundedFirstRow; row <= bordereau.lastRow(); ++row)
        if (bordereau.text(row, 1).compare(heading, Qt::CaseInsensitive) == 0)
            return row;
    return 0;
}

} // namespace

QString RoundedNumberFormat(int shownDecimalsPlusOne)
{
    const int decimals = std::clamp(shownDecimalsPlusOne - 1, 0, 6);
    const QString positive =
        decimals == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
    return positive + QStringLiteral(";-") + positive + QStringLiteral(";0");
}

void FormatTheColsRounded(sheet::Workbook& book, const RoundedColumnOptions& options)
{
    if (book.sheetCount() < 2)
        return;
    sheet::Sheet& bordereau = book.sheet(2);
    const int heading = OptionsHeadingRow(bordereau);
    if (heading == 0)
        return;
    int p = heading - 1;
    const int afterTotals = std::max(4, int(bordereau.number(1, GrandTotalRowCol)) + (options.VatRowsShown ? 3 : 1));
    if (p + 3 < afterTotals)
        return;
    const int lastRow = bordereau.lastRow();
    if (lastRow < p + 1)
        p = lastRow - 1;
    // The bill down to its totals, then the options; the free rows between and the
    // free columns keep the user's formats.
    ShapeRows(bordereau, RoundedFirstRow, afterTotals - 1, options);
    ShapeRows(bordereau, p + 1, lastRow, options);
    sheet::Sheet& tasks = book.sheet(1);
    ShapeRows(tasks, RoundedFirstRow, tasks.lastRow(), options);
}

} // namespace sheetcommands
