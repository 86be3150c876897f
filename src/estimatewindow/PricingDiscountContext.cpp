// The estimate's discount context: kept in its options, chosen in the
// discount-context dialog, checked against the discount base.
#include "estimatewindow/PricingPart.h"

#include "database/DirectoryFiles.h"
#include "discounts/ContextDiscounts.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>

namespace estimatewindow {

using startup::Text;

// Keeps the estimate's discount context, a name and a date, in the session options and reacts when
// the user changes it. ContextDiscount compares the context before and after its dialog, has a
// changed one checked by GetDiscountContext and, if the user agrees, starts the price update
// through Data. The dialogs and this code talk through the globals DialogReply and DialogParam3,
// which must therefore be cleared around their use.
discounts::DiscountContext PricingPart::CurrentDiscountContext() const
{
    return {session_.Options.StringDiscountContext, session_.Options.ContextDate};
}

void PricingPart::SetDiscountContext(const discounts::DiscountContext& context)
{
    session_.Options.StringDiscountContext = context.name;
    session_.Options.ContextDate = context.date;
    session_.Window->SetNeedToSave();
    toolbars::UpdateDiscountContextLabel();
}

void PricingPart::GetDiscountContext(bool quiet)
{
    estimatefile::EstimateOptions& options = session_.Options;
    // The check runs even when quiet is true; quiet only holds back the message.
    if (!discounts::CheckDiscountContext(options.StringDiscountContext, options.ContextDate) && !quiet)
        ui::MsgBox(Text(7372) + QStringLiteral("\r\n\r\n") + Text(7373), ui::vbExclamation);
    toolbars::UpdateDiscountContextLabel();
}

void PricingPart::ContextDiscount()
{
    startup::Globals& g = startup::G();
    startup::EstimateWindowBase& window = *session_.Window;
    g.DialogReply.clear();
    const discounts::DiscountContext before = CurrentDiscountContext();
    {
        discounts::ContextDiscounts dialog(frame_);
        database::RunModal(dialog);
    }
    const discounts::DiscountContext after = CurrentDiscountContext();
    // A new date counts whatever the reply, a new name only after Ok. Names are compared trimmed
    // and without regard to case, so "Net " and "NET" are the same context.
    const bool changed =
        after.date != before.date || (g.DialogReply == QLatin1String("Ok") &&
                                      after.name.trimmed().compare(before.name.trimmed(), Qt::CaseInsensitive) != 0);
    g.DialogReply.clear();
    if (changed) {
        GetDiscountContext(true);
        if (ui::MsgBox(Text(7377), ui::vbYesNo | ui::vbQuestion, Text(7378)) == ui::vbYes) {
            // The update starts from view A or B; from another view the window first switches to
            // B, and pending events are handled before the dialog opens.
            if (window.TheWhereAmIString != QLatin1String("A") && window.TheWhereAmIString != QLatin1String("B"))
                window.MenuStrip(QStringLiteral("B"));
            QCoreApplication::processEvents();
            // The update dialog starts by itself on this mark.
            g.DialogParam3 = QStringLiteral("DISCOUNTCONTEXT");
            Data(UpdateFromDatabases);
            // Cleared so that a later update does not take the mark for its own.
            g.DialogParam3.clear();
            return;
        }
    }
    window.GiveFocusTOActiveControl();
}

} // namespace estimatewindow
