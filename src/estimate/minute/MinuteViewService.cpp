/*
 * Finds the minute view by type in an estimate window and throws when there is none, so callers
 * need no null check.
 */
#include "estimate/minute/MinuteViewService.h"

#include "startup/WindowSlots.h"

#include <stdexcept>

namespace minute {

MinuteViewService& MinuteViewOf(startup::EstimateWindowBase& window)
{
    if (auto* minute = window.Find<MinuteViewService>())
        return *minute;
    throw std::logic_error("the estimate window has no minute view");
}

} // namespace minute
