/*
 * Gathers what the ordering window needs from the active estimate, the caption of one user-named
 * column and its MasterMoney, and opens the multi-estimate chooser over the main window.
 */
#include "mainwindow/OrderingCommand.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimatefile/EstimateOptions.h"
#include "mainwindow/DispatchContext.h"
#include "mainwindow/MDITR.h"
#include "ordering/MultiNomenclatures.h"
#include "startup/Globals.h"

namespace mainwindow {

namespace {

// The minute field whose column the ordering grid names after the user's caption.
constexpr std::size_t OrderingUserColumn = 21;

} // namespace

void MultipleOrderingCommand(const Command& c)
{
    if (!c.in("XABMNE"))
        return;
    ordering::OrderingContext context;
    // With no estimate window found, the context keeps its defaults and the chooser opens all the
    // same.
    if (auto* window = c.find<environment::EnvironmentWindow>()) {
        context.userCaption = startup::G().Estimates.ViewColumnDefs[window->Slot()][OrderingUserColumn].ShownFieldName;
        context.masterMoney = window->EnvironOptions().MasterMoney;
    }
    ordering::ShowMultiNomenclatures(context, &c.frame);
}

} // namespace mainwindow
