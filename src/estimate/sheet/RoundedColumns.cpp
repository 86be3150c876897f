#include "estimate/sheet/RoundedColumns.h"

#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>

namespace sheetcommands {

namespace {

constexpr int RoundedFirstRow = 3;
constexpr int QuantityColumn = 4;   // D
constexpr int FirstPriceColumn = 5; // E
constexpr int LastPriceColumn = 9;  // I

sheet::HAlign HorizontalOf(int alignment)
{
    return alignment == 1 ? sheet::HAlign::Left : alignment == 3 ? sheet::HAlign::Right : sheet::HAlign::Center;
}

void ShapeColumns(sheet::Sheet& s, int firstColumn, int lastColumn, int decimals, int alignment)
{
    const sheet::Range range{RoundedFirstRow, firstColumn, sheet::MaxRows, lastColumn};
    s.setNumberFormat(range, RoundedNumberFormat(decimals));
    s.modifyFormat(range, [alignment](sheet::CellFormat& f) { f.alignment.horizontal = HorizontalOf(alignment); });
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
    for (int number = 1; number <= std::min(2, book.sheetCount()); ++number) {
        sheet::Sheet& s = book.sheet(number);
        ShapeColumns(s, QuantityColumn, QuantityColumn, options.NbDecQty, options.AlignTheQuantity);
        ShapeColumns(s, FirstPriceColumn, LastPriceColumn, options.NbDecPrice, options.AlignThePrices);
    }
}

} // namespace sheetcommands
