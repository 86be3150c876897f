// The articles an article window hands over through the transfer file, made
// into lines of the open minute at the current line, or at the end of the
// minute of a task they were dropped on (estimate/minute does the work).
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/minute/MinuteArticleInsert.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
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

// Runs `insert` in one transaction of `workspace`: its lines go in whole, or
// not at all when it throws (the failure passes on).
template <typename Insert> minute::ArticleInsertResult InOneTransaction(dao::Workspace& workspace, Insert&& insert)
{
    // The transaction starts outside the try block, so a failure to begin it goes straight to the
    // caller without a rollback of something never begun.
    workspace.BeginTrans();
    try {
        const minute::ArticleInsertResult result = insert();
        workspace.CommitTrans();
        return result;
    } catch (...) {
        Quietly([&] { workspace.Rollback(); });
        // Rethrows the original exception after the rollback, so the caller's catch can describe
        // the real cause to the user.
        throw;
    }
}

} // namespace

// Installs two callbacks in the transfer globals. Each looks up the active estimate window when it
// is called, not when it is installed, so one registration serves whichever window is active at
// that moment.
void MinuteToolsPart::RouteArticleInsertionsToActiveWindow()
{
    transfer::G().MinuteInsertArticles = [](const transfer::MinuteInsertRequest& request) {
        auto* window = dynamic_cast<QWidget*>(startup::ActiveEstimateWindow());
        // Only direct children are searched, so the part must stay parented to the window itself.
        // With no window or no part the callback answers false, and the one below answers a null
        // target that its callers must test for.
        auto* tools = window ? window->findChild<MinuteToolsPart*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return tools && tools->MinuteInsertArticles(request);
    };
    transfer::G().ActiveGroupTarget = []() -> transfer::GroupInsertTarget* {
        auto* window = dynamic_cast<QWidget*>(startup::ActiveEstimateWindow());
        auto* tools = window ? window->findChild<MinuteToolsPart*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return tools ? &tools->GroupTarget() : nullptr;
    };
}

bool MinuteToolsPart::InsertingFromBOQ() const
{
    return session_.Minute.InsertingFromBOQ;
}

