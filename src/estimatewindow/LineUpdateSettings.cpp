/*
 * Gathers, from the global estimate tables and the session, the settings that an update of minute
 * lines from article bases needs. LineUpdateEstimateOf builds the estimate-wide part, and
 * PrefixLookupRequestOf embeds it in a request for a range of lines. Both index the global tables
 * by the window's QuotationID without a check, so the window must already hold a valid slot.
 */
#include "estimatewindow/LineUpdateSettings.h"

#include "database/DirectoryFiles.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimatewindow/EstimateSession.h"
#include "startup/Globals.h"
#include "startup/MinuteArticleTarget.h"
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
    // The list is filled by position, so its order must match the order of the members in
    // Substitutes.
    estimate.Substitutes = {substitutes.Quantity, substitutes.PricePerUnit, substitutes.TimePerUnit,
                            substitutes.FreeDouble2};
    for (const startup::ColumnDefinition& column : g.Estimates.ViewColumnDefs[slot])
        estimate.ColumnNames << column.ShownFieldName;
    estimate.GroupChangeIsLocked = session.Options.GroupChangeIsLocked;
    estimate.ThereAreRowInColsShown = session.Minute.Map.ThereAreRowInColsShown;
    return estimate;
}

transfer::PrefixLookupRequest PrefixLookupRequestOf(const EstimateSession& session,
                                                    const minute::SubstitutionFields& substitutes, const QString& key,
                                                    int first, int last)
{
    const auto& columns = startup::G().Estimates.ViewColumnDefs[std::size_t(session.Window->QuotationID)];
    transfer::PrefixLookupRequest request;
    request.Estimate = session.WPRObject;
    request.TaskKey = key;
    request.FirstLine = first;
    request.LastLine = last;
    // A field is offered only if it sits beyond sheet column 1 and its column definition leaves it
    // open to entry; the definitions are indexed by field slot, not by sheet column.
    for (const int slot : transfer::PrefixLookupFields)
        if (session.Minute.Map.GetTheColFromField(slot) > 1 &&
            !minute::EntryLocked(columns[std::size_t(slot)].AllowEntry, session.Minute.Map))
            request.EnteredFields.push_back(slot);
    int directory = 0;
    QString file;
    auto* target = session.Window->Find<startup::MinuteArticleTarget>();
    // DefaultBase stays empty when the window has no article target or the target reports no
    // default base.
    if (target && target->DefaultArticleBase(directory, file))
        request.DefaultBase = database::TwoDigits(directory) + QStringLiteral(" - ") + file;
    request.Settings = LineUpdateEstimateOf(session, substitutes);
    request.Owner = startup::G().MainWindow;
    request.AddLineAfterLast = [estimate = session.WPRObject, key](int line) {
        minute::AddEmptyMinuteLine(estimate, key, line + 1);
    };
    return request;
}

} // namespace estimatewindow
