// The Delete and Clear-all commands of the environment view: the sheet's
// protection switched off only for their own change, locked cells respected,
// and in price mode 1 a deleted coefficient brought back to its automatic formula.
#pragma once

namespace environment {

class EnvironmentWindow;

// EC_Clear: the values of the selection cleared (formats stay) and its cells
// unlocked; selected drawing objects deleted when no cell range is selected.
void EC_Clear(EnvironmentWindow& window);

// ClearAllData in view E: the whole sheet (but sheet 2) emptied and unlocked,
// or the selection cleared under protection, so that locked cells keep their content.
void ClearAllEnviron(EnvironmentWindow& window);

} // namespace environment
