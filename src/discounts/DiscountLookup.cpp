#include "discounts/DiscountLookup.h"

namespace discounts {

double FindArticleDiscount(const dao::Recordset& /*contextRebates*/, const dao::Recordset& discounts, bool& invalid,
                           bool& noValue, bool& contextApplies, double& contextPrice)
{
    invalid = false;
    noValue = false;
    contextApplies = false;
    contextPrice = 0;
    QVariant value;
    if (dao::ErrorNumberOf([&] { value = discounts.Fields(QStringLiteral("CurrentMonth")).Value(); }) != 0 ||
        !value.isValid()) {
        noValue = true;
        invalid = true;
        return 0;
    }
    const double rate = value.toDouble();
    if (!(rate >= 0 && rate <= 99.99)) {
        invalid = true;
        return 0;
    }
    return rate;
}

} // namespace discounts
