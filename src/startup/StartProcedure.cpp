/*
 * Runs the start of the process as one fixed sequence and leaves its results in the shared globals
 * that G() returns. Main cleans the command line, prepares the user settings folder, runs the
 * checks and loads of RunStartupSequence, shows the main window and then reads the locking flags.
 * The order matters, because later steps read folders and settings that earlier ones stored. An
 * unsupported Windows version or a settings folder that cannot be written ends the process with a
 * message, while failed moves of help documents and failed deletions are passed over.
 */
#include "startup/StartProcedure.h"

#include "platform/dao/Dao.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MainSettings.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/Presentation.h"
#include "startup/RegistryServices.h"
#include "startup/UserSettingsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace startup {

namespace {

// Stands for a registry value that is not there. SetLockingFlags turns it into 0 and false like
// any other unexpected number.
constexpr qint32 RegistryValueAbsent = -888;
const QString LockingKey = QStringLiteral("admintr\\locking");

// The folder the installer leaves help documents in.
QString InstallerFolder()
{
    return shell::DriveLetterRoot(QLatin1Char('C')) + QStringLiteral("VirazevuNew/");
}

// Copies `name` from the installer folder into the program folder when the
// program folder lacks it; true when it was moved.
bool MoveHelpDocument(const QString& name)
{
    // The source is deleted only after a successful copy, so a failed copy loses nothing. A source
    // that cannot be deleted still counts as moved.
    const QString source = InstallerFolder() + name;
    const QString target = G().ProgramFolder + name;
    if (G().ProgramFolder.isEmpty() || QFile::exists(target) || !QFile::exists(source))
        return false;
    if (!QFile::copy(source, target))
        return false;
    QFile::remove(source);
    return true;
}

// Only 1 and 2 are kept as display modes and only 1 allows; a display of 5 becomes 0, and an allow
// of 2 becomes false.
void SetLockingFlags(qint32 display, qint32 allow)
{
    G().LockingDisplay = display == 1 || display == 2 ? display : 0;
    G().LockingAllow = allow == 1;
}

// Callers carry on as if the folder were writable once their test passes, so this must not return.
[[noreturn]] void SettingsFolderNotWritable()
{
    ui::MsgBox(Text(3276) + QLatin1Char(' ') + G().UserSettingsFolder + QStringLiteral(" !"), ui::vbCritical,
               Text(2244));
    ui::EndProcess(1);
}

} // namespace

// Quotes are stripped in loops with a trim after each, so nested quotes and blanks between them go
// too. Removing a leading quote also cuts the text to 255 characters. A lone quote gives an empty
// text, which Main treats as no file.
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

void Main(const QString& commandLine, const StartServices& services)
{
    G().CommandLineFile = TrimCommandLine(commandLine);
    LoadResourceFile();
    PrepareUserSettingsFolder();
    // The splash window appears only when no file was named on the command line.
    const bool splash = G().CommandLineFile.isEmpty();
    if (splash)
        (new Presentation)->show();
    CheckInstalledVersion();
    RunStartupSequence();
    BuildMinuteFieldTable();
    G().LongFieldsVariant = !G().ProgramFolder.isEmpty() && QFile::exists(G().ProgramFolder + "VARNEL.INF");
    QCoreApplication::processEvents();
    MoveInstallerHelpDocuments();
    ResetToolbarLayoutsWhenAsked();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    services.ShowMainWindow();
    // Loaded() is asked again here because the splash window may be gone after the main window's
    // load.
    if (splash)
        if (Presentation* window = Presentation::Loaded())
            window->KeepMeOnTop();
    ui::WaitSeconds(2);
    ReadLockingFlags();
    ui::SetMousePointer(ui::MousePointer::Default);
    if (G().StoredProgramVersion.trimmed().toUpper() != ProgramVersionText)
        SaveMainSettings();
}

void RunStartupSequence()
{
    // Folders already filled by PrepareUserSettingsFolder are kept; the lookups serve only a call
    // made without it.
    if (G().SystemFolder.isEmpty())
        G().SystemFolder = GetSystemAndTempFolders();
    if (G().WindowsFolder.isEmpty())
        G().WindowsFolder = GetWindowsFolder();
    if (G().UserSettingsFolder.isEmpty())
        G().UserSettingsFolder = GetUserSettingsFolder();
    LoadMainSettings();
    WriteProgramVersionFile();
    SetSharedWorkspace();
    CheckWindowsVersion();

    // Write test of the settings folder; the file is left in place.
    const QString testFile = G().UserSettingsFolder + QStringLiteral("TRTryWrt.TMP");
    // Deleting an old test file and writing a new one tests both rights. The text is 8 bytes, 6
    // letters plus CR LF, and the flush is needed because a buffered write can succeed before the
    // disk refuses it.
    if (QFile::exists(testFile) && !QFile::remove(testFile))
        SettingsFolderNotWritable();
    QFile test(testFile);
    if (!test.open(QIODevice::WriteOnly) || test.write("TestMe\r\n") != 8 || !test.flush())
        SettingsFolderNotWritable();
    test.close();

    G().CurrentUserName = GetWindowsUserName();
}

QString CheckWindowsVersion()
{
    const shell::WindowsVersionInfo v = shell::WindowsVersion();
    // The minor number becomes two decimals: 6 and 1 give 6.01, shown as "6,01" when the separator
    // is a comma.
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

void SetSharedWorkspace()
{
    G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
}

QString PointEngineAtSettingsFolder()
{
    QString path = G().UserSettingsFolder;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void MoveInstallerHelpDocuments()
{
    // Both moves run before the test, so a failure of the first does not skip the second. The
    // folder goes only when both documents moved in this run, and rmdir leaves it if anything else
    // is inside.
    const bool help = MoveHelpDocument(QStringLiteral("TheHelp.doc"));
    const bool whatsNew = MoveHelpDocument(QStringLiteral("WN600.doc"));
    for (const char* icon : {"dev.ico", "dvz.ico", "trc.ico"})
        QFile::remove(InstallerFolder() + QLatin1String(icon));
    if (help && whatsNew)
        QDir().rmdir(InstallerFolder());
}

void ResetToolbarLayoutsWhenAsked()
{
    const QString marker = G().UserSettingsFolder + QStringLiteral("MustKillATB.INF");
    if (!QFile::exists(marker) && Text(7078) != QLatin1String("CN"))
        return;
    // Removing the marker makes a requested reset happen once; with "CN" the layouts are dropped
    // at each start.
    DeleteToolbarLayouts(G().UserSettingsFolder);
    QFile::remove(marker);
}

void ReadLockingFlags()
{
    const auto read = [](Hkey root, const char* name) {
        return ReadRegistryDword(root, LockingKey, QLatin1String(name), RegistryValueAbsent);
    };
    qint32 display = read(HKEY_CURRENT_USER, "DISPLAY");
    qint32 allow = read(HKEY_CURRENT_USER, "ALLOW");
    SetLockingFlags(display, allow);
    // One missing value discards both from the current user: with DISPLAY 2 and no ALLOW there,
    // both flags are read again from HKEY_CLASSES_ROOT.
    if (display == RegistryValueAbsent || allow == RegistryValueAbsent)
        SetLockingFlags(read(HKEY_CLASSES_ROOT, "DISPLAY"), read(HKEY_CLASSES_ROOT, "ALLOW"));
}

} // namespace startup
