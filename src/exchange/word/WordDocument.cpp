/*
 * Keeps an estimate's text document in two places: a memo field of record 1 in the estimate
 * database, and a work file in the temporary folder that an external office program edits.
 * OpenWordRecord is the common way to the record, and the path, time and hash in the window's
 * WordDocumentState tie the work file to what this program last left there. Storing copies the
 * file into the field and refreshes that time and hash, which the change test then compares with
 * the file. The entry points that test, store, close or remove the document first ask
 * IsWordVersionSupported, whose answer is kept in the globals.
 */
#include "exchange/word/WordDocument.h"

#include "database/DatabaseCreation.h"
#include "database/FieldFiles.h"
#include "exchange/word/DocumentGeneration.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/shell/FileHash.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace word {

namespace {

using startup::Text;

const QString WordTableName = QStringLiteral("WordTable");
const QString WordIndexName = QStringLiteral("WordIndex");
const QString WordMemo1 = QStringLiteral("WordMemo1");

// The office program holds the document open: refreshed or discarded only once it is closed there.
constexpr int DocumentOpenElsewhereText = 9483;
// The word processor could not be started (followed by its path).
constexpr int OfficeNotStartedText = 9484;

// The index has to carry WordIndexName on WordPosition, since OpenWordRecord seeks through it. Of
// the numbered memo fields, the code here uses WordMemo1 for the document's bytes.
database::TableSpec WordTableSpec()
{
    database::TableSpec table{WordTableName, {}, {}};
    table.fields = {
        {QStringLiteral("WordPosition"), dao::dbInteger},
        {QStringLiteral("WordStatus"), dao::dbText, 50},
    };
    database::AppendNumberedFields(table.fields, QStringLiteral("WordMemo"), 1, 4, 1, dao::dbMemo);
    table.indexes = {{WordIndexName, {QStringLiteral("WordPosition")}, true, true}};
    return table;
}

bool WorkFileExists(const WordDocumentState& state)
{
    // A path that names a folder does not count, nor does one whose file was deleted while the
    // path stayed in the state.
    return !state.TheWordDocLinked.trimmed().isEmpty() && QFileInfo(state.TheWordDocLinked).isFile();
}

void ShowStoreFailure(const QString& why)
{
    ui::MsgBox(Text(2525) + QStringLiteral("\r\r") + why, ui::vbCritical, Text(2506));
}

} // namespace

bool IsWordVersionSupported(bool quiet)
{
    startup::Globals& g = startup::G();
    // The path found here is dropped and the verdict kept, so StartWordWith has to look the
    // program up again.
    if (!g.WordVersionChecked) {
        QString path;
        const QString label = startup::LocateWordInstallation(path);
        const bool usable =
            label == QLatin1String("XP") || label == QLatin1String("2000") || label == QLatin1String("97");
        if (usable)
            g.WordVersionLabel = label;
        g.WordVersionUnsupported = !usable;
        g.WordVersionChecked = true;
    }
    // The message depends on this call's `quiet` alone: it also appears when the verdict came from
    // an earlier quiet call.
    if (g.WordVersionUnsupported && !quiet)
        ui::MsgBox(Text(4666) + QLatin1Char('\r') + Text(4370), ui::vbCritical, Text(4667));
    return !g.WordVersionUnsupported;
}

dao::Recordset OpenWordRecord(const dao::Database& database, bool& made)
{
    made = false;
    dao::Recordset record;
    // A failed open is taken to mean that the table is missing. Errors from making it or from the
    // second open reach the caller, which is why the callers here wrap this function in
    // ErrorNumberOf.
    if (dao::ErrorNumberOf([&] { record = database.OpenRecordset(WordTableName, dao::dbOpenTable); }) != 0) {
        database::AppendTable(database, WordTableSpec());
        record = database.OpenRecordset(WordTableName, dao::dbOpenTable);
        made = true;
    }
    record.setIndex(WordIndexName);
    record.Seek(u"=", {1});
    if (record.NoMatch()) {
        record.AddNew();
        record(QStringLiteral("WordPosition")).setValue(1);
        record(QStringLiteral("WordStatus")).setValue(QString());
        record.Update();
        // In DAO, Update after AddNew does not make the new record current, so a second seek is
        // needed before callers read or edit it.
        record.Seek(u"=", {1});
        made = true;
    }
    return record;
}

