// The estimate window's task structure commands: new task and sub-task,
// delete, cut, copy, paste and renumber. The records change in one
// transaction per command (tasks::TaskStructure); the tree and both sheets
// are then brought in step with them.
#include "estimatewindow/Poste.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/sheet/BlankRows.h"
#include "estimate/tasks/EstimateContent.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatefile/EnvironSheets.h"
#include "estimatefile/TrailingRows.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// Carries out the commands that change the task structure, keeping the records, the tree and the
// two sheets in step. New task, delete and cut change the records first and the rows afterwards;
// paste inserts the rows first, with a backup to go back to, and then the records. Cut and copy
// fill two buffers, a database of records and a workbook of rows, and paste draws on both. When
// rows cannot be changed in place after the records have changed, the display is rebuilt from the
// records. Delete, cut and paste hide the tree and the first view while they work, and Restore
// holds the place to return to.
const QString LineBreak = QStringLiteral("\r\n");
// The estimate workbook as it was before a paste, in the temporary folder.
const QString PasteBackupName = QStringLiteral("BKPBuffr.TMP");

// The buffer database of the main window, in the workspace that opened it.
tasks::TaskStore TaskBufferStore()
{
    return {startup::G().TheWorkspace, database::G().BufferDatabase};
}

} // namespace

// The tree item gives only the position, through its node key; key and label are read from the
// records at that position. With no current item or no open estimate the facts keep their
// defaults. If no record stands at the position, the position is set but key and label are not.
Poste::SelectedTaskFacts Poste::SelectedTask() const
{
    SelectedTaskFacts facts;
    const QTreeWidgetItem* item = catalog_->currentItem();
    if (!item || !isOpen())
        return facts;
    facts.position = tasks::NodePosition(item->data(0, tasks::NodeKeyRole).toString());
    Quietly([&] {
        dao::Recordset r =
            WPRObject.OpenRecordset(QStringLiteral("SELECT WPRIndex, WPRLabel FROM WordProc WHERE WPRPosOnScreen = ?"),
                                    {facts.position}, dao::dbOpenSnapshot);
        if (!r.EOF_()) {
            facts.key = r(0).Value().toString();
            facts.label = r(1).Value().toString();
        }
        r.Close();
    });
    return facts;
}

tasks::TaskStore Poste::EstimateStore()
{
    return {MyWorkspace, WPRObject};
}

void Poste::CloseOpenMinute()
{
    CloseTheTask(true);
    Pump();
}

// Must run while the branch is still in the tree and the sheets, so a cut calls it before touching
// the records. On false the user has been told already and the caller only has to return.
bool Poste::FindBranchRowsForBuffer(int position, tasks::BranchRows& rows)
{
    if (tasks::FindBranchRows(EstimateBook(), Tree, position, Options.FreeBottomLines, rows))
        return true;
    ui::MsgBox(Text(4398), ui::vbCritical, QString());
    return false;
}

// Has to come before the branch's rows are removed, because it copies them out of the estimate
// workbook. A failure is shown here and not passed on to the caller.
void Poste::StoreBranchRowsInBuffer(const tasks::BranchRows& rows)
{
    sheet::Workbook& buffer = tasks::TaskBufferBook();
    try {
        tasks::FillTaskBufferBook(EstimateBook(), rows, buffer);
        buffer.write(G().TempFolder + tasks::SavedBufferBookName);
    } catch (const std::exception& error) {
        ShowStructureFailure(error);
    }
}

// The number shown is that of the database error; an exception of another type shows 0 there,
// followed by its description.
void Poste::ShowStructureFailure(const std::exception& error)
{
    const auto* failure = dynamic_cast<const dao::Error*>(&error);
    ui::MsgBox(Text(1229) + LineBreak + QStringLiteral("     ") + Text(2535) + QStringLiteral("  ") +
                   QString::number(failure ? failure->Number() : 0) + QStringLiteral("  ") + DescribeFailure(error),
               ui::vbCritical);
}

// The way back when rows could not be changed in place: the display is rebuilt from the records,
// so these must already be in their final state. The position is that of the task to select
// afterwards.
void Poste::ResyncAfterStructureChange(int position, int caption)
{
    panel5_->setText(Text(caption));
    // The record the task recordset stood on may be gone.
    Quietly([&] {
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        TaskRecordset.MoveFirst();
    });
    RebuildFromRecords(-1, 0, true);
    SelectAfterStructureChange(position);
}

