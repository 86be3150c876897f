#include "printing/ReportGenerator.h"

#include "platform/ui/Ui.h"
#include "printing/PrintWindow.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

namespace reports {

using startup::Text;

QString ReportGeneratorPath()
{
    return startup::G().ProgramFolder + QStringLiteral("TR6RGN.EXE");
}

void BuildReportAndPrint(PrintWindow& window)
{
    ui::MsgBox(ReportGeneratorPath() + QLatin1Char(' ') + Text(2600), ui::vbCritical, Text(1687));
    window.PrintBase().GiveFocusTOActiveControl();
}

} // namespace reports
