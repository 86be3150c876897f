// Running one of the user's macro definitions on the active estimate: the estimate put
// back into the definition's view and nomenclature settings, that view's sheet written to
// the data file, the macro workbook copied to its working copy and the office program
// started on the copy (or the user told where it lies).
#pragma once

namespace excel {

// `slot` 0 to 9; nothing without an estimate or in view T.
void RunExcelMacro(int slot);

} // namespace excel
