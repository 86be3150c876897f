// The estimate window's task links, the transfer of positions into the minutes,
// the quantity simulations and the sharing dialog; their owners are the
// bordereau, minute, calculation and estimate files folders.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/AutoLinks.h"
#include "estimate/bordereau/LinksList.h"
#include "estimate/bordereau/TaskLinks.h"
#include "estimate/environment/ScenarioNames.h"
#include "estimate/minute/TransferMinutes.h"

#include "database/DirectoryFiles.h"
#include "estimate/tasks/SelectTree.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

void Poste::ShowLinkMarksLater(int taskRow, double number)
{
    // Each call replaces the row and number and starts the timer again, so after several quick
    // calls the timer finds only the latest pair.
    LinkedTaskRow = taskRow;
    CurrentLinkNumber = number;
    TimerLink.start();
}

void Poste::LinkThisTask()
{
    bordereau::LinkThisTask(*this);
}

void Poste::RemoveLink()
{
    bordereau::RemoveLink(*this);
}

void Poste::RemoveAllLinks()
{
    bordereau::RemoveAllLinks(*this);
}

void Poste::DisplayLinks()
{
    bordereau::DisplayLinks(*this);
}

void Poste::CreateAutoLinks()
{
    bordereau::CreateAutoLinks(*this);
}

// name and key are written only when a branch was chosen; on false the caller's values are
// untouched.
bool Poste::ChooseLinkBranch(QString& name, QString& key)
{
    tasks::SelectTree dialog(WPRCloneRecordset, EstimateBook().sheet(1), true, this);
    database::RunModal(dialog);
    if (!dialog.Chosen())
        return false;
    name = dialog.BranchName();
    key = dialog.ChosenKey();
    return true;
}

void Poste::F1Book1_Click(int row, int /*col*/)
{
    // Outside linking a click has no effect here.
    if (CurrentlyLinking)
        bordereau::LinkClickedRow(*this, row);
}

void Poste::TransferBord2Detail()
{
    minute::TransferMinutes dialog(*this, *this, SelectedTask().position, this);
    database::RunModal(dialog);
}

void Poste::ShowSimulationsDialog()
{
    {
        // The inner block destroys the dialog before the focus is given back, so the focus does
        // not go to a window about to vanish.
        calc::Simulations dialog(*this, this);
        database::RunModal(dialog);
    }
    GiveFocusTOActiveControl();
}

void Poste::ShowSharingDialog()
{
    {
        estimatefile::Sharing dialog(*this, this);
        database::RunModal(dialog);
    }
    GiveFocusTOActiveControl();
}

sheet::Sheet& Poste::ScenarioTaskSheet()
{
    return EstimateBook().sheet(1);
}

QString& Poste::ScenarioTitle(int k)
{
    // k counts from 1: 3 picks index 2, Scenario3, while 0 wraps to a huge index and at() throws.
    // The local array holds only pointers, so the returned reference stays valid after it is gone,
    // and writing through it changes the option itself.
    std::array<QString*, calc::SimulationCount> titles{&Options.Scenario1, &Options.Scenario2, &Options.Scenario3,
                                                       &Options.Scenario4, &Options.Scenario5};
    return *titles.at(std::size_t(k - 1));
}

void Poste::WriteActiveScenarioHeader()
{
    environment::WriteActiveScenarioHeader(EstimateBook(), EnvironWorkbook(), Options.TheActiveScenario);
}

} // namespace estimatewindow
