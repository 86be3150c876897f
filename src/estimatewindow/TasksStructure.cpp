// The estimate window's task structure commands: new task and sub-task,
// delete, cut, copy, paste and renumber. The records change in one
// transaction per command (tasks::TaskStructure); the tree and both sheets
// are then brought in step with them.
#include "estimatewindow/TasksPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/sheet/BlankRows.h"
#include "estimate/tasks/EstimateContent.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatefile/EnvironSheets.h"
#include "estimatefile/TrailingRows.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/SheetLayoutService.h"
#include "exchange/excel/MacroWindow.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QLabel>
#include <QTreeWidget>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// The estimate workbook as it was before a paste, in the temporary folder.
const QString PasteBackupName = QStringLiteral("BKPBuffr.TMP");
// Captions of the cover panel while a task or sub-task is made.
constexpr int NewTaskCaption = 1863;
constexpr int NewSubTaskCaption = 1864;

// The buffer database of the main window, in the workspace that opened it.
tasks::TaskStore TaskBufferStore()
{
    return {startup::G().TheWorkspace, database::G().BufferDatabase};
}

} // namespace

// Gives an empty string when the tree has no current item.
QString TasksPart::SelectedNodeText() const
{
    const QTreeWidgetItem* item = catalog_->currentItem();
    return item ? item->text(0) : QString();
}

// Returns the unchanged defaults of SelectedTaskFacts when no item is current or no estimate is
// open. When an item is current but the query finds no record, position is filled while key and
// label keep their defaults, so callers that need the record have to test the key as well as the
// position.
SelectedTaskFacts TasksPart::SelectedTask() const
{
    SelectedTaskFacts facts;
    const QTreeWidgetItem* item = catalog_->currentItem();
    if (!item || !session_.isOpen())
        return facts;
    // The position comes from the tree item, while key and label are then looked up by that
    // position in WordProc. The tree must therefore agree with WPRPosOnScreen when a command
    // starts, or the facts describe another task.
    facts.position = tasks::NodePosition(item->data(0, tasks::NodeKeyRole).toString());
    Quietly([&] {
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRIndex, WPRLabel FROM WordProc WHERE WPRPosOnScreen = ?"), {facts.position},
            dao::dbOpenSnapshot);
        if (!r.EOF_()) {
            facts.key = r(0).Value().toString();
            facts.label = r(1).Value().toString();
        }
        r.Close();
    });
    return facts;
}

tasks::TaskStore TasksPart::EstimateStore()
{
    return {session_.MyWorkspace, session_.WPRObject};
}

void TasksPart::CloseOpenMinute()
{
    minute::MinuteViewOf(*session_.Window).CloseTheTask(true);
    Pump();
}

// Looks up where the branch lies in the sheets, using the tree as it is now. Cut and copy call it
// before they touch any record, so a branch whose rows cannot be found ends the command with a
// message and nothing changed.
bool TasksPart::FindBranchRowsForBuffer(int position, tasks::BranchRows& rows)
{
    if (tasks::FindBranchRows(windowFrame_.EstimateBook(), session_.Tree, position, session_.Options.FreeBottomLines,
                              rows))
        return true;
    ui::MsgBox(Text(4398), ui::vbCritical, QString());
    return false;
}

// Copies the branch's rows into the buffer workbook and saves that in the temporary folder. The
// rows must still stand where FindBranchRowsForBuffer found them, which is why a cut calls this
// before the rows are taken out. A failure is shown here and not passed on to the caller.
void TasksPart::StoreBranchRowsInBuffer(const tasks::BranchRows& rows)
{
    sheet::Workbook& buffer = tasks::TaskBufferBook();
    try {
        tasks::FillTaskBufferBook(windowFrame_.EstimateBook(), rows, buffer);
        buffer.write(G().TempFolder + tasks::SavedBufferBookName);
    } catch (const std::exception& error) {
        ShowStructureFailure(error);
    }
}

void TasksPart::ShowStructureFailure(const std::exception& error)
{
    // Only a database error carries a number; for any other exception the message shows 0 and
    // relies on the description.
    const auto* failure = dynamic_cast<const dao::Error*>(&error);
    ui::MsgBox(Text(1229) + LineBreak + QStringLiteral("     ") + Text(2535) + QStringLiteral("  ") +
                   QString::number(failure ? failure->Number() : 0) + QStringLiteral("  ") + DescribeFailure(error),
               ui::vbCritical);
}

