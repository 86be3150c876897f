// The minute's Edit menu: its busy frame and shared checks, and the line
// commands it hands to estimate/minute (insertion, deletion, fill down, copy,
// cut and paste through the buffer database).
#include "estimatewindow/MinuteViewPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/calc/AdjustQuantities.h"
#include "estimate/calc/RecalculateTasks.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/InsertDeleteLine.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteKindColumns.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinutePrintGroups.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/ReportValues.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"

#include <QPushButton>

#include <cmath>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// Items of MMnuEditItem_Click.
enum MinuteEditItem : qint16 {
    EditCut = 3,
    EditCopy = 4,
    EditPaste = 5,
    EditInsertBefore = 7,
    EditDelete = 8,
    EditFillDown = 9,
    EditGlossary = 11,
    EditGroupForPrinting = 13,
    EditSeparateForPrinting = 14,
    EditFind = 19,
    EditCopyButton = 22,
    EditPasteButton = 23,
    EditCutButton = 24,
    EditSelectedValues = 29,
    EditAdjustQuantities = 30,
    EditInsertAfter = 70,
};

} // namespace

// The values are bound as parameters, not pasted into the SQL text. A line with no record gives an
// empty string, which EditLockMarkOf then treats like flags that are too short.
QString detail::FlagsOfLine(const dao::Database& estimate, const QString& key, int line)
{
    dao::Recordset row =
        estimate.OpenRecordset(QStringLiteral("SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                               {key, line}, dao::dbOpenSnapshot);
    return row.EOF_() ? QString() : row(0).Value().toString();
}

QChar detail::EditLockMarkOf(const dao::Database& estimate, const QString& key, int line)
{
    const QString flags = FlagsOfLine(estimate, key, line);
    // The flag position counts from 1 and the string index from 0, hence the minus 1. Flags too
    // short to hold the mark read as a blank, which matches none of the marks OnAconfig looks for.
    return flags.size() >= EditLockFlagPosition ? flags.at(EditLockFlagPosition - 1) : QLatin1Char(' ');
}

// Turns a selection of whole rows into the line range FirstSelLine to LastSelLine. Both stay 0
// when there is no usable range, and the commands test FirstSelLine for exactly that. Only the
// first area of the selection counts.
void MinuteViewPart::AssignSelLines()
{
    session_.Minute.FirstSelLine = session_.Minute.LastSelLine = 0;
    session_.Minute.VisibleSelectedRows = 0;
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!sheet.selection().areas.front().isWholeRows())
        return;
    // This may widen the selection, so the range is read from the sheet again afterwards instead
    // of being taken before the call.
    if (session_.Minute.Map.ThereAreRowInColsShown)
        KeepVisibleSelectedRows(sheet);
    const sheet::Range selected = sheet.selection().areas.front();
    int first = int(sheet.number(selected.row1, minute::LineNumberSheetColumn));
    // The rows are turned into line numbers by their cells, so the two ends can come out in
    // descending order; the swap below puts the smaller first.
    int last = int(sheet.number(selected.row2, minute::LineNumberSheetColumn));
    if (last < first)
        std::swap(first, last);
    // A selection from a header line or a row that is no line gives no range.
    if (first <= 0 || last >= minute::LineNumberBound)
        return;
    session_.Minute.FirstSelLine = first;
    session_.Minute.LastSelLine = last;
}

// Rows merged into the row above ("H") go with the selection; the active row leaves them.
void MinuteViewPart::KeepVisibleSelectedRows(sheet::Sheet& sheet)
{
    const int status = session_.Minute.Map.TheIndexForGroupedStatus;
    const auto merged = [&](int row) { return status > 0 && sheet.text(row, status) == QLatin1String("H"); };
    sheet::Selection selection = sheet.selection();
    sheet::Range& area = selection.areas.front();
    // Example: rows 4 and 5 are merged into row 3 and only row 3 is selected. The area then grows
    // to rows 3 to 5, so a command on the head row also takes the lines merged into it.
    while (area.row2 < sheet.lastRow() && merged(area.row2 + 1))
        ++area.row2;
    // The active cell climbs to the head row but not above the top of the area, so it stays inside
    // the selection.
    while (selection.active.row > area.row1 && merged(selection.active.row))
        --selection.active.row;
    sheet.setSelection(selection);
    // Adds up the rows the user can see, leaving out hidden ones and those of height 0.
    // AssignSelLines has set the count to 0 before, and ReextendMinuteSelection uses it after the
    // command.
    for (int row = area.row1; row <= area.row2; ++row)
        if (!sheet.rowHidden(row) && sheet.rowHeight(row) > 0)
            ++session_.Minute.VisibleSelectedRows;
}

void MinuteViewPart::ReextendMinuteSelection()
{
    minute::ReextendMinuteSelection(session_.Workbooks[2]->sheet(1), session_.Minute.Map.ThereAreRowInColsShown,
                                    session_.Minute.VisibleSelectedRows);
}

int MinuteViewPart::CurrentMinuteLine() const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    return int(sheet.number(sheet.activeCell().row, minute::LineNumberSheetColumn));
}

