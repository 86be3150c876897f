// The discount of an article from the discount base remises.rem.
#pragma once

#include "platform/dao/Dao.h"

namespace discounts {

// The discount rate of the article whose remises row `discounts` stands on.
// With a discount context on the active estimate (contextApplies), the
// narrowest ContextualRebates row of the context's project (else of the
// generic tariff) valid at the context's day gives the rate (in study mode
// times its purchase coefficient, at most 99.99) and contextPrice, the
// article's public price; without such a row contextPrice is the no-price
// marker. Otherwise the row's CurrentMonth (0 to 99.99) is the rate: noValue
// (with invalid) when it holds none, invalid alone when it lies outside; both
// give 0. `contextRebates` (index ContextRebateIndex) is repositioned.
double FindArticleDiscount(const dao::Recordset& contextRebates, const dao::Recordset& discounts, bool& invalid,
                           bool& noValue, bool& contextApplies, double& contextPrice);

} // namespace discounts
