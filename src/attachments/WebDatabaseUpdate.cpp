/*
 * Chooses the folder of the web article bases from the first server's address and starts the
 * outside program that renews them. The launch goes through rights, program file, settings and
 * lock file in that order, and a failed test or write ends it with a message box. Folders and
 * server address come from the shared startup globals, which must be filled beforehand.
 */
#include "attachments/WebDatabaseUpdate.h"

#include "database/RightsFile.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace attachments {

using startup::Text;

namespace {

constexpr int MakerBaseDirectory = 9;
constexpr int OwnBaseDirectory = 10;
const QString UserDefinedPrefix = QStringLiteral("USERDEFINED:");

// A default-constructed `failure` is passed when the program file is missing, as no write has been
// tried by then.
void ShowLaunchFailure(const startup::FileFailure& failure)
{
    ui::MsgBox(Text(4153) + QLatin1Char(' ') + startup::G().ProgramFolder + QStringLiteral(" !\r\n\r\n") +
                   startup::ErrorNumberText(failure),
               ui::vbCritical);
}

} // namespace

QString WebDatabasesFolder()
{
    const startup::Globals& g = startup::G();
    const QString host = g.Server1Address.trimmed().toLower();
    // Both sides are lowered, so case does not matter; a user-defined server counts by its prefix,
    // whatever follows it.
    const bool maker = host == startup::MakerServerHost(1).toLower() || host == startup::MakerServerHost(2).toLower() ||
                       g.Server1Address.toUpper().startsWith(UserDefinedPrefix);
    return g.DatabaseDirectories[maker ? MakerBaseDirectory : OwnBaseDirectory];
}

void LaunchWebDatabaseUpdate(bool automatic)
{
    startup::Globals& g = startup::G();
    const QString folder = WebDatabasesFolder();
    if (database::GetDatabaseAccessRight(folder, QStringLiteral("ARTICLES")) != QLatin1String("RW")) {
        ui::MsgBox(Text(6892) + QLatin1Char(' ') + folder.toUpper() + QStringLiteral("\r\n\r\n") + Text(3166),
                   ui::vbExclamation);
        return;
    }
    const QString program = g.ProgramFolder + WebUpdateProgramName;
    if (!QFileInfo(program).isFile()) {
        ShowLaunchFailure({});
        return;
    }
    if (!automatic)
        startup::SaveMainSettings();
    startup::FileFailure failure;
    // Written before the start, so that the file is already there when the program begins to run;
    // a failed write cancels the start.
    if (!startup::WriteTextLines(g.TempFolder + WebUpdateLockName,
                                 {QStringLiteral("Lock Internet external for Virazevu")}, {}, &failure)) {
        ShowLaunchFailure(failure);
        return;
    }
    // Clicks and keys queued during the start are delivered by processEvents while the estimate
    // windows are still disabled.
    startup::EnableEstimateWindows(false);
    const QStringList arguments = automatic ? QStringList{QStringLiteral("/AUTO")} : QStringList{};
    const bool started = shell::StartProgram(program, arguments, g.ProgramFolder);
    QCoreApplication::processEvents();
    startup::EnableEstimateWindows(true);
    if (!started)
        ShowLaunchFailure(startup::Failure(startup::FileNotFound));
}

} // namespace attachments