// The slow way back to a consistent window: everything is rebuilt from the records, then the
// position is selected. The commands fall back on it when changing the tree and sheets in place
// did not work, since by then the records have already changed.
void TasksPart::ResyncAfterStructureChange(int position, int caption)
{
    panel5_->setText(Text(caption));
    // The record the task recordset stood on may be gone.
    Quietly([&] {
        session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        session_.TaskRecordset.MoveFirst();
    });
    RebuildFromRecords(-1, 0, true);
    SelectAfterStructureChange(position);
}

// Adds the new task's tree item and sheet rows without a rebuild. The record must already exist.
// False tells the caller to run ResyncAfterStructureChange instead; true means that the new task
// is also selected.
bool TasksPart::InsertNewTaskInPlace(int referencePosition, int newPosition, bool subTask, bool referenceHadChildren)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    // Row 1, column 13 of sheet 2 holds the row of the grand total. In sheet 1, column 13 holds
    // for a task the row of sheet 2 where it stands, and a task's own row is its position plus
    // TaskSheetFirstRow.
    const int grandTotalRow = int(book.sheet(2).number(1, 13));
    const int referenceRow = int(book.sheet(1).number(referencePosition + tasks::TaskSheetFirstRow, 13));
    // The first sub-task of the root goes through a rebuild.
    if (referenceRow < 3 || referenceRow == grandTotalRow || (subTask && referencePosition == 0))
        return false;
    try {
        // The tree is filled again from the records first, because the item and row insertions
        // below both look up newPosition in it. KeepingPlace surrounds the refill because it moves
        // through the shared task recordset.
        tasks::KeepingPlace(session_.TaskRecordset, [&] {
            session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            session_.Tree = tasks::FillTaskTree(session_.TaskRecordset);
        });
        {
            // The flag goes back to its earlier value at the end of the block, also when the
            // insertion throws and the rebuild takes over.
            const QScopedValueRollback<bool> syncing(session_.TreeSyncRunning, true);
            tasks::InsertTreeItem(*catalog_, items_, session_.Tree, newPosition);
        }
        tasks::InsertNewTaskRows(book, session_.WPRCloneRecordset, session_.Tree,
                                 SheetBuildOf(*session_.Window).Settings(),
                                 {referencePosition, newPosition, subTask, referenceHadChildren});
    } catch (const std::exception&) {
        return false; // the rebuild puts the sheets and the tree in step
    }
    SelectAfterStructureChange(newPosition);
    return true;
}

// Makes the task at this position current in the session, in both sheets and in the tree. It does
// nothing for a closed estimate or an empty tree, and leaves RunningRecall false whatever it was
// on entry.
void TasksPart::SelectAfterStructureChange(int position)
{
    if (!session_.isOpen() || session_.Tree.count() == 0)
        return;
    // After a removal the old position may lie past the end. With 5 tasks left, position 5 becomes
    // 4, the last one.
    const int p = std::clamp(position, 0, session_.Tree.count() - 1);
    sheet::Workbook& book = windowFrame_.EstimateBook();
    session_.RunningRecall = true;
    session_.CurrentTaskPosition = p;
    session_.CurrentTaskSheetRow = p + tasks::TaskSheetFirstRow;
    session_.CurrentBordereauRow = int(book.sheet(1).number(session_.CurrentTaskSheetRow, 13));
    Quietly([&] {
        // The column of the active cell is kept, with 1 as the lowest value, so only the row
        // moves.
        book.sheet(1).setActiveCell(session_.CurrentTaskSheetRow, std::max(1, book.sheet(1).activeCell().col));
        // The cursor of sheet 2 moves only while that sheet is shown and the task has a row there;
        // its task rows start at 3.
        if (book.currentSheet() == 2 && session_.CurrentBordereauRow >= 3)
            book.sheet(2).setActiveCell(session_.CurrentBordereauRow, std::max(1, book.sheet(2).activeCell().col));
    });
    session_.RunningRecall = false;
    ResetTreePosition(-1, 0);
}