// Gate in front of the edit commands: true means the command must not run. The refusals made here
// have already given the focus back; for a task of another sharing user only the focus is restored
// here.
bool MinuteViewPart::OnLineZero()
{
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return false;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    const QString key = sheet.text(row, minute::TaskKeyColumn);
    const auto refuse = [this](int reason) {
        // No message while the views are being switched, but the refusal itself still holds.
        if (!Frame().SwitchingViews())
            ui::MsgBox(Text(1424) + CR + CR + Text(reason), ui::vbInformation);
        GiveFocusTOActiveControl();
        return true;
    };
    if (key.trimmed().isEmpty() || CurrentMinuteLine() < 1)
        return refuse(5317);
    // The commands work on TaskCurrentlyOpen, not on the key in the sheet. When the cursor stands
    // in another task, or none is open, that task is opened first so that both agree.
    if (key != G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text() ||
        session_.Minute.TaskCurrentlyOpen.isEmpty())
        OpenTaskOfCurrentLine();
    // Links to other tasks block editing only while the links-off bit is clear in the options.
    if (!(session_.Options.EnvirWord & calc::kEnvirLinksOff) && TaskLinkedToAnother(key))
        return refuse(7156);
    if (TaskOfAnotherSharingUser(key)) {
        GiveFocusTOActiveControl();
        return true;
    }
    return false;
}

// Tells how the selection lies to configuration blocks: 0 touches none, 1 holds whole blocks, -1
// cuts through one, and -2 is a single line that its mark locks. Callers differ in which answers
// they refuse, so a new code would have to be checked against each of them.
int MinuteViewPart::OnAconfig()
{
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return 0;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range selected = sheet.selection().areas.front();
    const int first = std::min(selected.row1, selected.row2);
    const int last = std::max(selected.row1, selected.row2);
    if (first < 1)
        return 0;
    // Configuration blocks are the runs the sheet outlines with dashed borders.
    const int col = sheet.activeCell().col;
    const auto dashedTop = [&](int row) {
        return sheet.format(row, col).borders.top.style == sheet::LineStyle::Dashed;
    };
    const auto dashedBottom = [&](int row) {
        return sheet.format(row, col).borders.bottom.style == sheet::LineStyle::Dashed;
    };
    const auto markOf = [&](int row) {
        return EditLockMarkOf(session_.WPRObject, sheet.text(row, minute::TaskKeyColumn),
                              int(sheet.number(row, minute::LineNumberSheetColumn)));
    };
    const bool locked = session_.Options.GroupChangeIsLocked;
    int answer = 0;
    // A return inside this lambda ends only the lambda; the result leaves through answer, which is
    // captured by reference.
    Quietly([&] {
        if (first == last) {
            // A single row with a dashed line above and below is a complete block of one line, so
            // its mark is not looked at.
            if (dashedTop(first) && dashedBottom(first)) {
                answer = 1;
                return;
            }
            const QChar mark = markOf(first);
            if (mark == QLatin1Char('T') || (locked && mark == QLatin1Char('V'))) {
                answer = -2;
                return;
            }
        }
        int blockStart = 0;
        // The first dashed border met from the top decides. A top border opens a block inside the
        // selection; a bottom border met first belongs to a block that began above it.
        for (int row = first; row <= last && blockStart == 0; ++row) {
            if (dashedTop(row))
                blockStart = row;
            else if (dashedBottom(row)) {
                answer = -1; // the selection starts inside a block
                return;
            }
        }
        if (blockStart > 0) {
            // Whole when the last block met closes inside the selection.
            for (int row = last; row >= blockStart; --row) {
                if (dashedBottom(row)) {
                    answer = 1;
                    return;
                }
                if (dashedTop(row)) {
                    answer = -1;
                    return;
                }
            }
            return;
        }
        // No dashed border was met, so the rows lie either outside any block or wholly within one.
        // The marks stored with the lines settle it, and the first S or R, or U while group
        // changes are locked, ends the search with -1.
        for (int row = first; row <= last && answer == 0; ++row) {
            const QChar mark = markOf(row);
            if (mark == QLatin1Char('S') || mark == QLatin1Char('R') || (locked && mark == QLatin1Char('U')))
                answer = -1;
        }
    });
    return answer;
}

