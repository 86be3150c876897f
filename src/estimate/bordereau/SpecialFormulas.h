// The roll-up formulas of a special column of the bordereau: on each parent's closing
// row, the sum of the column over the parent's direct sub-tasks.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace sheet {
class Workbook;
} // namespace sheet

namespace bordereau {

// A special column lies after column Z.
inline constexpr int FirstSpecialColumn = 27;

// The formula of the closing row `row` of a parent whose direct sub-tasks are on `subRows`
// (lowest first) of column `column`; `anyBetween` when a task lies strictly between the
// lowest and highest of them (a list of cells, else a range); `quantityRow` multiplies by column D of that row (0: a
// plain sum).
QString SpecialSumFormula(int column, const std::vector<int>& subRows, bool anyBetween, int quantityRow);

// Writes the roll-up formula into `column` of every parent's closing row of the bordereau
// (sheet 2 of `book`); `isParent` tells whether the task at a screen position has
// sub-tasks. With `multiply`, a parent below the top level has its sum multiplied by its
// quantity.
void WriteSpecialFormulas(sheet::Workbook& book, int column, bool multiply, const std::function<bool(int)>& isParent);

} // namespace bordereau