// Adds the rows of one new task without a full rebuild; on false the caller must rebuild instead.
// The new record has to exist already, since the tree is refilled from TaskRecordset.
// referenceHadChildren must be read before that, because the refilled tree already counts the new
// task.
bool Poste::InsertNewTaskInPlace(int referencePosition, int newPosition, bool subTask, bool referenceHadChildren)
{
    sheet::Workbook& book = EstimateBook();
    // Column 13 of sheet 1 leads from a task's row to its row on sheet 2, and in row 1 it holds
    // the row of the grand total. A link below 3, or one to the grand total itself, gives no task
    // row to insert beside.
    const int grandTotalRow = int(book.sheet(2).number(1, 13));
    const int referenceRow = int(book.sheet(1).number(referencePosition + tasks::TaskSheetFirstRow, 13));
    // The first sub-task of the root goes through a rebuild.
    if (referenceRow < 3 || referenceRow == grandTotalRow || (subTask && referencePosition == 0))
        return false;
    try {
        // The tree is refilled first because the two insertions below look up newPosition in the
        // numbering that includes the new task.
        tasks::KeepingPlace(TaskRecordset, [&] {
            TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            Tree = tasks::FillTaskTree(TaskRecordset);
        });
        {
            // The flag is up only while the item goes in, and returns to its earlier value even if
            // the insertion throws.
            const QScopedValueRollback<bool> syncing(TreeSyncRunning, true);
            tasks::InsertTreeItem(*catalog_, items_, Tree, newPosition);
        }
        tasks::InsertNewTaskRows(book, WPRCloneRecordset, Tree, Settings(),
                                 {referencePosition, newPosition, subTask, referenceHadChildren});
    } catch (const std::exception&) {
        return false; // the rebuild puts the sheets and the tree in step
    }
    SelectAfterStructureChange(newPosition);
    return true;
}

// Brings the tree, the sheets and the current-task fields to one task. The position is clamped to
// the tree: after the last of 12 tasks is deleted, position 11 no longer exists and 10 is
// selected. A closed estimate or an empty tree changes nothing.
void Poste::SelectAfterStructureChange(int position)
{
    if (!isOpen() || Tree.count() == 0)
        return;
    const int p = std::clamp(position, 0, Tree.count() - 1);
    sheet::Workbook& book = EstimateBook();
    RunningRecall = true;
    CurrentTaskPosition = p;
    CurrentTaskSheetRow = p + tasks::TaskSheetFirstRow;
    CurrentBordereauRow = int(book.sheet(1).number(CurrentTaskSheetRow, 13));
    Quietly([&] {
        book.sheet(1).setActiveCell(CurrentTaskSheetRow, std::max(1, book.sheet(1).activeCell().col));
        // Sheet 2 follows only when it is the one showing and the task has a row there. The column
        // stays where it was, but never below 1.
        if (book.currentSheet() == 2 && CurrentBordereauRow >= 3)
            book.sheet(2).setActiveCell(CurrentBordereauRow, std::max(1, book.sheet(2).activeCell().col));
    });
    // Lowered outright, not put back to its earlier value, so a caller that had raised it finds it
    // down after this method. It is also down while ResetTreePosition runs.
    RunningRecall = false;
    ResetTreePosition(-1, 0);
}

// ---------------------------------------------------------------- new tasks

void Poste::NewTask()
{
    CreateTaskCommand(false);
}

void Poste::NewUnderTask()
{
    CreateTaskCommand(true);
}

