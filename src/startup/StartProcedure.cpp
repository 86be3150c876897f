#include "startup/StartProcedure.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/UserSettingsFolder.h"

namespace startup {

QString TrimCommandLine(const QString& commandLine)
{
    QString file = commandLine.trimmed();
    while (file.startsWith(QLatin1Char('"')))
        file = file.mid(1, 255).trimmed();
    while (file.endsWith(QLatin1Char('"'))) {
        file.chop(1);
        file = file.trimmed();
    }
    return file;
}

void Main(const QString& commandLine, const std::function<void()>& showMainWindow)
{
    G().CommandLineFile = TrimCommandLine(commandLine);
    LoadResourceFile();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    showMainWindow();
    ui::SetMousePointer(ui::MousePointer::Default);
}

QString CheckWindowsVersion()
{
    const shell::WindowsVersionInfo v = shell::WindowsVersion();
    QString text = QString::number(v.major + v.minor / 100.0, 'f', 2);
    text.replace(QLatin1Char('.'), G().DecimalSeparator);
    if (text.startsWith(QLatin1Char('3')) || text.startsWith(QLatin1Char('4'))) {
        ui::MsgBox(Text(1449) + QStringLiteral("\n\n") + Text(3626), ui::vbCritical, Text(6215));
        ui::EndProcess(1);
    }
    const QChar first = text.front();
    G().WindowsVistaOrLater = first == QLatin1Char('6') || first == QLatin1Char('7') || first == QLatin1Char('8');
    if (GetSystemAndTempFolders().toUpper().contains(QLatin1String("SYSTEM32")))
        return QStringLiteral("NT");
    return text;
}

} // namespace startup
