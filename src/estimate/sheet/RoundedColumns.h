// The number formats and alignments of the quantity and price columns of the
// task and bordereau sheets, from the estimate's rounding options.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace sheetcommands {

// The rounding options that shape the columns: decimals shown plus one
// (7 and above: six decimals) and alignments (1 left, 2 centred, 3 right);
// whether the VAT rows follow the bordereau's grand total.
struct RoundedColumnOptions {
    int NbDecQty = 3;
    int NbDecPrice = 3;
    int AlignTheQuantity = 2;
    int AlignThePrices = 2;
    bool VatRowsShown = false;
};

// "#,##0" with the shown decimals; negatives signed, zero shown as 0.
QString RoundedNumberFormat(int shownDecimalsPlusOne);

// Sets the formats and alignments of the quantity column (D) and the price
// columns (E, F, H, I): on the task sheet from row 3 down; on the bordereau from
// row 3 to its totals and from the options heading down. A bordereau without
// that heading, or with it above the totals, is left as it is.
void FormatTheColsRounded(sheet::Workbook& book, const RoundedColumnOptions& options);

} // namespace sheetcommands