void Poste::CreateTaskCommand(bool subTask)
{
    // Turns away a second call while the first is still under way, for instance while one of its
    // message boxes keeps events running. The branches below contain no return, so they all reach
    // the line that lowers the flag.
    if (creatingTask_ || !isOpen())
        return;
    creatingTask_ = true;
    const SelectedTaskFacts selected = SelectedTask();
    // A task beside the selected one needs depth 2 or more and a position other than 0. A sub-task
    // needs a parent above depth 8: depth 7 can still take one, depth 8 cannot.
    const int depth = tasks::ReturnIndent(selected.key);
    // An empty key, as when no record was found for the selection, fails this test too.
    if (selected.key.size() != 16) {
        ui::MsgBox(Text(5349), ui::vbExclamation, Text(1862));
    } else if (!subTask && (depth <= 1 || selected.position == 0)) {
        ui::MsgBox(Text(3421), ui::vbExclamation, Text(1862));
    } else if (subTask && depth >= 8) {
        ui::MsgBox(Text(2357), ui::vbExclamation);
    } else {
        if (subTask && TheWhereAmIString == QLatin1String("M"))
            CloseOpenMinute();
        SetNeedToSave();
        NeedEnvirRefresh = true;
        startup::SetGlobalPVIsWrong(*this, true);
        NouvelleTache = !subTask;
        NouvelleSousTache = subTask;
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        // Read before the record is created and the tree refilled; afterwards the parent of a
        // first sub-task would seem to have had children all along.
        const bool hadChildren = Tree.hasChildren(selected.position);
        tasks::NewTaskResult result;
        try {
            result = tasks::CreateTask(EstimateStore(), selected.key, subTask, {Options.TextForNewSTask, Text(2411)});
        } catch (const std::exception& error) {
            // Serves as the silent refusal: neither test below matches it, so no second message
            // appears and no rows are inserted.
            result.refusal = tasks::StructureRefusal::NotATaskKey;
            ShowStructureFailure(error);
        }
        // Reached after a failure as well, since the catch above does not return; the two flags
        // and the pointer are reset either way.
        NouvelleTache = false;
        NouvelleSousTache = false;
        ui::SetMousePointer(ui::MousePointer::Default);
        if (result.refusal == tasks::StructureRefusal::LevelFull)
            ui::MsgBox(Text(3152), ui::vbExclamation, QString());
        else if (result.refusal == tasks::StructureRefusal::None &&
                 !InsertNewTaskInPlace(selected.position, result.position, subTask, hadChildren))
            ResyncAfterStructureChange(result.position, subTask ? 1864 : 1863);
    }
    creatingTask_ = false;
    GiveFocusTOActiveControl();
}

// ---------------------------------------------------------------- delete

void Poste::MnuEditItemKillTask_Click()
{
    F1Book1_SelChange();
    KillTask();
    F1Book1_SelChange();
}

void Poste::KillTask()
{
    const SelectedTaskFacts selected = SelectedTask();
    // The root, at position 0, cannot be deleted.
    if (selected.position <= 0) {
        ui::MsgBox(Text(3431), ui::vbInformation, Text(2118));
        GiveFocusTOActiveControl();
        return;
    }
    if (ui::MsgBox(Text(6835) + QLatin1Char(' ') + selected.label + QLatin1Char(' ') + Text(920),
                   ui::vbQuestion | ui::vbOKCancel, Text(2154)) != ui::vbOK)
        return;
    // Nothing has been changed up to here, so a user who declines keeps the estimate as it was.
    // The minute is closed before the records of its task can go.
    CloseOpenMinute();
    tasks::StructureRefusal refusal = tasks::StructureRefusal::None;
    tasks::RemovalCheck check;
    try {
        // Asked before the deletion: once the branch is gone the records no longer tell whether it
        // was the only sub-task, and that decides what becomes of the parent's rows.
        check = tasks::CheckBranchRemoval(WPRObject, selected.key);
        refusal = tasks::DeleteBranch(EstimateStore(), selected.key);
    } catch (const std::exception& error) {
        ShowStructureFailure(error);
        return;
    }
    if (refusal == tasks::StructureRefusal::Option) {
        ui::MsgBox(Text(4237), ui::vbExclamation, QString());
        return;
    }
    if (refusal != tasks::StructureRefusal::None) {
        ui::MsgBox(Text(3431), ui::vbInformation, Text(2118));
        return;
    }
    // The marks for saving and refreshing are set only once the deletion has gone through; the
    // refusals above leave them alone.
    SetNeedToSave();
    NeedEnvirRefresh = true;
    startup::SetGlobalPVIsWrong(*this, true);
    RemoveRowsOfRemovedBranch(selected.position, check.onlySubTask, 2310);
}

// Second half of delete and cut, called when the records are already gone. There is no way back
// from here, so if the row work fails the sheets are rebuilt from the records and not restored.
void Poste::RemoveRowsOfRemovedBranch(int position, bool onlySubTask, int caption)
{
    // Noted while the branch's rows still exist, because for sheet 2 the row is looked up through
    // column 13 of the task's row.
    NoteSelectionToRestore(position);
    ShowStructureBusy(caption);
    sheet::Workbook& book = EstimateBook();
    const bool failed = !Completes([&] {
        // The tree still holds the removed branch at this point, which is how its rows are found.
        // Refilling the tree first would lose them.
        tasks::RemoveBranchRows(book, Tree, position);
        RefillTreeFromRecords();
        // The parent of an only sub-task is a simple task again.
        if (onlySubTask && position > 1)
            tasks::TurnBackIntoSimpleTask(book, WPRCloneRecordset, Tree, Settings(), position - 1);
    });
    if (failed) {
        EndStructureBusy();
        ResyncAfterStructureChange(position, 2310);
        return;
    }
    // Tells the resync that rows went away, so it skips the font pass and the reindex check that
    // follow a paste. The resync also ends the busy display.
    bool removed = true;
    ResyncTaskSheetAfterChange(removed);
}

