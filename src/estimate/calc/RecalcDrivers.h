// The entry points that mark or run the recalculation of an estimate.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace startup {
class EstimateWindowBase;
}

namespace calc {

class CalcWindow;

// Marks every minute (the "RECALC!" marker in Unit of each header line, in
// `estimate` and in the buffer database) and every task record of the estimate
// of `window` as needing recalculation, without calculating; the estimate is
// modified and its selling prices wrong. Shows the hourglass; the caller puts
// the pointer back.
void MarkAllTasksForRecalc(startup::EstimateWindowBase& window, const dao::Database& estimate);

// One run over all tasks in the Recalcul window in `mode` (DialogParam4),
// with the open minute's task key.
void RunOverAllTasks(CalcWindow& window, const QString& mode);

// One run over all tasks in the Recalcul window, then the task prices
// (internalQuantities: the internal quantities only) unless the run was
// interrupted inside a global or cost-price recalculation.
void RecalculateAllTasks(CalcWindow& window, bool internalQuantities);

// Every task's minute recalculated with its selling prices in the Recalcul
// window ("DISP-PV"): the lines' selling prices follow the task prices, the
// task records are left as they are. The estimate windows are disabled
// meanwhile unless the environment has its own window.
void RecalculateMinutesWithPrices(CalcWindow& window);

// The cost-price recalculation: all minutes, then the task prices; a global
// recalculation in price mode 2 without automatic coefficients.
void CalculPr(CalcWindow& window);

// The recalculation of what the current view shows.
void CalculPartiel(CalcWindow& window);

// The global recalculation: all tasks, the environment workbook, the task
// prices and the price check, repeated at most three passes in all.
void CalculGlobal(CalcWindow& window);

} // namespace calc
