// The articles an article window hands over through the transfer file, made
// into lines of the open minute at the current line, or at the end of the
// minute of a task they were dropped on (estimate/minute does the work).
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteArticleInsert.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "transfer/Globals.h"

#include <QCoreApplication>

#include <optional>
#include <vector>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int ArticleNewGroupMarksBit = 0x10;     // NewDataOptions: the heading words decide the group marks
constexpr int ArticleBoldGroupsBit = 0x100;       // FourthEnvirWord: group headings are not bold
constexpr int ArticleKeepDescriptionsBit = 0x200; // FourthEnvirWord: DoNotReplaceDescription
constexpr qint16 ArticleInsertLineAfter = 70;     // the minute Edit item: one empty line after the current one

} // namespace

// The handler captures nothing and looks the window up at each call, so it never holds a pointer
// to an estimate window that has since closed. When no window is active, or the active one is not
// a Poste, it answers false and the request's file is not read.
void Poste::RouteArticleInsertionsToActiveWindow()
{
    transfer::G().MinuteInsertArticles = [](const transfer::MinuteInsertRequest& request) {
        auto* window = dynamic_cast<Poste*>(startup::ActiveEstimateWindow());
        return window && window->MinuteInsertArticles(request);
    };
}

// Inserts the articles of the request's file into the open minute and tells whether at least one
// line came of it. The view, the recordset and the file are checked before anything is changed;
// from the first deletion on, the method runs through to the save flag and the rebind, even after
// a failure.
bool Poste::MinuteInsertArticles(const transfer::MinuteInsertRequest& request)
{
    // Set only while InsertIntoTaskMinute runs: the target is then a task whose minute is not on
    // screen, so the view test below must not apply.
    if (Minute.InsertingFromBOQ)
        return InsertArticlesIntoClosedMinute(request);
    if (TheWhereAmIString != QLatin1String("M"))
        return false;
    if (!SetTheMinuteRecordset(false)) {
        AssignSelLines();
        GiveFocusTOActiveControl();
        return false;
    }
    const std::optional<std::vector<transfer::TransferArticle>> records = transfer::ReadTransferFile(request.file);
    if (!records)
        return false;
    // Taken before lines are deleted or added, because the rebind at the end goes back to it.
    calc::MinutePosition position = KeptMinutePosition();
    position.SelectLines = false;
    const QString key = Minute.TaskCurrentlyOpen;
    const minute::ArticleInsertSettings settings = ArticleInsertSettingsOf(request);
    minute::ArticleInsertResult result;
    minute::KeptLineValues kept;
    try {
        int line = CurrentMinuteLine();
        if (request.replaceCurrent) {
            // The selected lines, or the current one, give way to the articles; their values may be kept.
            AssignSelLines();
            const bool selected = Minute.FirstSelLine > 0;
            line = selected ? Minute.FirstSelLine : line;
            const int last = selected ? Minute.LastSelLine : line;
            const bool descriptions = (Options.FourthEnvirWord & ArticleKeepDescriptionsBit) &&
                                      Minute.Map.GetTheColFromField(minute::SlotDescription) > 0;
            // Must come before the deletion, since the values are read from the very lines that
            // are about to go.
            kept = minute::ReadKeptLineValues(WPRObject, key, line, last, descriptions, settings.QuantityPerUnitField);
            DeleteLinesOfOpenTask(line, last - line + 1);
            // The deletion alone already makes the totals out of date, so the recalculation below
            // is due even if no article gets in.
            Minute.MinuteInErrorCalc = true;
            // A group insertion puts no question; the kept values then go on with their Give flags
            // as the reading left them.
            if (!request.groupInserting)
                AskKeptLineValues(kept, *records);
        }
        minute::ArticleInsertSettings insert = settings;
        // Only the address is handed over: kept is declared outside the try block and outlives the
        // insertion.
        insert.Kept = &kept;
        result = minute::InsertTransferArticles(WPRObject, key, line, *records, insert);
    } catch (const std::exception& error) {
        // The method does not return here. Lines may already have been deleted, so the save flag,
        // the last line and the display still have to be brought up to date; result then keeps its
        // initial values.
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    // The number of articles read from the file, which can differ from the number inserted.
    G().DialogValue10 = double(records->size());
    ReportArticleInsertFailures(result);
    SetNeedToSave();
    // Read again from the database, as both the deletion and the insertion change the line count.
    Minute.LastLineInMinute = minute::LastLineOf(WPRObject, key);
    if (result.QuantityInserted)
        Minute.MinuteInErrorCalc = true;
    // A recalculation needs a bound minute. In the other cases, such as new group lines in an
    // unbound minute or plain lines that change no total, the minute is only bound again at the
    // kept position.
    if ((Minute.MinuteInErrorCalc || result.GroupLines) && Minute.ODBCIsBinded)
        MinuteRecalcTask();
    else
        calc::RebindMinuteRestoringPosition(*this, position, key);
    return result.Inserted > 0;
}

// Makes a closed task pass for the open one while insertFromSource runs, so that an insertion it
// triggers reaches InsertArticlesIntoClosedMinute with the right key. The callback's answer is
// returned unchanged.
bool Poste::InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource)
{
    auto& e = G().Estimates;
    const auto slot = std::size_t(QuotationID);
    // The key is held in five places that must agree: three entries of the estimate's slot, one of
    // them in quotes, and two fields of the window. An empty key stays empty in the quoted entry
    // too, instead of becoming a pair of quotes.
    const auto setOpenTask = [&](const QString& task) {
        e.MinuteTaskKeys[slot] = task;
        e.MinuteTaskKeysQuoted[slot] = task.isEmpty() ? QString() : QLatin1Char('"') + task + QLatin1Char('"');
        e.OpenTaskKeys[slot] = task;
        Minute.TaskCurrentlyOpen = task;
        TaskCurrentlyOpen = task;
    };
    Minute.InsertingFromBOQ = true;
    setOpenTask(key);
    const bool inserted = insertFromSource();
    // Closing comes before the keys are emptied, while they still name the task to close.
    CloseTheTask(true);
    setOpenTask(QString());
    Minute.InsertingFromBOQ = false;
    return inserted;
}

