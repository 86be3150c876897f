// The minute searches of the estimate window: the find dialog of the Edit
// menu, F3 (the text again) and F9 (the next anomaly); and the other line
// keys of the minute sheet (Ctrl+Down, Delete).
#include "estimatewindow/MinuteToolsPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/minute/FindTextInMinute.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteSearch.h"
#include "estimate/nomenclature/NomenclatureEditing.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// Handles the line keys of the minute sheet. `keyCode` is set to 0 for a key that was dealt with;
// any other key keeps its code for the caller.
void MinuteToolsPart::MinuteLineKeys(int& keyCode, int shift)
{
    if (window_.TheWhereAmIString == QLatin1String("N"))
        return;
    // Ctrl+Down: one line after the current one; Delete on whole lines: they go.
    if (keyCode == ui::vbKeyDown && (shift & ui::vbCtrlMask)) {
        // On line zero nothing is inserted, yet the key is still consumed.
        if (!selection_.OnLineZero()) {
            undo_.CommitAndBeginTrans(0, Text(3613));
            window_.Find<minute::MinuteCommands>()->MMnuEditItem_Click(70);
        }
        keyCode = 0;
        return;
    }
    // Delete counts here only without modifiers and when the first selected area is whole rows. On
    // plain cells it falls through to the test below, which returns with the key untouched.
    if (keyCode == ui::vbKeyDelete && shift == 0 &&
        session_.Workbooks[2]->sheet(1).selection().areas.front().isWholeRows()) {
        undo_.CommitAndBeginTrans(0, Text(2150));
        window_.Find<minute::MinuteCommands>()->MMnuEditItem_Click(8);
        keyCode = 0;
        return;
    }
    if (shift != 0 || (keyCode != ui::vbKeyF3 && keyCode != ui::vbKeyF9))
        return;
    // A cell edit in progress is dropped first, because the search may move the active cell or
    // bind the sheet to another task.
    if (View(2)->isEditing())
        View(2)->abandonEdit();
    undo_.CommitAndBeginTrans(-1, QString());
    if (keyCode == ui::vbKeyF3)
        FindNextTextInMinutes();
    else
        FindNextMinuteAnomaly();
    keyCode = 0;
}

void MinuteToolsPart::FindTextInMinutesItem()
{
    // With whole lines selected, the command only reduces the selection to the active cell and
    // opens no dialog.
    if (session_.Minute.FirstSelLine > 0) {
        sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
        sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
        return;
    }
    G().DialogReply.clear();
    minute::FindTextInMinute dialog(SharedTextToFind, minute::G().MinuteFindOptions, frame_);
    database::RunModal(dialog);
    if (G().DialogReply != QLatin1String("OK"))
        return;
    G().DialogReply.clear();
    // Text and options are stored outside the dialog, so F3 can repeat the search without opening
    // it again.
    SharedTextToFind = dialog.TextToFind();
    minute::G().MinuteFindOptions = dialog.Options();
    FindNextTextInMinutes();
}

void MinuteToolsPart::FindNextTextInMinutes()
{
    const int options = minute::G().MinuteFindOptions;
    const QString text = SharedTextToFind;
    // A recognised keyword is searched even if no field is ticked. Ordinary text must be non-empty
    // and have at least one field bit set, otherwise the focus goes back and no message is shown.
    const bool keyword = minute::MinuteSearchKeywordOf(text) >= 0;
    if (!keyword && (text.isEmpty() || !(options & minute::FindFieldBits))) {
        window_.GiveFocusTOActiveControl();
        return;
    }
    const bool allTasks = options & minute::FindInAllTasks;
    const auto found = SearchMinutes(allTasks, [&](const dao::Recordset& line, int& slot) {
        const minute::MinuteTextMatch match = minute::MatchMinuteLineText(line, text, options);
        slot = match.Slot;
        return match.Matched;
    });
    if (found.Searched && !found.Line)
        ui::MsgBox(QLatin1Char('{') + text + QStringLiteral("} ") + Text(allTasks ? 2598 : 2594), ui::vbExclamation);
}

