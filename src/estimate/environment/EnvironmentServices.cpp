#include "estimate/environment/EnvironmentServices.h"

#include "estimate/environment/EnvironmentWindow.h"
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

} // namespace environment
