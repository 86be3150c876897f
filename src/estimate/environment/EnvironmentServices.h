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

// The environment's data brought up to date for a recalculation driver: unless
// only the selling prices are to be shown, the task prices first (in price
// modes 1 and 2 an all-tasks run), stopping when that run was interrupted
// (DialogValue6 0). The summary sheets are not collected here yet.
void GetAllDataForEnvironnement(calc::CalcWindow& window, bool letSheetHidden, bool toDisplayPVOnly);

} // namespace environment
