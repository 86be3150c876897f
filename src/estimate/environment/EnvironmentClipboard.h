// The clipboard and structure commands of the environment view: the sheet's
// protection switched off only for their own change, locked cells respected,
// and in price mode 1 a deleted coefficient brought back to its automatic formula.
#pragma once

#include <functional>

class QDialog;

namespace sheet {
class Sheet;
struct Range;
} // namespace sheet

namespace environment {

class EnvironmentWindow;

// EC_Clear: the values of the selection cleared (formats stay) and its cells
// unlocked; selected drawing objects deleted when no cell range is selected.
void EC_Clear(EnvironmentWindow& window);

// Every cell of `range` that the sheet's protection lets change cleared, the
// range then unlocked; the protection stays on.
void ClearSelectionUnderProtection(sheet::Sheet& s, const sheet::Range& range);

// The bordereau's columns the program fills (A to Z); the user's data lie beyond or in the free area.
inline constexpr int LastBordereauColumn = 26;

// ClearAllData in view B: the selection of the bill-of-quantities sheet `bill`
// cleared under protection and unlocked when its active cell lies beyond column
// 26 or in the free area; else entry 3130. False when nothing was cleared.
bool ClearAllBordereau(sheet::Sheet& bill, bool inFreeArea);

// ClearAllData in view E: the whole sheet (but sheet 2) emptied and unlocked,
// or the selection cleared under protection, so that locked cells keep their content.
void ClearAllEnviron(EnvironmentWindow& window);

// EC_Cut: only the factor and coefficient columns of the kind pages; cut cells left unlocked.
void EC_Cut(EnvironmentWindow& window);
// EC_Copy: the selection to the clipboard; a failure beeps.
void EC_Copy(EnvironmentWindow& window);
// EC_Paste: what the PasteSpecial dialog (shown through `runModal`) chooses,
// refused over locked cells; references to the source workbook stripped, price
// mode 1's row formulas rewritten and pasted labour rates written to the tables.
void EC_Paste(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal);

// EInsertMnu_Click and EKillMnu_Click on sheets 1, 2 and 20 to 37: whole
// columns, whole rows, or cells shifted along the selection's longer side.
void EInsertCells(EnvironmentWindow& window);
void EKillCells(EnvironmentWindow& window);

} // namespace environment
