/*
 * Loads the program's settings from a text file in which the line number is the only key, and
 * writes them back from G(). LoadMainSettings checks the system's number and date formats,
 * converts a file of the old name, settles the program folder, then reads the first lines strictly
 * and those from 16 on with defaults. SaveMainSettings rebuilds all 99 lines, so it may run only
 * when the globals are filled. The server and proxy passwords pass through the system keyring, and
 * G() remembers what their lines held between load and save. A failure while loading the required
 * part ends the process; a failed save only warns.
 */
#include "startup/MainSettings.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "platform/shell/Secrets.h"
#include "startup/PasswordHash.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <limits>

namespace startup {

namespace {

// Reading and writing both count lines by position, so a setting can be added only by reusing a
// line or extending the end.
constexpr int LineCount = 99;
constexpr int RequiredLines = 15;
const QString SettingsTempName = QStringLiteral("TRWINV6.TMP");
const QString InstallMarkerName = QStringLiteral("TR-INSTALL.INI");
// The executable whose presence marks the program folder.
const QString ProgramFileName = QStringLiteral("zeraderu");
// Stands in the file for a password kept in the system keyring.
const QString KeyringMarker = QStringLiteral("{keyring}");

// Excludes the texts that stand for a password without being one: the placeholder ReadServer puts
// in for a blank line, and the keyring marker. Storing either in the keyring would replace the
// true password.
bool IsRealPassword(const QString& value)
{
    return !value.trimmed().isEmpty() && value != HiddenServerValue && value != KeyringMarker;
}

// Secrets are found again by this text, so changing the prefix or a name would leave the passwords
// already stored out of reach.
QString SecretKey(const char* name)
{
    return QStringLiteral("TRWINV6/") + QLatin1String(name);
}

// Says once per session that the keyring cannot be used and the passwords stay as stored.
void TellKeyringFailure()
{
    // A reference, so that the flag set below lasts in G(); three password lines failing in one
    // load then show one box.
    bool& told = G().KeyringFailureTold;
    if (told)
        return;
    told = true;
    ui::MsgBox(Text(9613), ui::vbExclamation);
}

// The password line `n` stands for: the keyring's for the marker, else the
// line's own text (a clear password is moved to the keyring by the save that
// follows the load: `takeOver`). The line is kept as read.
QString PasswordFromLine(const QString& text, int n, const char* name, bool& takeOver)
{
    StoredPasswordLine& stored = G().PasswordSettingsLines[n];
    // Recorded before any decision, because PasswordLine later needs to know what the file held.
    // For the servers `text` has already been through ReadServer, so a blank line is recorded as
    // its placeholder.
    stored = {text, false};
    if (text != KeyringMarker) {
        takeOver = takeOver || IsRealPassword(text);
        return text;
    }
    const shell::SecretRead read = shell::ReadSecret(SecretKey(name));
    if (read.status == shell::SecretRead::Status::Unreachable) {
        // Tells an empty result caused by an unreachable keyring from a password the user emptied.
        // Without it the next save would take the password for deleted.
        stored.unread = true;
        TellKeyringFailure();
    }
    return read.secret;
}

// The line written for password line `n`: the marker once the keyring holds
// the password. A secret is never removed unless the user emptied a password
// that was read; when the keyring cannot be used the line stays as stored (a
// new password then lasts for this session).
QString PasswordLine(const QString& password, int n, const char* name)
{
    StoredPasswordLine& stored = G().PasswordSettingsLines[n];
    const bool real = IsRealPassword(password);
    // The password could not be read and no new one was entered, so the marker goes back to the
    // file and the secret stays reachable at a later start.
    if (!real && stored.unread)
        return stored.line;
    if (!real && stored.line != KeyringMarker) { // nothing of this line is in the keyring
        stored.line = password;
        return password;
    }
    // Reached with a real password, or with an emptied one whose line held the marker; the latter
    // passes empty text to clear the secret. Example: line "abc" becomes "{keyring}" when the
    // store succeeds and stays "abc" when it fails.
    if (!shell::StoreSecret(SecretKey(name), real ? password : QString())) {
        TellKeyringFailure();
        return stored.line;
    }
    // Brought in step with the line about to be written, so a second save in the same session
    // decides from the new state.
    stored = {real ? KeyringMarker : password, false};
    return stored.line;
}
const QString DefaultLine36 = QStringLiteral("C:\\");

constexpr std::array<qint32, 31> DefaultOrderGridColumnWidths{
    0,    500,  5000, 1000, 1000, 2000, 500,  500,  700,  750, 2000, 1400, 700,  500,  750, 1700,
    2000, 2000, 2000, 2000, 2000, 2000, 1700, 1700, 4000, 0,   1000, 1000, 2000, 2000, 2000};

// Reserved lines: kept as read, written back unchanged.
enum class Reserved { Byte, Integer, Long, Text, Trimmed, TrimmedUpper };
// `line` is the 1-based line number in the file; `kind` decides how the text is cleaned on reading
// and which default it has.
struct ReservedLine {
    int line;
    Reserved kind;
};
constexpr ReservedLine ReservedLines[] = {
    {16, Reserved::Byte},    {17, Reserved::Byte},    {18, Reserved::Byte},    {19, Reserved::Byte},
    {26, Reserved::Long},    {27, Reserved::Long},    {28, Reserved::Long},    {29, Reserved::Long},
    {30, Reserved::Long},    {31, Reserved::Long},    {32, Reserved::Long},    {33, Reserved::Long},
    {34, Reserved::Long},    {35, Reserved::Long},    {36, Reserved::Trimmed}, {37, Reserved::Trimmed},
    {38, Reserved::Integer}, {39, Reserved::Integer}, {40, Reserved::Integer}, {58, Reserved::TrimmedUpper},
    {60, Reserved::Long},    {81, Reserved::Text},    {86, Reserved::Text},    {87, Reserved::Text},
};

bool IsNumeric(Reserved kind)
{
    return kind == Reserved::Byte || kind == Reserved::Integer || kind == Reserved::Long;
}

QString ReservedDefault(const ReservedLine& r)
{
    if (r.line == 36)
        return DefaultLine36;
    return IsNumeric(r.kind) ? QStringLiteral("0") : QString();
}

// A number line: blanks around it ignored; nothing when it is not a whole
// number within [min, max].
std::optional<qint64> Number(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    // Parsed as 64 bits and only then compared with the range, so a value too large for its target
    // is refused instead of wrapped: 40000 for an Integer line gives nothing. Empty text and "1.5"
    // are refused as well.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

constexpr qint64 IntegerMin = std::numeric_limits<qint16>::min();
constexpr qint64 IntegerMax = std::numeric_limits<qint16>::max();
constexpr qint64 LongMin = std::numeric_limits<qint32>::min();
constexpr qint64 LongMax = std::numeric_limits<qint32>::max();

// A flag line: a number (non-zero is true) or the words True and False.
std::optional<bool> Flag(const QString& text)
{
    // The words are tried first because Number refuses them. "-1" and "2" are true and "0" is
    // false; other text, an empty line included, gives nothing and leaves the choice to the
    // caller's default.
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = Number(word, IntegerMin, IntegerMax))
        return *n != 0;
    return std::nullopt;
}

QString FlagText(bool flag)
{
    return flag ? QStringLiteral("-1") : QStringLiteral("0");
}

// A directory line: a trailing separator is added; an empty line becomes a lone separator.
QString DirectoryLine(const QString& line)
{
    return line.isEmpty() ? QStringLiteral("/") : shell::WithSeparator(line);
}

// The settings lines from 16 on: a missing or unreadable line gives its default.
class OptionalLines {
public:
    // Keeps a reference and no copy, so the list must outlive this object.
    explicit OptionalLines(const QStringList& lines) : lines_(lines) {}