// The counterpart of MinuteInsertArticles for a minute that is not shown. It takes the task from
// the slot's key, not from the view, replaces no lines and so has no kept values to ask about, and
// has no display position to restore.
bool Poste::InsertArticlesIntoClosedMinute(const transfer::MinuteInsertRequest& request)
{
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    const std::optional<std::vector<transfer::TransferArticle>> records = transfer::ReadTransferFile(request.file);
    if (key.trimmed().isEmpty() || !records)
        return false;
    minute::ArticleInsertSettings settings = ArticleInsertSettingsOf(request);
    minute::ArticleInsertResult result;
    try {
        // No line means that the articles cannot go into this minute: a beep, and nothing has been
        // inserted or flagged for saving.
        const std::optional<int> line = minute::PrepareClosedMinuteLine(WPRObject, key, settings.InsideGroup);
        if (!line) {
            ui::Beep();
            GiveFocusTOActiveControl();
            return false;
        }
        result = minute::InsertTransferArticles(WPRObject, key, *line, *records, settings);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    G().DialogValue10 = double(records->size());
    ReportArticleInsertFailures(result);
    SetNeedToSave();
    // The task's totals come from its lines, so that closing it gives the task its new cost.
    MinuteRecalcTask();
    return result.Inserted > 0;
}

// Adds an empty line under the selection when it reaches the last line of the minute, then selects
// the same cells as before. It does nothing outside view M.
void Poste::KeepLastLineBeforeReplacing()
{
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const sheet::Selection kept = sheet.selection();
    const int lastRow = kept.areas.front().row2;
    // The last selected row counts as the last line when it holds a key of full length and the row
    // below holds none. With rows 3 to 5 selected, row 5 must have the key and row 6 must be empty
    // in that column.
    if (sheet.text(lastRow, minute::TaskKeyColumn).size() != minute::TaskKeyLength ||
        !sheet.text(lastRow + 1, minute::TaskKeyColumn).isEmpty())
        return;
    MMnuEditItem_Click(ArticleInsertLineAfter);
    // The selection is put back before the pending events run, so that their handlers find the
    // original cells selected.
    sheet.setSelection(kept);
    QCoreApplication::processEvents();
}

// Gathers what both insertion paths need from the request, the options and the column map. Kept is
// not filled here; only the replacing path sets it, on its own copy.
minute::ArticleInsertSettings Poste::ArticleInsertSettingsOf(const transfer::MinuteInsertRequest& request)
{
    minute::ArticleInsertSettings settings;
    settings.Slot = QuotationID;
    settings.FileOfBase = request.baseLabel;
    settings.LockTheConfig = request.lockMode;
    settings.SurlinedPVLines = Options.SurlinedPVLines != 0;
    settings.GroupInserting = request.groupInserting;
    settings.DoNotGrayFirstRow = request.doNotGrayFirstRow;
    settings.ThatWasAVDB = request.fromVirtualBase;
    settings.NewGroupMarks = Options.NewDataOptions & ArticleNewGroupMarksBit;
    // The bit works in reverse: set, it turns bold headings off.
    settings.BoldGroups = !(Options.FourthEnvirWord & ArticleBoldGroupsBit);
    settings.GroupStructureShown = Minute.Map.SHAREDFieldGroupStructure >= 1;
    settings.QuantityPerUnitField = minute::ShownUserColumnField(QuotationID, minute::QuantityPerUnitCaption);
    settings.FormulasBeforeExtended = Minute.Map.ThereAreFormulasBeforeExtended;
    settings.Substitutes = ShownSubstitutes();
    // Depends on the current record of the minute's recordset. If reading it throws, the
    // assignment is skipped and InsideGroup keeps its default.
    Quietly([&] {
        settings.InsideGroup = minute::MarksGroupMember(Minute.MinuteRecordset("FreeField").Value().toString());
    });
    return settings;
}

void Poste::AskKeptLineValues(minute::KeptLineValues& kept, const std::vector<transfer::TransferArticle>& records)
{
    // One question at most: the descriptions (and with them the quantities), else the quantities.
    if (!kept.Descriptions.empty()) {
        kept.GiveDescriptions = ui::MsgBox(Text(8056), ui::vbQuestion | ui::vbYesNo, Text(8057)) == ui::vbYes;
        // One answer serves both: a no to the descriptions also refuses the quantities, without a
        // second question.
        kept.GiveQuantities = kept.GiveDescriptions;
        return;
    }
    if (kept.Quantities.empty())
        return;
    // A single article with quantity 0 or 1 takes the kept quantity unasked. One article with
    // quantity 3, or two articles with quantity 1, bring up the question.
    const bool oneUnitArticle = records.size() == 1 && (records.front().quantity == 0 || records.front().quantity == 1);
    kept.GiveQuantities =
        oneUnitArticle || ui::MsgBox(Text(6059), ui::vbQuestion | ui::vbYesNo, Text(1720)) == ui::vbYes;
}

// The kinds of failure are tested one after the other, so one insertion can bring several
// messages; with none of them set, nothing is shown.
void Poste::ReportArticleInsertFailures(const minute::ArticleInsertResult& result)
{
    const QString gap = QStringLiteral("\r\r");
    if (!result.UnknownCurrency.isEmpty())
        ui::MsgBox(Text(3915) + result.UnknownCurrency + Text(527) + QStringLiteral("\r\n\r\n") + Text(948) +
                       QStringLiteral(" \r\n") + Text(3913),
                   ui::vbCritical, Text(1093));
    // Tested for null, not for empty: a failure with an empty text is still reported.
    if (!result.DocumentFailure.isNull())
        ui::MsgBox(Text(2524) + gap + result.DocumentFailure, ui::vbCritical, Text(2506));
    // Workbooks and tagged numbers share one report.
    if (!result.WorkbookFailure.isNull())
        ui::MsgBox(Text(7234) + gap + result.WorkbookFailure, ui::vbCritical, Text(7232));
    else if (result.BadExtra)
        ui::MsgBox(Text(result.BadExtraMessage) + gap + result.LastAttachmentError, ui::vbCritical, Text(7232));
    if (!result.GroupDocumentFailure.isEmpty())
        ui::MsgBox(Text(2526) + gap + result.GroupDocumentFailure, ui::vbCritical, Text(2439));
    if (!result.GroupWorkbookFailure.isEmpty())
        ui::MsgBox(Text(7656) + gap + result.GroupWorkbookFailure, ui::vbCritical, Text(2439));
}

} // namespace estimatewindow
