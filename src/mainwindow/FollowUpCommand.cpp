/*
 * Passes the active estimate to the follow-up export, committing the minute's pending transaction
 * first in view M so that it is not left open.
 */
#include "mainwindow/FollowUpCommand.h"

#include "exchange/followup/FollowUpWindow.h"
#include "exchange/followup/WorkFollowUp.h"
#include "mainwindow/DispatchContext.h"

namespace mainwindow {

void FollowUpExportCommand(const Command& c)
{
    auto* window = c.find<followup::FollowUpWindow>();
    if (!window || !c.in("ABEM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    followup::ExportToWorkFollower(*window, false);
}

} // namespace mainwindow
