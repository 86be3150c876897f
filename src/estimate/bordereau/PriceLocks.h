// Whole-estimate commands on forced values: their removal from the tasks or
// the minutes, and the freezing of the present selling prices or margin rates.
#pragma once

#include <QtGlobal>

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// The items of the removal: the tasks' forced prices, the minutes' fixed prices.
enum class ForcedPriceKind : qint16 { TaskPrices = 0, MinutePrices = 1 };

// Asks, then removes every forced price of the kind `index`; other values do nothing.
void RemoveAllForcedPrices(startup::EstimateWindowBase& window, qint16 index);

// Every leaf task with a minute gets its present selling price as a forced
// selling price (or, `lockIncidencesOnly`, its present margin rate as a forced
// coefficient); the others lose their forced values. A beep and nothing while
// the selling prices are marked wrong.
void LockAllPrices(startup::EstimateWindowBase& window, bool lockIncidencesOnly);

// The freeze commands: refused while the selling prices are marked wrong,
// confirmed by the user, then LockAllPrices.
void FreezePrices(startup::EstimateWindowBase& window, bool lockIncidencesOnly);

} // namespace bordereau
