// The toolbar commands of the task links, of the transfer of bordereau
// positions into the minutes and of the quantity simulations.
#pragma once

namespace mainwindow {

struct Command;

void LinkThisTaskCommand(const Command& c);
void RemoveLinkCommand(const Command& c);
void RemoveAllLinksCommand(const Command& c);
void DisplayLinksCommand(const Command& c);
void CreateAutoLinksCommand(const Command& c);
void TransferToMinutesCommand(const Command& c);
// View A: the quantity simulations dialog.
void SimulationsCommand(const Command& c);

} // namespace mainwindow
