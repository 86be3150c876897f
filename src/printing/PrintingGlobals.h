// Program-wide values of the printing subsystem.
#pragma once

namespace reports {

// The program's default printer object: what the print set-up chose last and what the
// sheet prints give it for their time.
struct DefaultPrinter {
    int Orientation = 1; // 1 portrait, 2 landscape
    int PaperSize = 9;   // device paper code
};

struct PrintingGlobals {
    DefaultPrinter Printer;
    bool PrintDialogOpen = false; // the estimate print dialog is open
};

// The one instance; tests reset it with ResetPrintingGlobals.
PrintingGlobals& G();
void ResetPrintingGlobals();

} // namespace reports