// ---------------------------------------------------------------- cut and copy

void Poste::MnuEditItemCut_Click()
{
    bool hasMerded = false;
    CutTheTask(hasMerded);
}

// Raises hasMerded at once and lowers it only when the records have been moved to the buffer, so
// each early return reports a cut that did not happen. The rows are located first, the records are
// cut next, and only then are the rows copied to the buffer and removed from the sheets.
void Poste::CutTheTask(bool& hasMerded)
{
    hasMerded = true;
    const SelectedTaskFacts selected = SelectedTask();
    if (selected.position <= 0) {
        ui::MsgBox(Text(3151), ui::vbExclamation, QString());
        GiveFocusTOActiveControl();
        return;
    }
    tasks::BranchRows rows;
    if (!FindBranchRowsForBuffer(selected.position, rows))
        return;
    CloseOpenMinute();
    tasks::StructureRefusal refusal = tasks::StructureRefusal::None;
    tasks::RemovalCheck check;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    try {
        check = tasks::CheckBranchRemoval(WPRObject, selected.key);
        refusal = tasks::CutBranchToBuffer(EstimateStore(), TaskBufferStore(), selected.key);
    } catch (const std::exception& error) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ShowStructureFailure(error);
        return;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    if (refusal == tasks::StructureRefusal::Option) {
        ui::MsgBox(Text(4237), ui::vbExclamation, QString());
        return;
    }
    if (refusal != tasks::StructureRefusal::None) {
        ui::MsgBox(Text(4242) + CR + CR + Text(6945), ui::vbInformation, Text(2049));
        return;
    }
    hasMerded = false;
    StoreBranchRowsInBuffer(rows);
    SetNeedToSave();
    NeedEnvirRefresh = true;
    RemoveRowsOfRemovedBranch(selected.position, check.onlySubTask, 477);
    WriteRecalcInAllWPRRecords();
    startup::SetGlobalPVIsWrong(*this, true);
}

void Poste::MnuEditItemCopy_Click()
{
    CopyTheTask();
}

// Leaves the estimate's structure as it is and fills only the buffers. Unlike a cut it accepts the
// root, after a question. The rows are stored only when the records were copied, so a failed
// record copy does not replace the buffered rows.
void Poste::CopyTheTask()
{
    const SelectedTaskFacts selected = SelectedTask();
    if (selected.position < 0)
        return;
    if (selected.position == 0 &&
        ui::MsgBox(Text(3835) + CR + CR + Text(1712), ui::vbYesNo | ui::vbQuestion, QString()) != ui::vbYes)
        return;
    tasks::BranchRows rows;
    if (!FindBranchRowsForBuffer(selected.position, rows))
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    try {
        tasks::CopyBranchToBuffer(WPRObject, TaskBufferStore(), selected.key);
    } catch (const std::exception& error) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ShowStructureFailure(error);
        return;
    }
    StoreBranchRowsInBuffer(rows);
    ui::SetMousePointer(ui::MousePointer::Default);
}

// ---------------------------------------------------------------- paste

void Poste::MnuEditItemPaste_Click()
{
    bool hasMerded = false;
    PasteTheTask(hasMerded, 0);
}