// ---------------------------------------------------------------- new tasks

void TasksPart::NewTask()
{
    CreateTaskCommand(false);
}

void TasksPart::NewUnderTask()
{
    CreateTaskCommand(true);
}

// Makes a task after the selected one, or a sub-task below it. The record is created first, then
// shown in place, and the full rebuild is used only when that fails. The checks are chained rather
// than returning early, so that the cover panel and creatingTask_ are reset at the end whichever
// branch was taken.
void TasksPart::CreateTaskCommand(bool subTask)
{
    // A second call that arrives while the first is still at work, for instance during one of its
    // message boxes, ends here.
    if (creatingTask_ || !session_.isOpen())
        return;
    creatingTask_ = true;
    // On the bordereau the sheet stays covered while the task is made.
    const bool covered = windowFrame_.EstimateBook().currentSheet() == 2;
    if (covered) {
        views_[0]->hide();
        panel5_->setText(Text(subTask ? NewSubTaskCaption : NewTaskCaption));
        panel5_->show();
        panel5_->raise();
        panel5_->repaint();
    }
    const SelectedTaskFacts selected = SelectedTask();
    const int depth = tasks::ReturnIndent(selected.key);
    // The length of the key is tested before the depth computed from it is used, so an empty or
    // incomplete key gets its own message.
    if (selected.key.size() != 16) {
        ui::MsgBox(Text(5349), ui::vbExclamation, Text(1862));
    } else if (!subTask && (depth <= 1 || selected.position == 0)) {
        // The root has no place beside it, so a plain task needs a selected task deeper than level
        // 1 and not at position 0.
        ui::MsgBox(Text(3421), ui::vbExclamation, Text(1862));
    } else if (subTask && depth >= 8) {
        ui::MsgBox(Text(2357), ui::vbExclamation);
    } else {
        if (subTask && session_.Window->TheWhereAmIString == QLatin1String("M"))
            CloseOpenMinute();
        session_.Window->SetNeedToSave();
        session_.Window->NeedEnvirRefresh = true;
        startup::SetGlobalPVIsWrong(*session_.Window, true);
        session_.NouvelleTache = !subTask;
        session_.NouvelleSousTache = subTask;
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        // Must be read before the task is created and shown, because InsertNewTaskInPlace replaces
        // session_.Tree and the selected task would then already count the new sub-task.
        const bool hadChildren = session_.Tree.hasChildren(selected.position);
        tasks::NewTaskResult result;
        try {
            result = tasks::CreateTask(EstimateStore(), selected.key, subTask,
                                       {session_.Options.TextForNewSTask, Text(2411)});
        } catch (const std::exception& error) {
            // The result would otherwise keep its default refusal. This value matches neither test
            // below, so after the failure message nothing else is shown and the sheets are left
            // alone.
            result.refusal = tasks::StructureRefusal::NotATaskKey;
            ShowStructureFailure(error);
        }
        session_.NouvelleTache = false;
        session_.NouvelleSousTache = false;
        ui::SetMousePointer(ui::MousePointer::Default);
        // The in-place insertion runs as part of this condition, and only when the record was
        // created. Its false answer is what leads to the rebuild.
        if (result.refusal == tasks::StructureRefusal::LevelFull)
            ui::MsgBox(Text(3152), ui::vbExclamation, QString());
        else if (result.refusal == tasks::StructureRefusal::None &&
                 !InsertNewTaskInPlace(selected.position, result.position, subTask, hadChildren))
            ResyncAfterStructureChange(result.position, subTask ? NewSubTaskCaption : NewTaskCaption);
    }
    if (covered) {
        panel5_->hide();
        views_[0]->show();
    }
    creatingTask_ = false;
    session_.Window->GiveFocusTOActiveControl();
}

// ---------------------------------------------------------------- delete

void TasksPart::MnuEditItemKillTask_Click()
{
    F1Book1_SelChange();
    KillTask();
    F1Book1_SelChange();
}

