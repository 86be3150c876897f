// Unit and total price entry of a leaf task, and the price tools of the task
// and bordereau views.
#pragma once

#include <QtGlobal>

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// The items of the price tools: "ID_Total_Unite", "ID_Force" and "ID_Variante",
// each pressed and released.
enum class PriceModeItem : qint16 { ToTotal = 0, ToUnit = 1, Force = 2, Unforce = 3, MakeOption = 4, UndoOption = 5 };

// Switches the task of the active row of the current sheet to total (or unit)
// entry: the entry cell, its format and a forced cost price move to the other
// side of the unit/total pair; the selling prices are marked wrong.
void ToggleUnitTotal(startup::EstimateWindowBase& window, bool toTotal);

// The price tools; any other item does nothing.
void ModeSelected(startup::EstimateWindowBase& window, qint16 item);

} // namespace bordereau