// Inserts the rows first and the records second, because the rows can be restored from a backup
// file if the records are then refused. With askOrNot at 0 a dialog asks for the placement;
// another value is taken as the placement itself. hasMerded stays true on each return before the
// records are in.
void Poste::PasteTheTask(bool& hasMerded, int askOrNot)
{
    hasMerded = true;
    const SelectedTaskFacts selected = SelectedTask();
    if (selected.position < 0)
        return;
    if (askOrNot != 0) {
        IndexForPaste = askOrNot;
    } else {
        tasks::PasteTree dialog(this);
        database::RunModal(dialog);
        IndexForPaste = int(dialog.IndexForPaste());
    }
    bool asSubTasks = IndexForPaste == int(tasks::PastePlacement::UnderTask);
    if (IndexForPaste == int(tasks::PastePlacement::AfterTask) && selected.position == 0) {
        ui::MsgBox(Text(3383), ui::vbExclamation);
        GiveFocusTOActiveControl();
        return;
    }
    // A placement other than the two known ones ends the paste here, before the estimate is marked
    // as changed.
    if (!asSubTasks && IndexForPaste != int(tasks::PastePlacement::AfterTask))
        return;
    SetNeedToSave();
    NeedEnvirRefresh = true;
    PastingTasks = true;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    if (asSubTasks)
        CloseOpenMinute();
    int position = selected.position;
    bool failed = false;
    InsertPastedTaskRows(position, asSubTasks, failed);
    tasks::PasteResult result;
    if (failed) {
        // The row step has already shown its own message where it has one; this value leads to the
        // default case below, which returns without another.
        result.refusal = tasks::StructureRefusal::NotATaskKey;
    } else {
        try {
            estimatefile::MarkWorkbooksToBeCalculated(WPRObject);
            result = tasks::PasteBranch(EstimateStore(), database::G().BufferDatabase, selected.key, asSubTasks);
        } catch (const std::exception& error) {
            result.refusal = tasks::StructureRefusal::NotATaskKey;
            // The pasted rows are already in the sheets, so they are taken back, and the tree and
            // the view shown again, before the message appears.
            EndFailedPaste();
            ShowStructureFailure(error);
        }
        // PasteBranch can refuse after the rows have gone in, and the workbook then returns to its
        // backup. An exception has had its restore in the catch above and must not get a second
        // one.
        if (result.refusal != tasks::StructureRefusal::None && result.refusal != tasks::StructureRefusal::NotATaskKey)
            EndFailedPaste();
    }
    PastingTasks = false;
    ui::SetMousePointer(ui::MousePointer::Default);
    switch (result.refusal) {
    case tasks::StructureRefusal::None: break;
    case tasks::StructureRefusal::Root: ui::MsgBox(Text(3148), ui::vbExclamation, QString()); return;
    case tasks::StructureRefusal::EmptyBuffer: ui::MsgBox(Text(4286) + CR + Text(1175), ui::vbExclamation); return;
    case tasks::StructureRefusal::OptionAsSubTasks:
        ui::MsgBox(Text(3147) + CR + CR + Text(1633), ui::vbCritical, QString());
        return;
    case tasks::StructureRefusal::OptionTarget: ui::MsgBox(Text(3149), ui::vbCritical, QString()); return;
    case tasks::StructureRefusal::TooDeep:
        ui::MsgBox(Text(asSubTasks ? 2352 : 2351), ui::vbExclamation, QString());
        return;
    case tasks::StructureRefusal::LevelFull: ui::MsgBox(Text(3152), ui::vbExclamation, QString()); return;
    default: return;
    }
    hasMerded = false;
    startup::SetGlobalPVIsWrong(*this, true);
    ReadPastedTasksIntoTheirRows(result);
    // Left to the end, when the pasted tasks have been through the records, the tree and the
    // sheets.
    if (result.linksBroken)
        ReindexCurrentFile(-1, 0, 0);
}

// Last part of a paste: the rows are in the sheets and the records in the database, and the values
// are now written from one into the other. A failure here rebuilds from the records and leaves the
// backup aside, because the records already contain the pasted tasks.
void Poste::ReadPastedTasksIntoTheirRows(const tasks::PasteResult& result)
{
    const bool failed = !Completes([&] {
        // Must come first: firstPosition and count refer to the numbering that includes the pasted
        // tasks.
        RefillTreeFromRecords();
        ShowPastedTasks(result.firstPosition, result.count);
        tasks::WritePastedTaskValues(EstimateBook(), WPRCloneRecordset, Tree, Settings(), result.firstPosition,
                                     result.count);
    });
    if (failed) {
        EndStructureBusy();
        ResyncAfterStructureChange(result.firstPosition, 1615);
        return;
    }
    bool removed = false;
    ResyncTaskSheetAfterChange(removed);
    ColourParentRowsByDepth();
}

