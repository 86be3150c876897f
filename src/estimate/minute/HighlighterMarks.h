// The highlighter on the task workbook: fills of the marked rows of the task
// sheet, and coloured shapes laid over the cells of the bill of quantities,
// copied from the six template shapes the bill carries.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <array>

namespace sheet {
class Sheet;
struct CellRef;
} // namespace sheet

namespace minute {

// Colours of the task workbook's marks by highlighter number 1..6 (the order of
// the bill's template shapes 1..6).
inline constexpr std::array<sheet::Color, 6> TaskMarkColours{0xEE8FB3, 0xFFFF00, 0x0FFFFF,
                                                             0x0000FF, 0x0FFF0F, 0xFF00FF};

// Adds the six template shapes to a new bill of quantities: hidden rectangles,
// objects 1..6 of the sheet.
void AddHighlighterTemplates(sheet::Sheet& bill);

// Marks rows row1..row2 of the task sheet: columns 1..4 filled with the colour of
// `highlighter` (1..6), or their fill removed (the eraser, or 0).
void MarkTaskRows(sheet::Sheet& tasks, int row1, int row2, int highlighter);

enum class BillMarkOutcome { Marked, Erased, NoTemplates, OutsideCells };

// A rectangle in sheet units (x = column - 1 at a column's left edge, y = row - 1 at a row's top).
struct MarkArea {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Lays a mark of `highlighter` (1..6) over `drawn` on the bill, a copy of its
// template shape at least 0.1 column wide and 0.5 row high, in front. With the
// eraser (7) deletes the marks covering `active` (with one column to the right
// and one row below of margin); templates and other shapes stay.
BillMarkOutcome MarkBill(sheet::Sheet& bill, int highlighter, const MarkArea& drawn, const sheet::CellRef& active);

} // namespace minute