int MinuteViewPart::AskLineCount(const QString& caption)
{
    // Cleared first, so a dialog that leaves the count alone yields 0. InsertMinuteLines and
    // DeleteMinuteLinesItem then change no lines.
    minute::G().InsertDeleteLineCount = 0;
    minute::InsertDeleteLine dialog(caption, frame_);
    dialog.move(
        frame_->mapToGlobal(QPoint((frame_->width() - dialog.width()) / 2, (frame_->height() - dialog.height()) / 2)));
    database::RunModal(dialog);
    return minute::G().InsertDeleteLineCount;
}

// Snapshot of the cursor, the scroll position and the selected rows. Commands take it before they
// change lines, adjust it to where the cursor should end up, and hand it to the rebinding.
calc::MinutePosition MinuteViewPart::KeptMinutePosition() const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    calc::MinutePosition position;
    position.ActiveRow = sheet.activeCell().row;
    position.ActiveCol = sheet.activeCell().col;
    position.TopRow = sheet.topRow();
    position.LeftCol = sheet.leftCol();
    const sheet::Range selected = sheet.selection().areas.front();
    position.SelectLines = selected.isWholeRows();
    position.FirstRow = selected.row1;
    position.LastRow = selected.row2;
    return position;
}

// Entry point of the edit commands. It drops an open cell edit, checks the line, marks the window
// busy, runs one command and then undoes the busy state. The commands return early freely because
// the cleanup is done here.
void MinuteViewPart::MMnuEditItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    // Searching changes nothing, so it is allowed on lines where OnLineZero would refuse an edit.
    if (index != EditFind && OnLineZero())
        return;
    // From here to the end there must be no early return, or the window stays busy and the sheet
    // disabled.
    Frame().SetWindowBusy(true);
    view_->setEnabled(false);
    if (session_.Minute.HideNonQtyRows) {
        ui::MsgBox(Text(7510), ui::vbExclamation);
    } else if (index == EditFind) {
        AssignSelLines();
        // The recordset is prepared only once the cases before have been ruled out. If that fails,
        // no command runs and control falls through to the cleanup.
        Tools().FindTextInMinutesItem();
    } else if (SetTheMinuteRecordset(false)) {
        // Only a count taken by this command's own selection re-extends it afterwards.
        session_.Minute.VisibleSelectedRows = 0;
        try {
            switch (index) {
            case EditCut:
            case EditCutButton: CopyMinuteLinesItem(true); break;
            case EditCopy:
            case EditCopyButton: CopyMinuteLinesItem(false); break;
            case EditPaste:
            case EditPasteButton: PasteMinuteLinesItem(minute::CopyBufferKey, Text(4287)); break;
            case EditGlossary: GlossaryItem(); break;
            case EditGroupForPrinting: PrintGroupItem(true); break;
            case EditSeparateForPrinting: PrintGroupItem(false); break;
            case EditInsertBefore: InsertMinuteLines(false); break;
            case EditInsertAfter: InsertMinuteLines(true); break;
            case EditDelete: DeleteMinuteLinesItem(); break;
            case EditFillDown: FillMinuteColumnDownItem(); break;
            case EditSelectedValues: EditSelectedLineValuesItem(); break;
            case EditAdjustQuantities: AdjustQuantitiesItem(); break;
            default: break;
            }
            // Runs after a command that returned normally, including one that refused with a
            // message. An exception skips it.
            ReextendMinuteSelection();
        } catch (const std::exception& error) {
            ui::MsgBox(DescribeFailure(error), ui::vbCritical);
        }
    }
    Frame().SetWindowBusy(false);
    view_->setEnabled(true);
    GiveFocusTOActiveControl();
}

