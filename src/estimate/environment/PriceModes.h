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

// Whether a per-kind coefficient of mode 2 (sheet 3 I4:I103, sheet 4 G4:G103)
// is a formula that takes it from another sheet.
bool CoefficientsAreAutoSet(const sheet::Workbook& book);

// Rewrites the kind rows' formulas (rows 4 to 103 of sheets 3 and 4) and the
// pages' main coefficient cells for `mode`; typed coefficients and factors stay.
void SetCoeffFormulasForMode(sheet::Workbook& book, int mode);

// The coefficient cell of a kind row that mode 1 lets the user force: column 10
// of the labour page, column 8 of the supply page, rows 4 to 103.
bool IsBalancingCoefficientCell(int sheetNumber, int row, int col);

// Mode 1: the kind row `row` of the labour (`labourPage`) or supply page turned into
// a forced row whose coefficient is typed, and the other rows written again so that
// the rows balance the estimate's selling price.
void ForceBalancingRow(sheet::Workbook& book, bool labourPage, int row);

// In mode 1 rewrites the kind rows of sheet 3 (`labourPage`) or 4, but `skipRow`.
void RewriteEnvironRowFormulas(sheet::Workbook& book, int mode, bool labourPage, int skipRow);

// The change of price mode chosen in the toolbar: stores the mode left, applies
// the new one and records the workbook for the next save. False when nothing changed.
bool ECboModeCheck(EnvironmentWindow& window, int newMode);

} // namespace environment
