/*
 * Moves the glossary between the buffer database, where it is worked on, and named .glo files in
 * the user settings folder. Saving and switching copy whole database files, so the buffer is
 * closed before the copy and reopened afterwards, and the shared database and recordset handles
 * are replaced on the way. The current file name is kept in the main settings, and
 * GlossaryIsModified tells whether the buffer differs from that file. Switching first saves the
 * current file, then checks the new one and keeps a backup to return to.
 */
#include "estimate/minute/GlossaryFiles.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace minute {

namespace {

using startup::Space;
using startup::Text;

const QString GlossarySuffix = QStringLiteral("glo");
// A glossary file of an older layout has 245 fields or fewer in WordProc.
constexpr int GlossaryOldestWordProcFields = 245;
// The length includes the suffix, so "a.glo" with its five characters just passes in
// SwitchGlossaryFile.
constexpr int GlossaryShortestFileName = 5;

QString GlossaryBackupPath()
{
    // The name is joined directly to the folder, which must therefore end with a separator.
    return startup::G().UserSettingsFolder + QStringLiteral("GLBUFFER.OLD");
}

bool InGlossaryFolder(const QString& path)
{
    // Canonical paths are compared so that another spelling of the same folder, such as one with
    // "..", still counts as inside it.
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() ==
           QFileInfo(startup::G().UserSettingsFolder).canonicalFilePath();
}

// Opens `path` as a buffer database: exclusive and writable for the buffer itself,
// shared and read-only for a file only looked at. False when it cannot be used.
bool OpenGlossaryDatabase(const QString& path, bool asBuffer, dao::Database& database, dao::Recordset& tasks)
{
    // The count stays 0 if opening fails. On a false result the database or the table may still be
    // open, and closing them is left to the caller.
    int fields = 0;
    const int error = dao::ErrorNumberOf([&] {
        database = startup::G().TheWorkspace.OpenDatabase(path, asBuffer, !asBuffer);
        tasks = database.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        fields = tasks.Fields().Count();
    });
    return error == 0 && fields > GlossaryOldestWordProcFields;
}

bool IsUsableGlossaryFile(const QString& path)
{
    dao::Database database;
    dao::Recordset tasks;
    const bool usable = OpenGlossaryDatabase(path, false, database, tasks);
    // Each close is guarded on its own, so a table that was never opened does not stop the
    // database from being closed.
    dao::ErrorNumberOf([&] { tasks.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    return usable;
}

void CloseGlossaryBuffer()
{
    database::Globals& g = database::G();
    // The recordset is closed before the database it belongs to, and both handles are then emptied
    // so that none refers to a closed object.
    dao::ErrorNumberOf([&] { g.BufferRecordset.Close(); });
    dao::ErrorNumberOf([&] { g.BufferDatabase.Close(); });
    g.BufferRecordset = {};
    g.BufferDatabase = {};
}

bool ReopenGlossaryBuffer()
{
    database::Globals& g = database::G();
    if (OpenGlossaryDatabase(database::BufferDatabasePath(), true, g.BufferDatabase, g.BufferRecordset))
        return true;
    // A failed attempt may have opened the database without a usable table; closing returns the
    // shared handles to their empty state.
    CloseGlossaryBuffer();
    return false;
}

// Copies `source` over `target` (through a temporary file); on failure says so with both paths.
bool CopyGlossaryFile(const QString& source, const QString& target)
{
    if (startup::CopyFileReplacing(source, target))
        return true;
    ui::MsgBox(Text(3398) + Space + source + Space + Text(6698) + Space + target, ui::vbCritical);
    return false;
}

void ReportBufferNotReopened()
{
    ui::MsgBox(Text(3484) + startup::ParagraphGap + Text(2800), ui::vbCritical);
}

// The buffer closed, copied to `target` and reopened.
bool CopyBufferTo(const QString& target)
{
    // The buffer is held open exclusively, so its file is released before being copied. The
    // reopening is tried even after a failed copy, since the rest of the program works on the
    // buffer.
    CloseGlossaryBuffer();
    const bool copied = CopyGlossaryFile(database::BufferDatabasePath(), target);
    if (!ReopenGlossaryBuffer()) {
        ReportBufferNotReopened();
        // Reported as a failure even when the copy succeeded, so callers do not record the save.
        return false;
    }
    return copied;
}

// The file name (no folder) with ".glo" in place of any final ".glo".
QString GlossaryFileNameOf(const QString& path)
{
    QString name = path.trimmed();
    // "Walls.GLO" becomes "Walls.glo", "walls" becomes "walls.glo" and "walls.v2" becomes
    // "walls.v2.glo". Only the end is touched, so a full path can be passed too.
    if (name.endsWith(QLatin1Char('.') + GlossarySuffix, Qt::CaseInsensitive))
        name.chop(GlossarySuffix.size() + 1);
    return name + QLatin1Char('.') + GlossarySuffix;
}

} // namespace

QStringList GlossaryFileNames(bool* more)
{
    const QStringList files =
        QDir(startup::G().UserSettingsFolder)
            .entryList({QStringLiteral("*.") + GlossarySuffix}, QDir::Files | QDir::Readable, QDir::Name);
    // Set from the full count, before the list is cut to the number shown.
    if (more)
        *more = files.size() > GlossaryFilesListed;
    QStringList names;
    for (const QString& file : files.mid(0, GlossaryFilesListed))
        names << QFileInfo(file).completeBaseName();
    return names;
}

QString GlossaryFilePath(const QString& name)
{
    const QString folder = startup::G().UserSettingsFolder;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.") + GlossarySuffix}, QDir::Files);
    // Looks for an existing file first, ignoring case, so the result has the spelling on disk.
    // Without a match the path is only composed and the file may not exist.
    for (const QString& file : files)
        if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return folder + file;
    return folder + name + QLatin1Char('.') + GlossarySuffix;
}

bool SaveGlossaryFileAs(const QString& target, QString* saved)
{
    QString path = target.trimmed();
    if (QFileInfo(path).fileName().size() < GlossaryShortestFileName)
        return false;
    path = GlossaryFileNameOf(path);
    if (!startup::ValidateFilePath(path, QStringLiteral(".GLO")))
        return false;
    if (!InGlossaryFolder(path)) {
        ui::MsgBox(Text(6009) + Space + startup::G().UserSettingsFolder + Text(534) + startup::ParagraphGap +
                       Text(6795),
                   ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(5811));
        return false;
    }
    // Name, settings and modified flag change only after a successful copy; on failure the former
    // file stays current.
    if (!CopyBufferTo(path))
        return false;
    const QString name = QFileInfo(path).completeBaseName();
    // The file just saved becomes the current one, so later saves go to it.
    startup::G().GlossaryFileName = name;
    startup::SaveMainSettings();
    G().GlossaryIsModified = false;
    if (saved)
        *saved = name;
    return true;
}

bool SaveCurrentGlossaryFile()
{
    const QString name = startup::G().GlossaryFileName;
    // True means that nothing prevents going on, not that a file was written: a changed buffer
    // without a current name also returns true and stays marked as modified.
    if (!G().GlossaryIsModified || name.isEmpty())
        return true;
    if (!CopyBufferTo(GlossaryFilePath(name)))
        return false;
    G().GlossaryIsModified = false;
    return true;
}

bool SwitchGlossaryFile(const QString& name)
{
    if (name.isEmpty() || !SaveCurrentGlossaryFile())
        return false;
    const QString source = GlossaryFilePath(name);
    if (QFileInfo(source).fileName().size() < GlossaryShortestFileName)
        return false;
    // Still modified at this point means that there was no current file to save to, so the changes
    // would be lost; any answer but Yes keeps the buffer.
    if (G().GlossaryIsModified && ui::MsgBox(Text(1440) + startup::ParagraphGap + Text(2665),
                                             ui::vbQuestion | ui::vbYesNoCancel, Text(1505)) != ui::vbYes)
        return false;
    // The file is checked before it replaces anything: an older or foreign file leaves the buffer as it was.
    if (!IsUsableGlossaryFile(source)) {
        ui::MsgBox(Text(3364) + Space + source, ui::vbExclamation, Text(3455));
        return false;
    }
    const QString buffer = database::BufferDatabasePath();
    CloseGlossaryBuffer();
    // The backup comes first, and if it fails the second copy is not attempted, so the buffer is
    // not overwritten without a way back.
    bool switched = CopyGlossaryFile(buffer, GlossaryBackupPath()) && CopyGlossaryFile(source, buffer);
    bool reopened = ReopenGlossaryBuffer();
    if (switched && !reopened) {
        ui::MsgBox(Text(3364) + Space + source, ui::vbExclamation, Text(3455));
        // The new file was copied but does not open as the buffer, so the backup is put back and
        // opened, and the switch counts as failed.
        startup::CopyFileReplacing(GlossaryBackupPath(), buffer);
        reopened = ReopenGlossaryBuffer();
        switched = false;
    }
    if (!reopened)
        ReportBufferNotReopened();
    // The name is taken from the path found on disk, and the flag is cleared because buffer and
    // file are now the same.
    if (switched) {
        startup::G().GlossaryFileName = QFileInfo(source).completeBaseName();
        startup::SaveMainSettings();
        G().GlossaryIsModified = false;
    }
    return switched;
}

void DeleteGlossaryFile()
{
    ui::FileDialogRequest request;
    request.title = Text(2134);
    request.folder = startup::G().UserSettingsFolder;
    request.filter = Text(2877);
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    // Only the first file is handled, even if several were picked.
    const QString path = chosen.front();
    // Only glossary files are deleted here, whatever name was typed.
    if (QFileInfo(path).suffix().compare(GlossarySuffix, Qt::CaseInsensitive) != 0 || !QFileInfo::exists(path))
        return;
    if (ui::MsgBox(Text(2642) + Space + path + QStringLiteral(" ?"), ui::vbQuestion | ui::vbYesNo, Text(2135)) !=
        ui::vbYes)
        return;
    QString& current = startup::G().GlossaryFileName;
    // The folder is compared as well as the name, because a file of the same name elsewhere is not
    // the current glossary. Clearing the name leaves the entries in the buffer; with no file to
    // save to, a later switch asks before dropping changes.
    if (InGlossaryFolder(path) && QFileInfo(path).completeBaseName().compare(current, Qt::CaseInsensitive) == 0) {
        current.clear();
        startup::SaveMainSettings();
    }
    QFile::remove(path);
}

} // namespace minute