void MinuteViewPart::EditSelectedLineValuesItem()
{
    AssignSelLines();
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    if (session_.Minute.FirstSelLine == 0) {
        ui::Beep();
        return;
    }
    // Preset to the cancelled answer, so only a dialog that replaces it leads to the
    // recalculation.
    G().DialogReply = QStringLiteral("CANCELED");
    minute::ReportValues dialog(*this, frame_);
    RunModal(dialog);
    if (G().DialogReply != QLatin1String("CANCELED"))
        MinuteRecalcTask();
    G().DialogReply.clear();
}

// Inserts before the current line or selection, or a single line after it. Inserting before takes
// as many lines as are selected, or asks for the number when none are.
void MinuteViewPart::InsertMinuteLines(bool after)
{
    AssignSelLines();
    const bool linesSelected = session_.Minute.FirstSelLine > 0;
    // Asked after AssignSelLines, which may have widened the selection to merged rows; the answer
    // must cover the rows that will really be used.
    if (!after && OnAconfig() == -1) {
        ui::MsgBox(Text(3346), ui::vbExclamation, Text(1694));
        return;
    }
    calc::MinutePosition position = KeptMinutePosition();
    const QString key = session_.Minute.TaskCurrentlyOpen;
    int line = linesSelected ? session_.Minute.FirstSelLine : CurrentMinuteLine();
    int count = 1;
    if (after) {
        // One line after the current one: the new line becomes the current row.
        ++line;
        ++position.ActiveRow;
        position.SelectLines = false;
        if (line > minute::LastLineOf(session_.WPRObject, key)) {
            if (line < minute::LineNumberBound)
                minute::AddEmptyMinuteLine(session_.WPRObject, key, line);
            count = 0;
        }
    } else {
        count =
            linesSelected ? session_.Minute.LastSelLine - session_.Minute.FirstSelLine + 1 : AskLineCount(Text(3616));
    }
    if (count > 0)
        minute::InsertLinesFromHere(session_.WPRObject, key, line, count);
    // Read back from the database, since the number of lines really added can differ from the
    // number asked for.
    session_.Minute.LastLineInMinute = minute::LastLineOf(session_.WPRObject, key);
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    calc::RebindMinuteRestoringPosition(*this, position, key);
}

// Deletes lines and keeps the session's running totals in step by subtracting what those lines
// contributed. The removed totals are returned because PasteMinuteLinesItem adds them back later.
minute::DeletedMinuteLines MinuteViewPart::DeleteLinesOfOpenTask(int first, int count)
{
    const minute::DeletedMinuteLines deleted =
        minute::DeleteMinuteLines(session_.WPRObject, session_.Minute.TaskCurrentlyOpen, first, count);
    session_.Minute.PxTotalFo -= deleted.Totals.PxTotalFo;
    session_.Minute.NbHrsTotal -= deleted.Totals.NbHrsTotal;
    session_.Minute.PxTotalMo -= deleted.Totals.PxTotalMo;
    session_.Minute.PRtotal -= deleted.Totals.PRtotal();
    session_.Minute.LastLineInMinute = minute::LastLineOf(session_.WPRObject, session_.Minute.TaskCurrentlyOpen);
    return deleted;
}

void MinuteViewPart::DeleteMinuteLinesItem()
{
    // Stricter than the other commands: a whole block is refused as well, not only one cut through
    // or a locked line.
    if (OnAconfig() != 0) {
        ui::MsgBox(Text(3427), ui::vbExclamation, Text(1694));
        return;
    }
    AssignSelLines();
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    const bool linesSelected = session_.Minute.FirstSelLine > 0;
    const int count =
        linesSelected ? session_.Minute.LastSelLine - session_.Minute.FirstSelLine + 1 : AskLineCount(Text(2152));
    const int first = linesSelected ? session_.Minute.FirstSelLine : CurrentMinuteLine();
    if (count > 0)
        DeleteLinesOfOpenTask(first, count);
    MinuteRecalcTask();
}

