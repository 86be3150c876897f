/*
 * Finds the folders the program works with, stores them in the globals, and fills the user
 * settings folder with the files the program expects there. PrepareUserSettingsFolder drives this
 * at the start: it sets the folder globals first, because the copy helpers read them, then copies
 * from the all-users, system, program, temporary and Windows folders. Apart from the all-users
 * step, files already present are kept, so earlier sources win over later ones. The remaining
 * functions keep the version files, the macro toolbar mask and the saved toolbar layouts. Folder
 * texts end in a slash, since names are simply appended to them.
 */
#include "startup/UserSettingsFolder.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/OutsideProcesses.h"
#include "startup/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace startup {

namespace {

// The most layout files one call of DeleteToolbarLayouts removes; further ones stay.
constexpr int MaxLayoutsDeleted = 11;
constexpr int MaxAllUsersFiles = 1000;
// In bytes; a larger SCRIBEOr.xls in the settings folder is replaced at the start.
constexpr qint64 LargestScribeOrder = 100000;
constexpr int TerminalValueLength = 255;
const QString SettingsFolderName = QStringLiteral("Virazevu");
const QString ScribeOrderFile = QStringLiteral("SCRIBEOr.xls");

// The folder must already end in a slash, as the name is appended directly.
bool HasFile(const QString& folder, const QString& name)
{
    return !GetFirstMatchingFile(folder + name).isEmpty();
}

// The files of `source` matching `filters` into the folder `target`, where it
// has none of that name.
void CopyMissingFiles(const QDir& source, const QStringList& filters, QString target)
{
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    // A relative target is refused, as it would resolve against the current directory. The target
    // folder is not created here, so it must exist or each copy fails unnoticed.
    if (!QDir::isAbsolutePath(target) || !source.exists())
        return;
    for (const QString& name : source.entryList(filters, QDir::Files))
        if (!HasFile(target, name))
            QFile::copy(source.filePath(name), target + name);
}

// The bases of the program folder's "Bases/NN/" into database directory NN
// (lines 3 to 12 of the settings), and the sample estimates beside the program
// into the estimates folder (line 2), so that the Open dialog shows them.
void CopyShippedFiles(const QString& program, const QStringList& lines)
{
    if (lines.size() > 1)
        CopyMissingFiles(QDir(program), {QStringLiteral("*.dvz")}, lines[1]);
    // Directory 1 takes its files from "01" and its target from lines[2]; directory 10 uses "10"
    // and lines[11]. A shorter settings file ends the loop early. The empty filter list lets every
    // file name through.
    for (int directory = 1; directory <= 10 && directory + 1 < lines.size(); ++directory)
        CopyMissingFiles(
            QDir(program + ShippedBasesFolder + QStringLiteral("%1").arg(directory, 2, 10, QLatin1Char('0'))), {},
            lines[directory + 1]);
}

// Does nothing when the source folder is unknown, the settings folder already has the file, or the
// source lacks it. The copy gets the name as asked for, even if the source spells it differently.
void CopyIfMissing(const QString& sourceFolder, const QString& name)
{
    if (sourceFolder.isEmpty())
        return;
    const QString settings = KnownUserSettingsFolder();
    if (HasFile(settings, name))
        return;
    const QString source = GetFirstMatchingFile(sourceFolder + name);
    if (!source.isEmpty())
        CopyFileReplacing(sourceFolder + source, settings + name);
}

// Every file of the all-users setup folder, replacing those of the same name.
void CopyAllUsersFiles(const QString& from, const QString& settings)
{
    // Sorted by name, so the limit of 1000 files cuts off the same ones each time; hidden files
    // are included.
    const QStringList files = QDir(from).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files.mid(0, MaxAllUsersFiles)) {
        // A file already there is overwritten under the spelling it has, which avoids a second
        // file beside it.
        const QString existing = GetFirstMatchingFile(settings + name);
        CopyFileReplacing(from + name, settings + (existing.isEmpty() ? name : existing));
    }
}

// The value of a TRCITRIX.INF line after its key, trimmed, at most 255 characters.
QString TerminalValue(const QString& line, const QString& key)
{
    return line.mid(key.size(), TerminalValueLength).trimmed();
}

// Gives 0 for text that is no number and for zero or less, otherwise the value pulled into the
// range: for 20 to 99, 5 becomes 20 and 150 becomes 99.
int TerminalNumber(const QString& value, int low, int high)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n <= 0)
        return 0;
    return std::clamp(n, low, high);
}

} // namespace

// Returns the system folder and, as a side effect, fills the global TempFolder. A temporary folder
// already set and ending in a slash is kept, so repeated calls are cheap; without a usable one the
// process ends.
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
    // A path under 5 characters counts as not found. The fallback below the home root also
    // switches terminal server mode off, so PrepareUserSettingsFolder must read that mode before
    // calling this.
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

// Looks the folder up on first use and stores it through the reference, so functions here also
// work before the global is set.
QString KnownUserSettingsFolder()
{
    QString& folder = G().UserSettingsFolder;
    if (folder.isEmpty())
        folder = GetUserSettingsFolder();
    return folder;
}

