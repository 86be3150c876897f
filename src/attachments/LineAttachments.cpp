/*
 * Keeps a document, a workbook or both in one memo field, with a letter in the record's free field
 * telling which. A store first brings the file under a fixed name in the temp folder, then writes
 * it into the memo as raw bytes or through an archive, and changes the letter last, so the two
 * still agree after a failed store. Taking one of two files away extracts the other to its work
 * file and sends that through the same store.
 */
#include "attachments/LineAttachments.h"

#include "database/FieldFiles.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Members.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/ZipService.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace attachments {

namespace {

constexpr int AttachmentFlagsLength = 10;
constexpr int AttachmentRawLimit = 10; // a memo of 10 bytes or less holds nothing
constexpr int BlockLetterPosition = 3; // "T": the header line of a configuration block
constexpr int WorkFileErrorText = 9001, CopyErrorText = 9002;

// Pads or cuts the text to exactly ten characters, so the kind letter can be indexed even when the
// field is Null or short.
QString Flags(const dao::Field& freeField)
{
    return freeField.Value().toString().leftJustified(AttachmentFlagsLength, u' ', true);
}

void WriteKind(dao::Field freeField, QChar letter)
{
    QString flags = Flags(freeField);
    flags[AttachmentKindPosition] = letter;
    freeField.setValue(flags);
}

QString AttachmentWorkFile(const char* name)
{
    return startup::G().TempFolder + QLatin1String(name);
}

// The archive rebuilt from `files` (the old memo's archive first when `fromMemo`), then stored in `memo`.
QString StoreAttachmentArchive(dao::Field memo, bool fromMemo, const QStringList& files)
{
    const QString archive = AttachmentWorkFile("WDXLMINFILE.ZIP");
    // Files are added to whatever archive stands at this path, so a leftover one must go first; a
    // true result here means it could not be deleted.
    if (startup::DeleteFileIfExists(archive, false))
        return startup::Text(3436) + QLatin1Char(' ') + archive;
    // The extraction has to leave a file behind even when it reports no failure: without it the
    // new file would go into a fresh archive and the other attachment would be lost.
    if (fromMemo && (!database::ExtractFieldToFile(memo, archive).isEmpty() || !QFileInfo::exists(archive)))
        return startup::Text(WorkFileErrorText);
    for (const QString& file : files)
        if (const int code = zip::AddFile(archive, file); code != zip::ZipOk)
            return startup::ZipErrorText(code);
    return database::StoreFileInField(memo, archive);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QSaveFile replaces the target at commit, so a failed write leaves an earlier file at that
    // path untouched.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool HoldsAttachment(const QByteArray& memo)
{
    return memo.size() > AttachmentRawLimit;
}

bool KeepsConfiguratorFiles(const QString& freeField)
{
    return freeField.size() > BlockLetterPosition && freeField.at(BlockLetterPosition) == QLatin1Char('T');
}

bool ExtractLineAttachment(const QByteArray& memo, const QString& freeField, AttachedFile file, const QString& target)
{
    const QString flags = freeField.leftJustified(AttachmentFlagsLength, u' ', true);
    if (!HoldsAttachment(memo) || KeepsConfiguratorFiles(flags))
        return false;
    const QChar kind = flags.at(AttachmentKindPosition);
    const bool document = file == AttachedFile::Document;
    if (document && kind == QLatin1Char(' '))
        return WriteBytes(target, memo);
    // The letters whose archive holds the wanted kind: W has no workbook, X and V no document, Z
    // and Y have both.
    if (!QStringView(document ? u"WZY" : u"XVZY").contains(kind))
        return false;
    const QString archive = target + QStringLiteral(".zip");
    QList<zip::Member> members;
    const bool read = WriteBytes(archive, memo) && zip::ReadMembers(archive, members) == zip::UnzipOk;
    // The members are in memory by now, so the temporary archive goes before the result is looked
    // at and stays behind on neither outcome.
    QFile::remove(archive);
    if (!read)
        return false;
    const QLatin1String name(document ? "WDMINFILE.DOC" : "XLMINFILE.VTS");
    for (const zip::Member& member : members)
        if (member.name.compare(name, Qt::CaseInsensitive) == 0)
            return WriteBytes(target, member.data);
    return false;
}

namespace {

// The store proper; `replacing` stores into the memo as if it were empty, so the
// old content stays until the new one is written.
QString StoreAttachment(dao::Field memo, dao::Field freeField, const QString& path, bool drivesValues, bool replacing)
{
    const bool workbook = path.trimmed().right(4).toUpper() == QLatin1String(".VTS");
    const QString document = AttachmentWorkFile("WDMINFILE.DOC");
    const QString sheet = AttachmentWorkFile("XLMINFILE.VTS");
    const QString work = workbook ? sheet : document;
    // RemoveLineAttachment passes the work file itself; deleting it here would destroy the one
    // extracted copy.
    if (QFileInfo(path.trimmed()).absoluteFilePath() != QFileInfo(work).absoluteFilePath()) {
        if (startup::DeleteFileIfExists(work, false)) {
            ui::Beep();
            return startup::Text(WorkFileErrorText);
        }
        if (!startup::CopyFileReplacing(path.trimmed(), work)) {
            ui::Beep();
            return startup::Text(CopyErrorText) + QLatin1Char(' ') + path.trimmed();
        }
    }
    const QChar kind = Flags(freeField).at(AttachmentKindPosition);
    const bool empty = replacing || !HoldsAttachment(memo.Value().toByteArray());
    QChar letter = kind;
    QString failure;
    if (!workbook) {
        // A document alone is written raw, so an old W turns into blank. With replacing, this
        // branch is taken whatever the letter was.
        if (empty || kind == QLatin1Char(' ') || kind == QLatin1Char('W')) {
            failure = database::StoreFileInField(memo, document);
            letter = QLatin1Char(' ');
        } else if (QStringLiteral("XVZY").contains(kind)) {
            failure = StoreAttachmentArchive(memo, true, {document});
            // The document joins a workbook already there, whose role carries over: X becomes Z
            // and V becomes Y. The drivesValues argument has no say here.
            letter = kind == QLatin1Char('X') || kind == QLatin1Char('Z') ? QLatin1Char('Z') : QLatin1Char('Y');
        } else {
            return {};
        }
    } else {
        const QChar alone = drivesValues ? QLatin1Char('V') : QLatin1Char('X');
        const QChar both = drivesValues ? QLatin1Char('Y') : QLatin1Char('Z');
        if (empty || kind == QLatin1Char('X') || kind == QLatin1Char('V')) {
            failure = StoreAttachmentArchive(memo, false, {sheet});
            letter = alone;
        } else if (kind == QLatin1Char(' ')) {
            // The memo is the raw document, not an archive, so it is first written out as a file
            // and then packed together with the workbook.
            failure = database::ExtractFieldToFile(memo, document);
            if (failure.isEmpty())
                failure = StoreAttachmentArchive(memo, false, {document, sheet});
            letter = both;
        } else if (QStringLiteral("WZY").contains(kind)) {
            failure = StoreAttachmentArchive(memo, true, {sheet});
            letter = both;
        } else {
            return {};
        }
    }
    if (!failure.isEmpty())
        return failure;
    WriteKind(freeField, letter);
    return {};
}

} // namespace

QString StoreLineAttachment(dao::Field memo, dao::Field freeField, const QString& path, bool drivesValues)
{
    return StoreAttachment(memo, freeField, path, drivesValues, false);
}

QString RemoveLineAttachment(dao::Field memo, dao::Field freeField, AttachedFile file)
{
    const QString flags = Flags(freeField);
    const QChar kind = flags.at(AttachmentKindPosition);
    QByteArray bytes;
    if (const QString failure = database::ReadFieldBytes(memo, bytes); !failure.isEmpty())
        return failure;
    if (!HoldsAttachment(bytes)) {
        memo.setValue(QVariant());
        WriteKind(freeField, QLatin1Char(' '));
        ui::Beep();
        return {};
    }
    if (!QStringView(u" WXVZY").contains(kind))
        return {};
    const bool document = file == AttachedFile::Document;
    // For a document, kind W sets alone, X sets other, and Z or Y sets neither, which leads to the
    // part below that keeps the second file.
    const bool alone = QStringView(document ? u" W" : u"XV").contains(kind);
    const bool other = QStringView(document ? u"XV" : u" W").contains(kind);
    if (other) {
        ui::Beep();
        return {};
    }
    if (alone) {
        memo.setValue(QVariant());
        WriteKind(freeField, QLatin1Char(' '));
        return {};
    }
    // Both are held: the other one is kept, stored alone in place of the archive.
    const AttachedFile kept = document ? AttachedFile::Workbook : AttachedFile::Document;
    const QString work = AttachmentWorkFile(kept == AttachedFile::Workbook ? "XLMINFILE.VTS" : "WDMINFILE.DOC");
    if (startup::DeleteFileIfExists(work, false) || !ExtractLineAttachment(bytes, flags, kept, work) ||
        !QFileInfo::exists(work))
        return startup::Text(WorkFileErrorText);
    // The kept workbook keeps its role: Y leaves V and Z leaves X, while a kept document gets
    // blank. Storing as if the memo were empty rebuilds the archive without the removed file.
    return StoreAttachment(memo, freeField, work, document && kind == QLatin1Char('Y'), true);
}

} // namespace attachments