// Deletes the selected branch after a confirmation. The records go first; only when that succeeded
// is the estimate marked as changed and are the rows and tree items removed, so a refusal or an
// error leaves the sheets as they were.
void TasksPart::KillTask()
{
    const SelectedTaskFacts selected = SelectedTask();
    // Covers both no usable selection and the root at position 0, which cannot be deleted.
    if (selected.position <= 0) {
        ui::MsgBox(Text(3431), ui::vbInformation, Text(2118));
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    if (ui::MsgBox(Text(6835) + QLatin1Char(' ') + selected.label + QLatin1Char(' ') + Text(920),
                   ui::vbQuestion | ui::vbOKCancel, Text(2154)) != ui::vbOK)
        return;
    CloseOpenMinute();
    tasks::StructureRefusal refusal = tasks::StructureRefusal::None;
    tasks::RemovalCheck check;
    try {
        // Asked before the deletion, while the branch is still among its neighbours: afterwards
        // the records no longer tell whether it was its parent's only sub-task.
        check = tasks::CheckBranchRemoval(session_.WPRObject, selected.key);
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
    session_.Window->SetNeedToSave();
    session_.Window->NeedEnvirRefresh = true;
    startup::SetGlobalPVIsWrong(*session_.Window, true);
    RemoveRowsOfRemovedBranch(selected.position, check.onlySubTask, 2310);
}

// Brings sheets and tree in step after the branch's records are gone. The position is the one the
// branch had before the removal. Used by both delete and cut.
void TasksPart::RemoveRowsOfRemovedBranch(int position, bool onlySubTask, int caption)
{
    NoteSelectionToRestore(position);
    ShowStructureBusy(caption);
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const bool failed = !Completes([&] {
        // session_.Tree still describes the branch at this point, and that is how its rows are
        // found. The refill has to come after it, since it drops the branch from the tree.
        tasks::RemoveBranchRows(book, session_.Tree, position);
        RefillTreeFromRecords();
        // The parent of an only sub-task is a simple task again.
        if (onlySubTask && position > 1)
            tasks::TurnBackIntoSimpleTask(book, session_.WPRCloneRecordset, session_.Tree,
                                          SheetBuildOf(*session_.Window).Settings(), position - 1);
    });
    if (failed) {
        EndStructureBusy();
        ResyncAfterStructureChange(position, 2310);
        return;
    }
    // Also ends the busy state that ShowStructureBusy began.
    bool removed = true;
    ResyncTaskSheetAfterChange(removed);
}

// ---------------------------------------------------------------- cut and copy

void TasksPart::MnuEditItemCut_Click()
{
    bool hasMerded = false;
    CutTheTask(hasMerded);
}

// hasMerded tells the caller about failure: it is true from the start and becomes false only once
// the branch is in the buffer and out of the estimate's records.
void TasksPart::CutTheTask(bool& hasMerded)
{
    hasMerded = true;
    const SelectedTaskFacts selected = SelectedTask();
    if (selected.position <= 0) {
        ui::MsgBox(Text(3151), ui::vbExclamation, QString());
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    tasks::BranchRows rows;
    // Done before the cut, while tree and sheets still contain the branch.
    if (!FindBranchRowsForBuffer(selected.position, rows))
        return;
    CloseOpenMinute();
    tasks::StructureRefusal refusal = tasks::StructureRefusal::None;
    tasks::RemovalCheck check;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    try {
        check = tasks::CheckBranchRemoval(session_.WPRObject, selected.key);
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
    // The rows go to the buffer workbook before RemoveRowsOfRemovedBranch takes them out of the
    // estimate; in the other order the found row numbers would point at different tasks.
    StoreBranchRowsInBuffer(rows);
    session_.Window->SetNeedToSave();
    session_.Window->NeedEnvirRefresh = true;
    RemoveRowsOfRemovedBranch(selected.position, check.onlySubTask, 477);
    WriteRecalcInAllWPRRecords();
    startup::SetGlobalPVIsWrong(*session_.Window, true);
}

void TasksPart::MnuEditItemCopy_Click()
{
    CopyTheTask();
}

// Copies the branch's records and its rows to the buffer and leaves the estimate unchanged, so
// nothing is marked for saving. Unlike a cut, it accepts the root, after asking.
void TasksPart::CopyTheTask()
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
        tasks::CopyBranchToBuffer(session_.WPRObject, TaskBufferStore(), selected.key);
    } catch (const std::exception& error) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ShowStructureFailure(error);
        return;
    }
    StoreBranchRowsInBuffer(rows);
    ui::SetMousePointer(ui::MousePointer::Default);
}

// ---------------------------------------------------------------- paste

void TasksPart::MnuEditItemPaste_Click()
{
    bool hasMerded = false;
    PasteTheTask(hasMerded, 0);
}

// Pastes the buffer beside or under the selected task. The rows are inserted first and the records
// second; when the records are refused, the workbook is put back from its backup. As in
// CutTheTask, hasMerded stays true until the paste has succeeded. With askOrNot at 0 the user
// chooses the placement in a dialog; any other value is taken as the placement itself.
void TasksPart::PasteTheTask(bool& hasMerded, int askOrNot)
{
    hasMerded = true;
    const SelectedTaskFacts selected = SelectedTask();
    if (selected.position < 0)
        return;
    if (askOrNot != 0) {
        IndexForPaste = askOrNot;
    } else {
        tasks::PasteTree dialog(frame_);
        database::RunModal(dialog);
        IndexForPaste = int(dialog.IndexForPaste());
    }
    bool asSubTasks = IndexForPaste == int(tasks::PastePlacement::UnderTask);
    if (IndexForPaste == int(tasks::PastePlacement::AfterTask) && selected.position == 0) {
        ui::MsgBox(Text(3383), ui::vbExclamation);
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // Any other value, such as a dialog left without a choice, ends the command before anything
    // has changed.
    if (!asSubTasks && IndexForPaste != int(tasks::PastePlacement::AfterTask))
        return;
    session_.Window->SetNeedToSave();
    session_.Window->NeedEnvirRefresh = true;
    session_.PastingTasks = true;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    if (asSubTasks)
        CloseOpenMinute();
    int position = selected.position;
    bool failed = false;
    InsertPastedTaskRows(position, asSubTasks, failed);
    tasks::PasteResult result;
    if (failed) {
        // InsertPastedTaskRows has already dealt with its own refusal. This value falls to the
        // default case of the switch below, which returns without a second message.
        result.refusal = tasks::StructureRefusal::NotATaskKey;
    } else {
        try {
            estimatefile::MarkWorkbooksToBeCalculated(session_.WPRObject);
            // The key is the one read before the rows were inserted; the records have not moved
            // yet, so it still names the selected task.
            result = tasks::PasteBranch(EstimateStore(), database::G().BufferDatabase, selected.key, asSubTasks);
        } catch (const std::exception& error) {
            result.refusal = tasks::StructureRefusal::NotATaskKey;
            // The rows are already in the sheets but their records are not, so the workbook goes
            // back to its backup before the message appears.
            EndFailedPaste();
            ShowStructureFailure(error);
        }
        if (result.refusal != tasks::StructureRefusal::None && result.refusal != tasks::StructureRefusal::NotATaskKey)
            EndFailedPaste();
    }
    session_.PastingTasks = false;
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
    startup::SetGlobalPVIsWrong(*session_.Window, true);
    ReadPastedTasksIntoTheirRows(result);
    // Runs last, when the pasted tasks already have their rows and values.
    if (result.linksBroken)
        ReindexCurrentFile(-1, 0, 0);
}

// Shows the pasted records in the rows that InsertPastedTaskRows made for them. The tree is
// refilled first because both later steps find the tasks by their new positions in it.
void TasksPart::ReadPastedTasksIntoTheirRows(const tasks::PasteResult& result)
{
    const bool failed = !Completes([&] {
        RefillTreeFromRecords();
        ShowPastedTasks(result.firstPosition, result.count);
        tasks::WritePastedTaskValues(windowFrame_.EstimateBook(), session_.WPRCloneRecordset, session_.Tree,
                                     SheetBuildOf(*session_.Window).Settings(), result.firstPosition, result.count);
    });
    if (failed) {
        EndStructureBusy();
        ResyncAfterStructureChange(result.firstPosition, 1615);
        return;
    }
    // False asks for the steps a removal does not need, such as assigning fonts and checking the
    // buffer's reindex mark.
    bool removed = false;
    ResyncTaskSheetAfterChange(removed);
    SheetBuildOf(*session_.Window).ColourParentRowsByDepth();
}

// Makes room in the sheets for the buffered tasks before any record is pasted. failed is set at
// the start and cleared only when the rows are in place, so every early return reports failure. On
// success the window stays busy and covered; ResyncTaskSheetAfterChange or EndFailedPaste ends
// that later.
void TasksPart::InsertPastedTaskRows(int& w, bool& children, bool& failed)
{
    failed = true;
    session_.PriceState.InternalQTIsOk = false;
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const sheet::Workbook& buffer = tasks::TaskBufferBook();
    tasks::PastedRowsTarget target{w, children, FirstBufferedTaskIsOption()};
    NoteSelectionToRestore(w);
    // This first check comes before the workbook is touched, so a refusal here needs neither a
    // restore nor an end to the busy state.
    const tasks::PastedRowsRefusal refusal = tasks::CheckPastedRows(buffer, session_.Tree, target);
    if (refusal != tasks::PastedRowsRefusal::None) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ShowPastedRowsRefusal(refusal);
        SheetBuildOf(*session_.Window).WriteSubTotalCaptions();
        return;
    }
    ShowStructureBusy(1615);
    // The trimming comes before the backup, so a restored workbook is the trimmed one.
    session_.Window->Find<excel::WorkbookTrimming>()->RemoveBottomLinesRightCols(estimatefile::EstimateBookIndex);
    // Written from a copy: the estimate workbook keeps its own file name.
    if (!Completes([&] {
            sheet::Workbook copy;
            copy.copyFrom(book);
            copy.write(G().TempFolder + PasteBackupName);
        })) {
        EndStructureBusy();
        return;
    }
    // Asks about one row, named by its label and number. No is the default button, and any answer
    // but Yes counts as a refusal.
    const auto confirm = [this](const QString& label, int row) {
        return ui::MsgBox(Text(4390) + QStringLiteral(" '") + label + QStringLiteral("' ") + Text(474) +
                              QLatin1Char(' ') + QString::number(row) + QLatin1Char(' ') + Text(1905) + CR + CR +
                              Text(1711),
                          ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, QString()) == ui::vbYes;
    };
    // This value stands until InsertPastedRows returns its own, so an insertion that does not
    // finish is treated as refused and the backup is restored.
    tasks::PastedRowsRefusal placed = tasks::PastedRowsRefusal::NoPlace;
    Quietly([&] {
        placed = tasks::InsertPastedRows(book, buffer, session_.Tree, SheetBuildOf(*session_.Window).Settings(), target,
                                         confirm);
    });
    if (placed != tasks::PastedRowsRefusal::None) {
        ShowPastedRowsRefusal(placed);
        // The insertion may have changed rows before it was refused, so here, unlike after the
        // first check, the workbook is read back.
        EndFailedPaste();
        SheetBuildOf(*session_.Window).WriteSubTotalCaptions();
        return;
    }
    failed = false;
    if (session_.TaskSheetHasMarks)
        Quietly(
            [&] { estimatefile::StoreSheetsInEnvironTable(session_.WPRObject, windowFrame_.EnvironStore(), true); });
    SheetBuildOf(*session_.Window).WriteSubTotalCaptions();
}

// Looks only at the first buffered task in screen order, which is the top of the copied branch.
// Flags 1 and 3 count as an option, other values do not; an empty buffer gives false.
bool TasksPart::FirstBufferedTaskIsOption()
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

void TasksPart::ShowPastedRowsRefusal(tasks::PastedRowsRefusal refusal)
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
    case tasks::PastedRowsRefusal::None:
    // The user has just answered No to the question, so no message follows.
    case tasks::PastedRowsRefusal::Declined: break;
    }
}

