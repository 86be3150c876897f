// The number formats and alignments of the quantity and price columns of the
// task and bordereau sheets, from the estimate's rounding options.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace sheetcommands {

// The rounding options that shape the columns: decimals shown plus one
// (7 and above: six decimals) and alignments (1 left, 2 centred, 3 right).
struct RoundedColumnOptions {
    int NbDecQty = 3;
    int NbDecPrice = 3;
    int AlignTheQuantity = 2;
    int AlignThePrices = 2;
};

// "#,##0" with the shown decimals; negatives signed, zero shown as 0.
QString RoundedNumberFormat(int shownDecimalsPlusOne);

// Sets the formats and alignments of the quantity column (D) and the price
// columns (E to I) from row 3 down, on sheets 1 and 2 of `book`.
void FormatTheColsRounded(sheet::Workbook& book, const RoundedColumnOptions& options);

} // namespace sheetcommands