void MinuteToolsPart::FindNextMinuteAnomaly()
{
    const int flags = minute::G().MinuteAnomalySearchFlags;
    const bool allTasks = !(flags & minute::AnomalyOpenTaskOnly);
    int anomaly = 0;
    const auto found = SearchMinutes(allTasks, [&](const dao::Recordset& line, int& slot) {
        // An anomaly belongs to no particular field, unlike a text match, which reports the slot
        // where it was found.
        slot = -1;
        anomaly = minute::MinuteLineAnomaly(line, flags);
        return anomaly != 0;
    });
    if (!found.Searched)
        return;
    // Landing on the starting line again means that no other line has an anomaly, so it gets the
    // same message as finding none.
    if (!found.Line || found.WasStartLine)
        ui::MsgBox(Text(allTasks ? 1164 : 1163), ui::vbInformation);
    else
        ui::MsgBox(Text(minute::MinuteAnomalyMessage(anomaly)), ui::vbExclamation);
}

// Shared by the text and anomaly searches, which differ only in the test they pass. It starts from
// the minute's current record, moves the sheet to the line found and reports three things: whether
// a search took place, whether it found a line, and whether that line is the starting one.
MinuteToolsPart::MinuteSearchOutcome MinuteToolsPart::SearchMinutes(bool allTasks, const minute::MinuteLineTest& test)
{
    MinuteSearchOutcome outcome;
    if (!MinuteView().SetTheMinuteRecordset(true))
        return outcome;
    outcome.Searched = true;
    const QString startTask = session_.Minute.MinuteRecordset("TaskIndex").Value().toString();
    const int startLine = session_.Minute.MinuteRecordset("LineNumber").Value().toInt();
    std::optional<minute::MinuteLineRef> found;
    Frame().SetWindowBusy(true);
    // The exception is caught here so that the busy state is lifted on failure too; `found` then
    // stays empty and the sheet does not move.
    try {
        found = minute::FindNextMinuteLine(
            session_.WPRObject, startTask, startLine, allTasks, session_.Minute.Map.ThereAreRowInColsShown,
            [this](const QString& key) { return session_.Window->Find<TaskTreeService>()->GetNextLeafTaskKey(key); },
            test);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    Frame().SetWindowBusy(false);
    if (!found) {
        window_.GiveFocusTOActiveControl();
        return outcome;
    }
    outcome.Line = true;
    outcome.WasStartLine = found->Task == startTask && found->Line == startLine;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int column = session_.Minute.Map.GetTheColFromField(found->Slot);
    // A match without a shown field column keeps the active cell's column, so only the row
    // changes.
    const int shownColumn = column >= minute::FirstFieldColumn ? column : sheet.activeCell().col;
    int row = SearchRowOfLine(sheet, found->Task, found->Line);
    if (row == 0) {
        // A task the sheet does not show: the sheet shows it.
        calc::MinutePosition position = MinuteView().KeptMinutePosition();
        // The position kept belongs to the task shown until now; its line selection must not be
        // applied to the task about to be shown.
        position.SelectLines = false;
        calc::RebindMinuteRestoringPosition(sheetHost_, position, found->Task);
        // The rows have changed with the rebinding, so the line is looked up again. If it still
        // has no row, the selection is left alone.
        row = SearchRowOfLine(sheet, found->Task, found->Line);
    }
    if (row > 0) {
        sheet.setSelection(sheet::Range::cell(row, shownColumn));
        View(2)->ShowActiveCell();
    }
    if (found->Task != startTask)
        nomview::OpenTaskOfCurrentLine(window_);
    // The active cell may have moved to another line or task, so the minute's recordset is set
    // again before the focus returns.
    MinuteView().SetTheMinuteRecordset(false);
    window_.GiveFocusTOActiveControl();
    return outcome;
}

} // namespace estimatewindow
