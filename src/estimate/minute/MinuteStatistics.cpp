/*
 * Walks the recordset forward once and adds up selling prices, holding back a group's prices until
 * a line outside it, the count or the end of the records closes it. The recordset is left past the
 * last line read.
 */
#include "estimate/minute/MinuteStatistics.h"

#include "estimate/minute/MinuteTypedValues.h"
#include "startup/GeneralUtilities.h"

namespace minute {

double MinuteSellingPriceTotal(dao::Recordset& lines, int count, int priceDigits, int quantityDigits)
{
    double total = 0;
    bool inGroup = false;
    double groupQuantity = 1;
    double groupPrice = 0;
    const auto closeGroup = [&] {
        // Rounding the unit price can shift the total: a group summing 10 with quantity 3 and two
        // price digits counts 3.33 * 3 = 9.99.
        total += startup::RoundToDecimals(groupPrice / groupQuantity, priceDigits) * groupQuantity;
        inGroup = false;
    };
    for (int i = 0; i < count && !lines.EOF_(); ++i, lines.MoveNext()) {
        const QChar mark = FreeFieldFlags(lines("FreeField").Value()).at(GroupMarkFlag);
        const double price = lines("LineSellingPrice").Value().toDouble();
        if (inGroup && mark == GroupMemberMark) {
            groupPrice += price;
            continue;
        }
        if (inGroup)
            closeGroup();
        // A member met while no group is open starts one itself, with its own quantity as divisor.
        if (mark == GroupHeadingMark || mark == GroupMemberMark) {
            const double quantity = lines("Quantity").Value().toDouble();
            groupQuantity = startup::RoundToDecimals(quantity, quantityDigits);
            if (groupQuantity == 0) // also a quantity that rounds to nothing
                groupQuantity = 1;
            groupPrice = price;
            inGroup = true;
        } else {
            total += price;
        }
    }
    if (inGroup)
        closeGroup();
    return total;
}

} // namespace minute
