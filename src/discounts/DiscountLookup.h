// The discount of an article from the discount base remises.rem.
#pragma once

#include "platform/dao/Dao.h"

namespace discounts {

// The discount rate (0 to 99.99) of the remises row on which `discounts`
// stands (its CurrentMonth). noValue (with invalid) when the row holds none,
// invalid alone when the rate lies outside 0..99.99; both give 0. No
// contextual rebate applies without an estimate's discount context:
// contextApplies stays false and contextPrice 0.
double FindArticleDiscount(const dao::Recordset& contextRebates, const dao::Recordset& discounts, bool& invalid,
                           bool& noValue, bool& contextApplies, double& contextPrice);

} // namespace discounts
