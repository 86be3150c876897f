/*
 * Colours the text of one nomenclature row in two passes, from single characters of its attribute
 * text. The first pass follows the price state and may colour the whole row; the second adds
 * protected cells for certain calculation workbook marks. Later paints cover earlier ones, so the
 * order of the passes decides the result.
 */
#include "estimate/minute/NomenclatureLockColours.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"

namespace minute {

namespace {

constexpr sheet::Color EditableColour = 0;

void PaintTextColour(sheet::Sheet& sheet, int row, int column1, int column2, sheet::Color colour)
{
    // A column below 1 means that the field is not shown, and nothing is painted.
    if (column1 >= 1)
        sheet.modifyFormat({row, column1, row, column2}, [&](sheet::CellFormat& f) { f.font.color = colour; });
}

} // namespace

void PaintRowLockColours(sheet::Sheet& sheet, const ColumnMap& map, const RowProtectionSettings& settings, int row,
                         const QString& attributes)
{
    // Positions count from 0 here, so a(3) is position 4 in the header's numbering.
    const auto a = [&](int position) { return AttributeAt(attributes, position); };
    const auto paint = [&](int slot, sheet::Color colour) {
        const int c = map.GetTheColFromField(slot);
        PaintTextColour(sheet, row, c, c, colour);
    };
    // A row in none of these states is not repainted in this pass and keeps the colours it has.
    const QChar state = a(3);
    if (state == QLatin1Char('S') || state == QLatin1Char('T') || state == QLatin1Char('R')) {
        PaintTextColour(sheet, row, 1, sheet::MaxCols, settings.ProtectedCellColor);
        for (int slot : {SlotSupplyKind, SlotPriceOff, SlotCoeffOnPrice, SlotTimePerUnit, SlotTimeKind, SlotCoeffOnTime,
                         SlotFreeDouble2})
            paint(slot, EditableColour);
        if (state == QLatin1Char('R'))
            paint(SlotPricePerUnit, EditableColour);
    } else if ((state == QLatin1Char('U') || state == QLatin1Char('V')) && settings.GroupChangeIsLocked) {
        PaintTextColour(sheet, row, 1, sheet::MaxCols, settings.LockedColumnColor);
    }
    // This must follow the state pass, as it takes back cells just made editable. Without
    // substitutes, "...R....V1" leaves only the supply kind, both coefficients, the time kind and
    // SlotFreeDouble2 editable.
    if (a(8) != QLatin1Char('V') && a(8) != QLatin1Char('Y'))
        return;
    const SubstitutionFields& s = settings.Substitutes;
    paint(s.PricePerUnit >= 1 ? int(s.PricePerUnit) : int(SlotPricePerUnit), settings.ProtectedCellColor);
    paint(SlotPriceOff, settings.ProtectedCellColor);
    paint(s.TimePerUnit >= 1 ? int(s.TimePerUnit) : int(SlotTimePerUnit), settings.ProtectedCellColor);
    if (a(9) == QLatin1Char('1') || a(9) == QLatin1Char('2'))
        paint(s.Quantity >= 1 ? int(s.Quantity) : int(SlotQuantity), settings.ProtectedCellColor);
}

} // namespace minute
