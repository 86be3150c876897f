/*
 * Start-up steps that claim a single running copy, restore what an earlier run left in the temp
 * folder, open the buffer database and read small settings files. A copy that does not get the
 * instance lock can leave its command-line file in a hand-over file in the settings folder, which
 * the running copy reads and normally deletes. The other steps share the folders held in the
 * startup globals and the database handles in the database globals. Steps the program cannot do
 * without end the process on failure; the others fall back to defaults or leave the file in place.
 * Crash copies have to be recovered before the temporary estimates are swept.
 */
#include "mainwindow/MainWindowStart.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "mainwindow/Globals.h"
#include "platform/ini/IniFile.h"
#include "platform/shell/FileLock.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace mainwindow {

using startup::Text;

namespace {

constexpr int BufferOpenAttempts = 3;

// Function-local static: created on first use and kept until the process ends, so the lock is not
// dropped when TakeInstanceLock returns.
shell::FileLock& InstanceLock()
{
    static shell::FileLock lock;
    return lock;
}

// The name is appended without a separator, so the folder string must already end with one;
// TempFile relies on the same.
QString SettingsFile(const QString& name)
{
    return startup::G().UserSettingsFolder + name;
}

QString TempFile(const QString& name)
{
    return startup::G().TempFolder + name;
}

// `name` in `folder` when free, else the first free "base (2).ext", "base (3).ext"...
QString FreeNameInFolder(const QString& folder, const QString& name)
{
    const QFileInfo info(name);
    QString path = folder + name;
    // The symlink test is needed because exists() is false for a link whose target is gone, though
    // the name is taken.
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = folder + info.completeBaseName() + QStringLiteral(" (%1).").arg(n) + info.suffix();
    return path;
}

// Deletes a file when present; false when it stays (another holder has it, or the system refused).
bool RemoveFile(const QString& path)
{
    // A missing file counts as success, so callers can delete without checking first.
    if (!QFileInfo::exists(path))
        return true;
    if (shell::FileLock::IsLockedByOther(path))
        return false;
    return QFile::remove(path);
}

// Moves one colour channel away from its value: above the threshold it becomes its distance from
// `near`, otherwise it is raised by `plus`. With 74, 75, 150 a channel of 255 gives 180 and one of
// 0 gives 150.
int Component(int c, int threshold, int near, int plus, int overflow)
{
    const int value = c > threshold ? std::abs(near - c) : c + plus;
    return value > 255 ? overflow : value;
}

qint32 Compose(int blue, int green, int red)
{
    // When two or more channels are over 127, all three are replaced by their distance from 100,
    // the low ones too: 180, 132, 200 become 80, 32, 100.
    if ((blue > 127) + (green > 127) + (red > 127) > 1) {
        blue = std::abs(blue - 100);
        green = std::abs(green - 100);
        red = std::abs(red - 100);
    }
    return blue * 65536 + green * 256 + red;
}

} // namespace

bool TakeInstanceLock()
{
    shell::FileLock& lock = InstanceLock();
    // A repeated call in the same process succeeds without locking again.
    if (lock.isLocked())
        return true;
    const QString path = SettingsFile(QString::fromLatin1(InstanceLockName));
    // The temporary QFile closes at the end of the statement, so its handle is gone before the
    // lock is tried.
    if (!QFileInfo::exists(path))
        QFile(path).open(QIODevice::WriteOnly);
    // a lock file that cannot be made or locked does not stop the start
    return lock.lock(path, shell::FileLock::Mode::Exclusive) || !shell::FileLock::IsLockedByOther(path);
}

void ReleaseInstanceLock()
{
    InstanceLock().unlock();
}

void HandOverAndEnd(const QString& commandLineFile)
{
    if (!commandLineFile.trimmed().isEmpty())
        startup::WriteTextLines(SettingsFile(QString::fromLatin1(HandOverFileName)), {commandLineFile.trimmed()});
    else
        ui::MsgBox(Text(3159) + QLatin1Char('\n') + Text(5325), ui::vbExclamation);
    RemoveFile(TempFile(QStringLiteral("BaseTemp.TMP")));
    ui::EndProcess(0);
}

