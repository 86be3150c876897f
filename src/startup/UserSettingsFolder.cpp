#include "startup/UserSettingsFolder.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/OutsideProcesses.h"

#include <QDir>
#include <QFile>

namespace startup {

namespace {
constexpr int MaxLayoutsDeleted = 11;
const QString SettingsFolderName = QStringLiteral("Virazevu");
} // namespace

QString GetSystemAndTempFolders()
{
    const QString system = shell::SystemFolder();
    QString& temp = G().TempFolder;
    if (!temp.trimmed().isEmpty() && temp.endsWith(QLatin1Char('/')))
        return system;
    temp = shell::TempPath();
    if (temp.isEmpty() || !temp.endsWith(QLatin1Char('/'))) {
        ui::MsgBox(QStringLiteral("Cannot find any \\TEMP directory!"), ui::vbCritical, temp);
        ui::EndProcess(1);
    }
    return system;
}

QString GetWindowsFolder()
{
    return shell::WindowsFolder();
}

QString GetUserSettingsFolder()
{
    QString base = FindSystemFolder(shell::SpecialFolder::AppData);
    if (base.size() < 5) {
        base = shell::HomeRoot() + QStringLiteral("Virazevu Data/");
        G().TerminalServerMode = false;
    } else if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    const QString folder = base + SettingsFolderName + QLatin1Char('/');
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        ui::MsgBox(Text(3413) + QLatin1Char(' ') + folder, ui::vbCritical);
        ui::EndProcess(1);
    }
    return folder;
}

void DeleteToolbarLayouts(const QString& folder)
{
    const QStringList layouts = QDir(folder).entryList({QStringLiteral("*.ATB")}, QDir::Files, QDir::Name);
    for (const QString& name : layouts.mid(0, MaxLayoutsDeleted))
        QFile::remove(folder + name);
}

} // namespace startup