void MinuteViewPart::FillMinuteColumnDownItem()
{
    AssignSelLines();
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int column = sheet.activeCell().col;
    // The slot says which field the column shows. A column beyond the map gets -1, and
    // FillDownKindOf decides from the slot whether it can be filled.
    const int slot = column < minute::MapColumnCount ? session_.Minute.Map.ColumnContentCodes[std::size_t(column)] : -1;
    const minute::FillDownKind kind = minute::FillDownKindOf(slot);
    if (kind == minute::FillDownKind::Refused) {
        ui::Beep();
        return;
    }
    calc::MinutePosition position = KeptMinutePosition();
    position.SelectLines = false;
    // Filling down does not run on grouped rows. The user may switch to single rows, but the
    // command ends either way and has to be called again.
    if (session_.Minute.Map.TheRowsAreShownGrouped) {
        if (ui::MsgBox(Text(6859) + CR + CR + Text(6068), ui::vbQuestion | ui::vbYesNoCancel, Text(5694)) ==
            ui::vbYes) {
            session_.Options.TheRowsAreShownGrouped = false;
            FullyRebindTheODBC();
        }
        return;
    }
    const int count = AskLineCount(Text(5697));
    const QString key = session_.Minute.TaskCurrentlyOpen;
    // The locks are passed along so that the fill itself can pass over lines that may not change;
    // it reports them through Skipped.
    minute::FillDownLocks locks;
    locks.GroupChangeIsLocked = session_.Options.GroupChangeIsLocked;
    locks.PriceColumn =
        slot == minute::SlotPricePerUnit || slot == minute::SlotPriceOff || slot == minute::SlotTimePerUnit;
    const minute::FillDownResult result =
        minute::FillMinuteColumnDown(session_.WPRObject, key, CurrentMinuteLine(), slot, count, locks);
    if (result.Skipped)
        ui::MsgBox(Text(2061), ui::vbInformation, Text(4497));
    // Lines left out because of a workbook have their task's workbooks marked for calculation.
    if (result.WorkbookLineSkipped)
        estimatefile::MarkWorkbooksToBeCalculated(session_.WPRObject, key);
    // Only a column that feeds the calculation sets the flag, and only if a count was given. The
    // flag may also be set already from an earlier command, in which case this one recalculates
    // too.
    if (kind == minute::FillDownKind::Recalculated && count > 0)
        session_.Minute.MinuteInErrorCalc = true;
    if (session_.Minute.MinuteInErrorCalc)
        MinuteRecalcTask();
    else
        calc::RebindMinuteRestoringPosition(*this, position, key);
}

void MinuteViewPart::CopyMinuteLinesItem(bool cut)
{
    const int configuration = OnAconfig();
    // A locked single line can be neither copied nor cut. Part of a block may be copied, as that
    // leaves the block whole, but not cut.
    if (configuration == -2 || (cut && configuration == -1)) {
        ui::MsgBox(Text(cut ? 3409 : 3405), ui::vbExclamation, Text(1694));
        return;
    }
    // Taken before AssignSelLines, which can extend the selection and move the active row.
    calc::MinutePosition position = KeptMinutePosition();
    AssignSelLines();
    if (session_.Minute.FirstSelLine == 0) {
        ui::MsgBox(Text(cut ? 6868 : 6867), ui::vbExclamation);
        if (cut)
            MinuteRecalcTask();
        return;
    }
    const QString key = session_.Minute.TaskCurrentlyOpen;
    // The lines go to the buffer database before anything is deleted, so a copy that throws leaves
    // the minute untouched. The buffer is also told when the lines are only part of a block.
    minute::CopyLinesToBuffer(session_.WPRObject, database::G().BufferDatabase, key, session_.Minute.FirstSelLine,
                              session_.Minute.LastSelLine, minute::CopyBufferKey, configuration == -1,
                              session_.Minute.MinuteInErrorCalc);
    // A plain copy leaves the estimate as it was, so it ends before the estimate is marked as
    // needing to be saved.
    if (!cut)
        return;
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    DeleteLinesOfOpenTask(session_.Minute.FirstSelLine, session_.Minute.LastSelLine - session_.Minute.FirstSelLine + 1);
    position.SelectLines = false;
    // The cursor goes to the first row of the cut: after cutting rows 5 to 8 it stands on row 5.
    position.ActiveRow = position.FirstRow;
    calc::RebindMinuteRestoringPosition(*this, position, key);
    MinuteRecalcTask();
}