// Needs the backup file that InsertPastedTaskRows writes; its callers get here only after that
// write was completed. The contents are taken over into the existing workbook object, so the
// window frame keeps working with the same one.
void TasksPart::RestoreWorkbookAfterFailedPaste()
{
    Quietly([&] {
        sheet::Workbook& book = windowFrame_.EstimateBook();
        sheet::Workbook saved;
        saved.setFormatSettings(book.formatSettings()); // the user's separators, as the book had them
        saved.read(G().TempFolder + PasteBackupName);
        book.takeOver(saved);
    });
}

// The workbook is restored first, because SelectRestoredPlace reads the rows of the restored
// sheets to find the task to select.
void TasksPart::EndFailedPaste()
{
    RestoreWorkbookAfterFailedPaste();
    EndStructureBusy();
    SelectRestoredPlace(false);
}

// ---------------------------------------------------------------- resynchronising

void TasksPart::NoteSelectionToRestore(int position)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    Restore.SheetToRestore = book.currentSheet();
    Restore.ColumnToRestore = std::max(1, book.current().activeCell().col);
    Restore.RowToRestore = position + tasks::TaskSheetFirstRow;
    if (Restore.SheetToRestore == 2)
        Restore.RowToRestore = int(book.sheet(1).number(Restore.RowToRestore, 13));
}

