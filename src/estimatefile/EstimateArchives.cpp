/*
 * Packs an estimate database into its archive, unpacks it again, and keeps the record that leads
 * from the user's file to its working copy. PackOrUnpackEstimate chooses the direction from the
 * extensions and hands over to Pack or Unpack, which report their failures themselves and return
 * "ERROR". The zip routines take their paths from startup::G(), so ZipArchivePath or
 * UnzippedFilePath must be set before each use. Members are known by position: the database is 0
 * and its backup 1. The record is a small file in the working-copy folder for an archive, and a
 * row of OptionsTextTable for a plain database.
 */
#include "estimatefile/EstimateArchives.h"

#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateFiles.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ZipService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace estimatefile {

using startup::Text;

namespace {

const QString FullNameLabel = QStringLiteral("Full_Name_In_Cache");
constexpr int MaxDisplayName = 255;
constexpr qint64 CompareChunk = 1 << 20;

// The name shown in messages: file name in proper case without its extension.
QString DisplayName(const QString& path)
{
    // The last four characters are taken for the extension, so "villa.dvz" keeps only its first
    // five. A name cut at MaxDisplayName loses four more in the same way.
    QString name = QFileInfo(path.trimmed()).fileName().left(MaxDisplayName).trimmed();
    name = startup::ProperCase(name);
    name.chop(4);
    return name;
}

QString FileName(const QString& path)
{
    return QFileInfo(path.trimmed()).fileName();
}

bool Exists(const QString& path)
{
    return QFileInfo(path).isFile();
}

void Report(const QString& text, int icon)
{
    // The pointer is reset first, because callers may have set the hourglass.
    ui::SetMousePointer(ui::MousePointer::Default);
    ui::MsgBox(text, icon);
}

// A free name beside `near` ending with `suffix`; the file is not created.
QString FreeNameBeside(const QString& near, const QString& suffix)
{
    // Opening the probe creates a file with a unique name, which is then removed so that only the
    // name remains. For Villa.DVZ and ".tmp" the result is Villa, a dot, six random characters and
    // ".tmp", in the same folder. If no probe can be created, the name is Villa.DVZ.tmp.
    QTemporaryFile probe(QFileInfo(near).absolutePath() + QLatin1Char('/') + QFileInfo(near).completeBaseName() +
                         QStringLiteral(".XXXXXX") + suffix);
    if (!probe.open())
        return near + suffix;
    const QString name = probe.fileName();
    probe.close();
    probe.remove();
    return name;
}

bool SameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    // Files that cannot be opened or differ in size are unequal without reading their content. Two
    // empty files are equal, as the loop does not run.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(CompareChunk);
        // An empty chunk before the end means a read error, which counts as a difference and also
        // keeps the loop from running forever.
        if (ca.isEmpty() || ca != fb.read(CompareChunk))
            return false;
    }
    return true;
}

// Extracts member `item` of `archive` to exactly `target`; empty or the unzip side's error text.
QString ExtractMember(const QString& archive, int item, const QString& target)
{
    QCoreApplication::processEvents();
    // The target travels through this global rather than as an argument, so it is set anew right
    // before each call.
    startup::G().UnzippedFilePath = target;
    return startup::UnzipArchive(archive, item, false, QStringLiteral("*.*"), false);
}

