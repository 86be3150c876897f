// The source keys of linked tasks kept consistent in the task records.
#pragma once

#include "platform/dao/Dao.h"

namespace calc {

// Makes every task of a link group carry, in WPRBordText01, the source key
// recorded for the group's first task in screen order. A link number outside
// 0 to 9999 or a source key that is not 16 characters long is reported.
void RepairPositionLinks(const dao::Database& estimate);

} // namespace calc
