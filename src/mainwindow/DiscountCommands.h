// The discount commands of the dispatcher: the estimate's discount context.
#pragma once

namespace mainwindow {

struct Command;

// "ID_ContextD" and "ID_ContextLabel": the discount-context dialog of the
// active estimate; a warning instead when the discount base is missing.
void DiscountContextCommand(const Command& c);

} // namespace mainwindow
