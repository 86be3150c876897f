/*
 * Opens the sharing dialog through the command's window, when there is one.
 */
#include "mainwindow/SharingCommands.h"

#include "mainwindow/DispatchContext.h"

namespace mainwindow {

void SharingCommand(const Command& c)
{
    if (c.window && c.in("A"))
        c.as<bordereau::PricingCommands>().ShowSharingDialog();
}

} // namespace mainwindow
