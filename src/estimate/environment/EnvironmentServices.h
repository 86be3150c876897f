// The environment services that the calculation and the other subsystems call.
#pragma once

#include "estimate/environment/Lifecycle.h"
#include "estimate/environment/Rates.h"

namespace environment {

class EnvironmentWindow;

// A change that affects the summary pages: outside view E records it in
// NeedEnvirRefresh (`setMe`); in view E the notice follows the window's flag.
// Nothing happens without an estimate. True when the notice is to be shown.
bool NeedAnEnvironRefresh(EnvironmentWindow& window, bool setMe);

} // namespace environment
