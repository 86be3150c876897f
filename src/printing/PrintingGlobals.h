// Program-wide values of the printing subsystem.
#pragma once

#include <QtGlobal>

namespace reports {

// The program's default printer object: what the print set-up chose last and what the
// sheet prints give it for their time.
struct DefaultPrinter {
    int Orientation = 1; // 1 portrait, 2 landscape
    int PaperSize = 9;   // device paper code
};

struct PrintingGlobals {
    DefaultPrinter Printer;

    // The report generator followed: its process id, 0 when none.
    qint64 OutsideProgramTaskId = 0;
    bool ReportGeneratorRunning = false; // a recalculation the generator asked for runs
};

// The one instance; tests reset it with ResetPrintingGlobals.
PrintingGlobals& G();
void ResetPrintingGlobals();

} // namespace reports
