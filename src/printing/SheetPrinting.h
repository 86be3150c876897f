// Printing of the task view and the bordereau of the estimate sheet: the price check,
// the print dialog FramePrint, and the laying out of the chosen document.
#pragma once

namespace reports {

class PrintWindow;

// The PrintCode in DialogValue10: 1 to 4 print a layout, 11 to 14 preview it.
constexpr int PreviewCodeOffset = 10;

// The Print command of views A and B: the price check, then FramePrint.
void PrintSheet(PrintWindow& window);
// False, after a warning and with the global selling price marked wrong, when the
// environment's prices differ from the estimate's.
bool CheckPricesBeforePrinting(PrintWindow& window);
// A selling price already known wrong is marked wrong once more; otherwise the prices are
// checked. False when that check stopped the print.
bool PricesRightForPrinting(PrintWindow& window);
// Lays out the estimate workbook's current sheet for the PrintCode of DialogValue10, prints
// or previews it, and puts the sheet back as it was.
void PrintSpreadSheet(PrintWindow& window);
// The last row of the bordereau printed by codes 2 to 4: K1 the bordereau's last row, M1
// the last bill line.
int BordereauLastPrintedRow(int lastRow, int lastBillLine, int freeBottomLines);

} // namespace reports
