// Trimming the empty rows and columns after the last used ones, before a
// workbook of the estimate window is stored or exported.
#pragma once

namespace sheet {
class Workbook;
}

namespace estimatefile {

// The window's workbooks, as the callers name them.
inline constexpr int EstimateBookIndex = 0;    // task sheet and bordereau
inline constexpr int EnvironmentBookIndex = 1; // environment pages

// On each sheet of `book` (sheets 1 and 2 of the estimate workbook, 1 to 8 of
// another; a missing sheet is skipped) deletes the whole rows below the last
// used row and the whole columns right of the last used column, up to row
// 65536 and column 256: their sizes go. A line counts as used when it holds a
// cell, a format of its own, a heading or a hidden flag, so that the user sees
// the same sheet. Sheets 3 and 4 of the environment workbook keep five empty
// columns (none deleted when their last used column is above 250). The current
// sheet and each sheet's protection are put back.
void RemoveBottomLinesRightCols(sheet::Workbook& book, int bookIndex);

} // namespace estimatefile
