// The estimate window's task tree, the task records behind it, the structure
// commands (new, delete, cut, copy, paste, renumber) and the reindex.
#pragma once

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimatefile/EnvironSheets.h"
#include "estimatewindow/TaskTreeService.h"
#include "estimatewindow/WindowFrame.h"
#include "options/OptionsWindow.h"
#include "startup/WindowServices.h"

#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <exception>
#include <vector>

class QEvent;
class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QVariant;
class QWidget;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace estimatewindow {

struct EstimateSession;
struct SelectedTaskFacts;
struct KeptLayout;

// The frame's widgets the tree, the records and the reindex work on.
struct TasksWidgets {
    QTreeWidget* catalog;
    std::vector<QTreeWidgetItem*>& items; // tree items by position
    const std::array<sheet::SheetView*, 3>& views;
    QLabel* panel5;  // cover panel
    QWidget* panel2; // minute panel
    QWidget* panel3; // environment panel
    QFrame* frame1;  // splitter of the task view
    QFrame* frame5;  // splitter of the bordereau view
    QFrame* frame4;  // progress box
    QLabel* label2;
    QLabel* label3;
};

class TasksPart : public QObject,
                  public tasks::TaskCommands,
                  public startup::TaskRecordsService,
                  public TaskTreeService,
                  public options::OptionsTaskRecords {
public:
    TasksPart(EstimateSession& session, WindowFrame& windowFrame, QWidget* frame,
              const TasksWidgets& widgets);

    // --- task tree and records
    void ReadInformation(int mode) override;
    void WriteInformation();
    void ReloadingTree() override;
    void TraceCatalog(int commentTree);
    void ResetTreePosition(int forceChange, int passAway) override;
    void SyncTreeWithHiddenRows(int makeSheet1, int expandAll);
    void X_CollapseExpandSpreadSheet(int firstLineCollapsed, int lastLineCollapsed, int expand);
    void DevelopTheTask();
    void MnuEditItemDevelop_Click() override { DevelopTheTask(); }
    QString GetNextLeafTaskKey(const QString& key) override;
    QString GetPreviousLeafTaskKey(const QString& key) override;
    void WriteRecalcInAllWPRRecords() override;
    // A closed minute's cost total into its task's record and row, and its
    // unit price into the tasks of its link (the master's total for a linked task).
    // A failure of the link's statement goes to the caller (dao::Error).
    void WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong) override;
    // Records the bordereau block holding `row` into its task's row format string
    // (`bookmark`: the task key, or "XXXCHECKXXX" to find it from the row).
    void X_RecInWPRMemo(int row, QString& bookmark) override;
    void WriteTaskDescription(const QString& text);
    // Writes every task back through its description (after the shared fonts changed).
    void ReplacePolice();
    // --- tree and records
    // The box of a failed tree fill or task table read (number, description);
    // the 32001 failure (no node at the parent's depth) has its own text.
    struct FailureMessage {
        QString text;
        int style = 0;
        QString title;
    };
    static FailureMessage TreeFillFailureMessage(const std::exception& error);
    void ConnectCatalog();
    // The tree, its viewport, the splitters beside it and the workbooks, whose events the window watches.
    std::vector<QObject*> CatalogEventSources() const;
    void CatalogEvent(QObject* watched, QEvent* event);
    // Events of the tree and of the splitter bars beside it.
    void Catalog_GotFocus();
    void Catalog_MouseDown(Qt::MouseButton button, const QPoint& at);
    void Catalog_MouseUp();
    void Catalog_MouseMove(Qt::MouseButtons buttons, const QPoint& at);
    void MTimer1_Timer();
    // Stops the tip's delay and hides and empties the note box: no tip is due.
    void HideTreeTip();
    void Frame3_DblClick();
    void F1Book1_SelChange();
    void RefreshSheetSelection() override { F1Book1_SelChange(); }
    void ForgetNomenclatureBranch() override;
    QString TreeTipText;           // the hover tip of the tree, shown by MTimer1
    int TreeTipLeft = -1;
    int TreeTipTop = -1;            // twips; -1 when no tip is due
    bool TreeMouseDownFlag = false; // the next task read follows a press in the tree

