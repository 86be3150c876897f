// Optional tasks: a task or a whole branch priced apart from the totals, its
// rows in the options area below the bordereau's grand total.
#pragma once

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// Values of WPRIsAnOption (Null reads as Normal).
enum OptionState : int { NormalTask = 0, OptionHead = 1, InsideOption = 3 };

// Makes the task of the active row an option (`makeOption`) or an option head
// a normal task again, in views A and B; a refused request says why and
// changes nothing. The tree and both sheets are rebuilt from the records.
void SwitchTaskOption(startup::EstimateWindowBase& window, bool makeOption);

// Asks, then turns every option of the estimate back into a normal task.
void KillOptions(startup::EstimateWindowBase& window);

} // namespace bordereau