// Unpacks every member again and compares it with its source; empty or the error text.
QString CheckArchive(const QString& archive, const QStringList& members)
{
    // The index in `members` doubles as the item number in the archive, so the list must be in the
    // order in which the files were packed. A difference in content is reported as damaged data,
    // and the check file is removed whatever the result.
    for (int i = 0; i < members.size(); ++i) {
        const QString check = FreeNameBeside(members[i], QStringLiteral(".CHK"));
        QString error = ExtractMember(archive, i, check);
        if (error.isEmpty() && !SameContent(check, members[i]))
            error = startup::UnzipErrorText(zip::UnzipDamagedData);
        QFile::remove(check);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString Pack(const QString& source, const QString& archiveArgument, const QString& word)
{
    // An empty word means the plain pack: the archive lies beside the source, the user is asked
    // before it is replaced, and the sources are deleted at the end. With a word,
    // `archiveArgument` names the archive, nothing is asked and the source stays.
    const bool plain = word.isEmpty();
    const StatusText status(Text(1676) + QLatin1Char(' ') + FileName(source));

    // Only the plain pack deletes its source, so only it refuses a database that is open here or
    // locked elsewhere.
    if (plain && (IsOpenEstimateFile(source) || shell::FileLock::IsLockedByOther(source))) {
        Report(Text(4121) + QLatin1Char(' ') + source + QLatin1Char(' ') + Text(2606) + QStringLiteral("\n\n") +
                   Text(2795),
               ui::vbCritical);
        return QStringLiteral("ERROR");
    }
    if (!Exists(source)) {
        Report(Text(4121) + QLatin1Char(' ') + source + QLatin1Char(' ') + Text(2592), ui::vbCritical);
        return QStringLiteral("ERROR");
    }

    const QString archive = plain ? SiblingPath(source, QStringLiteral(".DVZ")) : archiveArgument.trimmed();
    const QString display = DisplayName(archive);
    if (plain && Exists(archive)) {
        // "No" is the default button. Declining returns "ERROR" as well, with no further message.
        if (ui::MsgBox(Text(4121) + QLatin1Char(' ') + display + Text(576) + QStringLiteral("\n\n") + Text(2093),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) != ui::vbYes)
            return QStringLiteral("ERROR");
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        if (shell::FileLock::IsLockedByOther(archive)) {
            Report(Text(4121) + QLatin1Char(' ') + display + Text(579) + QLatin1Char('\n') + Text(1076),
                   ui::vbCritical);
            return QStringLiteral("ERROR");
        }
    }

    // The database must come first and the backup second, since Unpack fetches them as items 0 and
    // 1.
    QStringList members{source};
    const QString backup = SiblingPath(source, QStringLiteral(".BAK"));
    if (plain && Exists(backup))
        members << backup;

    // The new archive is made under a free name beside the old one and takes
    // its place only once checked.
    const QString work = FreeNameBeside(archive, QStringLiteral(".tmp"));
    // Every failure from here up to the rename goes through this, which removes the unfinished
    // work file. The old archive has not been touched by then.
    const auto fail = [&](const QString& message) {
        QFile::remove(work);
        Report(message, ui::vbCritical);
        return QStringLiteral("ERROR");
    };

    // Both members go into the same work file, one call each.
    startup::G().ZipArchivePath = work;
    for (const QString& member : members) {
        QCoreApplication::processEvents();
        const QString error = startup::ZipFilesToArchive(member);
        if (!error.isEmpty())
            return fail(Text(2484) + QStringLiteral("\n\n") + error);
    }

    // This comparison must precede the rename and the deletions below: until it succeeds, the
    // sources and the old archive are the only good copies.
    if (const QString error = CheckArchive(work, members); !error.isEmpty()) {
        return fail(plain ? Text(2450) + QStringLiteral("\n\n") + error
                          : Text(3830) + QStringLiteral("\n\n") + Text(6687) + QStringLiteral("\n\n") + error);
    }

    // The lock is tested again because packing takes time, and because a pack with a word has not
    // tested it before. The work file lies in the archive's folder, so the rename stays within one
    // file system; under POSIX it replaces an existing archive in one step.
    if (shell::FileLock::IsLockedByOther(archive) ||
        std::rename(QFile::encodeName(work).constData(), QFile::encodeName(archive).constData()) != 0)
        return fail(Text(2484) + QStringLiteral("\n\n") + startup::ZipErrorText(zip::ZipCannotReplace));

    if (plain) {
        // A true result means the file could not be deleted. That is reported, but the pack still
        // succeeds, because the checked archive is already in place.
        if (startup::DeleteFileIfExists(source, true))
            Report(Text(4121) + QLatin1Char(' ') + display + Text(574) + QLatin1Char('\n') + Text(4130),
                   ui::vbCritical);
        if (members.size() > 1 && startup::DeleteFileIfExists(backup, true))
            Report(Text(4121) + QLatin1Char(' ') + display + Text(571) + QLatin1Char('\n') + Text(4130),
                   ui::vbCritical);
    }
    return {};
}

// The database is extracted first in all modes. DezipInCache stops there, an empty word goes on to
// the backup and keeps the archive, and any other word goes on to the backup and then deletes the
// archive.
QString Unpack(const QString& archiveArgument, const QString& word)
{
    const QString archive = archiveArgument.trimmed();
    const StatusText status(Text(1984) + QLatin1Char(' ') + FileName(archive));
    const QString database = SiblingPath(archive, QStringLiteral(".DEV"));
    const QString display = DisplayName(database);

    if (!Exists(archive)) {
        // When the database already lies beside the missing archive, the message is only a
        // warning, but the result is still "ERROR".
        if (Exists(database))
            Report(Text(4121) + QLatin1Char(' ') + archive + QLatin1Char(' ') + Text(2599), ui::vbExclamation);
        else
            Report(Text(4121) + QLatin1Char(' ') + archive + QLatin1Char(' ') + Text(2592), ui::vbCritical);
        return QStringLiteral("ERROR");
    }

    const bool inCache = word == DezipInCache;
    QString target = database;
    if (inCache) {
        target = EstimateFiles::Of(archive).CacheCopy();
        shell::EnsureFolder(CacheFolderPath(CacheFolderWorking));
        // A cache copy left from before is deleted to make room. One that an open estimate works
        // on is kept, and the test below then refuses the unpacking.
        if (!IsOpenEstimateFile(target))
            dao::DeleteWithSidecars(target);
    }
    if (Exists(target)) {
        Report(Text(4121) + QLatin1Char(' ') + display + Text(573) + QLatin1Char('\n') + Text(5194), ui::vbCritical);
        return QStringLiteral("ERROR");
    }

    // Matters for the cache mode, where X.DEV may lie beside the archive although the target is
    // elsewhere: a failed extraction must not delete that file. In the other modes the test above
    // has already ruled out an existing database.
    const bool databaseWasThere = Exists(database);
    const auto failedExtraction = [&](const QString& error) {
        Report(Text(2491) + QStringLiteral("\n\n") + archive + QLatin1Char('\n') + error, ui::vbCritical);
        if (!databaseWasThere && Exists(database))
            DeleteFileSilently(database);
        return QStringLiteral("ERROR");
    };

    if (const QString error = ExtractMember(archive, 0, target); !error.isEmpty())
        return failedExtraction(error);
    if (inCache)
        return {};

    // The archive's own backup member always comes out, before a KILLARCHIVE
    // deletes the archive; an old backup is replaced only once the new one
    // is complete.
    const QString backup = SiblingPath(archive, QStringLiteral(".BAK"));
    QList<zip::Entry> entries;
    // An archive whose list cannot be read counts as having no backup member.
    const bool hasBackupMember = zip::List(archive, entries) == zip::UnzipOk && entries.size() > 1;
    if (Exists(backup) && shell::FileLock::IsLockedByOther(backup)) {
        Report(Text(4121) + QLatin1Char(' ') + display + Text(571) + QLatin1Char('\n') + Text(1073), ui::vbCritical);
        // The database extracted a moment ago is removed again, so that a refused unpacking leaves
        // no X.DEV behind to block the next attempt.
        DeleteFileSilently(database);
        return QStringLiteral("ERROR");
    }
    if (hasBackupMember || Exists(backup)) {
        if (const QString error = ExtractMember(archive, 1, backup); !error.isEmpty())
            return failedExtraction(error);
    } else if (word.isEmpty()) {
        // For an archive with one member and no X.BAK beside it, the database member is extracted
        // a second time as the backup, so both files start out identical. KILLARCHIVE makes no
        // backup in this case.
        if (const QString error = ExtractMember(archive, 0, backup); !error.isEmpty())
            return failedExtraction(error);
    }
    if (word.isEmpty())
        return {};

    // If the archive cannot be deleted the result is "ERROR", yet the extracted files stay.
    if (startup::DeleteFileIfExists(archive, true)) {
        Report(Text(4121) + QLatin1Char(' ') + display + Text(578), ui::vbCritical);
        return QStringLiteral("ERROR");
    }
    return {};
}

dao::Recordset OpenFullNameRecord(const dao::Database& db)
{
    dao::Recordset options = db.OpenRecordset(QStringLiteral("OptionsTextTable"), dao::dbOpenTable);
    // Seek works only on a table-type recordset with a current index, hence the open mode and this
    // line. Callers must test NoMatch() before they use the record.
    options.setIndex(QStringLiteral("OptionTextIndex"));
    options.Seek(u"=", {FullNameLabel});
    return options;
}

void CloseQuietly(dao::Recordset& recordset, dao::Database& db)
{
    // Each close is guarded on its own, so an error on the recordset does not leave the database
    // open. This also covers objects that were never opened because an earlier step failed.
    dao::ErrorNumberOf([&] { recordset.Close(); });
    dao::ErrorNumberOf([&] { db.Close(); });
}

} // namespace

QString PackOrUnpackEstimate(const QString& database, const QString& archive, const QString& word)
{
    // The database's extension is tested first, so a ".DEV" database means packing even when
    // `archive` names an archive.
    if (HasExtension(database, QStringLiteral(".DEV")))
        return Pack(database.trimmed(), archive, word);
    if (!HasExtension(archive, QStringLiteral(".DVZ"))) {
        const QString named = archive.trimmed().isEmpty() ? database.trimmed() : archive.trimmed();
        Report(Text(4121) + QLatin1Char(' ') + named + QLatin1Char(' ') + Text(9431), ui::vbCritical);
        return QStringLiteral("ERROR");
    }
    return Unpack(archive, word);
}

QString UnpackEstimateCopy(const QString& archive, const QString& target)
{
    if (!Exists(archive)) {
        Report(Text(4121) + QLatin1Char(' ') + archive + QLatin1Char(' ') + Text(2592), ui::vbCritical);
        return QStringLiteral("ERROR");
    }
    if (const QString error = ExtractMember(archive, 0, target); !error.isEmpty()) {
        Report(Text(2491) + QStringLiteral("\n\n") + archive + QLatin1Char('\n') + error, ui::vbCritical);
        return QStringLiteral("ERROR");
    }
    return {};
}

QString WorkingCopyBaseName(const QString& fileName)
{
    // The base name is matched greedily, up to the last tilde that is followed by digits:
    // "A~1~22.dev" gives "A~1". It needs at least one character, so "~12.dev" gives an empty
    // result.
    static const QRegularExpression name(QStringLiteral("^(.+)~\\d+\\.dev$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(fileName);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ArchiveRecordPath(const QString& archive)
{
    // The folder's canonical path: the same key before and after the archive is written.
    const QFileInfo info(archive);
    // canonicalFilePath() is empty for a folder that does not exist, and the cleaned absolute path
    // then serves instead. The file name is added as given, so a different letter case makes a
    // different key.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString key =
        (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
    // The hash turns a path of any length into 40 hexadecimal digits, which are valid in a file
    // name.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return CacheFolderPath(CacheFolderWorking) + QString::fromLatin1(hash) + QStringLiteral(".REC");
}

bool IsArchiveRecord(const QString& path)
{
    const QFileInfo info(path);
    // The suffix is compared with its case, exactly as ArchiveRecordPath writes it. The slash is
    // added because the cache folder path ends with a separator.
    return info.suffix() == QLatin1String("REC") &&
           SameFile(info.absolutePath() + QLatin1Char('/'), CacheFolderPath(CacheFolderWorking));
}

void WriteFullNameInCache(const EstimateFiles& files, const QString& text, bool& failed)
{
    if (files.IsArchive()) {
        const QString record = files.Record();
        if (text.isEmpty()) {
            // A record that is already gone counts as success; only one that exists and cannot be
            // removed is a failure.
            failed = QFileInfo::exists(record) && !QFile::remove(record);
            return;
        }
        QSaveFile file(record);
        // QSaveFile replaces the record only on commit(), so a failure at any step leaves the
        // older record as it was. The folder has to exist before open().
        failed = !QDir().mkpath(QFileInfo(record).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
                 file.write(text.toUtf8()) < 0 || !file.commit();
        return;
    }

    failed = false;
    dao::Database db;
    dao::Recordset options;
    const int error = dao::ErrorNumberOf([&] {
        db = startup::G().TheWorkspace.OpenDatabase(files.Record(), true);
        options = OpenFullNameRecord(db);
        // The row is added on first use and edited afterwards. An empty text is stored in the row
        // rather than removing it, unlike an archive's record file.
        if (options.NoMatch()) {
            options.AddNew();
            options(u"OptionTextLabel").setValue(FullNameLabel);
        } else {
            options.Edit();
        }
        options(u"OptionTextValue").setValue(text);
        options.Update();
    });
    CloseQuietly(options, db);
    failed = error != 0;
}

QString ReadFullNameInCache(const EstimateFiles& files)
{
    QString recorded;
    if (files.IsArchive()) {
        QFile record(files.Record());
        if (record.open(QIODevice::ReadOnly)) {
            recorded = QString::fromUtf8(record.readAll());
        } else {
            // An archive left by a run that kept its record in the comment.
            recorded = startup::GetCommentInZip(files.UserFile());
            // A comment starting with "ERR", in any letter case, is taken as an error result and
            // not as a path.
            if (recorded.left(3).toUpper() == QLatin1String("ERR"))
                return {};
        }
    } else {
        dao::Database db;
        dao::Recordset options;
        const int error = dao::ErrorNumberOf([&] {
            db = startup::G().TheWorkspace.OpenDatabase(files.Record(), true);
            options = OpenFullNameRecord(db);
            // Without a row, `recorded` stays empty and the final test returns an empty result.
            if (!options.NoMatch())
                recorded = options(u"OptionTextValue").Value().toString().trimmed();
        });
        CloseQuietly(options, db);
        if (error != 0)
            return {};
    }
    // The recorded copy may have been deleted since, so the path is checked at each reading. A
    // path outside the cache folder is dropped too, whichever source it came from.
    if (recorded.isEmpty() || !Exists(recorded) || !IsInsideCacheFolder(recorded))
        return {};
    return recorded;
}

void ClearFullNameInCache(const QString& database)
{
    dao::Database db;
    dao::Recordset options;
    dao::ErrorNumberOf([&] {
        db = startup::G().TheWorkspace.OpenDatabase(database, true);
        options = OpenFullNameRecord(db);
        // Only an existing row is emptied; unlike WriteFullNameInCache, this adds none and gives
        // the caller no sign of failure.
        if (!options.NoMatch()) {
            options.Edit();
            options(u"OptionTextValue").setValue(QString());
            options.Update();
        }
    });
    CloseQuietly(options, db);
}

} // namespace estimatefile