// Puts the buffered rows into the sheets before the paste touches the task records. The failed
// flag goes up first and comes down only after the insertion, so each early return counts as a
// failure. On success the busy display stays on, and the caller must see that it is ended, through
// the resync or through EndFailedPaste.
void Poste::InsertPastedTaskRows(int& w, bool& children, bool& failed)
{
    failed = true;
    PriceState.InternalQTIsOk = false;
    sheet::Workbook& book = EstimateBook();
    const sheet::Workbook& buffer = tasks::TaskBufferBook();
    tasks::PastedRowsTarget target{w, children, FirstBufferedTaskIsOption()};
    NoteSelectionToRestore(w);
    // Checked before the busy display and the backup, so a refusal here needs no restore.
    const tasks::PastedRowsRefusal refusal = tasks::CheckPastedRows(buffer, Tree, target);
    if (refusal != tasks::PastedRowsRefusal::None) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ShowPastedRowsRefusal(refusal);
        WriteSubTotalCaptions();
        return;
    }
    ShowStructureBusy(1615);
    RemoveBottomLinesRightCols(estimatefile::EstimateBookIndex);
    // Written from a copy: the estimate workbook keeps its own file name.
    if (!Completes([&] {
            sheet::Workbook copy;
            copy.copyFrom(book);
            copy.write(G().TempFolder + PasteBackupName);
        })) {
        // Without a copy of the present state there would be nothing to return to, so the
        // insertion is not attempted.
        EndStructureBusy();
        return;
    }
    const auto confirm = [this](const QString& label, int row) {
        return ui::MsgBox(Text(4390) + QStringLiteral(" '") + label + QStringLiteral("' ") + Text(474) +
                              QLatin1Char(' ') + QString::number(row) + QLatin1Char(' ') + Text(1905) + CR + CR +
                              Text(1711),
                          ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, QString()) == ui::vbYes;
    };
    // NoPlace stands until the insertion gives its own answer, so one that breaks off halfway
    // counts as refused. A refusal then reads the backup in again, even a Declined one that shows
    // no message.
    tasks::PastedRowsRefusal placed = tasks::PastedRowsRefusal::NoPlace;
    Quietly([&] { placed = tasks::InsertPastedRows(book, buffer, Tree, Settings(), target, confirm); });
    if (placed != tasks::PastedRowsRefusal::None) {
        ShowPastedRowsRefusal(placed);
        EndFailedPaste();
        WriteSubTotalCaptions();
        return;
    }
    failed = false;
    if (TaskSheetHasMarks)
        Quietly([&] { estimatefile::StoreSheetsInEnvironTable(WPRObject, EnvironStore(), true); });
    WriteSubTotalCaptions();
}

// Looks at the first buffered task in screen order. Flags 1 and 3 count as an option, 0 and 2 do
// not, and an empty buffer gives false.
bool Poste::FirstBufferedTaskIsOption()
{
    bool option = false;
    Quietly([&] {
        dao::Recordset r = database::G().BufferDatabase.OpenRecordset(
            QStringLiteral("SELECT WPRIsAnOption FROM WordProc ORDER BY WPRPosOnScreen"), {}, dao::dbOpenSnapshot);
        if (!r.EOF_()) {
            const int flag = r(0).Value().toInt();
            option = flag == 1 || flag == 3;
        }
        r.Close();
    });
    return option;
}

void Poste::ShowPastedRowsRefusal(tasks::PastedRowsRefusal refusal)
{
    switch (refusal) {
    case tasks::PastedRowsRefusal::BesideRoot: ui::MsgBox(Text(3148), ui::vbExclamation, QString()); break;
    case tasks::PastedRowsRefusal::OptionAsChildren:
        ui::MsgBox(Text(3147) + CR + CR + Text(1633), ui::vbCritical, QString());
        break;
    case tasks::PastedRowsRefusal::EmptyBuffer: ui::MsgBox(Text(4285), ui::vbCritical, QString()); break;
    case tasks::PastedRowsRefusal::OptionTarget: ui::MsgBox(Text(3149), ui::vbCritical, QString()); break;
    case tasks::PastedRowsRefusal::NoPlace: ui::MsgBox(Text(4401), ui::vbCritical, QString()); break;
    case tasks::PastedRowsRefusal::TooManyRows: ui::MsgBox(Text(6737), ui::vbCritical, QString()); break;
    // Both stay silent: the first is no refusal, and the second is the user's own answer.
    case tasks::PastedRowsRefusal::None:
    case tasks::PastedRowsRefusal::Declined: break;
    }
}

// Call it only after InsertPastedTaskRows has written the backup for the current paste. The file
// has the same name each time, so it is that write that makes it match.
void Poste::RestoreWorkbookAfterFailedPaste()
{
    Quietly([&] {
        sheet::Workbook saved;
        saved.read(G().TempFolder + PasteBackupName);
        EstimateBook().takeOver(saved);
    });
}

// The workbook comes back first, so that the row noted before the paste again means the same task
// when the selection is restored.
void Poste::EndFailedPaste()
{
    RestoreWorkbookAfterFailedPaste();
    EndStructureBusy();
    SelectRestoredPlace(false);
}

// ---------------------------------------------------------------- resynchronising