// Hides and disables the tree and the sheet behind a caption and sets RunningRecall. It must be
// matched by EndStructureBusy on every path, failures included, or the window stays covered. The
// calls are not counted: one end undoes any number of starts.
void TasksPart::ShowStructureBusy(int caption)
{
    session_.RunningRecall = true;
    catalog_->setEnabled(false);
    catalog_->hide();
    views_[0]->setEnabled(false);
    views_[0]->hide();
    panel5_->setText(Text(caption));
    panel5_->show();
    panel5_->raise();
    windowFrame_.SetWindowBusy(true);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
}

void TasksPart::EndStructureBusy()
{
    catalog_->show();
    views_[0]->show();
    panel5_->hide();
    windowFrame_.SetWindowBusy(false);
    catalog_->setEnabled(true);
    views_[0]->setEnabled(true);
    session_.RunningRecall = false;
    ui::SetMousePointer(ui::MousePointer::Default);
}

void TasksPart::RefillTreeFromRecords()
{
    // The branches open before stay open: tasks keep their keys through a structure change.
    QSet<QString> opened;
    // items_ and the tree's nodes run in parallel, one index for each position. Both sizes are
    // tested because the two lists may differ in length during a change.
    for (size_t i = 0; i < items_.size() && i < session_.Tree.nodes.size(); ++i)
        if (items_[i] && items_[i]->isExpanded())
            opened.insert(session_.Tree.nodes[i].key);
    tasks::KeepingPlace(session_.TaskRecordset, [&] {
        session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        windowFrame_.FillTreeOrFail(false);
    });
    const QScopedValueRollback syncing(session_.TreeSyncRunning, true);
    // The items are new after the refill, so the positions may have shifted and the open state is
    // matched by key. Items without children are skipped, and a parent whose key was not noted is
    // closed.
    for (size_t i = 0; i < items_.size() && i < session_.Tree.nodes.size(); ++i)
        if (items_[i] && items_[i]->childCount() > 0)
            items_[i]->setExpanded(opened.contains(session_.Tree.nodes[i].key));
}

