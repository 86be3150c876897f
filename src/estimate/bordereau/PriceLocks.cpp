/*
 * Clears the forced prices of a whole estimate, or freezes its present prices or margins, by
 * rewriting the stored records and then having the prices rebuilt from them. The removal asks
 * first and then works with bulk SQL updates. FreezePrices checks and asks, then hands over to
 * LockAllPrices, which walks the task records and lets LockTask fill in each one. Both ways flag
 * the estimate for saving and the environment view for refreshing before they change any record.
 * Changes to tasks end in RebuildFromRecords, while the removal of minute prices reloads the task
 * information and returns earlier.
 */
#include "estimate/bordereau/PriceLocks.h"

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "startup/WindowServices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

namespace bordereau {

namespace {

using startup::Text;

const QString LockNewLines = QStringLiteral("\r\r");

bool IsNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The present margin rate of a task on its selling price, 0 without a selling price.
double PresentIncidence(const dao::Recordset& r)
{
    const double selling = r(QStringLiteral("WPRForcedSellingPricePerUnit")).Value().toDouble();
    if (selling == 0)
        return 0;
    const QVariant forced = r(QStringLiteral("WPRForcedPricePerUnit")).Value();
    // The forced cost counts only while the mode is on, because RemoveAllForcedPrices clears the
    // mode and leaves the old values in the record. Selling 200 at cost 150 gives 25.
    const bool forcedCost = r(QStringLiteral("WPRForcedMode")).Value().toBool() && !IsNullValue(forced);
    const double cost = forcedCost ? forced.toDouble() : r(QStringLiteral("WPRPricePerUnit")).Value().toDouble();
    return 100 * (selling - cost) / selling;
}

// The caller must have opened the record with Edit and must call Update afterwards.
void LockTask(dao::Recordset& r, bool lockIncidencesOnly)
{
    // A task without a minute has no price of its own to hold, so its forced values are emptied.
    if (!r(QStringLiteral("WPRIsAMinute")).Value().toBool()) {
        for (const char* field : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
            r(QLatin1String(field)).setValue(QVariant());
        r(QStringLiteral("WPRForcedMode")).setValue(false);
        return;
    }
    if (!lockIncidencesOnly) {
        const bool byTotal = r(QStringLiteral("WPRByTotal")).Value().toBool();
        r(QLatin1String(byTotal ? "WPRForcedTotalPrice" : "WPRForcedPricePerUnit"))
            .setValue(
                r(QLatin1String(byTotal ? "WPRForcedSellingTotalPrice" : "WPRForcedSellingPricePerUnit")).Value());
        // The coefficient 0 is what makes SellingTyped take the forced price as a selling price
        // and not as a cost.
        r(QStringLiteral("WPRForcedCoeff")).setValue(0.0);
    } else if (!r(QStringLiteral("WPRForcedMode")).Value().toBool() ||
               IsNullValue(r(QStringLiteral("WPRCoeff")).Value())) {
        r(QStringLiteral("WPRForcedCoeff")).setValue(PresentIncidence(r));
    }
    // The mode is set last because PresentIncidence reads it: set earlier, an old forced cost left
    // in the record would enter the margin.
    r(QStringLiteral("WPRForcedMode")).setValue(true);
}

} // namespace

void RemoveAllForcedPrices(startup::EstimateWindowBase& window, qint16 index)
{
    const ForcedPriceKind kind = ForcedPriceKind(index);
    if (kind != ForcedPriceKind::TaskPrices && kind != ForcedPriceKind::MinutePrices)
        return;
    PricingWindow& w = PricingOf(window);
    const QString question = Text(kind == ForcedPriceKind::TaskPrices ? 6352 : 6353) + LockNewLines + Text(1710);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    {
        const ui::BusyCursor busy;
        window.SetNeedToSave();
        if (auto* environ = window.Find<environment::EnvironmentWindow>())
            environ->NeedAnEnvironRefresh(true);
        dao::Database db = w.EstimateDatabase();
        if (kind == ForcedPriceKind::MinutePrices) {
            db.Execute(QStringLiteral("UPDATE Minute SET SupplyKind = 0 WHERE LineNumber = 0"));
            db.Execute(QStringLiteral("UPDATE Minute SET FreeDouble2 = 0"));
            w.MinutePricesUnfixed();
            w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
            return;
        }
        // Only the mode is reset; the typed values stay in the records, so readers must test the
        // mode before they use them.
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRForcedMode = 0"));
    }
    w.RebuildFromRecords();
}

void LockAllPrices(startup::EstimateWindowBase& window, bool lockIncidencesOnly)
{
    // FreezePrices has already refused this case with a message; the test here covers direct
    // callers.
    if (window.GlobalPVIsWrong) {
        ui::Beep();
        return;
    }
    PricingWindow& w = PricingOf(window);
    {
        const ui::BusyCursor busy;
        // Once every task with a minute is forced, no unforced task is left to spread a difference
        // over, so compensation is switched off before the walk.
        w.PricingOptions().ForcedPriceHasToBeCompensated = false;
        window.SetNeedToSave();
        if (auto* environ = window.Find<environment::EnvironmentWindow>())
            environ->NeedAnEnvironRefresh(true);
        dao::Recordset& r = w.TaskRecords();
        r.setIndex(QStringLiteral("ScreenIndex"));
        for (r.MoveFirst(); !r.EOF_(); r.MoveNext()) {
            r.Edit();
            LockTask(r, lockIncidencesOnly);
            r.Update();
        }
    }
    w.RebuildFromRecords();
}

void FreezePrices(startup::EstimateWindowBase& window, bool lockIncidencesOnly)
{
    if (window.GlobalPVIsWrong) {
        ui::MsgBox(Text(7942), ui::vbExclamation);
        return;
    }
    QString question = Text(lockIncidencesOnly ? 8052 : 7941);
    // The extra paragraph appears only while compensation is on, since LockAllPrices will switch
    // it off.
    if (PricingOf(window).PricingOptions().ForcedPriceHasToBeCompensated)
        question += LockNewLines + Text(7943);
    question += LockNewLines + Text(1706);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) == ui::vbYes)
        LockAllPrices(window, lockIncidencesOnly);
}

} // namespace bordereau
