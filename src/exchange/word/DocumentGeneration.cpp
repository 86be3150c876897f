/*
 * Creates, refreshes and opens the estimate's text document, a work file on disk whose contents
 * follow option letters: T for task headings, D, G or X for tables, S for the table of contents, F
 * for merged quotation data. Opening uses the work file already there, takes it out of the
 * database or copies the template; generating writes into it and runs the opening first when there
 * is none. The merge works on the file itself, so it comes before the file is loaded, changed in
 * memory and saved. WordState carries the path and the letters between these steps.
 */
#include "exchange/word/DocumentGeneration.h"

#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "exchange/word/Docx.h"
#include "exchange/word/MailMerge.h"
#include "exchange/word/MinuteLineTables.h"
#include "exchange/word/OfficeBridge.h"
#include "exchange/word/OldDocuments.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

namespace word {

namespace {

using startup::Text;

const QString SummaryBookmark = QStringLiteral("summary");
// A text of this program's own: the template cannot be read.
constexpr int TemplateUnreadableText = 9863;

bool Holds(const QString& letters, char letter)
{
    return letters.contains(QLatin1Char(letter));
}

QString HeadingText(const sheet::Sheet& tasks, int row)
{
    QStringList parts;
    for (const int column : {TaskLabelColumn, TaskDesignationColumn})
        if (const QString part = tasks.text(row, column).trimmed(); !part.isEmpty())
            parts.push_back(part);
    return parts.join(QStringLiteral(" - "));
}

// The highest number of the document's task bookmarks ("T" and a number).
int HighestTaskBookmark(WordAutomation& document)
{
    int highest = 0;
    for (const QString& name : document.BookmarkNames())
        if (name.startsWith(QLatin1Char('T')))
            highest = std::max(highest, name.mid(1, 10).toInt());
    return highest;
}

// What a generation run writes: a new document, a full refresh, or the task on `targetRow` alone.
struct GenerationRun {
    bool newDocument = false;
    bool currentTaskOnly = false;
    // Row in the tasks sheet; stays 0 when the run is not limited to one task.
    int targetRow = 0;
    bool Refresh() const { return !newDocument && !currentTaskOnly; }
};

// The headings pass; false when the user stopped it (what was gathered is written).
bool WriteTaskHeadings(WordDocumentWindow& w, WordAutomation& document, const GenerationRun& run, ShowPaging& paging)
{
    ApplyHeadingStylesByDepth(w, document);
    // A new document numbers from 1 again. Other runs go on above the highest name present, so
    // that a new name can't clash: with T7 in the document, the next task without a bookmark gets
    // T8.
    int number = run.newDocument ? 0 : HighestTaskBookmark(document);
    paging.Label1->setText(Text(6383));
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    std::vector<Heading> headings;
    bool cancelled = false;
    // From the last task up, so that the first task gets the highest number.
    for (int row = LastTaskRowOf(tasks); row >= FirstTaskRow; --row) {
        if (run.currentTaskOnly && row != run.targetRow)
            continue;
        if ((cancelled = StopAsked()))
            break;
        const QString key = tasks.text(row, TaskKeyColumn).trimmed();
        const QString text = HeadingText(tasks, row);
        paging.Label1->setText(Text(6384) + QLatin1Char(' ') + tasks.text(row, TaskLabelColumn));
        // For a new document the stored names are ignored, and each task reached gets a new one,
        // stored under its key for later refreshes. A refresh of one task finds its name here,
        // CurrentTaskRow having checked it.
        QString name = run.newDocument ? QString() : GetTaskWordBookmark(w, key);
        if (name.isEmpty()) {
            name = QStringLiteral("T%1").arg(++number);
            SetTaskWordBookmark(w, key, name);
        }
        headings.push_back({name, text, HeadingLevelOfKey(key)});
    }
    std::reverse(headings.begin(), headings.end());
    // The flag needs a full refresh that ran to its end. After a stop the list holds only the
    // lower tasks, and for a single task only that one, so it can't stand for the whole document.
    document.WriteHeadings(headings, run.Refresh() && !cancelled);
    return !cancelled;
}

// One of the three letters is enough. FillDocument still writes tables only after the headings, so
// there they have no effect without T.
bool WritesTables(const QString& letters)
{
    return Holds(letters, 'D') || Holds(letters, 'G') || Holds(letters, 'X');
}

// The document's contents by its option letters, with the progress window shown meanwhile.
// True when the task headings were written to the end (the document is then shown).
bool FillDocument(WordDocumentWindow& w, WordAutomation& document, const GenerationRun& run)
{
    startup::Globals& g = startup::G();
    g.DialogReply.clear();
    ShowPaging paging(g.MainWindow);
    paging.show();
    paging.Label1->setText(Text(6389));
    QCoreApplication::processEvents();
    const QString letters = w.WordState().TheParmsStringWord;
    if (!Holds(letters, 'T')) {
        if (!Holds(letters, 'S'))
            document.EmptyBookmark(SummaryBookmark);
        return false;
    }
    if (!WriteTaskHeadings(w, document, run, paging))
        return false;
    // A stop in either pass returns false and skips the table of contents; what was written so far
    // stays in `document`, which the callers save.
    if (WritesTables(letters) && !WriteMinuteLineTables(w, document, run.currentTaskOnly, run.targetRow, paging))
        return false;
    if (run.currentTaskOnly || !Holds(letters, 'S'))
        return true;
    paging.Label1->setText(Text(4685));
    // The update is tried first, and a table is inserted only when it returns false. On a new
    // document the insertion is left to OpenEstimateWordDocument, which does it after this call.
    if (!document.UpdateTablesOfContents() && !run.newDocument)
        document.InsertTableOfContentsAt(SummaryBookmark);
    return true;
}

// The quotation data merged into the document's merge fields, when the options ask for it:
// the data sheet written beside the work file, the fields showing its values. False when
// the options do not ask for it.
bool MergeQuotationData(WordDocumentWindow& w)
{
    const WordDocumentState& state = w.WordState();
    const QString path = state.TheWordDocLinked.trimmed();
    if (!Holds(state.TheParmsStringWord, 'F') || path.isEmpty())
        return false;
    const QString dataSheetName = startup::GetFileNamePart(path) + QStringLiteral(".xlsx");
    bool cancelled = false;
    MailMergeQuotationDocument(QuotationLetterEstimate(w), path, dataSheetName, cancelled);
    // A cancelled merge skips the update of the fields, yet the result is still true: it tells
    // only that the options asked for the merge.
    if (!cancelled)
        UpdateMergeFieldResults(path, startup::G().TempFolder + dataSheetName);
    return true;
}

// A refresh of the open task alone: the options must write tables and the task must have
// its heading in the document. Its row, or 0 after saying why not.
int CurrentTaskRow(WordDocumentWindow& w, WordAutomation& document)
{
    if (!WritesTables(w.WordState().TheParmsStringWord)) {
        ui::MsgBox(Text(4542) + QLatin1Char('\r') + Text(4266), ui::vbInformation, Text(5251));
        return 0;
    }
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    const QString key = w.WordOpenTask().trimmed();
    int row = FirstTaskRow;
    // A failed search leaves `row` one past the last task, which the test below catches. That test
    // also refuses an empty key, which could otherwise match a row whose key cell is blank.
    for (const int last = LastTaskRowOf(tasks); row <= last && tasks.text(row, TaskKeyColumn).trimmed() != key;)
        ++row;
    if (key.isEmpty() || row > LastTaskRowOf(tasks)) {
        ui::MsgBox(Text(3502), ui::vbCritical, Text(2440));
        return 0;
    }
    // Both checks are needed: the task may have no stored name, or a stored name whose bookmark is
    // no longer in the document.
    const QString name = GetTaskWordBookmark(w, key);
    if (name.isEmpty() || !document.HasBookmark(name)) {
        ui::MsgBox(Text(4239) + QLatin1Char('\r') + Text(5649), ui::vbExclamation, Text(5358));
        return 0;
    }
    return row;
}

// The office program started on the work file, listening on this program's
// pipe; a program that holds the file already is only asked to listen. False
// when it could not be started.
bool ShowInOfficeProgram(const QString& path)
{
    QStringList arguments{OfficeAcceptArgument()};
    if (!IsOpenInOfficeProgram(path))
        arguments << path;
    return StartWordWith(arguments);
}

void RunModal(QDialog& dialog)
{
    if (database::G().RunModal)
        database::G().RunModal(dialog);
    else
        dialog.exec();
}

// Ends an opening that failed: the work file deleted unless kept, the windows back.
void EndFailedOpening(WordDocumentWindow& w, bool deleteWorkFile)
{
    if (deleteWorkFile)
        startup::DeleteFileIfExists(w.WordState().TheWordDocLinked, true);
    startup::EnableEstimateWindows(true);
    w.WordBase().GiveFocusTOActiveControl();
}

bool CopyTemplate(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so a file already at the target is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    // A copy of a read-only template is the user's own document.
    shell::GiveNewFileMode(to);
    return true;
}

} // namespace

void OpenEstimateWordDocument(WordDocumentWindow& w, bool quiet)
{
    if (!IsWordVersionSupported(true))
        return;
    startup::Globals& g = startup::G();
    ui::BusyCursor busy;
    if (!g.WindowsDisabled)
        startup::EnableEstimateWindows(false);
    WordDocumentState& state = w.WordState();
    // Emptied first, so that an opening that fails early, or a failed read of WordStatus, leaves
    // no letters of an earlier document behind.
    state.TheParmsStringWord.clear();

    dao::Recordset record;
    bool ask = false;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { record = OpenWordRecord(w.WordDatabase(), ask); }, &failure) != 0) {
        ui::MsgBox(failure.Description(), ui::vbCritical, QString());
        return EndFailedOpening(w, false);
    }
    const auto closeRecord = [&record] { dao::ErrorNumberOf([&] { record.Close(); }); };
    const QString path = WorkFilePath(w);
    state.TheWordDocLinked = path;
    // With `ask` set the work file is dropped, so that the block below takes the document afresh
    // from the database or the template.
    if (ask)
        startup::DeleteFileIfExists(path, true);

    bool isNew = false;
    if (!QFileInfo(path).isFile()) {
        qint64 stored = 0;
        // A failed read leaves `stored` at 0, which leads to the template just as a memo under the
        // minimum size does.
        dao::ErrorNumberOf([&] { stored = record(QStringLiteral("WordMemo1")).FieldSize(); });
        if (stored >= StoredDocumentMinimum) {
            const QString why = database::ExtractFieldToFile(record(QStringLiteral("WordMemo1")), path);
            if (!why.isEmpty()) {
                ui::MsgBox(why, ui::vbCritical, QString());
                closeRecord();
                return EndFailedOpening(w, false);
            }
            // An extracted file that can't be converted is deleted; left in place, it would be
            // taken for the work file at the next opening.
            if (!ConvertOldDocumentInPlace(path)) {
                closeRecord();
                return EndFailedOpening(w, true);
            }
            RecordWorkFile(state);
        } else {
            isNew = ask = true;
        }
    }
    dao::ErrorNumberOf([&] { state.TheParmsStringWord = record(QStringLiteral("WordStatus")).Value().toString(); });
    if (ask) {
        g.DialogReply = QStringLiteral("TS");
        {
            ui::SetMousePointer(ui::MousePointer::Default);
            WordDocument dialog(g.MainWindow);
            RunModal(dialog);
            ui::SetMousePointer(ui::MousePointer::Hourglass);
        }
        // An empty reply means that the dialog was cancelled. Deleting the work file loses nothing
        // stored: when the options are asked, it is either missing or was just extracted from the
        // database.
        if (g.DialogReply.isEmpty()) {
            closeRecord();
            return EndFailedOpening(w, true);
        }
        state.TheParmsStringWord = g.DialogReply;
        // A failure to store the letters is ignored, and this opening goes on with those in
        // `state`.
        dao::ErrorNumberOf([&] {
            record.Edit();
            record(QStringLiteral("WordStatus")).setValue(state.TheParmsStringWord);
            record.Update();
        });
        g.DialogReply.clear();
    }
    const QString masterTemplate = g.WordMasterTemplate;
    if (isNew && !CopyTemplate(masterTemplate, path)) {
        ui::MsgBox(Text(3394) + QLatin1Char(' ') + masterTemplate + QLatin1Char(' ') + Text(6694) + QLatin1Char(' ') +
                       path + QStringLiteral("\r\r") + Text(2445) + QLatin1Char(' ') + Text(TemplateUnreadableText),
                   ui::vbCritical, Text(1803));
        closeRecord();
        return EndFailedOpening(w, false);
    }
    closeRecord();

    // The merge changes the file on disk, so it has to come before the load; done later, its
    // changes would be overwritten when `document` is saved.
    if (isNew)
        MergeQuotationData(w);
    QString why;
    std::optional<Docx> document = Docx::Load(path, why);
    // Only a new document must hold the summary bookmark, the place of its table of contents. An
    // existing one without it is still opened.
    if (isNew && (!document || !document->HasBookmark(SummaryBookmark))) {
        const bool noSummary = document.has_value();
        ui::MsgBox(Text(4103) + QLatin1Char(' ') + masterTemplate + QLatin1Char(' ') + Text(noSummary ? 528 : 529),
                   ui::vbCritical, Text(noSummary ? 6021 : 6166));
        return EndFailedOpening(w, true);
    }
    if (!document) {
        ui::MsgBox(Text(TemplateUnreadableText) + QLatin1Char(' ') + path, ui::vbCritical, QString());
        return EndFailedOpening(w, true);
    }
    const QString letters = state.TheParmsStringWord;
    bool written = isNew;
    if (isNew && (Holds(letters, 'T') || Holds(letters, 'F')))
        FillDocument(w, *document, {true, false, 0});
    if (isNew && Holds(letters, 'S'))
        document->InsertTableOfContentsAt(SummaryBookmark);
    // EmptyBookmark stands first in the expression so that it runs for a new document too; placed
    // after `written ||` it would be skipped. An existing file is saved only when this call
    // returns true.
    if (!Holds(letters, 'S'))
        written = document->EmptyBookmark(SummaryBookmark) || written;
    if (written) {
        if (!document->Save(path, why)) {
            ui::MsgBox(Text(TemplateUnreadableText) + QLatin1Char(' ') + path, ui::vbCritical, QString());
            return EndFailedOpening(w, false);
        }
        RecordWorkFile(state);
        w.SetWordNeedToSave();
    }
    // A quiet opening leaves the windows disabled; GenerateEstimateWordDocument, which asks for
    // it, enables them again in its own `finish`.
    if (quiet)
        return;
    startup::EnableEstimateWindows(true);
    QCoreApplication::processEvents();
    if (ShowInOfficeProgram(path))
        SelectCurrentTaskInWordDocument(w);
}

