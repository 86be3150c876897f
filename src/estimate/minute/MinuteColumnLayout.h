// The columns of the minute sheet: the column definitions and kind columns of
// the view turned into the column map, then into headings and column formats.
#pragma once

#include "estimate/minute/MinuteSheetState.h"
#include "startup/ColumnDefinition.h"

#include <array>
#include <vector>

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace minute {

// Slots the layout names.
enum MinuteSlot : int {
    SlotTaskIndex = 0,
    SlotLineNumber = 1,
    SlotDescription = 2,
    SlotUnit = 3,
    SlotQuantity = 4,
    SlotPricePerUnit = 5,
    SlotLocalDouble = 6,
    SlotSupplyKind = 7,
    SlotPriceOff = 8,
    SlotCoeffOnPrice = 9,
    SlotTotalSupply = 10,
    SlotTimePerUnit = 11,
    SlotTimeUnit = 12,
    SlotTimeKind = 13,
    SlotCoeffOnTime = 14,
    SlotTotalTime = 15,
    SlotTotalAmountForTime = 16,
    SlotTotalCost = 17,
    SlotSupplier = 18,
    SlotReference = 19,
    SlotFamilly = 20,
    SlotUserDefinedField = 21,
    SlotArticleDate = 22,
    SlotAlterDate = 23,
    SlotDatabaseSource = 24,
    SlotFreeField = 25,
    SlotKSPForSupply = 26,
    SlotKSPForTime = 27,
    SlotLineSellingPrice = 28,
    SlotIndexForWholeMinute = 29,
    SlotFreeDouble1 = 30,
    SlotFreeDouble2 = 31,
    SlotEncodingFreeTextField = 32,
    SlotEncodingFreeNumField = 33,
    SlotFreeUSERTextField = 34,
};

// Gives the placed slots positions 1, 2, 3... in the order of their old
// positions (of two slots on one position the higher slot takes it); answers
// the slot at each new position (index 0 unused).
std::vector<int> CompactColumnPositions(std::array<startup::ColumnDefinition, startup::MinuteFieldCount>& defs);

// Gives slots 0..31 a zero-width column after the placed ones when the user
// did not place them (LineNumber and Unit excepted; TaskIndex and
// IndexForWholeMinute never get one), marked with alignment 6.
void PlaceHiddenColumnCompanions(std::array<startup::ColumnDefinition, startup::MinuteFieldCount>& defs);

// True when a user column (slots 36..95) of the view of `slot` is shown.
bool AnyUserColumnShown(int slot);

// Steps of a full build before the sheet is reset: normalises the view's
// definitions (hidden companions, compact positions), places the kind columns
// and fills the column map. With mapOnly the kind columns that stand after no
// field column are left out and their locations kept.
void LayOutMinuteColumns(ColumnMap& map, int slot, bool mapOnly, qint16& freezedCol);

// Steps after the reset: the column colours into the palette, then the headings
// and formats of every column (alignment, number format, width, protection,
// fill). `nomenclature` hides the kind column groups. Sets the map's flags of
// the columns met and LastBuiltColumn.
void FormatMinuteColumns(sheet::Workbook& book, ColumnMap& map, int slot, bool nomenclature, const QString& masterMoney,
                         bool situation);

// Hides the columns whose definition is flagged hidden for the estimate's kind (progress
// statement or not), the progress-statement columns outside progress statements, and the
// grouped-status column while rows are shown grouped. True when that column is laid out.
bool HideFlaggedColumns(sheet::Sheet& sheet, int slot, bool situation, bool rowsShownGrouped);

} // namespace minute
