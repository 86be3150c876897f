// The estimate's discount context: kept in its options, chosen in the
// discount-context dialog, checked against the discount base.
#include "estimatewindow/Poste.h"

#include "estimatewindow/PosteSupport.h"

#include "database/DirectoryFiles.h"
#include "discounts/ContextDiscounts.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

namespace estimatewindow {

using startup::Text;

// Keeps the estimate's discount context as a name and a date in Options, and offers a price update
// when the user changes it. SetDiscountContext writes the pair, marks the estimate for saving and
// refreshes the toolbar label. ContextDiscount compares the pair before and after its dialog, so a
// choice counts only if it is in Options by the time the dialog closes.
discounts::DiscountContext Poste::CurrentDiscountContext() const
{
    return {Options.StringDiscountContext, Options.ContextDate};
}

void Poste::SetDiscountContext(const discounts::DiscountContext& context)
{
    Options.StringDiscountContext = context.name;
    Options.ContextDate = context.date;
    SetNeedToSave();
    toolbars::UpdateDiscountContextLabel();
}

void Poste::GetDiscountContext(bool quiet)
{
    if (!discounts::CheckDiscountContext(Options.StringDiscountContext, Options.ContextDate) && !quiet)
        ui::MsgBox(Text(7372) + QStringLiteral("\r\n\r\n") + Text(7373), ui::vbExclamation);
    toolbars::UpdateDiscountContextLabel();
}

void Poste::ContextDiscount()
{
    startup::Globals& g = startup::G();
    g.DialogReply.clear();
    const discounts::DiscountContext before = CurrentDiscountContext();
    {
        discounts::ContextDiscounts dialog(this);
        database::RunModal(dialog);
    }
    const discounts::DiscountContext after = CurrentDiscountContext();
    // A new date counts by itself. A new name counts only with the reply Ok, and is compared
    // without outer blanks or case, so "Net " against "NET" is no change.
    const bool changed =
        after.date != before.date || (g.DialogReply == QLatin1String("Ok") &&
                                      after.name.trimmed().compare(before.name.trimmed(), Qt::CaseInsensitive) != 0);
    g.DialogReply.clear();
    if (changed) {
        GetDiscountContext(true);
        if (ui::MsgBox(Text(7377), ui::vbYesNo | ui::vbQuestion, Text(7378)) == ui::vbYes) {
            // The update starts from view A or B. From another view the window goes to B first,
            // and pending events run before the update begins.
            if (TheWhereAmIString != QLatin1String("A") && TheWhereAmIString != QLatin1String("B"))
                MenuStrip(QStringLiteral("B"));
            QCoreApplication::processEvents();
            // The update dialog starts by itself on this mark.
            g.DialogParam3 = QStringLiteral("DISCOUNTCONTEXT");
            Prices().Data(PricingPart::UpdateFromDatabases);
            g.DialogParam3.clear();
            return;
        }
    }
    GiveFocusTOActiveControl();
}

} // namespace estimatewindow
