// The selling-price total the minute's statistics show for a range of lines.
#pragma once

#include "platform/dao/Dao.h"

namespace minute {

// The selling-price total of `count` records of `lines` from its current one
// on. A group (a heading "F" and its members "G") counts its selling price per
// unit of the heading's quantity (rounded to `quantityDigits`; 0 counts as 1),
// rounded to `priceDigits`, times that quantity; every other line counts its own.
double MinuteSellingPriceTotal(dao::Recordset& lines, int count, int priceDigits, int quantityDigits);

} // namespace minute
