#include "estimatewindow/LineUpdateSettings.h"

#include "estimatewindow/EstimateSession.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

transfer::LineUpdateEstimate LineUpdateEstimateOf(const EstimateSession& session,
                                                  const minute::SubstitutionFields& substitutes)
{
    const startup::Globals& g = startup::G();
    const auto slot = std::size_t(session.Window->QuotationID);
    transfer::LineUpdateEstimate estimate;
    for (int k = 0; k < startup::KindCount; ++k)
        estimate.CurrencyCodes << g.Estimates.CurrencyCodes[slot][std::size_t(k)].text();
    estimate.DatabaseLanguage = session.Options.TheDatabaseLanguage;
    estimate.ImportWithNoPriceOff = session.Options.ImportWithNoPriceOff;
    estimate.Substitutes = {substitutes.Quantity, substitutes.PricePerUnit, substitutes.TimePerUnit,
                            substitutes.FreeDouble2};
    for (const startup::ColumnDefinition& column : g.Estimates.ViewColumnDefs[slot])
        estimate.ColumnNames << column.ShownFieldName;
    estimate.GroupChangeIsLocked = session.Options.GroupChangeIsLocked;
    estimate.ThereAreRowInColsShown = session.Minute.Map.ThereAreRowInColsShown;
    return estimate;
}

} // namespace estimatewindow
