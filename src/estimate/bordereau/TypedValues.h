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

class PricingWindow;

// Stores the text typed into the active cell of the current sheet (1 the
// task sheet, 2 the bordereau) of `row` (below 1: the active row). On return
// `text` is the cell's new content and `cancel` is set when the edit is refused.
void StoreTypedTaskValue(startup::EstimateWindowBase& window, QString& text, int& cancel, int row);

// How an edit of the task sheet or the bordereau starts: from the keyboard
// (else the mouse), and by F2 (the edit then starts from the cell's text).
struct TypedEditStart {
    bool fromKeyboard = false;
    bool byF2 = false;
};

// Whether an edit may start in a cell of the current sheet (1 the task sheet, 2
// the bordereau), with the refusal's message where it has one: price cells
// only where the row writer painted a price, never under a forced selling
// price, none while the bordereau coefficients are in use (the coefficient
// cell opens their dialog); the quantity of an optional task only when it has
// one (the task is then marked typed); the bordereau's own cells of a task
// line only from the keyboard. Notes the cell's text and, on a price of a
// parent row, the parent's key. `text`, the edit text, becomes the cell's
// text for F2 and empty for a "0" in a quantity or cost column.
bool StartTypedTaskEdit(startup::EstimateWindowBase& window, int row, int col, const TypedEditStart& start,
                        QString& text);

// True for a row of the bordereau's free area, below its grand total (whose row is in M1).
bool InFreeArea(sheet::Workbook& book, int row);

// The task-record field of a quantity column: D, or AP to AT (the alternative quantities).
QString QuantityField(int col);
// The owner name of a leaf into its record (on which the task records stand), keeping the
// marker part ("[\\" and 8 more characters) of the stored owner.
void StoreLeafOwner(PricingWindow& w, const QString& name);
// The cell of sheet `sheetNumber` (1 the task sheet, 2 the bordereau) carries a price of
// its task: it is painted in the forced or the computed price colour.
bool IsPriceCell(PricingWindow& w, int sheetNumber, int row, int col);
// H or I of the task-sheet row is painted as a forced selling price.
bool HasForcedSellingPrice(PricingWindow& w, int taskRow);

} // namespace bordereau
