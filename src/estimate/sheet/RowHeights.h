// The row heights of the bordereau (sheet 2 of the estimate workbook): automatic
// heights fitted to the labels, or the user's own; the flag lives in cell T1.
#pragma once

#include <QtGlobal>

namespace sheet {
class Workbook;
}

namespace sheetcommands {

inline constexpr int ManualRowHeightsColumn = 20; // T1: -1 manual heights, 0 automatic

// True when T1 of the bordereau holds a number other than 0.
bool RowHeightsSetByHand(const sheet::Workbook& book);

// AutoRowSettings: writes the mode into T1; the automatic mode fits the rows to their
// labels and gives the separator rows the height of `spacing` (GlobalInterligne).
// The bordereau becomes the current sheet.
void AutoRowSettings(sheet::Workbook& book, bool manual, qint16& spacing);

// Fits rows `first` to the bordereau's last used row, then gives the separator rows
// of the rest of the sheet the height of `spacing`. The bordereau becomes current.
void FitBordereauRows(sheet::Workbook& book, int first, qint16& spacing);

} // namespace sheetcommands
