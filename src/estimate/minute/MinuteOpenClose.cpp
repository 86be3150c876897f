/*
 * Closes a minute by emptying the window's own task key, and only when control is given back.
 */
#include "estimate/minute/MinuteOpenClose.h"

namespace minute {

void CloseTheTask(MinuteHost& window, bool giveBackControl, bool /*hideMinute*/, bool /*fromSaving*/)
{
    QString& open = window.OpenMinuteTaskKey();
    if (open.isEmpty())
        return;
    if (giveBackControl)
        open.clear();
}

} // namespace minute