    std::optional<QString> at(int n) const
    {
        // `n` counts from 1 as in the file. The range check lets files written with fewer lines
        // load: their missing settings take defaults.
        if (n < 1 || n > lines_.size())
            return std::nullopt;
        return lines_[n - 1];
    }
    // For the text getters the fallback replaces only a missing line; a line that is present but
    // empty stays empty. The number and flag getters use it for unreadable content too.
    QString text(int n, const QString& fallback = {}) const { return at(n).value_or(fallback); }
    QString trimmed(int n, const QString& fallback = {}) const
    {
        const auto line = at(n);
        return line ? line->trimmed() : fallback;
    }
    qint64 number(int n, qint64 min, qint64 max, qint64 fallback) const
    {
        const auto line = at(n);
        const auto value = line ? Number(*line, min, max) : std::nullopt;
        return value.value_or(fallback);
    }
    // The range check has been done before the narrowing, so the cast loses nothing: "70000"
    // yields the fallback, not a wrapped value.
    int integer(int n, int fallback = 0) const { return int(number(n, IntegerMin, IntegerMax, fallback)); }
    qint32 long32(int n, qint32 fallback = 0) const { return qint32(number(n, LongMin, LongMax, fallback)); }
    bool flag(int n, bool fallback) const
    {
        const auto line = at(n);
        const auto value = line ? Flag(*line) : std::nullopt;
        return value.value_or(fallback);
    }

private:
    const QStringList& lines_;
};

// Box D: the settings file is missing or unreadable.
[[noreturn]] void CannotReadSettings(const FileFailure& failure)
{
    // FatalBox does not return, which is why callers go on to use the lines they read without
    // another check.
    ui::FatalBox(Text(3366) + QLatin1Char(' ') + MainSettingsFile() + QLatin1Char('\n') + Text(4138) +
             QStringLiteral("\n\n") + ErrorNumberText(failure));
}

// TRWINV5.INI becomes TRWINV6.INI: the running program's folder as line 1,
// every further line unchanged. The old file stays.
void ConvertOldSettingsFile(const QString& folder)
{
    FileFailure failure;
    auto lines = ReadTextLines(folder + OldSettingsFileName, &failure);
    if (!lines)
        CannotReadSettings(failure);
    if (lines->isEmpty())
        lines->append(QString());
    (*lines)[0] = shell::RunningProgramFolder();
    if (!WriteTextLines(folder + SettingsFileName, *lines, folder + SettingsTempName, &failure))
        CannotReadSettings(failure);
}

// Two folder paths name the same folder: their canonical paths when both
// exist, else their cleaned absolute paths.
bool SameFolder(const QString& a, const QString& b)
{
    // An empty path matches nothing, so an unknown folder never counts as the running one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // Canonical paths resolve symbolic links but exist only for existing files. Otherwise the
    // texts are compared after cleaning, where "/opt/app/" and "/opt/app" are equal.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool HoldsProgram(const QString& folder)
{
    // The file name is appended directly, so `folder` must end with its separator: "/opt/app"
    // would be searched as "/opt/appzeraderu" and count as not holding the program.
    return QDir::isAbsolutePath(folder) && !GetFirstMatchingFile(folder + ProgramFileName).isEmpty();
}

// The installation folder recorded by the installation marker, or empty.
QString RecordedInstallFolder()
{
    // The key is expected on the third line, where WriteInstallMarker puts it. A missing file, a
    // shorter one or another key there all give empty text.
    const auto lines = ReadTextLines(KnownWindowsFolder() + InstallMarkerName);
    if (!lines || lines->size() < 3)
        return {};
    const QString& line = (*lines)[2];
    const QString key = QStringLiteral("INSTALLDIR=");
    if (!line.startsWith(key, Qt::CaseInsensitive))
        return {};
    return line.mid(key.size(), 255);
}

void WriteInstallMarker()
{
    WriteTextLines(KnownWindowsFolder() + InstallMarkerName,
                   {QStringLiteral("[PARMS]"), QStringLiteral("LANGUAGE=") + Text(7679),
                    QStringLiteral("INSTALLDIR=") + G().ProgramFolder});
}

// Checks ProgramFolder against the running program's folder F; true when the
// user agreed to replace it (the settings are then saved at the end of the load).
bool CheckProgramFolder()
{
    // A reference into G(): assignments below change the setting at once, while the file changes
    // only if a save follows.
    QString& programFolder = G().ProgramFolder;
    if (programFolder.contains(QChar(0)))
        ui::FatalBox(Text(4154) + QLatin1Char(' ') + programFolder + QLatin1Char('\n') + Text(1654) + QLatin1Char('\n') +
                 Text(4743));
    const QString running = shell::RunningProgramFolder();
    bool save = false;
    if (!HoldsProgram(programFolder))
        programFolder = running;
    if (!SameFolder(programFolder.trimmed(), running)) {
        // Both folders hold the program here. If the marker names the running one as the
        // installation, it is taken without asking; otherwise the user decides, with No as the
        // default button.
        const QString installed = RecordedInstallFolder().trimmed();
        if (!installed.isEmpty() && SameFolder(shell::WithSeparator(installed), running)) {
            programFolder = running;
        } else {
            const QString question = Text(4041) + QLatin1Char(' ') + MainSettingsFile() + QLatin1Char(' ') +
                                     Text(5384) + QLatin1Char(' ') + programFolder + QLatin1Char('\n') + Text(976) +
                                     QLatin1Char(' ') + running + QStringLiteral("\n\n") + Text(6794);
            if (ui::MsgBox(question, ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, Text(1713)) == ui::vbYes) {
                programFolder = running;
                save = true;
            }
        }
    }
    // Must stay after the use of RecordedInstallFolder, because it overwrites that record with the
    // folder just settled, also when the user kept the old one.
    WriteInstallMarker();
    return save;
}

// Server lines 46..50 (first = 46) or 51..55; blank values take their placeholders.
void ReadServer(const OptionalLines& lines, int first, QString& address, QString& user, QString& password,
                QString& port, QString& folder)
{
    // Blank is judged on the trimmed text, but a value that is not blank is returned with its
    // surrounding blanks.
    const auto value = [&](int n, const QString& blankValue) {
        const QString text = lines.text(n);
        return text.trimmed().isEmpty() ? blankValue : text;
    };
    address = value(first, MakerServerHost(1));
    user = value(first + 1, HiddenServerValue);
    password = value(first + 2, HiddenServerValue);
    port = value(first + 3, HiddenServerPort);
    folder = value(first + 4, G().InternetUsesHttp ? QStringLiteral("/httpdata") : QStringLiteral("/data"));
}

QString ReadReserved(const OptionalLines& lines, const ReservedLine& r)
{
    switch (r.kind) {
    case Reserved::Byte: return QString::number(lines.number(r.line, 0, 255, 0));
    case Reserved::Integer: return QString::number(lines.integer(r.line));
    case Reserved::Long: return QString::number(lines.long32(r.line));
    case Reserved::Text: return lines.text(r.line);
    case Reserved::Trimmed: return lines.trimmed(r.line);
    case Reserved::TrimmedUpper: return lines.trimmed(r.line).toUpper();
    }
    return {};
}

// Lines 16 to 99; returns true when the stored password was taken over from
// its clear form (the file is then saved again).
bool ReadOptionalLines(const OptionalLines& lines)
{
    Globals& g = G();
    for (const ReservedLine& r : ReservedLines)
        g.ReservedSettingsLines[r.line] = ReadReserved(lines, r);

    g.DefaultEstimateFile = lines.trimmed(22);
    // Only the part before the first "/;/" is kept: "a/;/b" becomes "a", and a line starting with
    // the mark becomes empty.
    if (const qsizetype cut = g.DefaultEstimateFile.indexOf(QLatin1String("/;/")); cut >= 0)
        g.DefaultEstimateFile = g.DefaultEstimateFile.left(cut);
    g.DefaultNewDataOptions = lines.integer(25);
    g.BpuCheckGroupBase = lines.trimmed(41);
    g.BpuCheckValue = lines.trimmed(42);
    g.WhatsNewShownVersion = lines.trimmed(43, QStringLiteral("0"));
    g.StoredProgramVersion = lines.text(44);

    // Read ahead of its place in the file because both ReadServer calls below choose their default
    // folder by it.
    g.InternetUsesHttp = lines.flag(80, true);
    ReadServer(lines, 46, g.Server1Address, g.Server1User, g.Server1Password, g.Server1Port, g.Server1Folder);
    ReadServer(lines, 51, g.Server2Address, g.Server2User, g.Server2Password, g.Server2Port, g.Server2Folder);
    bool takeOver = false;
    // The line text just read is replaced by the password it stands for; the numbers 48 and 53
    // must agree with those in SettingsLines.
    g.Server1Password = PasswordFromLine(g.Server1Password, 48, "Server1Password", takeOver);
    g.Server2Password = PasswordFromLine(g.Server2Password, 53, "Server2Password", takeOver);

    QString drive = lines.trimmed(57);
    if (g.TerminalServerMode && !g.TerminalCacheDrive.trimmed().isEmpty())
        drive = g.TerminalCacheDrive.trimmed();
    g.CacheDrive = drive.size() == 1 ? drive.toUpper() : QStringLiteral("#");
    g.UseOwnServer = lines.flag(59, true);

    int copies = lines.integer(61);
    if (g.TerminalServerMode && g.TerminalCacheSize > 0)
        copies = g.TerminalCacheSize;
    // Zero, which is also the result for a missing or unreadable line, means 50. Other values are
    // forced into 20 to 99: 5 becomes 20 and 200 becomes 99.
    g.CacheCopiesKept = copies == 0 ? 50 : std::clamp(copies, 20, 99);

    g.ProxyHost = lines.trimmed(62);
    g.ProxyPort = lines.trimmed(63);
    g.ProxyUser = lines.trimmed(64);
    g.ProxyPassword = PasswordFromLine(lines.trimmed(65), 65, "ProxyPassword", takeOver);
    g.ProxyKind = lines.trimmed(66);
    g.DefaultEstimatePending = lines.flag(67, false);
    g.ManagementDatabaseFile = lines.trimmed(68);
    g.UseManagementDatabase = lines.flag(69, false);
    g.OrderFormatFile = lines.text(70);
    g.OrderProgram = lines.text(71);
    g.OrderProgramArguments = lines.text(72);
    g.OrderFile = lines.text(73);
    g.BaseWindowRefreshInterval = lines.long32(74);
    if (g.TerminalServerMode && g.TerminalDisconnectTime > 0)
        g.BaseWindowRefreshInterval = g.TerminalDisconnectTime;
    g.LocalEstimatesFolder = lines.text(76);
    g.LocalLettersFolder = lines.text(77);
    g.ManagementFilesFolder = lines.text(78);
    g.WordMasterTemplate = lines.text(79);
    // Uses ProgramFolder, so CheckProgramFolder must have settled it first.
    if (g.WordMasterTemplate.trimmed().isEmpty())
        g.WordMasterTemplate = g.ProgramFolder + DefaultWordMasterTemplate;
    g.SkipNewEstimateFileDialog = lines.flag(82, false);
    g.AlternateServerChoice = lines.flag(83, false);
    g.ManagementDisabled = lines.flag(84, false);
    g.GlossaryFileName = lines.text(85);

    g.CacheOnOtherDrive = lines.flag(88, false);
    if (g.TerminalServerMode && !g.TerminalCacheDrive.trimmed().isEmpty())
        g.CacheOnOtherDrive = true;
    // Has to follow both CacheDrive and CacheOnOtherDrive, terminal server overrides included,
    // since CacheRoot is computed from them once here.
    SetLocalWorkFolder();

    g.MasterEstimatesEditable = lines.flag(89, false);
    g.DefaultEstimatesLocked = lines.flag(90, false);
    const QString password = lines.trimmed(91);
    g.ApplicationPassword = TakeOverPassword(password, PasswordCase::Blind);
    g.CsvImportLastFile = lines.text(92);
    g.CsvImportSeparator = lines.integer(93);
    g.RecordToManagementOnSave = lines.flag(94, false);
    const int mode = lines.integer(95);
    // Only the modes 0, 1 and 2 are accepted; any other number falls back to 0.
    g.DefaultManagementRecordMode = mode >= 0 && mode <= 2 ? mode : 0;
    g.OpenThroughManagementList = lines.flag(96, false);
    g.LocalEstimatesPerUser = lines.flag(97, false);
    g.LocalLettersPerUser = lines.flag(98, false);
    g.ApplyEstimatePageSetup = lines.flag(99, false);
    // The application password counts as changed when TakeOverPassword returned a text other than
    // the line's; the save then writes the new form.
    return takeOver || g.ApplicationPassword != password;
}

// The settings lines hold a server or proxy password itself, the keyring not holding it.
bool HoldsPasswordInClear(const QStringList& lines)
{
    // The same lines that SettingsLines fills through PasswordLine. `lines` must be that finished
    // list, since the entries are indexed without a size check.
    constexpr int PasswordLines[] = {48, 53, 65};
    return std::any_of(std::begin(PasswordLines), std::end(PasswordLines),
                       [&lines](int n) { return IsRealPassword(lines[n - 1]); });
}

// Builds the file's lines in order, so the position in `out` is the line number and an item added
// or dropped shifts all that follow. The call has side effects: PasswordLine stores passwords in
// the keyring, updates their remembered lines in G() and may show the keyring warning.
QStringList SettingsLines()
{
    const Globals& g = G();
    QStringList out;
    out.reserve(LineCount);
    const auto reserved = [&](int n) {
        for (const ReservedLine& r : ReservedLines) {
            if (r.line == n) {
                // Falls back in two steps: the value kept by the load, then the table's default; a
                // number outside the table gives empty text.
                const auto kept = g.ReservedSettingsLines.find(n);
                return kept != g.ReservedSettingsLines.end() ? kept->second : ReservedDefault(r);
            }
        }
        return QString();
    };
    const QString zero = QStringLiteral("0");
    out << g.ProgramFolder << g.EstimatesFolder;
    for (int i = 1; i <= 10; ++i)
        out << g.DatabaseDirectories[std::size_t(i)];
    out << QString::number(g.CurrentDatabaseDirectory) << zero << zero; // 13-15
    for (int n = 16; n <= 19; ++n)
        out << reserved(n);
    out << QString() << zero << g.DefaultEstimateFile.trimmed() << zero << zero; // 20-24
    out << QString::number(g.DefaultNewDataOptions);                             // 25
    for (int n = 26; n <= 40; ++n)
        out << reserved(n);
    out << g.BpuCheckGroupBase << g.BpuCheckValue << g.WhatsNewShownVersion << ProgramVersionText
        << QStringLiteral("6.00"); // 41-45
    out << g.Server1Address << g.Server1User << PasswordLine(g.Server1Password, 48, "Server1Password") << g.Server1Port
        << g.Server1Folder;
    out << g.Server2Address << g.Server2User << PasswordLine(g.Server2Password, 53, "Server2Password") << g.Server2Port
        << g.Server2Folder;
    out << zero << g.CacheDrive << reserved(58) << FlagText(g.UseOwnServer) << reserved(60) // 56-60
        << QString::number(g.CacheCopiesKept);
    out << g.ProxyHost << g.ProxyPort << g.ProxyUser << PasswordLine(g.ProxyPassword, 65, "ProxyPassword")
        << g.ProxyKind; // 62-66
    out << FlagText(g.DefaultEstimatePending) << g.ManagementDatabaseFile << FlagText(g.UseManagementDatabase);
    out << g.OrderFormatFile << g.OrderProgram << g.OrderProgramArguments << g.OrderFile; // 70-73
    out << QString::number(g.BaseWindowRefreshInterval) << zero;                          // 74-75
    out << g.LocalEstimatesFolder << g.LocalLettersFolder << g.ManagementFilesFolder << g.WordMasterTemplate;
    out << FlagText(g.InternetUsesHttp) << reserved(81) << FlagText(g.SkipNewEstimateFileDialog)
        << FlagText(g.AlternateServerChoice) << FlagText(g.ManagementDisabled) << g.GlossaryFileName << reserved(86)
        << reserved(87) << FlagText(g.CacheOnOtherDrive); // 80-88
    out << FlagText(g.MasterEstimatesEditable) << FlagText(g.DefaultEstimatesLocked) << g.ApplicationPassword
        << g.CsvImportLastFile << QString::number(g.CsvImportSeparator) << FlagText(g.RecordToManagementOnSave)
        << QString::number(g.DefaultManagementRecordMode) << FlagText(g.OpenThroughManagementList)
        << FlagText(g.LocalEstimatesPerUser) << FlagText(g.LocalLettersPerUser)
        << FlagText(g.ApplyEstimatePageSetup); // 89-99
    // Catches a missing or extra item in builds with assertions; two swapped items keep the count
    // and pass unnoticed.
    Q_ASSERT(out.size() == LineCount);
    return out;
}

} // namespace

QString MakerServerHost(int n)
{
    // Any number other than 2 gives the first host.
    return n == 2 ? QStringLiteral("ftp2.virazevu.fr") : QStringLiteral("ftp.virazevu.fr");
}

bool IsMakerServerHost(const QString& address)
{
    const QString host = address.trimmed();
    return host.compare(MakerServerHost(1), Qt::CaseInsensitive) == 0 ||
           host.compare(MakerServerHost(2), Qt::CaseInsensitive) == 0;
}

SystemFormatSamples FormatSamples(const QLocale& locale)
{
    // The two numbers are chosen so that the second character is the separator sought: "1,000.00"
    // shows the thousands separator and "1.01" the decimal one.
    return {locale.toString(1000.0, 'f', 2), locale.toString(1.01, 'f', 2),
            locale.toString(QDate::currentDate(), QLocale::ShortFormat).trimmed(),
            locale.toString(QTime::currentTime(), QLocale::ShortFormat).trimmed()};
}

void SetSystemSeparators(const SystemFormatSamples& samples)
{
    const QString thousands = samples.thousand.mid(1, 1);
    // A digit in second place means that the locale does not group: "1000.00" gives "0" and ends
    // the start.
    if (thousands.isEmpty() || thousands == QLatin1String("1") || thousands == QLatin1String("0"))
        ui::FatalBox(Text(7677) + QLatin1Char('\n') + Text(6146));

    const QString decimal = samples.decimal.mid(1, 1);
    // The two separators must differ, otherwise a number such as "1,000" could be read in two
    // ways.
    if ((decimal != QLatin1String(".") && decimal != QLatin1String(",")) || decimal == thousands)
        ui::FatalBox(Text(2935) + thousands + Text(535) + QLatin1Char('\n') + Text(7676));

    // Only a single character is taken: "31/12/24" gives "/" and "14:05" gives ":". Text made of
    // digits alone gives empty text, which is refused below.
    const auto firstNonDigit = [](const QString& text) {
        for (const QChar c : text)
            if (!c.isDigit())
                return QString(c);
        return QString();
    };
    const QString date = firstNonDigit(samples.date);
    const QString time = firstNonDigit(samples.time);
    if (date.isEmpty() || time.isEmpty())
        ui::FatalBox(Text(4614) + QLatin1Char('\n') + Text(1908), Text(4613));

    // Stored only after every check has passed, so G() never receives a partly valid set.
    Globals& g = G();
    g.DecimalSeparator = decimal;
    g.ThousandsSeparator = thousands;
    g.DateSeparator = date;
    g.TimeSeparator = time;
}

QString MainSettingsFile()
{
    return KnownUserSettingsFolder() + SettingsFileName;
}

void LoadMainSettings()
{
    SetSystemSeparators(FormatSamples(QLocale()));

    Globals& g = G();
    const QString folder = KnownUserSettingsFolder();
    // Converts only while no file of the new name exists; since the old file stays, a later start
    // would otherwise overwrite newer settings with it.
    if (!QFileInfo::exists(folder + SettingsFileName) && QFileInfo::exists(folder + OldSettingsFileName))
        ConvertOldSettingsFile(folder);

    FileFailure failure;
    const auto read = ReadTextLines(folder + SettingsFileName, &failure);
    if (!read)
        CannotReadSettings(failure);
    const QStringList& lines = *read;
    if (lines.isEmpty())
        CannotReadSettings(Failure(InputPastEndOfFile));

    g.ProgramFolder = lines[0];
    // Runs before the remaining lines are read because their defaults need the folder. The wish to
    // save is only noted: saving now would write globals that are not loaded yet.
    bool save = CheckProgramFolder();

    if (lines.size() < RequiredLines)
        CannotReadSettings(Failure(InputPastEndOfFile));
    g.EstimatesFolder = lines[1];
    for (int i = 1; i <= 10; ++i)
        g.DatabaseDirectories[std::size_t(i)] = DirectoryLine(lines[1 + i]);
    const auto current = Number(lines[12], IntegerMin, IntegerMax);
    if (!current)
        CannotReadSettings(Failure(TypeMismatch));
    // The directories count from 1, so 0 and negative numbers become 1.
    g.CurrentDatabaseDirectory = std::max(1, int(*current));

    // Called in its own condition, so that the lines are read even when `save` is already true;
    // joining both with || would skip the reading.
    if (ReadOptionalLines(OptionalLines(lines)))
        save = true;
    if (g.ReservedSettingsLines[36].trimmed().isEmpty())
        g.ReservedSettingsLines[36] = DefaultLine36;
    // The widths have no line in the file, so each load starts again from the defaults.
    g.OrderGridColumnWidths = DefaultOrderGridColumnWidths;

    if (save)
        SaveMainSettings();
}

void SaveMainSettings()
{
    WriteProgramVersionFile();
    const QString folder = KnownUserSettingsFolder();
    FileFailure failure;
    // Must come before HoldsPasswordInClear, which judges the lines as they stand after the
    // keyring was tried. After a failed write the program goes on with the values in G().
    const QStringList lines = SettingsLines();
    if (!WriteTextLines(folder + SettingsFileName, lines, folder + SettingsTempName, &failure,
                        HoldsPasswordInClear(lines)))
        ui::MsgBox(Text(3292) + QLatin1Char('\n') + Text(4101) + QStringLiteral("\n\n") + ErrorNumberText(failure),
                   ui::vbExclamation);
}

} // namespace startup
