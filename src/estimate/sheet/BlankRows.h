// The blank separator rows of the bordereau: the row above each task row,
// sized from the estimate's line spacing.
#pragma once

#include <QtGlobal>

namespace sheet {
class Workbook;
}

namespace sheetcommands {

// HideBlankRows: while the bordereau (sheet 2) is current, the row just above
// every row of `first` to `last` whose column J is not empty gets the height of
// `spacing` (1 to 4: 128, 64, 32 or 0 twips, 0 hiding it). Spacing 0 does
// nothing; a value out of 0 to 4 is reset to 0.
void HideBlankRows(sheet::Workbook& book, qint16& spacing, int first, int last);

} // namespace sheetcommands