// Inserts the articles of the transfer file into the minute shown, optionally in place of the
// selected lines, and answers true only when at least one line went in. The file is read
// completely before a line is touched, so an unreadable file leaves the minute as it was.
bool MinuteToolsPart::MinuteInsertArticles(const transfer::MinuteInsertRequest& request)
{
    // InsertIntoTaskMinute raises this flag around its callback. The test must come first, because
    // the checks below it demand the minute view on screen.
    if (session_.Minute.InsertingFromBOQ)
        return InsertArticlesIntoClosedMinute(request);
    if (window_.TheWhereAmIString != QLatin1String("M"))
        return false;
    if (!MinuteView().SetTheMinuteRecordset(false)) {
        MinuteView().AssignSelLines();
        window_.GiveFocusTOActiveControl();
        return false;
    }
    const std::optional<std::vector<transfer::TransferArticle>> records = transfer::ReadTransferFile(request.file);
    if (!records)
        return false;
    // The position is taken before lines are deleted or added, since the rebind at the end needs
    // it to put the user back in the same place.
    calc::MinutePosition position = MinuteView().KeptMinutePosition();
    position.SelectLines = false;
    const QString key = session_.Minute.TaskCurrentlyOpen;
    const minute::ArticleInsertSettings settings = ArticleInsertSettingsOf(request);
    minute::ArticleInsertResult result;
    minute::KeptLineValues kept;
    try {
        int line = MinuteView().CurrentMinuteLine();
        int replaced = 0;
        if (request.replaceCurrent) {
            // The selected lines, or the current one, give way to the articles; their values may be kept.
            MinuteView().AssignSelLines();
            // A FirstSelLine of 0 means that no lines are selected, and the current line is then
            // used alone.
            const bool selected = session_.Minute.FirstSelLine > 0;
            line = selected ? session_.Minute.FirstSelLine : line;
            replaced = (selected ? session_.Minute.LastSelLine : line) - line + 1;
            const bool descriptions = (session_.Options.FourthEnvirWord & ArticleKeepDescriptionsBit) &&
                                      session_.Minute.Map.GetTheColFromField(minute::SlotDescription) > 0;
            // The old values must be read now, because the transaction below deletes these lines
            // before the articles are inserted.
            kept = minute::ReadKeptLineValues(session_.WPRObject, key, line, line + replaced - 1, descriptions,
                                              settings.QuantityPerUnitField);
            // A group insertion is not interrupted by a question, so the kept values go on with
            // the answers they already carry.
            if (!request.groupInserting)
                AskKeptLineValues(kept, *records);
        }
        minute::ArticleInsertSettings insert = settings;
        // The settings hold only a pointer, so the kept values are declared outside the try block
        // and outlive the insertion.
        insert.Kept = &kept;
        // Deletion and insertion share one transaction: if the articles fail to go in, the
        // replaced lines come back with the rollback.
        result = InOneTransaction(session_.MyWorkspace, [&] {
            if (request.replaceCurrent) {
                MinuteView().DeleteLinesOfOpenTask(line, replaced);
                // Deleted lines change the task's totals even if no new quantity arrives, so the
                // flag asks for the recalculation further down.
                session_.Minute.MinuteInErrorCalc = true;
            }
            return minute::InsertTransferArticles(session_.WPRObject, key, line, *records, insert);
        });
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    // This is the number of articles read from the file, not the number inserted, which may be
    // lower.
    G().DialogValue10 = double(records->size());
    ReportArticleInsertFailures(result);
    window_.SetNeedToSave();
    // Deleting and inserting both move the end of the minute, so the last line number is read
    // again from the database.
    session_.Minute.LastLineInMinute = minute::LastLineOf(session_.WPRObject, key);
    if (result.QuantityInserted)
        session_.Minute.MinuteInErrorCalc = true;
    // A recalculation runs only when something affecting the totals changed, the minute is bound
    // and no group expansion has deferred it. Otherwise the sheet is just rebound to show the new
    // lines at the kept position.
    if ((session_.Minute.MinuteInErrorCalc || result.GroupLines) && session_.Minute.ODBCIsBinded &&
        !deferGroupRecalculation_)
        MinuteView().MinuteRecalcTask();
    else
        calc::RebindMinuteRestoringPosition(sheetHost_, position, key);
    return result.Inserted > 0;
}

// Makes the given task pass for the open one while the callback inserts into it, then closes it
// again. The callback is expected to end in MinuteInsertArticles, which the flag sends to the
// closed-minute variant.
bool MinuteToolsPart::InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource)
{
    auto& e = G().Estimates;
    const auto slot = std::size_t(window_.QuotationID);
    const auto setOpenTask = [&](const QString& task) {
        e.MinuteTaskKeys[slot] = task;
        // A key ABC is stored here as "ABC" with its quotation marks, while an empty key stays
        // empty instead of becoming a pair of quotes.
        e.MinuteTaskKeysQuoted[slot] = task.isEmpty() ? QString() : QLatin1Char('"') + task + QLatin1Char('"');
        e.OpenTaskKeys[slot] = task;
        session_.Minute.TaskCurrentlyOpen = task;
        session_.TaskCurrentlyOpen = task;
    };
    session_.Minute.InsertingFromBOQ = true;
    setOpenTask(key);
    const bool inserted = insertFromSource();
    // The task has to be closed while its key is still set in all the places above; clearing the
    // keys first would leave nothing to tell which task to close.
    MinuteView().CloseTheTask(true);
    setOpenTask(QString());
    session_.Minute.InsertingFromBOQ = false;
    return inserted;
}

// Counterpart of MinuteInsertArticles for a task whose minute is not on screen. It takes the key
// from the slot that InsertIntoTaskMinute filled and does no selection, replacement or rebinding.
bool MinuteToolsPart::InsertArticlesIntoClosedMinute(const transfer::MinuteInsertRequest& request)
{
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(window_.QuotationID)].text();
    const std::optional<std::vector<transfer::TransferArticle>> records = transfer::ReadTransferFile(request.file);
    if (key.trimmed().isEmpty() || !records)
        return false;
    minute::ArticleInsertSettings settings = ArticleInsertSettingsOf(request);
    minute::ArticleInsertResult result;
    bool full = false;
    try {
        // The empty line made for the articles goes in with them, or not at all.
        result = InOneTransaction(session_.MyWorkspace, [&] {
            const std::optional<int> line =
                minute::PrepareClosedMinuteLine(session_.WPRObject, key, settings.InsideGroup);
            // No line number means that the minute has no room for the articles. The transaction
            // then ends with an empty result, and the beep follows once it is over.
            full = !line;
            return line ? minute::InsertTransferArticles(session_.WPRObject, key, *line, *records, settings)
                        : minute::ArticleInsertResult{};
        });
        if (full) {
            ui::Beep();
            window_.GiveFocusTOActiveControl();
            return false;
        }
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    G().DialogValue10 = double(records->size());
    ReportArticleInsertFailures(result);
    window_.SetNeedToSave();
    // The task's totals come from its lines, so that closing it gives the task its new cost.
    MinuteView().MinuteRecalcTask();
    return result.Inserted > 0;
}

