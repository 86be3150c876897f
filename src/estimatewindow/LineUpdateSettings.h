// What the update of minute lines from the article bases reads of the open
// estimate: its currencies, language, net-price option, substitute columns
// and user column names.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "transfer/LineUpdate.h"
#include "transfer/PrefixLookup.h"

namespace estimatewindow {

struct EstimateSession;

transfer::LineUpdateEstimate LineUpdateEstimateOf(const EstimateSession& session,
                                                  const minute::SubstitutionFields& substitutes);

// A look-up by base prefix of lines `first` to `last` of the minute of `key`:
// the estimate, its single base, and the look-up fields its view shows open to entry.
transfer::PrefixLookupRequest PrefixLookupRequestOf(const EstimateSession& session,
                                                    const minute::SubstitutionFields& substitutes, const QString& key,
                                                    int first, int last);

} // namespace estimatewindow
