// Price modes of the environment: the coefficient formulas of the labour and
// supply pages and the store of each mode's coefficients.
#pragma once

namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;

// Stores the coefficients of the mode in force (`mode`): mode 2's per-kind
// coefficients into N (sheet 3) and L (sheet 4); modes 0 and 1 the factors into
// M and K, mode 1 also its coefficients into N and L, and sheet 2 C7 into sheet 3 L115.
void StoreModeCoefficients(sheet::Workbook& book, int mode);

// Writes the formulas, colours and visible columns of price mode `mode`.
void ApplyPriceModeFormulas(sheet::Workbook& book, int mode);

// In mode 1 rewrites the kind rows of sheet 3 (`labourPage`) or 4, but `skipRow`.
void RewriteEnvironRowFormulas(sheet::Workbook& book, int mode, bool labourPage, int skipRow);

// The change of price mode chosen in the toolbar: stores the mode left, applies
// the new one and records the workbook for the next save. False when nothing changed.
bool ECboModeCheck(EnvironmentWindow& window, int newMode);

} // namespace environment