// Pastes the buffer block stored under blockKey at the current line, or in place of the selected
// lines. GlossaryItem uses it as well, with its own key and its own message for an empty block.
void MinuteViewPart::PasteMinuteLinesItem(const QString& blockKey, const QString& emptyMessage)
{
    if (OnAconfig() == -1) {
        ui::MsgBox(Text(3374), ui::vbExclamation, Text(1694));
        return;
    }
    calc::MinutePosition position = KeptMinutePosition();
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    AssignSelLines();
    const QString key = session_.Minute.TaskCurrentlyOpen;
    int line = CurrentMinuteLine();
    minute::MinuteTotalsOfTask replaced;
    if (session_.Minute.FirstSelLine > 0) {
        // The block replaces the selected lines; an empty line after the minute's last keeps it last.
        const int last = minute::LastLineOf(session_.WPRObject, key);
        if (session_.Minute.LastSelLine >= last && last < minute::LineNumberBound - 1) {
            minute::AddEmptyMinuteLine(session_.WPRObject, key, last + 1);
            session_.Minute.MinuteInErrorCalc = true;
        }
        replaced = DeleteLinesOfOpenTask(session_.Minute.FirstSelLine,
                                         session_.Minute.LastSelLine - session_.Minute.FirstSelLine + 1)
                       .Totals;
        // The paste starts where the replaced lines began, not at the active cell, which can be
        // anywhere in the selection.
        line = session_.Minute.FirstSelLine;
        position.ActiveRow = position.FirstRow;
    }
    position.SelectLines = false;
    const dao::Database& buffer = database::G().BufferDatabase;
    const int size = minute::BufferBlockSize(buffer, blockKey);
    // Checked after the deletion, so the room freed by replaced lines counts.
    if (minute::LastLineOf(session_.WPRObject, key) >= minute::LineNumberBound - 1) {
        ui::MsgBox(Text(6840) + CR + Text(3139), ui::vbExclamation);
    } else if (size == 0) {
        ui::MsgBox(emptyMessage, ui::vbExclamation);
    } else {
        session_.Minute.MinuteInErrorCalc = true;
        // Progress statements: the pasted lines' progress quantities start at 0.
        QStringList zeroed;
        if (session_.Options.ThisEstimateIsASituation) {
            const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
            const QString level = Text(7461).trimmed().toUpper();
            const QString measured = Text(7831).trimmed().toUpper();
            // Looks for shown user columns whose caption, trimmed and in upper case, equals one of
            // the two texts. PasteBufferLines receives their field names and not their captions,
            // because the user can see a caption that differs from the field.
            for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
                const auto& def = defs[std::size_t(slot)];
                const QString caption = def.ShownFieldName.trimmed().toUpper();
                if (def.PositionOfField > 0 && (caption == level || caption == measured))
                    zeroed << startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
            }
        }
        const int pasted = minute::PasteBufferLines(buffer, session_.WPRObject, blockKey, key, line, zeroed);
        // Fewer lines than the block holds is not treated as an error: the user is told how many
        // went in, and those stay.
        if (pasted < size)
            ui::MsgBox(Text(6838) + CR + Text(5971) + QLatin1Char(' ') + QString::number(pasted) + QLatin1Char(' ') +
                           Text(4499),
                       ui::vbExclamation);
        // Until the recalculation the totals stand as before the command.
        session_.Minute.PxTotalFo += replaced.PxTotalFo;
        session_.Minute.NbHrsTotal += replaced.NbHrsTotal;
        session_.Minute.PxTotalMo += replaced.PxTotalMo;
        session_.Minute.PRtotal += replaced.PRtotal();
        session_.Minute.LastLineInMinute = minute::LastLineOf(session_.WPRObject, key);
    }
    // The recalculation needs the sheet to be bound. Otherwise, or when nothing calls for
    // recalculating, rebinding at the kept position is enough.
    if (session_.Minute.MinuteInErrorCalc && session_.Minute.ODBCIsBinded)
        MinuteRecalcTask();
    else
        calc::RebindMinuteRestoringPosition(*this, position, key);
}

