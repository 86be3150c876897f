// The hand-off of the estimate to the outside report generator TR6RGN.EXE of the program
// folder.
#pragma once

#include <QString>

namespace reports {

class PrintWindow;

// The report generator's program file.
QString ReportGeneratorPath();
// Hands the active estimate to the report generator. The generator is a Windows program
// that is not shipped for this system: the user is told that it cannot be found, and the
// estimate is left as it is.
void BuildReportAndPrint(PrintWindow& window);

} // namespace reports
