// Recalculation of the current minute line and the totals of the open minute.
#pragma once

#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace minute {

// Decimals of minute quantities for the estimate's RoundedQtyInMinute.
int GetNbDecRoundedQtyInMinutes(int roundedQtyInMinute);

// The rates and coefficients of estimate `slot` as the costing reads them.
CostingTables CostingTablesOf(int slot);

enum class LineRecalcResult { Recalculated, LineMissing, DiscountOutOfRange, CoefficientOutOfRange };

// Costs line (key, line) of `table` (a Minute table recordset indexed on task
// and line) and writes its results back; a line whose discount or coefficient
// (0.1 to 5, 0 counting as 1) is out of range is left as it stands.
// The user columns that receive the line's unit supply cost, unit labour cost
// and unit time (fields 36..95; 0 when not shown).
struct UnitCostFields {
    int Supply = 0;
    int Labour = 0;
    int Time = 0;
};
LineRecalcResult RecalculateMinuteLine(dao::Recordset& table, const QString& key, int line,
                                       const CostingTables& tables, const CostingOptions& options,
                                       const UnitCostFields& units = {});

// The totals of the lines of task `key` (all of them, or firstLine..lastLine).
struct MinuteTotalsOfTask {
    double PxTotalFo = 0;  // supplies
    double NbHrsTotal = 0; // hours
    double PxTotalMo = 0;  // labour
    double PRtotal() const { return PxTotalFo + PxTotalMo; }
};
MinuteTotalsOfTask SumMinuteLines(const dao::Database& estimate, const QString& key, int firstLine = 1,
                                  int lastLine = LineNumberBound - 1);

} // namespace minute
