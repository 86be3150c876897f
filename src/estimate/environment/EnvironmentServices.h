// The environment services that the calculation and the other subsystems call.
#pragma once

#include "estimate/environment/Lifecycle.h"
#include "estimate/environment/Rates.h"

namespace calc {
class CalcWindow;
}

namespace environment {

class EnvironmentWindow;

// A change that affects the summary pages: outside view E records it in
// NeedEnvirRefresh (`setMe`); in view E the notice follows the window's flag.
// Nothing happens without an estimate. True when the notice is to be shown.
bool NeedAnEnvironRefresh(EnvironmentWindow& window, bool setMe);

// The global collection of a recalculation driver into the summary pages.
// The main pass (`toDisplayPVOnly` false) brings the task prices up to date
// first (an all-tasks run in price modes 1 and 2) and stops with every page as
// it was when a global or cost recalculation was interrupted (DialogValue6 0);
// it then totals costs, hours and quantities and rewrites every summary page.
// The selling-price pass rewrites the supplier, family and user-field pages
// and the list-column pages. An error of the estimate's tables ends the
// collection with a message and no page written; a line that cannot be
// collected is left out and listed at the end. `letSheetHidden`: the workbook
// is not shown again at the end, even in view E. True when the pages were written.
bool GetAllDataForEnvironnement(calc::CalcWindow& calcWindow, EnvironmentWindow& window, bool letSheetHidden,
                                bool toDisplayPVOnly);

// The row views of sheets 3, 4 and 8 applied again by the letter each keeps in A120.
void ReapplyKindRowViews(sheet::Workbook& book, bool extended);

} // namespace environment