void PrepareWordTable(WordDocumentWindow& w)
{
    dao::Recordset record;
    bool made = false;
    dao::ErrorNumberOf([&] {
        record = OpenWordRecord(w.WordDatabase(), made);
        if (made)
            return;
        QString& letters = w.WordState().TheParmsStringWord;
        letters = record(QStringLiteral("WordStatus")).Value().toString();
        // An existing record with an empty WordStatus, which is how OpenWordRecord first writes
        // it, counts as TS.
        if (letters.isEmpty())
            letters = QStringLiteral("TS");
    });
    // Closed in a call of its own, so that an error above does not skip it and an error from
    // closing is dropped too.
    dao::ErrorNumberOf([&] { record.Close(); });
}

bool HasEstimateWordDocument(WordDocumentWindow& w)
{
    if (!IsWordVersionSupported(true))
        return false;
    // This test has side effects: it can create the table and record, and it can replace the
    // option letters in the window's state.
    PrepareWordTable(w);
    if (WorkFileExists(w.WordState()))
        return true;
    bool stored = false;
    dao::Recordset record;
    dao::ErrorNumberOf([&] {
        bool made = false;
        record = OpenWordRecord(w.WordDatabase(), made);
        // Reached when there is no work file. A field of 99 bytes counts as no document and one of
        // 100 as a document; a database error leaves the answer false.
        stored = record(WordMemo1).FieldSize() >= StoredDocumentMinimum;
    });
    dao::ErrorNumberOf([&] { record.Close(); });
    return stored;
}

bool IsLinkedWordDocumentChanged(WordDocumentWindow& w)
{
    const WordDocumentState& state = w.WordState();
    if (!IsWordVersionSupported(true) || !WorkFileExists(state))
        return false;
    const QDateTime modified = QFileInfo(state.TheWordDocLinked).lastModified();
    // The cheap time test comes first, and the file is hashed only when it is later or no time was
    // recorded. Saving the same content again gives a later time but an equal hash, so it is not a
    // change.
    return (!state.TheDocumentFileDate.isValid() || modified > state.TheDocumentFileDate) &&
           shell::FileContentHash(state.TheWordDocLinked) != state.DocumentHash;
}

void StoreEstimateWordDocument(WordDocumentWindow& w)
{
    WordDocumentState& state = w.WordState();
    if (!IsWordVersionSupported(true) || !WorkFileExists(state))
        return;
    dao::Recordset record;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                bool made = false;
                record = OpenWordRecord(w.WordDatabase(), made);
            },
            &failure) != 0) {
        ShowStoreFailure(failure.Description());
        return;
    }
    w.SetWordNeedToSave();
    QString why;
    // Two kinds of failure end up in `why`: a text returned by StoreFileInField, after which
    // CancelUpdate drops the pending edit, and an engine error, whose description replaces it
    // below.
    const int error = dao::ErrorNumberOf(
        [&] {
            record.Edit();
            why = database::StoreFileInField(record(WordMemo1), state.TheWordDocLinked);
            if (why.isEmpty())
                record.Update();
            else
                record.CancelUpdate();
        },
        &failure);
    if (error != 0)
        why = failure.Description();
    // The time and hash are refreshed only after success, so a file that tested as changed still
    // does after a failed store.
    if (why.isEmpty())
        RecordWorkFile(state);
    else
        ShowStoreFailure(why);
    dao::ErrorNumberOf([&] { record.Close(); });
}

void CloseEstimateWordDocument(WordDocumentWindow& w)
{
    if (!IsWordVersionSupported(true))
        return;
    startup::WaitSeconds(0.15f);
    // The path stays in the state after the deletion; the tests go by whether the file exists.
    const QString path = w.WordState().TheWordDocLinked;
    if (!path.trimmed().isEmpty())
        startup::DeleteFileIfExists(path, true);
}

