#include "mainwindow/OrderingCommand.h"

#include "estimatewindow/Poste.h"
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
    if (auto* window = dynamic_cast<estimatewindow::Poste*>(c.window)) {
        const auto slot = std::size_t(window->QuotationID);
        context.userCaption = startup::G().Estimates.ViewColumnDefs[slot][OrderingUserColumn].ShownFieldName;
        context.masterMoney = window->Options.MasterMoney;
    }
    ordering::ShowMultiNomenclatures(context, &c.frame);
}

} // namespace mainwindow