HandOver ReadHandOverFile(bool keepFile)
{
    HandOver result;
    const QString path = SettingsFile(QString::fromLatin1(HandOverFileName));
    if (!QFileInfo::exists(path))
        return result;
    result.present = true;
    // An unreadable file is reported apart from an empty one, which gives an empty line with
    // `unreadable` false.
    if (const auto lines = startup::ReadTextLines(path))
        result.line = lines->value(0);
    else
        result.unreadable = true;
    // Deletion is tried even after a failed read, so that the same file is not met again at the
    // next look.
    if (!keepFile)
        DeleteHandOverFile();
    return result;
}

void DeleteHandOverFile()
{
    RemoveFile(SettingsFile(QString::fromLatin1(HandOverFileName)));
}

// Takes a colour with blue in the high byte and red in the low one and returns two colours set off
// from it. Black has a fixed pair: pure blue, and 16512, which is green 64 with red 128. White
// gives channels 0, 100, 180 (blue, green, red) for the first, hence 25780, and 80, 32, 100 for
// the second after Compose, hence 5251172.
ContrastColorPair ContrastColors(quint32 windowTextColor)
{
    if (windowTextColor == 0)
        return {0xFF0000, 16512};
    const int b = int((windowTextColor >> 16) & 0xFF);
    const int g = int((windowTextColor >> 8) & 0xFF);
    const int r = int(windowTextColor & 0xFF);
    return {Compose(Component(b, 199, 255, 55, 147), Component(g, 154, 155, 100, 96), Component(r, 74, 75, 150, 174)),
            Compose(Component(b, 74, 75, 150, 174), Component(g, 122, 123, 99, 51), Component(r, 199, 55, 55, 147))};
}

void MigrateModelList()
{
    startup::Globals& g = startup::G();
    const QString name = QStringLiteral("DefaultEstimates.ini");
    startup::CopyFromTempFolderIfMissing(name);
    // The pending default only seeds a list that is still missing after the copy, so an existing
    // list is not overwritten. The flag is cleared either way.
    if (g.DefaultEstimatePending && !QFileInfo::exists(SettingsFile(name)) && !g.DefaultEstimateFile.isEmpty())
        startup::WriteTextLines(SettingsFile(name), {g.DefaultEstimateFile});
    g.DefaultEstimatePending = false;
}

void RecoverCrashCopies()
{
    const startup::Globals& g = startup::G();
    const QDir temp(g.TempFolder);
    const QStringList found = temp.entryList({QStringLiteral("*~.dvz")}, QDir::Files, QDir::Name);
    if (found.isEmpty())
        return;
    const QString recoverFolder = g.CacheRoot + QStringLiteral("/RecoverTRV/");
    QDir().mkpath(recoverFolder);
    int moved = 0;
    for (const QString& name : found) {
        if (!name.contains(QLatin1String(TempEstimateMarker), Qt::CaseInsensitive))
            continue;
        // A copy another holder uses is not taken; one whose name is taken
        // gets a free name, so that no stale copy blocks the ones after it.
        const QString source = temp.filePath(name);
        const QString target = FreeNameInFolder(recoverFolder, name);
        // A skipped copy stays in the temp folder and uses up no recent-file slot, as `moved`
        // grows only after a successful rename.
        if (shell::FileLock::IsLockedByOther(source) || !QFile::rename(source, target))
            continue;
        if (moved == 0)
            ui::MsgBox(Text(6512) + QLatin1Char(' ') + QFileInfo(target).fileName() + Text(541) +
                           QStringLiteral("\n\n") + Text(6952),
                       ui::vbInformation, Text(2853));
        // Slots are filled downwards: the first copy moved, in name order, goes to RecentFile4 and
        // the fourth to RecentFile1. Only the first is announced in a message.
        ini::WritePrivateProfileString(QStringLiteral("Virazevu"), QStringLiteral("RecentFile%1").arg(4 - moved),
                                       target, SettingsFile(QStringLiteral("TRV.INI")));
        if (++moved == 4)
            break;
    }
}