// With no document present, this goes straight to opening a new one. Otherwise the lock check
// comes before the question, so the user is not asked to confirm a discard that would be refused.
void RemoveEstimateWordDocument(WordDocumentWindow& w)
{
    if (!IsWordVersionSupported(true))
        return;
    if (HasEstimateWordDocument(w)) {
        if (RefusedWhileOpenInOfficeProgram(w))
            return;
        const QString question = Text(4081) + QLatin1Char('\r') + Text(6004) + QStringLiteral("\r\r") + Text(2673);
        // The second button, No, is the default, so pressing Enter at once keeps the document.
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(5775)) != ui::vbYes)
            return;
        CloseEstimateWordDocument(w);
        dao::Recordset record;
        dao::ErrorNumberOf([&] {
            bool made = false;
            record = OpenWordRecord(w.WordDatabase(), made);
            record.Edit();
            record(WordMemo1).setValue(QString());
            record.Update();
            w.SetWordNeedToSave();
        });
        dao::ErrorNumberOf([&] { record.Close(); });
        const QString path = w.WordState().TheWordDocLinked;
        // CloseEstimateWordDocument ignores a failed deletion, so it is tried again here. A file
        // left behind would be taken for the estimate's document by HasEstimateWordDocument, so no
        // new one is opened then.
        if (!path.trimmed().isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) {
            ui::MsgBox(Text(3434) + QLatin1Char(' ') + path + QStringLiteral(".\r\r") + Text(1074), ui::vbCritical,
                       Text(2118));
            return;
        }
    }
    OpenEstimateWordDocument(w, false);
}

void ShowNoWordDocumentMessage()
{
    ui::MsgBox(Text(1152), ui::vbInformation, Text(5252));
}

QString WorkFilePath(WordDocumentWindow& w)
{
    const int slot = w.WordBase().QuotationID;
    const auto& names = startup::G().Estimates.EstimateFileNames;
    // A slot outside the list gives an empty name instead of a read past its end.
    const QString working = slot >= 0 && slot < int(names.size()) ? names[size_t(slot)] : QString();
    const QString name = startup::GetFileNamePart(working);
    // The last four characters are cut as the extension: House.mdb becomes House followed by
    // WorkFileSuffix.
    return startup::G().TempFolder + name.left(name.size() - 4) + QLatin1String(WorkFileSuffix);
}

bool IsOpenInOfficeProgram(const QString& path)
{
    const QFileInfo file(path);
    // For a.docx the lock file is .~lock.a.docx# in the same folder. A program that leaves no such
    // file is not noticed.
    return QFileInfo::exists(file.absolutePath() + QStringLiteral("/.~lock.") + file.fileName() + QLatin1Char('#'));
}

void StartWordOn(const QString& path)
{
    StartWordWith({path});
}

bool StartWordWith(const QStringList& arguments)
{
    QString program;
    startup::LocateWordInstallation(program);
    // An empty program path skips the start and goes to the message, which then ends without a
    // path.
    if (!program.isEmpty() && shell::StartProgram(program, arguments))
        return true;
    ui::MsgBox(Text(OfficeNotStartedText) + QLatin1Char(' ') + program, ui::vbCritical);
    return false;
}

// Call it once this program's own writing is finished: a write after it would look like an edit by
// the user.
void RecordWorkFile(WordDocumentState& state)
{
    state.TheDocumentFileDate = QFileInfo(state.TheWordDocLinked).lastModified();
    state.DocumentHash = shell::FileContentHash(state.TheWordDocLinked);
}

bool RefusedWhileOpenInOfficeProgram(WordDocumentWindow& w)
{
    const QString path = w.WordState().TheWordDocLinked;
    if (path.trimmed().isEmpty() || !IsOpenInOfficeProgram(path))
        return false;
    ui::MsgBox(Text(DocumentOpenElsewhereText), ui::vbExclamation);
    return true;
}

} // namespace word