// The selection chooses the direction: with lines selected they are written to a glossary entry,
// without any an entry is read and pasted at the cursor.
void MinuteViewPart::GlossaryItem()
{
    AssignSelLines();
    const bool writing = session_.Minute.FirstSelLine > 0;
    const int configuration = OnAconfig();
    // The two directions refuse different answers. Writing only reads the minute, so part of a
    // block is accepted; reading inserts lines, so the cursor must not be inside a block.
    if (writing && configuration == -2) {
        ui::MsgBox(Text(3396), ui::vbExclamation, Text(1694));
        return;
    }
    if (!writing && configuration == -1) {
        ui::MsgBox(Text(3346), ui::vbExclamation, Text(1694));
        return;
    }
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    CommitAndBeginTrans(0, Text(writing ? 2274 : 4502));
    const dao::Database& buffer = database::G().BufferDatabase;
    const int number = minute::AskGlossaryCode(frame_, writing);
    // A number below 1 means no entry was chosen.
    if (number < 1)
        return;
    if (writing) {
        minute::WriteGlossaryEntry(session_.WPRObject, buffer, session_.Minute.TaskCurrentlyOpen,
                                   session_.Minute.FirstSelLine, session_.Minute.LastSelLine, number,
                                   configuration == -1, session_.Minute.MinuteInErrorCalc);
        return;
    }
    // An empty key means that no stored key was found for reading. The key built from the number
    // is then used, and PasteMinuteLinesItem shows the message if nothing is stored there.
    const QString readKey = minute::GlossaryReadKey(buffer, number);
    PasteMinuteLinesItem(readKey.isEmpty() ? minute::GlossaryEntryKey(number) : readKey,
                         Text(3903) + QLatin1Char(' ') + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) +
                             QLatin1Char(' ') + Text(2254));
}