void GenerateEstimateWordDocument(WordDocumentWindow& w, bool newDocument, bool currentTaskOnly, bool mergeOnly)
{
    if (!IsWordVersionSupported(true) || RefusedWhileOpenInOfficeProgram(w))
        return;
    startup::EnableEstimateWindows(false);
    WordDocumentState& state = w.WordState();
    // A failed opening needs no test of its own: without a loadable file `document` stays empty
    // below, and the run ends through `finish` with the windows back.
    if (state.TheWordDocLinked.isEmpty() || !QFileInfo(state.TheWordDocLinked).isFile())
        OpenEstimateWordDocument(w, true);
    const QString path = state.TheWordDocLinked;
    // The common way out once the windows are disabled: it restores windows and focus, and starts
    // the office program only when `show` is true.
    const auto finish = [&](bool show) {
        startup::EnableEstimateWindows(true);
        QCoreApplication::processEvents();
        w.WordBase().GiveFocusTOActiveControl();
        if (show)
            ShowInOfficeProgram(path);
    };
    // Placed before the load for the same reason as in the opening. With `mergeOnly` a merge ends
    // the run here, leaving headings and tables as they are.
    if (!currentTaskOnly && QFileInfo(path).isFile() && MergeQuotationData(w)) {
        RecordWorkFile(state);
        w.SetWordNeedToSave();
        if (mergeOnly)
            return finish(true);
    }
    QString why;
    std::optional<Docx> document;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        document = Docx::Load(path, why);
    GenerationRun run{newDocument, currentTaskOnly, 0};
    if (document && currentTaskOnly)
        run.targetRow = CurrentTaskRow(w, *document);
    // Row 0 marks a refusal that CurrentTaskRow has already explained to the user, so this exit
    // adds no message.
    if (!document || (currentTaskOnly && run.targetRow == 0))
        return finish(false);
    bool shown = false;
    {
        ui::BusyCursor busy;
        shown = FillDocument(w, *document, run);
    }
    // Saved even when the user stopped the run; `shown` decides only whether the document is
    // opened afterwards.
    if (document->Save(path, why)) {
        RecordWorkFile(state);
        w.SetWordNeedToSave();
    } else {
        ui::MsgBox(Text(TemplateUnreadableText) + QLatin1Char(' ') + path, ui::vbCritical, QString());
    }
    const QString letters = state.TheParmsStringWord;
    // With neither T nor F the letters ask for no headings and no merge, and the user is told so.
    if (!Holds(letters, 'T') && !Holds(letters, 'F'))
        ui::MsgBox(Text(6752), ui::vbExclamation, Text(5639));
    finish(shown);
}

void RefreshEstimateWordDocument(WordDocumentWindow& w, bool minuteView)
{
    const QString letters = w.WordState().TheParmsStringWord;
    const bool openTask = minuteView && WritesTables(letters);
    // Without a partial run to offer, neither the open task nor the merge alone, the whole refresh
    // starts without a question.
    if (!openTask && !Holds(letters, 'F'))
        return GenerateEstimateWordDocument(w, false);
    // Yes: the whole document; No: the open task alone, or the quotation data alone.
    const int answer = ui::MsgBox(Text(openTask ? 6956 : 7172) + QStringLiteral("\n\n") + Text(6826),
                                  ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(5634));
    // The last two arguments are opposites: with the letters TDF, No refreshes the open task alone
    // in the minute view and runs the merge alone elsewhere. Cancel does nothing.
    if (answer == ui::vbYes)
        GenerateEstimateWordDocument(w, false);
    else if (answer == ui::vbNo)
        GenerateEstimateWordDocument(w, false, openTask, !openTask);
}

} // namespace word