    // --- reindex
    void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override;
    void MnuDataItem_Click(qint16& index) override;
    void ShowProgress(bool visible) override;
    // The reindex after its save offer: the tree, the minutes' bookkeeping and the workbook.
    void RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild);

    // --- task structure commands (new, delete, cut, copy, paste, renumber)
    void NewTask() override;
    void NewUnderTask() override;
    void MnuEditItemKillTask_Click() override;
    void MnuEditItemCut_Click() override;
    void MnuEditItemCopy_Click() override;
    void MnuEditItemPaste_Click() override;
    void ShowNomenclatureBranchChooser() override;
    void Renumerote() override;
    bool StructureIsLocked() const override;
    bool CheckBordereauMatchesTree(bool silent) override;
    void KillTask();
    void CutTheTask(bool& hasMerded);
    void CopyTheTask();
    // `askOrNot` 0 asks the placement (PasteTree), 1 or 2 gives it.
    void PasteTheTask(bool& hasMerded, int askOrNot);
    int IndexForPaste = 0; // the placement of the last paste: 1 after the task, 2 under it, 3 none
    // The buffered rows put in both sheets for a paste at the task at position
    // `w` (as its sub-tasks when `children`); `failed` when refused or failed,
    // the workbook then as it was. The window stays busy until the resync.
    void InsertPastedTaskRows(int& w, bool& children, bool& failed);
    // After a paste, or a cut or a delete (`removed`): keys, positions and
    // formulas of the task rows written again, the selection put back, the
    // window given back to the user.
    void ResyncTaskSheetAfterChange(bool& removed);
    void RestoreWorkbookAfterFailedPaste();
    // The place selected again after a paste, a cut or a delete.
    struct SelectionToRestore {
        int SheetToRestore = 1;
        int RowToRestore = 3;
        int ColumnToRestore = 1;
    } Restore;
    SelectedTaskFacts SelectedTask() const override;
    // The selected tree node's text, as the tree shows it (empty when none).
    QString SelectedNodeText() const;
    // The estimate's and the buffer's files with their workspaces.
    tasks::TaskStore EstimateStore() override;
    void KeepPastePlacement(int placement) override { IndexForPaste = placement; }
    void KeepHeadedLeaves(QSet<QString> keys) override { headedLeaves_ = std::move(keys); }
    void CloseOpenMinute();

private:
    EstimateSession& session_;
    WindowFrame& windowFrame_;
    QWidget* frame_;
    QTreeWidget* catalog_;
    std::vector<QTreeWidgetItem*>& items_;
    const std::array<sheet::SheetView*, 3>& views_;
    QLabel* panel5_;
    QWidget* panel2_;
    QWidget* panel3_;
    QFrame* frame1_;
    QFrame* frame5_;
    QFrame* frame4_;
    QLabel* label2_;
    QLabel* label3_;

    void Catalog_NodeClick(QTreeWidgetItem* item);
    void Catalog_Expand(QTreeWidgetItem* item, bool expand);
    void SetTaskTools(const QVariant& byTotal, const QVariant& forced, int option, bool root);
    QTimer mTimer1_{this}; // the hover tip's delay
    bool treeKeyPending_ = false;
    // The task sheet ends with its last task: a move below it (Return on the last
    // task, a click under it) stays on the last task shown.
    void KeepActiveRowOnTasks();

    void SetHeaderTexts();
    void RepairMinutes();
    void MarkPendingMinuteWorkbooks();
    // The reindex from its progress box to its restored layout; false when the estimate was closed.
    // `alwaysRebuild`: the estimate workbook is rebuilt even when no leaf was walked.
    bool RebuildKeepingLayout(int fromOrder, int keepHidden, KeptLayout& layout, bool alwaysRebuild);
    bool leafMetInLastReindex_ = false;
    // The minutes' workbooks wait to be marked for calculation: the open's
    // rebuild marks them with the minute repair, or where the repair fails or
    // does not run.
    bool minuteMarksPending_ = false;
    // Leaves whose minute line 0 was given its header with its mark by the last write of the
    // tree, taken by the next minute repair.
    QSet<QString> headedLeaves_;

    void CreateTaskCommand(bool subTask);
    // The sheets and the tree follow the records again after a structure change,
    // under the cover panel's text `caption`; the task at `position` (the last
    // one when beyond) is then selected.
    void ResyncAfterStructureChange(int position, int caption);
    // A new leaf task after the leaf task at `referencePosition`: its rows are
    // inserted in both sheets and the tree filled again; false when the case
    // asks for a rebuild or the insertion failed (the rebuild then follows).
    bool InsertNewTaskInPlace(int referencePosition, int newPosition, bool subTask, bool referenceHadChildren);
    void SelectAfterStructureChange(int position);
    // The rows of the branch at `position` for the buffer workbook; false (said)
    // when its option rows are not after the bordereau's main part.
    bool FindBranchRowsForBuffer(int position, tasks::BranchRows& rows);
    // The buffer workbook takes the branch's rows, once its records are in the
    // buffer database, and is saved to SavBuffr.TMP.
    void StoreBranchRowsInBuffer(const tasks::BranchRows& rows);
    void ShowStructureFailure(const std::exception& error);
    // The rows of a deleted or cut branch leave the sheets; the parent of an
    // only sub-task turns back into a simple task.
    void RemoveRowsOfRemovedBranch(int position, bool onlySubTask, int caption);
    void ReadPastedTasksIntoTheirRows(const tasks::PasteResult& result);
    bool FirstBufferedTaskIsOption();
    void ShowPastedRowsRefusal(tasks::PastedRowsRefusal refusal);
    void EndFailedPaste();
    void NoteSelectionToRestore(int position);
    void SelectRestoredPlace(bool removed);
    // The cover panel with text `caption` over the hidden tree and sheets, the windows disabled.
    void ShowStructureBusy(int caption);
    void EndStructureBusy();
    // The tree read again from the records, its open branches kept open.
    void RefillTreeFromRecords();
    // Opens the branches holding the pasted tasks at `firstPosition` onwards.
    void ShowPastedTasks(int firstPosition, int count);
    bool creatingTask_ = false;
};

} // namespace estimatewindow