// On return both the database and its recordset are open; otherwise the process has been ended.
// The first two ordinary failures show a message and try again, the third adds the error
// description and ends.
void OpenBufferDatabaseWithRetries()
{
    database::Globals& g = database::G();
    for (int attempt = 1;; ++attempt) {
        dao::Error failure(0, {});
        const int number = dao::ErrorNumberOf(
            [&] {
                g.BufferDatabase = database::OpenBufferDatabase();
                g.BufferRecordset = g.BufferDatabase.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
            },
            &failure);
        if (number == 0)
            break;
        // The database may have opened before the recordset failed, so both handles are dropped
        // before another try.
        CloseBufferDatabase();
        // another copy of the program holds the buffer
        if (number == 3045 || number == 3356 || number == 3050)
            ui::EndProcess(1);
        if (attempt == BufferOpenAttempts) {
            ui::MsgBox(Text(5591) + QStringLiteral("\n\n") + failure.Description(), ui::vbCritical, Text(6597));
            ui::EndProcess(1);
        }
        ui::MsgBox(Text(5591), ui::vbCritical, Text(6597));
    }
    RemoveFile(TempFile(QStringLiteral("TRMINUTE.TMP")));
}

void CloseBufferDatabase()
{
    database::Globals& g = database::G();
    // Each close has its own error trap, so a recordset that fails to close does not keep the
    // database from being closed. The errors are ignored on purpose, since this also runs on
    // half-opened handles.
    dao::ErrorNumberOf([&] { g.BufferRecordset.Close(); });
    dao::ErrorNumberOf([&] { g.BufferDatabase.Close(); });
    g.BufferRecordset = {};
    g.BufferDatabase = {};
}

void ReadSavedBufferSheet(sheet::Workbook& buffer)
{
    const QString path = TempFile(tasks::SavedBufferBookName);
    if (!QFileInfo::exists(path))
        return;
    try {
        buffer.read(path);
    } catch (const std::exception&) {
        ui::MsgBox(Text(5591), ui::vbCritical, Text(6597));
        // Removing the unreadable book keeps the next start from failing on it again.
        RemoveFile(path);
    }
}

void DeleteWorkFilesOfPreviousRun()
{
    struct WorkFile {
        QString name;
        QString what;
    };
    std::vector<WorkFile> files{{QStringLiteral("XASTERSH.TMP"), Text(6983)},
                                {QStringLiteral("MASTERSH.TMP"), Text(4608)}};
    // The upper bound is included: DATS0000.TMP to DATS0020.TMP, 21 files.
    for (int n = 0; n <= 20; ++n) {
        const QString digits = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        files.push_back({QStringLiteral("DATS") + digits + QStringLiteral(".TMP"), QStringLiteral("DATS") + digits + Text(582)});
    }
    // One file that cannot be deleted is enough to end the process, after a message naming it.
    for (const WorkFile& file : files) {
        if (RemoveFile(TempFile(file.name)))
            continue;
        ui::MsgBox(Text(4174) + QLatin1Char(' ') + startup::G().TempFolder + file.what + QStringLiteral("\n\n") +
                       Text(2561),
                   ui::vbCritical);
        ui::EndProcess(1);
    }
}

// True on every fourth launch while the counter file stays intact. With no file, the first three
// launches store 2, 3 and 4 and return false; the fourth reads 4, stores 1 and returns true. Text
// that is not a number counts as 0, which delays the next true by one launch.
bool CountLaunch()
{
    const QString path = SettingsFile(QStringLiteral("StatLaunch.inf"));
    int count = 1;
    if (const auto lines = startup::ReadTextLines(path))
        count = lines->value(0).trimmed().toInt();
    else
        startup::WriteTextLines(path, {QStringLiteral("1")});
    if (count < 4) {
        startup::WriteTextLines(path, {QString::number(count + 1)});
        return false;
    }
    startup::WriteTextLines(path, {QStringLiteral("1")});
    return true;
}

// The result has ten entries in every case, empty where the file or a line is missing. Label 0
// comes from the file's second line, as the first is skipped.
QStringList ReadMacroToolLabels()
{
    QStringList labels(10);
    if (const auto lines = startup::ReadTextLines(SettingsFile(QStringLiteral("TRXLMacrMain2.INI"))))
        for (int i = 0; i < 10; ++i)
            labels[i] = lines->value(i + 1);
    return labels;
}

void DeleteTempEstimateFiles()
{
    const QDir temp(startup::G().TempFolder);
    // A crash copy named with the marker and a tilde at its start matches this pattern too, so a
    // sweep before RecoverCrashCopies would delete it.
    QStringList names = temp.entryList({QLatin1String(TempEstimateMarker) + QStringLiteral("~*.*")}, QDir::Files);
    // One call handles at most 501 files; the rest wait for a later call.
    if (names.size() > 501)
        names = names.mid(0, 501);
    for (const QString& name : names)
        RemoveFile(temp.filePath(name));
}

} // namespace mainwindow