void TasksPart::ShowPastedTasks(int firstPosition, int count)
{
    const QScopedValueRollback syncing(session_.TreeSyncRunning, true);
    // With firstPosition 5 and count 3 this visits 5, 6 and 7 and opens closed parents above each,
    // so that the pasted tasks can be seen.
    for (int position = firstPosition; position < firstPosition + count; ++position)
        if (QTreeWidgetItem* item = tasks::FindTreeItem(*catalog_, position))
            for (QTreeWidgetItem* parent = item->parent(); parent && !parent->isExpanded(); parent = parent->parent())
                parent->setExpanded(true);
}

// Returns to the place noted by NoteSelectionToRestore, which must have run in the same command.
// On the task sheet the position follows directly from the row; on sheet 2 it has to be searched
// for.
void TasksPart::SelectRestoredPlace(bool removed)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    int row = Restore.RowToRestore;
    if (removed)
        row = std::max(row, tasks::TaskSheetFirstRow);
    int position = row - tasks::TaskSheetFirstRow;
    if (Restore.SheetToRestore == 2) {
        // The task whose block holds the row.
        const sheet::Sheet& bordereau = book.sheet(2);
        position = 0;
        // Climbs from the row to the nearest one with text in column 10 and takes the position
        // from column 11 there. From row 20, with the nearest such text in row 17 and a 6 in
        // column 11, the position is 6. If none is found, it stays 0, the root.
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
    SelectAfterStructureChange(position);
}

