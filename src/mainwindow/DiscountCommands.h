// The discount commands of the dispatcher: the discount manager and the
// estimate's discount context.
#pragma once

namespace mainwindow {

struct Command;

// "ID_ContextD" and "ID_ContextLabel": the discount-context dialog of the
// active estimate; a warning instead when the discount base is missing.
void DiscountContextCommand(const Command& c);

// "ID_GestionRemises": the discount manager, after offering to create a missing
// discount base; the estimate's context is checked again after it.
void DiscountManagerCommand(const Command& c);

} // namespace mainwindow
