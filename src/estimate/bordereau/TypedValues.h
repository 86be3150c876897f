// Values typed into the task sheet and the bordereau: checked, stored into
// the row's task record, mirrored into the other sheet, prices recalculated.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}
namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// Stores the text typed into the active cell of the current sheet (1 the
// task sheet, 2 the bordereau) of `row` (below 1: the active row). On return
// `text` is the cell's new content and `cancel` is set when the edit is refused.
void StoreTypedTaskValue(startup::EstimateWindowBase& window, QString& text, int& cancel, int row);

// Whether an edit may start in a cell of a task row of the current sheet:
// refused on the computed one of the unit/total pair, on E to G of a forced
// selling price, on E to I while the bordereau coefficients are in use (with
// their message; G opens the coefficients dialog instead), and on the cells
// no record stands behind. Notes the cell's text and, on a
// price of a parent row, the parent's key.
bool StartTypedTaskEdit(startup::EstimateWindowBase& window, int row, int col);

// True for a row of the bordereau's free area, below its grand total (whose row is in M1).
bool InFreeArea(sheet::Workbook& book, int row);

} // namespace bordereau
