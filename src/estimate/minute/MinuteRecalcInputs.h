// The steps of the current line's recalculation around its costing: the inputs
// that column formulas give, the line's dates and source, and the check of the
// formula results afterwards.
#pragma once

#include "platform/dao/Dao.h"

namespace sheet {
class Workbook;
}

namespace minute {

struct ColumnMap;
struct MinuteLineSnapshot;

// With column formulas on the first fields, the sheet's formulas are
// recalculated and `line` (the record of sheet row `row`) takes the Quantity,
// PricePerUnit, TimePerUnit and FreeDouble2 that the formulas of estimate
// `slot` give; a forced-zero text (". 0...") stands for -1.
void TakeFormulaInputs(sheet::Workbook& book, int row, dao::Recordset& line, const ColumnMap& map, int slot);

// After the costing: a line changed since `before` (the compared fields, a
// field not shown counting as changed) gets AlterDate now; a line without a
// source loses its ArticleDate; a line whose shown fields are all empty loses
// both dates and its source.
void DateRecalculatedLine(dao::Recordset& line, const MinuteLineSnapshot& before, const ColumnMap& map);

// After the line is shown, with column formulas on the first fields: a
// FreeDouble2 that its formula changed goes into the record with the line's
// selling price, and each negative price, time or forced price is reported.
void CheckFormulaResults(sheet::Workbook& book, int row, dao::Recordset& line, const ColumnMap& map, int slot,
                         int quantityDigits, int priceDigits);

} // namespace minute
