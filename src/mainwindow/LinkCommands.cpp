/*
 * Passes the toolbar's link, transfer and simulation commands to the PricingCommands of the
 * command's estimate window. The handlers name the member function to run as a template argument,
 * so TaskViewCommand holds the window and view test for them in one place; the simulations have
 * their own test.
 */
#include "mainwindow/LinkCommands.h"

#include "mainwindow/DispatchContext.h"

namespace mainwindow {

namespace {

// A command the estimate window carries out in the task and bordereau views.
template <void (bordereau::PricingCommands::*Run)()> void TaskViewCommand(const Command& c)
{
    // Without a window or outside views A and B the command does nothing.
    if (c.window && c.in("AB"))
        (c.as<bordereau::PricingCommands>().*Run)();
}

} // namespace

void LinkThisTaskCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::LinkThisTask>(c);
}

void RemoveLinkCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::RemoveLink>(c);
}

void RemoveAllLinksCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::RemoveAllLinks>(c);
}

void DisplayLinksCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::DisplayLinks>(c);
}

void CreateAutoLinksCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::CreateAutoLinks>(c);
}

void TransferToMinutesCommand(const Command& c)
{
    TaskViewCommand<&bordereau::PricingCommands::TransferBord2Detail>(c);
}

void SimulationsCommand(const Command& c)
{
    // Narrower than TaskViewCommand: view B is left out.
    if (c.window && c.in("A"))
        c.as<bordereau::PricingCommands>().ShowSimulationsDialog();
}

} // namespace mainwindow
