// Whole rows and columns inserted into and deleted from the bordereau: description and
// blank rows between the tasks of the bill, free columns past Z.
#pragma once

#include "estimate/sheet/FreeArea.h"

#include <QtGlobal>

#include <functional>

namespace sheet {
class Workbook;
}

namespace sheetcommands {

struct BordereauRowsContext {
    FreeAreaBands bands;
    qint16 spacing = 0; // the line spacing of the blank rows (HideBlankRows; reset when out of range)
    // Records the look of the bordereau rows of the task that owns `row` into that task.
    std::function<void(int row)> recordRowFormat;
};

// C_Insert: whole rows above the selection's rows (on a task row: above its blank row),
// or, when whole columns past Z are selected, as many columns before them (dropping as
// many at the sheet's right edge when it uses all 256). C_Kill: the selected whole rows,
// or the selected whole columns past Z. The columns A to Z are only ever handled by whole
// rows; a task row, a heading, the grand total, its total rows, the free rows and the rows
// after them are never inserted into or deleted, and a refusal is one message that changes
// nothing. Both need the bordereau to be the current sheet of `book`; the user's selection
// and scroll position come back afterwards.
void C_Insert(sheet::Workbook& book, BordereauRowsContext& context);
void C_Kill(sheet::Workbook& book, BordereauRowsContext& context);

} // namespace sheetcommands
