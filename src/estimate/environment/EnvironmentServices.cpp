#include "estimate/environment/EnvironmentServices.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace environment {

bool NeedAnEnvironRefresh(EnvironmentWindow& window, bool setMe)
{
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("X"))
        return false;
    startup::EstimateWindowBase& base = window.Base();
    if (view != QLatin1String("E")) {
        base.NeedEnvirRefresh = setMe;
        return false;
    }
    return base.NeedEnvirRefresh;
}

void GetAllDataForEnvironnement(calc::CalcWindow& window, bool letSheetHidden, bool toDisplayPVOnly)
{
    Q_UNUSED(letSheetHidden);
    if (toDisplayPVOnly)
        return;
    const calc::RecalcFlags& flags = window.Flags();
    if (flags.PVMode == 0)
        return;
    calc::RecalculateAllTasks(window, false);
}

} // namespace environment