// The last step of delete, cut and paste once the rows and the tree agree: it recalculates,
// rewrites keys, positions and formulas, restores the selection and ends the busy state. removed
// is true after a delete or cut.
void TasksPart::ResyncTaskSheetAfterChange(bool& removed)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    session_.RunningRecall = true;
    Quietly([&] {
        book.recalcAll();
        const int last = book.sheet(2).lastRow();
        // Row heights that the user sets by hand are left alone, and the rows above 3 are never
        // fitted.
        if (!session_.SetRowManual && last >= 3) {
            book.setCurrentSheet(2);
            book.sheet(2).autoFitRows(3, last);
            sheetcommands::HideBlankRows(book, session_.Options.GlobalInterligne, 3, last);
        }
        book.setCurrentSheet(1);
        tasks::WriteTaskKeysAndPositions(book.sheet(1), session_.WPRCloneRecordset);
        if (!removed) {
            SheetBuildOf(*session_.Window).X_AssignFontsAndAlignment();
            book.setCurrentSheet(1);
        }
        int first = tasks::TaskSheetFirstRow;
        // With 12 tasks the last row is TaskSheetFirstRow + 11. With none it falls below the first
        // row and the formulas are skipped.
        int lastTask = session_.Tree.count() + tasks::TaskSheetFirstRow - 1;
        if (lastTask >= first)
            SheetBuildOf(*session_.Window).WriteTaskRowFormulas(first, lastTask);
        // The formulas were written after the first calculation, so their results need this second
        // one.
        book.recalcAll();
    });
    // The steps above switch between sheets and leave sheet 1 current; this brings back the sheet
    // the user was on.
    SelectRestoredPlace(removed);
    // The buffer workbook itself carries the request for a reindex, in row 1, column 3 of its
    // first sheet. After a removal it is not looked at, since nothing from the buffer came into
    // the estimate.
    if (!removed && tasks::TaskBufferBook().sheet(1).text(1, 3) == tasks::ReindexMark)
        ReindexCurrentFile(-1, 0, -1);
    EndStructureBusy();
    startup::SetGlobalPVIsWrong(*session_.Window, session_.Window->GlobalPVIsWrong);
    ResetTreePosition(-1, 0);
    session_.Window->GiveFocusTOActiveControl();
}

// ---------------------------------------------------------------- renumber and check

void TasksPart::Renumerote()
{
    const QString question = Text(1095) + LineBreak + Text(6837) + LineBreak + Text(6171) + QLatin1Char(' ') +
                             LineBreak + QLatin1Char(' ') + Text(551) + QLatin1Char(' ') +
                             session_.Options.TextForNewTask + LineBreak + QLatin1Char(' ') + Text(552) +
                             QLatin1Char(' ') + session_.Options.TextForNewSTask + LineBreak + LineBreak + Text(6109);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(1122)) == ui::vbYes) {
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        int failure = 0;
        try {
            if (!tasks::RenumberTaskLabels(EstimateStore(), session_.Options.TextForNewTask,
                                           session_.Options.TextForNewSTask))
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
    SheetBuildOf(*session_.Window).WriteSubTotalCaptions();
}

bool TasksPart::StructureIsLocked() const
{
    return session_.Options.LockTheStructure;
}

// The result is true when the bordereau and the tree do not match, and false when they do or when
// no estimate is open. silent suppresses only the message, not the result.
bool TasksPart::CheckBordereauMatchesTree(bool silent)
{
    if (!session_.isOpen())
        return false;
    // The earlier value is put back afterwards, so the check can also run in the middle of a
    // recall without ending it.
    const bool running = session_.RunningRecall;
    session_.RunningRecall = true;
    const tasks::BordereauCheck check =
        tasks::CheckBordereauMatchesTree(windowFrame_.EstimateBook(), session_.TaskRecordset, session_.Tree);
    session_.RunningRecall = running;
    if (check.mismatch && !silent)
        ui::MsgBox(Text(4069) + LineBreak + Text(4236) + QStringLiteral(" [ ") + check.description +
                       QStringLiteral(" ] ") + Text(2597) + LineBreak + LineBreak + Text(5742),
                   ui::vbCritical, QString());
    return check.mismatch;
}

} // namespace estimatewindow
