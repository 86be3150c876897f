// The initial state of the minute workbook and its defined names: one per
// labour rate and one per estimate variable, for the column formulas.
#pragma once

#include "platform/sheet/CellFormat.h"

namespace sheet {
class Workbook;
}

namespace minute {

// Palette entries of the row marks that the line painting relies on.
constexpr int GroupHeadMarkPalette = 34;
constexpr int GroupLineMarkPalette = 40;
constexpr int RowMarkPalette = 46;
constexpr int ExtendedColumnsPalette = 52;
constexpr int ButtonFacePalette = 55;
// The first palette entry that column colours may take, and the last.
constexpr int FirstColumnColourPalette = 4;
constexpr int LastColumnColourPalette = 33;

// Puts the minute workbook of estimate `slot` into its state before a build:
// cell A1 selected, automatic recalculation, grid lines and protection off,
// the palette of the marks and the view's extended colour, white background.
// Answers the text colour of A1 (MinuteDefaultTextColor).
sheet::Color InitMinuteWorkbook(sheet::Workbook& book, int slot);

// Defines the 99 rate names ("VALUE", text 4713, the number in two digits) with
// the rates' base values, then the estimate variables of `slot` with their values
// ("." as decimal separator); every other name of the workbook is deleted.
void AssignDefinedNamesInTheBookMinutes(sheet::Workbook& book, int slot);

// The name of labour rate n (1..99).
QString RateValueName(int n);

} // namespace minute