QString KnownWindowsFolder()
{
    QString& folder = G().WindowsFolder;
    if (folder.isEmpty())
        folder = GetWindowsFolder();
    return folder;
}

// Looks for the setup folder beside the common desktop and gives an empty text when there is none,
// which makes the caller skip the all-users copy.
QString GetAllUsersSetupFolder()
{
    QString desktop = FindSystemFolder(shell::SpecialFolder::CommonDesktop);
    if (desktop.size() <= 4 || !desktop.contains(QLatin1Char('/')))
        return {};
    if (!desktop.endsWith(QLatin1Char('/')))
        desktop += QLatin1Char('/');
    // The search starts before the closing slash to find the parent: "/srv/all/Desktop/" is cut to
    // "/srv/all/", and the settings folder name is appended.
    const qsizetype cut = desktop.lastIndexOf(QLatin1Char('/'), desktop.size() - 2);
    if (cut < 4)
        return {};
    const QString folder = desktop.left(cut + 1) + SettingsFolderName + QLatin1Char('/');
    return QFileInfo(folder).isDir() ? folder : QString();
}

// Clears the earlier values first, so a missing or unreadable file means no terminal server and no
// limits.
bool ReadTerminalServerSettings()
{
    Globals& g = G();
    g.TerminalCacheDrive.clear();
    g.TerminalCacheSize = 0;
    g.TerminalDisconnectTime = 0;
    bool terminal = false;
    const auto lines = ReadTextLines(shell::RunningProgramFolder() + QStringLiteral("TRCITRIX.INF"));
    if (!lines)
        return false;
    const QString cache = QStringLiteral("CACHE=");
    const QString cacheSize = QStringLiteral("CACHESIZE=");
    const QString disconnect = QStringLiteral("DISCONNECTTIME=");
    for (const QString& raw : *lines) {
        // Upper case lets the keys match however they are typed. The cache and disconnect values
        // are stored even when the line that marks the installation is absent, and a repeated key
        // overrides the earlier one.
        const QString line = raw.trimmed().toUpper();
        if (line == QLatin1String("CITRIX=INSTALLED")) {
            terminal = true;
        } else if (line.startsWith(cache)) {
            const QString drive = TerminalValue(line, cache);
            // Only a bare letter is accepted: "CACHE=m" gives "M", while "CACHE=M:" gives an empty
            // drive.
            g.TerminalCacheDrive = drive.size() == 1 ? drive : QString();
        } else if (line.startsWith(cacheSize)) {
            g.TerminalCacheSize = TerminalNumber(TerminalValue(line, cacheSize), 20, 99);
        } else if (line.startsWith(disconnect)) {
            g.TerminalDisconnectTime = TerminalNumber(TerminalValue(line, disconnect), 30, 600);
        }
    }
    return terminal;
}

void CopyFromProgramFolderIfMissing(const QString& name)
{
    CopyIfMissing(shell::RunningProgramFolder(), name);
}

// Reads the global as it stands, so nothing is copied while SystemFolder is empty; the Windows and
// temporary folder versions work the same way.
void CopyFromSystemFolderIfMissing(const QString& name)
{
    CopyIfMissing(G().SystemFolder, name);
}

void CopyFromWindowsFolderIfMissing(const QString& name)
{
    CopyIfMissing(G().WindowsFolder, name);
}

void CopyFromTempFolderIfMissing(const QString& name)
{
    CopyIfMissing(G().TempFolder, name);
}

void InstallDefaultSettingsFile()
{
    const QString settings = KnownUserSettingsFolder();
    const QString program = shell::RunningProgramFolder();
    // A settings file of the previous version is converted by the load instead.
    if (HasFile(settings, SettingsFileName) || HasFile(settings, OldSettingsFileName) ||
        !QFileInfo::exists(program + SettingsFileName))
        return;
    auto lines = ReadTextLines(program + SettingsFileName);
    if (!lines)
        return;
    // The shipped file is a template: {HOME} and {PROGRAM} become this machine's folders before it
    // is saved for the user.
    for (QString& line : *lines) {
        line.replace(QLatin1String("{HOME}"), shell::HomeRoot());
        line.replace(QLatin1String("{PROGRAM}"), program);
    }
    if (!WriteTextLines(settings + SettingsFileName, *lines))
        return;
    for (int i = 1; i <= 11 && i < lines->size(); ++i)
        if (QDir::isAbsolutePath((*lines)[i]))
            QDir().mkpath((*lines)[i]);
    CopyShippedFiles(program, *lines);
}