// Adds an empty line behind the selection when it reaches the end of the minute, so that replacing
// the selected lines still leaves one after them.
void MinuteToolsPart::KeepLastLineBeforeReplacing()
{
    if (window_.TheWhereAmIString != QLatin1String("M"))
        return;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Selection kept = sheet.selection();
    const int lastRow = kept.areas.front().row2;
    // Row 8 as the last selected row qualifies if it carries a full task key and row 9 has none.
    // If row 9 has a key, a line already follows and nothing is added.
    if (sheet.text(lastRow, minute::TaskKeyColumn).size() != minute::TaskKeyLength ||
        !sheet.text(lastRow + 1, minute::TaskKeyColumn).isEmpty())
        return;
    window_.Find<minute::MinuteCommands>()->MMnuEditItem_Click(ArticleInsertLineAfter);
    // The inserted line may take the selection with it, and the replacement works from the
    // selection, so the user's own is put back.
    sheet.setSelection(kept);
    QCoreApplication::processEvents();
}

// Gathers the options, column map and request into one settings object for both insertion paths.
// The replaced values are not included; the open-minute path adds them to its own copy.
minute::ArticleInsertSettings MinuteToolsPart::ArticleInsertSettingsOf(const transfer::MinuteInsertRequest& request)
{
    minute::ArticleInsertSettings settings;
    settings.Slot = window_.QuotationID;
    settings.FileOfBase = request.baseLabel;
    settings.LockTheConfig = request.lockMode;
    settings.SurlinedPVLines = session_.Options.SurlinedPVLines != 0;
    settings.GroupInserting = request.groupInserting;
    settings.DoNotGrayFirstRow = request.doNotGrayFirstRow;
    settings.ThatWasAVDB = request.fromVirtualBase;
    settings.NewGroupMarks = session_.Options.NewDataOptions & ArticleNewGroupMarksBit;
    // This bit works in reverse: when it is set, headings are not bold.
    settings.BoldGroups = !(session_.Options.FourthEnvirWord & ArticleBoldGroupsBit);
    settings.GroupStructureShown = session_.Minute.Map.SHAREDFieldGroupStructure >= 1;
    settings.QuantityPerUnitField = minute::ShownUserColumnField(window_.QuotationID, minute::QuantityPerUnitCaption);
    settings.FormulasBeforeExtended = session_.Minute.Map.ThereAreFormulasBeforeExtended;
    settings.Substitutes = MinuteView().ShownSubstitutes();
    Quietly([&] {
        // Read from the record the minute's recordset stands on now, so the settings must be built
        // before lines are deleted or inserted.
        settings.InsideGroup =
            minute::MarksGroupMember(session_.Minute.MinuteRecordset("FreeField").Value().toString());
    });
    return settings;
}

void MinuteToolsPart::AskKeptLineValues(minute::KeptLineValues& kept,
                                        const std::vector<transfer::TransferArticle>& records)
{
    // One question at most: the descriptions (and with them the quantities), else the quantities.
    if (!kept.Descriptions.empty()) {
        // A yes here also gives the quantities, and a no refuses both, so the quantity question
        // below is never reached when descriptions were kept.
        kept.GiveDescriptions = ui::MsgBox(Text(8056), ui::vbQuestion | ui::vbYesNo, Text(8057)) == ui::vbYes;
        kept.GiveQuantities = kept.GiveDescriptions;
        return;
    }
    if (kept.Quantities.empty())
        return;
    // A single article with quantity 0 or 1 takes over the old quantity without a question. A
    // single article with quantity 12, or two articles, makes the user decide.
    const bool oneUnitArticle = records.size() == 1 && (records.front().quantity == 0 || records.front().quantity == 1);
    kept.GiveQuantities =
        oneUnitArticle || ui::MsgBox(Text(6059), ui::vbQuestion | ui::vbYesNo, Text(1720)) == ui::vbYes;
}

// Shows a separate message for each kind of failure, so one insertion may raise several in a row.
void MinuteToolsPart::ReportArticleInsertFailures(const minute::ArticleInsertResult& result)
{
    const QString gap = QStringLiteral("\r\r");
    if (!result.UnknownCurrency.isEmpty())
        ui::MsgBox(Text(3915) + result.UnknownCurrency + Text(527) + QStringLiteral("\r\n\r\n") + Text(948) +
                       QStringLiteral(" \r\n") + Text(3913),
                   ui::vbCritical, Text(1093));
    // The test is for a null string, not an empty one: a failure recorded with an empty text is
    // still reported.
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
