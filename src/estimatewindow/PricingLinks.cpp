// The estimate window's task links, the transfer of positions into the minutes,
// the quantity simulations and the sharing dialog; their owners are the
// bordereau, minute, calculation and estimate files folders.
#include "estimatewindow/PricingPart.h"

#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/WindowFrame.h"

#include "estimate/bordereau/AutoLinks.h"
#include "estimate/bordereau/LinksList.h"
#include "estimate/bordereau/TaskLinks.h"
#include "estimate/calc/Simulations.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/ScenarioNames.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/minute/TransferMinutes.h"

#include "database/DirectoryFiles.h"
#include "estimate/tasks/SelectTree.h"
#include "estimatefile/Sharing.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

// Connects the window to the task links, the transfer into minutes, the simulations and the
// sharing dialog. Link commands pass the window to the bordereau services, while the scenario
// methods give the simulations access to the task sheet, titles and environment. Delayed link
// marks go through the session: row and number are stored before TimerLink starts, and a second
// call before it fires replaces them.
void PricingPart::ShowLinkMarksLater(int taskRow, double number)
{
    session_.LinkedTaskRow = taskRow;
    session_.CurrentLinkNumber = number;
    session_.TimerLink.start();
}

void PricingPart::LinkThisTask()
{
    bordereau::LinkThisTask(*session_.Window);
}

void PricingPart::RemoveLink()
{
    bordereau::RemoveLink(*session_.Window);
}

void PricingPart::RemoveAllLinks()
{
    bordereau::RemoveAllLinks(*session_.Window);
}

void PricingPart::DisplayLinks()
{
    bordereau::DisplayLinks(*session_.Window);
}

void PricingPart::CreateAutoLinks()
{
    bordereau::CreateAutoLinks(*session_.Window);
}

bool PricingPart::ChooseLinkBranch(QString& name, QString& key)
{
    tasks::SelectTree dialog(session_.WPRCloneRecordset, window_.EstimateBook().sheet(1), true, frame_);
    database::RunModal(dialog);
    // On a cancelled choice name and key keep what the caller put in them, so test the result
    // before using them.
    if (!dialog.Chosen())
        return false;
    name = dialog.BranchName();
    key = dialog.ChosenKey();
    return true;
}

void PricingPart::F1Book1_Click(int row, int /*col*/)
{
    // Clicks count only while a link is being made; otherwise they are ignored here.
    if (session_.Window->CurrentlyLinking)
        bordereau::LinkClickedRow(*session_.Window, row);
}

void PricingPart::TransferBord2Detail()
{
    minute::TransferMinutes dialog(*session_.Window->Find<minute::MinuteWindow>(), *session_.Window,
                                   Tree().SelectedTask().position, frame_);
    database::RunModal(dialog);
}

void PricingPart::ShowSimulationsDialog()
{
    {
        // The inner block destroys the dialog before the focus goes back to the window's active
        // control.
        calc::Simulations dialog(*this, frame_);
        database::RunModal(dialog);
    }
    session_.Window->GiveFocusTOActiveControl();
}

void PricingPart::ShowSharingDialog()
{
    {
        estimatefile::Sharing dialog(*this, frame_);
        database::RunModal(dialog);
    }
    session_.Window->GiveFocusTOActiveControl();
}

sheet::Sheet& PricingPart::ScenarioTaskSheet()
{
    return window_.EstimateBook().sheet(1);
}

// k counts from 1: 1 gives Scenario1 and 5 gives Scenario5. The reference leads into the options
// themselves, so assigning to it changes the stored title.
QString& PricingPart::ScenarioTitle(int k)
{
    estimatefile::EstimateOptions& options = session_.Options;
    std::array<QString*, calc::SimulationCount> titles{&options.Scenario1, &options.Scenario2, &options.Scenario3,
                                                       &options.Scenario4, &options.Scenario5};
    // With k = 0 the index wraps to a huge number, and at() throws rather than reading outside the
    // array.
    return *titles.at(std::size_t(k - 1));
}

bool PricingPart::TaskNodeHasChildren(int position) const
{
    return session_.Window->Find<minute::MinuteWindow>()->TaskNodeHasChildren(position);
}

void PricingPart::UpdateScenarioDefinedName()
{
    session_.Window->FindOrDefault<environment::EnvironmentContent>().UpdateScenarioDefinedName();
}

void PricingPart::WriteActiveScenarioHeader()
{
    // The header is written from the scenario active at the time of the call, so call this again
    // after changing TheActiveScenario.
    environment::WriteActiveScenarioHeader(window_.EstimateBook(), window_.EnvironWorkbook(),
                                           session_.Options.TheActiveScenario);
}

} // namespace estimatewindow