void PrepareUserSettingsFolder()
{
    Globals& g = G();
    g.SystemFolder = GetSystemAndTempFolders();
    g.WindowsFolder = GetWindowsFolder();
    // Must precede GetUserSettingsFolder, which can set the mode back to false.
    g.TerminalServerMode = ReadTerminalServerSettings();
    g.UserSettingsFolder = GetUserSettingsFolder();
    g.AllUsersSetupFolder = GetAllUsersSetupFolder();

    // From here on every failure is ignored: a file not copied is simply missing.
    const QString settings = g.UserSettingsFolder;
    // Runs only for a user without a settings file, since it replaces files of the same name. It
    // comes before the other copies so that the all-users files take precedence.
    if (!g.AllUsersSetupFolder.isEmpty() && !HasFile(settings, SettingsFileName))
        CopyAllUsersFiles(g.AllUsersSetupFolder, settings);

    // TRPFLLIST.INI is also in the program folder list below, which therefore supplies it only
    // when it is still missing after this step.
    for (const char* name : {"TRWINV6.INI", "TRAPPPaths.INI", "TRAPPPath2.INI", "TRWINV5.INI", "TRPFLLIST.INI",
                             "ZIZAZUVO.INI", "TRSCRIBE.INI"})
        CopyFromSystemFolderIfMissing(QLatin1String(name));
    InstallDefaultSettingsFile();

    CopyFromProgramFolderIfMissing(QStringLiteral("DatePrefix.ini"));
    CopyFromProgramFolderIfMissing(ShippedOrderFormatName);
    CopyFromProgramFolderIfMissing(ScribeOrderFile);
    const QString scribe = GetFirstMatchingFile(settings + ScribeOrderFile);
    // A file of exactly 100000 bytes stays; one of 100001 is deleted and, when DeleteFileIfExists
    // returns false, copied afresh from the program folder.
    if (!scribe.isEmpty() && QFileInfo(settings + scribe).size() > LargestScribeOrder &&
        !DeleteFileIfExists(settings + scribe, true))
        CopyFromProgramFolderIfMissing(ScribeOrderFile);

    for (const char* name :
         {"ForReports.INI", "SpredRep.VTS", "ATBSaveMDI.atb", "ATBSaveARB.atb", "ATBSaveTRV.atb", "ATBSaveENV.atb",
          "ATBSaveBOR.atb", "ATBSaveMIN.atb", "ATBSaveNOM.atb", "TRPFLLIST.INI", "GENERIC.PFL", "TRXLMAC2.INI",
          "TRXLMACR.INI", "TRXPWORD.INI", "TRXPRTWH.INI", "MSGEMAIL.TXT", "TRPSWD.SYS", "SpredShe.VTS"})
        CopyFromProgramFolderIfMissing(QLatin1String(name));
    CopyFromTempFolderIfMissing(QStringLiteral("GLBUFFER.TMP"));
    CopyFromWindowsFolderIfMissing(QStringLiteral("TRV.INI"));
}

QString InstalledVersionText()
{
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(ZERADERU_VERSION);
}

// Compares the first line of VersionInstalled.ini with the running version. A missing, unreadable,
// empty or different file counts as a new installation: the version is written and the toolbar
// layouts are deleted. If that write fails, the next start finds no match and deletes them again.
void CheckInstalledVersion()
{
    const QString folder = KnownUserSettingsFolder();
    const QString path = folder + QStringLiteral("VersionInstalled.ini");
    const QString version = InstalledVersionText();
    if (QFileInfo::exists(path)) {
        const auto lines = ReadTextLines(path);
        if (lines && !lines->isEmpty() && lines->front() == version)
            return;
    }
    WriteTextLines(path, {version});
    DeleteToolbarLayouts(folder);
}

// Writes four lines into the system folder: the program folder and three version parts. It is
// skipped in terminal server mode, and a failed write is ignored.
void WriteProgramVersionFile()
{
    const Globals& g = G();
    if (g.TerminalServerMode)
        return;
    const QString system = g.SystemFolder.isEmpty() ? shell::SystemFolder() : g.SystemFolder;
    if (system.isEmpty())
        return;
    const QStringList version = InstalledVersionText().split(QLatin1Char('.'));
    QStringList lines{shell::RunningProgramFolder()};
    // Missing parts become 0, so "6.2" is written as 6, 2 and 0; a fourth part is left out.
    for (int i = 0; i < 3; ++i)
        lines << version.value(i, QStringLiteral("0"));
    WriteTextLines(system + QStringLiteral("TRVARV6.INI"), lines);
}

// The mask is 0 unless the first line of the file holds a number that fits 16 signed bits; 40000
// does not fit and gives 0.
void LoadMacroToolsMask()
{
    int& mask = G().MacroToolbarMask;
    mask = 0;
    const QString settings = KnownUserSettingsFolder();
    const QString name = GetFirstMatchingFile(settings + QStringLiteral("TRXLMacrMain2.INI"));
    if (name.isEmpty())
        return;
    const auto lines = ReadTextLines(settings + name);
    if (!lines || lines->isEmpty())
        return;
    bool ok = false;
    const short value = lines->front().trimmed().toShort(&ok);
    mask = ok ? value : 0;
}

void DeleteToolbarLayouts(const QString& folder)
{
    // QDir matches the filter without regard to case, so "ATBSaveMDI.atb" is found too. Sorting by
    // name decides which files fall under the limit.
    const QStringList layouts = QDir(folder).entryList({QStringLiteral("*.ATB")}, QDir::Files, QDir::Name);
    for (const QString& name : layouts.mid(0, MaxLayoutsDeleted))
        QFile::remove(folder + name);
}

} // namespace startup
