// The entry points that mark or run the recalculation of an estimate.
#pragma once

#include "platform/dao/Dao.h"

namespace startup {
class EstimateWindowBase;
}

namespace calc {

// Marks every minute (the "RECALC!" marker in Unit of each header line, in
// `estimate` and in the buffer database) and every task record of the estimate
// of `window` as needing recalculation, without calculating; the estimate is
// modified and its selling prices wrong. Shows the hourglass; the caller puts
// the pointer back.
void MarkAllTasksForRecalc(startup::EstimateWindowBase& window, const dao::Database& estimate);

} // namespace calc
