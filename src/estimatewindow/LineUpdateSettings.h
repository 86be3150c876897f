// What the update of minute lines from the article bases reads of the open
// estimate: its currencies, language, net-price option, substitute columns
// and user column names.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "transfer/LineUpdate.h"

namespace estimatewindow {

struct EstimateSession;

transfer::LineUpdateEstimate LineUpdateEstimateOf(const EstimateSession& session,
                                                  const minute::SubstitutionFields& substitutes);

} // namespace estimatewindow
