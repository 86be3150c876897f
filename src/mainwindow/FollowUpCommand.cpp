#include "mainwindow/FollowUpCommand.h"

#include "estimatewindow/Poste.h"
#include "mainwindow/DispatchContext.h"

namespace mainwindow {

void FollowUpExportCommand(const Command& c)
{
    auto* window = dynamic_cast<estimatewindow::Poste*>(c.window);
    if (!window || !c.in("ABEM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    window->ExportToWorkFollower(false);
}

} // namespace mainwindow
