#include "mainwindow/LinkCommands.h"

#include "mainwindow/DispatchContext.h"

namespace mainwindow {

namespace {

// A command the estimate window carries out in the task and bordereau views.
template <void (startup::EstimateWindowBase::*Run)()> void TaskViewCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        (c.window->*Run)();
}

} // namespace

void LinkThisTaskCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::LinkThisTask>(c);
}

void RemoveLinkCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::RemoveLink>(c);
}

void RemoveAllLinksCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::RemoveAllLinks>(c);
}

void DisplayLinksCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::DisplayLinks>(c);
}

void CreateAutoLinksCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::CreateAutoLinks>(c);
}

void TransferToMinutesCommand(const Command& c)
{
    TaskViewCommand<&startup::EstimateWindowBase::TransferBord2Detail>(c);
}

void SimulationsCommand(const Command& c)
{
    if (c.window && c.in("A"))
        c.window->ShowSimulationsDialog();
}

} // namespace mainwindow