void Poste::NoteSelectionToRestore(int position)
{
    // Runs before rows are inserted or removed. Only the sheet and the column come from the active
    // cell; the row is that of the given task. On sheet 1 it is the position plus the first task
    // row, on sheet 2 the row that column 13 leads to.
    sheet::Workbook& book = EstimateBook();
    Restore.SheetToRestore = book.currentSheet();
    Restore.ColumnToRestore = std::max(1, book.current().activeCell().col);
    Restore.RowToRestore = position + tasks::TaskSheetFirstRow;
    if (Restore.SheetToRestore == 2)
        Restore.RowToRestore = int(book.sheet(1).number(Restore.RowToRestore, 13));
}

// Hides and disables the tree and the first view, so the user neither sees nor edits them while
// they are half changed. Calls do not nest: a single EndStructureBusy lifts the state however
// often it was set.
void Poste::ShowStructureBusy(int caption)
{
    RunningRecall = true;
    catalog_->setEnabled(false);
    catalog_->hide();
    views_[0]->setEnabled(false);
    views_[0]->hide();
    panel5_->setText(Text(caption));
    panel5_->show();
    panel5_->raise();
    SetWindowBusy(true);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
}

// Each path that follows ShowStructureBusy has to come through here, or the tree and the first
// view stay hidden and disabled.
void Poste::EndStructureBusy()
{
    catalog_->show();
    views_[0]->show();
    panel5_->hide();
    SetWindowBusy(false);
    catalog_->setEnabled(true);
    views_[0]->setEnabled(true);
    RunningRecall = false;
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Poste::RefillTreeFromRecords()
{
    // The branches open before stay open: tasks keep their keys through a structure change.
    QSet<QString> opened;
    // The keys are collected before the refill, since positions do not survive it: when a branch
    // of 3 tasks at position 5 goes, the former position 8 becomes 5. items_ and Tree.nodes are
    // read side by side, index for index, within the shorter of the two.
    for (size_t i = 0; i < items_.size() && i < Tree.nodes.size(); ++i)
        if (items_[i] && items_[i]->isExpanded())
            opened.insert(Tree.nodes[i].key);
    tasks::KeepingPlace(TaskRecordset, [&] {
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        FillTreeOrFail(false);
    });
    const QScopedValueRollback syncing(TreeSyncRunning, true);
    for (size_t i = 0; i < items_.size() && i < Tree.nodes.size(); ++i)
        if (items_[i] && items_[i]->childCount() > 0)
            items_[i]->setExpanded(opened.contains(Tree.nodes[i].key));
}

// Opens the parents above each pasted task, so that all of them can be seen. With firstPosition 4
// and count 3 it visits positions 4, 5 and 6, and passes over one that has no tree item. The climb
// ends at the first parent already open. A pasted task with sub-tasks is opened too, as their
// parent.
void Poste::ShowPastedTasks(int firstPosition, int count)
{
    const QScopedValueRollback syncing(TreeSyncRunning, true);
    for (int position = firstPosition; position < firstPosition + count; ++position)
        if (QTreeWidgetItem* item = tasks::FindTreeItem(*catalog_, position))
            for (QTreeWidgetItem* parent = item->parent(); parent && !parent->isExpanded(); parent = parent->parent())
                parent->setExpanded(true);
}

// Returns to the sheet and cell noted by NoteSelectionToRestore and finds the task they belong to.
// On sheet 1 that is the row less the first task row; on sheet 2 it has to be searched for.
void Poste::SelectRestoredPlace(bool removed)
{
    sheet::Workbook& book = EstimateBook();
    int row = Restore.RowToRestore;
    if (removed)
        row = std::max(row, tasks::TaskSheetFirstRow);
    int position = row - tasks::TaskSheetFirstRow;
    if (Restore.SheetToRestore == 2) {
        // The task whose block holds the row.
        const sheet::Sheet& bordereau = book.sheet(2);
        position = 0;
        // Climbs to the nearest row with text in column 10 and takes the position from its column
        // 11. From row 41, with column 10 empty in 41 and 40 but filled in 39, the position is
        // read in row 39. If no such row turns up, the position stays 0, the root.
        for (int r = row; r >= tasks::TaskSheetFirstRow; --r)
            if (!bordereau.text(r, 10).trimmed().isEmpty()) {
                position = int(bordereau.number(r, 11));
                break;
            }
    }
    Quietly([&] {
        book.setCurrentSheet(Restore.SheetToRestore);
        book.current().setActiveCell(std::max(row, 1), Restore.ColumnToRestore);
    });
    // Moves the active cell on to the task's own row but keeps the column set just above, so the
    // noted column survives.
    SelectAfterStructureChange(position);
}

// Common last step of delete, cut and paste: it recalculates, rewrites keys and row formulas,
// restores the selection and ends the busy display. The tree must have been refilled before,
// because its count sets how many rows get formulas. With removed false, after a paste, fonts are
// assigned again and a reindex may follow.
void Poste::ResyncTaskSheetAfterChange(bool& removed)
{
    sheet::Workbook& book = EstimateBook();
    RunningRecall = true;
    Quietly([&] {
        book.recalcAll();
        const int last = book.sheet(2).lastRow();
        // With SetRowManual on, the row heights are left alone. Otherwise rows 3 to the last are
        // fitted and the blank ones hidden; rows 1 and 2 are not touched.
        if (!SetRowManual && last >= 3) {
            book.setCurrentSheet(2);
            book.sheet(2).autoFitRows(3, last);
            sheetcommands::HideBlankRows(book, Options.GlobalInterligne, 3, last);
        }
        book.setCurrentSheet(1);
        tasks::WriteTaskKeysAndPositions(book.sheet(1), WPRCloneRecordset);
        if (!removed) {
            X_AssignFontsAndAlignment();
            book.setCurrentSheet(1);
        }
        int first = tasks::TaskSheetFirstRow;
        // With 12 tasks the last row is the first one plus 11. An empty tree puts it before the
        // first, and the formulas are then skipped.
        int lastTask = Tree.count() + tasks::TaskSheetFirstRow - 1;
        if (lastTask >= first)
            WriteTaskRowFormulas(first, lastTask);
        // Repeated because the formulas were written after the first recalculation.
        book.recalcAll();
    });
    SelectRestoredPlace(removed);
    // Concerns pastes only: the buffer workbook asks for the reindex through a mark in row 1,
    // column 3 of its first sheet.
    if (!removed && tasks::TaskBufferBook().sheet(1).text(1, 3) == tasks::ReindexMark)
        ReindexCurrentFile(-1, 0, -1);
    EndStructureBusy();
    startup::SetGlobalPVIsWrong(*this, GlobalPVIsWrong);
    ResetTreePosition(-1, 0);
    GiveFocusTOActiveControl();
}

// ---------------------------------------------------------------- renumber and check

void Poste::Renumerote()
{
    const QString question = Text(1095) + LineBreak + Text(6837) + LineBreak + Text(6171) + QLatin1Char(' ') +
                             LineBreak + QLatin1Char(' ') + Text(551) + QLatin1Char(' ') + Options.TextForNewTask +
                             LineBreak + QLatin1Char(' ') + Text(552) + QLatin1Char(' ') + Options.TextForNewSTask +
                             LineBreak + LineBreak + Text(6109);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(1122)) == ui::vbYes) {
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        // 0 means success. A refusal by RenumberTaskLabels becomes 3021 and a database error gives
        // its own number; the message pads it to six digits, so 3021 appears as 003021.
        int failure = 0;
        try {
            if (!tasks::RenumberTaskLabels(EstimateStore(), Options.TextForNewTask, Options.TextForNewSTask))
                failure = 3021;
        } catch (const dao::Error& error) {
            failure = error.Number();
        }
        ui::SetMousePointer(ui::MousePointer::Default);
        if (failure != 0) {
            ui::MsgBox(Text(6576) + LineBreak + Text(3188) + CR + CR + Text(2538) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(failure, 6, 10, QLatin1Char('0')),
                       ui::vbExclamation, QString());
            return;
        }
        ReindexCurrentFile(-1, 0, -1);
    }
    WriteSubTotalCaptions();
}

// Returns true when the sheet and the tree disagree. False can also mean that no estimate is open,
// so it does not prove that a comparison was made. With silent set the message is dropped but the
// result is the same.
bool Poste::CheckBordereauMatchesTree(bool silent)
{
    if (!isOpen())
        return false;
    // The earlier value is kept and put back, so a check made while the flag is already up does
    // not lower it for its caller.
    const bool running = RunningRecall;
    RunningRecall = true;
    const tasks::BordereauCheck check = tasks::CheckBordereauMatchesTree(EstimateBook(), TaskRecordset, Tree);
    RunningRecall = running;
    if (check.mismatch && !silent)
        ui::MsgBox(Text(4069) + LineBreak + Text(4236) + QStringLiteral(" [ ") + check.description +
                       QStringLiteral(" ] ") + Text(2597) + LineBreak + LineBreak + Text(5742),
                   ui::vbCritical, QString());
    return check.mismatch;
}

} // namespace estimatewindow