void MinuteViewPart::PrintGroupItem(bool group)
{
    // With the rows shown grouped the user is only offered to show them one by one.
    if (session_.Minute.Map.TheRowsAreShownGrouped) {
        if (ui::MsgBox(Text(2044) + CR + CR + Text(2043), ui::vbQuestion | ui::vbYesNo, Text(4374)) == ui::vbYes) {
            session_.Options.TheRowsAreShownGrouped = false;
            FullyRebindTheODBC();
        }
        return;
    }
    AssignSelLines();
    if (session_.Minute.FirstSelLine == 0) {
        ui::MsgBox(Text(1420), ui::vbExclamation);
        return;
    }
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    const QString key = session_.Minute.TaskCurrentlyOpen;
    const int first = session_.Minute.FirstSelLine;
    const int last = session_.Minute.LastSelLine;
    minute::SetPrintGrouping(session_.WPRObject, key, first, last, group);
    // Grouping changes what is printed, so the preview state is updated along with the lines.
    startup::SetGlobalPVIsWrong(*session_.Window, true);
    const int perUnitField = minute::ShownUserColumnField(session_.Window->QuotationID, minute::QuantityPerUnitCaption);
    // The offer to work out quantities per unit is made only when grouping, when that user column
    // is shown, and when the sheet has no group structure column.
    if (group && perUnitField >= 0 && session_.Minute.Map.SHAREDColGroupStructure <= 0) {
        double heading = 0;
        Quietly([&] {
            // The first selected line acts as the heading and its quantity is rounded to a whole
            // number: 2.6 becomes 3, while 0.4 becomes 0 and the offer is dropped, which also
            // rules out a heading quantity of 0.
            heading =
                std::round(minute::ReadMinuteLineField(session_.Minute.TableRecordset, key, first, minute::SlotQuantity)
                               .toDouble());
        });
        if (heading != 0 &&
            ui::MsgBox(Text(7979) + QLatin1Char(' ') + Text(minute::QuantityPerUnitCaption) + QStringLiteral(" ?"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(7978)) == ui::vbYes)
            minute::SetPrintGroupQuantitiesPerUnit(session_.WPRObject, key, first, last, perUnitField, heading);
    }
    calc::MinutePosition position = KeptMinutePosition();
    calc::RebindMinuteRestoringPosition(*this, position, key);
}

// Scales the quantities of the selected lines by a factor from a dialog. Data passes to the dialog
// through shared globals, which is why they are set before it opens and cleared once it has
// closed.
void MinuteViewPart::AdjustQuantitiesItem()
{
    AssignSelLines();
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    startup::Globals& g = G();
    g.DialogValue2 = 0;
    g.DialogParam1.clear();
    if (session_.Minute.FirstSelLine == 0) {
        ui::Beep();
        return;
    }
    const QString key = session_.Minute.TaskCurrentlyOpen;
    const int first = session_.Minute.FirstSelLine;
    const int last = session_.Minute.LastSelLine;
    const auto lineValue = [&](int line, int slot) {
        QVariant value;
        Quietly([&] { value = minute::ReadMinuteLineField(session_.Minute.TableRecordset, key, line, slot); });
        return value;
    };
    // The first quantity that is not 0 becomes the reference shown to the dialog: for 0, 0, 12, 5
    // it is 12. If all are 0 there is nothing to scale, and the command stops with a message.
    for (int line = first; line <= last && g.DialogValue2 == 0; ++line)
        g.DialogValue2 = lineValue(line, minute::SlotQuantity).toDouble();
    if (g.DialogValue2 == 0) {
        ui::MsgBox(Text(7976), ui::vbExclamation);
        g.DialogReply.clear();
        return;
    }
    // Lines all inside one print group: its heading's quantity divides the quantities per unit.
    const int perUnitField = minute::ShownUserColumnField(session_.Window->QuotationID, minute::QuantityPerUnitCaption);
    const auto markOf = [&](int line) {
        return minute::FreeFieldFlags(lineValue(line, minute::SlotFreeField)).at(minute::GroupMarkFlag);
    };
    // Starts false when the quantity per unit column is not shown, which also skips the reads in
    // the loops below.
    bool members = perUnitField >= 0;
    for (int line = first; line <= last && members; ++line)
        members = markOf(line) == minute::GroupMemberMark;
    int heading = first - 1;
    while (members && heading > 0 && markOf(heading) == minute::GroupMemberMark)
        --heading;
    if (members && heading > 0 && markOf(heading) == minute::GroupHeadingMark &&
        lineValue(heading, minute::SlotQuantity).toDouble() != 0) {
        // The heading's quantity and this marker switch the dialog to working with quantities per
        // unit; without them DialogParam1 stays empty.
        g.DialogValue3 = lineValue(heading, minute::SlotQuantity).toDouble();
        g.DialogParam1 = QLatin1String(calc::kAdjustWithQuantityPerUnit);
    }
    g.DialogReply = QStringLiteral("CANCELED");
    calc::AdjustQuantities dialog(frame_);
    database::RunModal(dialog);
    if (g.DialogReply != QLatin1String("CANCELED")) {
        // The lines come from AdjustableMinuteLines and not from first to last, so hidden rows and
        // quantity cells closed to editing are left alone.
        minute::ScaleMinuteQuantities(session_.WPRObject, key, AdjustableMinuteLines(), dialog.Factor(), perUnitField,
                                      dialog.Divisor());
        MinuteRecalcTask();
    }
    // Other commands share these globals, so the reply and the values must not linger after this
    // one.
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogValue2 = 0;
    g.DialogValue3 = 0;
}

std::vector<int> MinuteViewPart::AdjustableMinuteLines() const
{
    // The selected rows shown whose quantity cell the user may change, up to the first row that is no line.
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range selected = sheet.selection().areas.front();
    const int column = session_.Minute.Map.GetTheColFromField(minute::SlotQuantity);
    std::vector<int> lines;
    for (int row = selected.row1; row <= selected.row2; ++row) {
        // If the quantity column is not in the sheet there is no cell to ask about, so only the
        // visibility of the row counts.
        if (sheet.rowHidden(row) || sheet.rowHeight(row) < 1 || (column > 0 && !sheet.canEdit(row, column)))
            continue;
        // A task key of the wrong length means the row is not a minute line, and the rows after it
        // are not taken either.
        if (sheet.text(row, minute::TaskKeyColumn).size() != minute::TaskKeyLength)
            break;
        lines.push_back(int(sheet.number(row, minute::LineNumberSheetColumn)));
    }
    return lines;
}

} // namespace estimatewindow
