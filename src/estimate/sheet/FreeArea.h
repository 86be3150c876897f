// Where the selection of the estimate workbook stands against the bordereau's free
// area: the rows under the grand total and its total rows that the user formats freely.
#pragma once

namespace sheet {
class Workbook;
}

namespace sheetcommands {

enum FreeAreaAnswer : int {
    OutsideFreeArea = 0, // outside, or the current sheet is not the bordereau
    InsideFreeArea = 1,
    AcrossFreeArea = 2, // reaches across a border of the free rows
};

// The bands under the grand total (row M1 of the bordereau).
struct FreeAreaBands {
    int MaxiTotalLine = 0;   // total rows under the grand total
    int FreeBottomLines = 0; // free rows under the grand total, the total rows included
};

// InFreeArea: the first area of the selection of the workbook's current sheet; columns
// past Z count as free. Changes nothing.
FreeAreaAnswer InFreeArea(const sheet::Workbook& book, const FreeAreaBands& bands);

} // namespace sheetcommands
