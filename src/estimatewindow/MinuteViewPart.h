// The estimate window's minute view: the minute sheet of the open task, its
// lines, its menus, the undo point of its edits and the controls around it.
#pragma once

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/columns/MinutePresentation.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteLineSnapshot.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteToolCommands.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimatewindow/WindowFrame.h"
#include "exchange/excel/MacroWindow.h"
#include "requests/RequestExecution.h"
#include "startup/MinuteSelection.h"
#include "startup/MinuteUndo.h"
#include "startup/WindowSlots.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <exception>
#include <vector>

class QCheckBox;
class QDialog;
class QLabel;
class QScrollBar;
class QTreeWidget;
class QWidget;

namespace calc {
class CalcWindow;
struct CalcContext;
} // namespace calc

namespace minute {
class MinuteInfoPanel;
} // namespace minute

namespace options {
class OptionsWindow;
}

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace estimatewindow {

struct EstimateSession;

class MinuteViewPart : public QObject,
                       public minute::MinuteWindow,
                       public minute::MinuteStoreWindow,
                       public calc::MinuteSheetHost,
                       public columns::PresentationWindow,
                       public environment::MinuteKindLists,
                       public minute::MinuteCommands,
                       public minute::MinuteViewService,
                       public startup::MinuteUndo,
                       public startup::MinuteSelection,
                       public excel::MacroMinute {
    Q_OBJECT

public:
    // `panel` holds the minute sheet's view; `cover` is the window's cover panel.
    // `calc` runs the recalculations, the modal dialogs and the copies of the column sets.
    MinuteViewPart(EstimateSession& session, options::OptionsWindow& options,
                   calc::CalcWindow& calc, QWidget* frame, QWidget* panel, QLabel* cover);
    ~MinuteViewPart() override;

    // The minute totals and current line panel above the minute sheet.
    const minute::MinuteInfoPanel* MinuteInfo() const { return minuteInfo_; }
    QTimer* MTimer2() override { return &mTimer2_; }
    bool UndoPending() const { return undo_.Pending; }
    // A pending undo point, or the lines of a request run in another view.
    bool UndoOffered() const override { return undo_.Pending || !undo_.RunLines.empty(); }
    void ConnectMinuteSheet();

    // --- keys on the minute sheet
    // Minute sheet navigation across tasks (the key is consumed by the caller).
    void NavigateMinuteSheet(int keyCode, int shift);
    void ResetMinuteSelection();
    // The minute sheet's rows: key and line columns, the last row holding content.
    int LastMinuteContentRow() const;

    // --- what the minute build, the store of typed values, the column sets and
    // the column definer read and call of the minute view
    int MinuteSlot() const override;
    sheet::Workbook& MinuteBook() override;
    sheet::Workbook& TaskBook() override;
    dao::Database MinuteDatabase() override;
    minute::MinuteSheetState& MinuteState() override;
    minute::MinuteDisplaySettings MinuteSettings() const override;
    bool TaskNodeExists(int position) const override;
    bool TaskNodeHasChildren(int position) const override;
    int MinuteWindowHeight() const override;
    void EnableMinuteTaskTools(bool enabled) override;
    minute::SubstitutionFields ShownSubstitutes() const override;
    // Puts the minute recordset on the line of the active row (moveDown: the next
    // line row first); false, with its message, on a row that is no minute line.
    bool SetTheMinuteRecordset(bool moveDown) override;
    int GetTheColFromField(int slot) const override;
    void ShowMinuteTotals() override;
    bool& ImageInNoms() override;
    void LayOutMinuteSheet(bool mapOnly) override { BindToODBC(mapOnly); }
    bool InNomenclatureView() const override;
    bool IsSituation() const override;
    bool FormulasBeforeExtended() const override;
    calc::SubstitutionColumns StoredSubstitutionColumns(bool nomenclature) const override;
    void SetStoredQuantityColumn(qint16 column) override;
    minute::SubstitutionFields& FoundSubstitutionFields(bool nomenclature) override
    {
        return FoundSubstitutes[nomenclature ? 1 : 0];
    }

    // --- the undo point
    // Ends the pending undo point (its edits are in the file already); with mode 0
    // in the minute view, begins the next one labelled `text` (the undo tool reads
    // text 143 and it).
    void CommitAndBeginTrans(qint16 mode, const QString& text) override;
    // Undo: puts back the rows the pending undo point changed and lays the minute out
    // again where it stood; outside the minute view, writes back the lines of the last
    // request run.
    void RollBackTheTrans() override;
    // A request run outside the minute view: its lines as they were, offered by the undo tool.
    void KeepRunLinesForUndo(requests::LinesBefore lines);

    // --- opening, layout and closing
    // Recordsets, kind lists and the column set of the minute, when the estimate loads.
    void MinuteEmulateFormLoading();
    // The selection collapsed to the current cell, the window laid out again and the
    // minute recordsets reopened on the open task.
    void ResetAfterModeChange();
    // Lays the minute sheet out (mapOnly: the column map only when a full build is due).
    void BindToODBC(bool mapOnly) override;
    // Rebuilds the minute rows (quickly) or the whole sheet (fully), keeping the position.
    void QuicklyRebindTheODBC() override;
    void RebindMinuteKeepingPosition() override;
    void FullyRebindTheODBC();
    // The minute's kind, currency and rate lists after the environment changed their
    // tables: refilled, the sheet rebuilt when a kind shown in columns was renamed,
    // the open minute recalculated in view M and the current line's task reopened.
    void RememberKindDescriptions(bool hours) override;
    void CheckForBindCols() override;
    void CheckForBindColsInCur() override;
    void CheckForBindColsInHours() override;
    // Shows the open task in the minute's header (figures, owner), selects its node,
    // reads it into the task sheet row and keeps its forced mode and minute cost.
    void EmulateMinuteForm_Activate();
    // Opens the minute of `key`: its totals, its header line marked open. itsWrong:
    // the task's figures are known to be wrong (its totals then wait for a recalculation).
    // openTheHat: the estimate's hat minute, which has no task record and is never
    // recalculated for a header left open.
    void OpenQuotation(const QString& key, bool itsWrong = false, bool openTheHat = false);
    // Recalculates the open task's whole minute through the task recalculation
    // and lays the sheet out again, keeping the place.
    void MinuteRecalcTask() override;
    // Writes the open minute's totals into its header line and, through
    // WriteValidDataInWPR, into its task record, task row and link; giveBackControl
    // also forgets the open task. fromSaving: a save closes it, the estimate's selling
    // prices are not marked for a global recalculation.
    void CloseTheTask(bool giveBackControl, bool fromSaving = false) override;
    // Before a save (true): the minute closed and its recordsets with it, the
    // current cell kept; after it (false): the recordsets again, the same line and column.
    void SaveRestoreSSHContext(bool saveContext);
    // The open minute needs a recalculation: its totals panel says so, the line tools follow.
    void SetMinuteWrong() override;
    void EnterMinuteView(bool openTheHat);
    void LeaveMinuteView();
    // After a click in the tree, the minute view shows the clicked task's minute.
    void FollowTreeInMinute() override;
    // Within the minute view: the open minute closed, its undo point ended, `key`'s opened.
    void SwitchMinuteTo(const QString& key, bool openTheHat) override;
    void OpenHat() override;
    void LayOutMinutePanel(int left, int width, int height);
    // The window's minute state cleared as it unloads, its minute recordset closed.
    void ResetMinuteAsUnload();

    // --- lines and the cursor
    // Puts MinuteRecordset on the line of a minute sheet row: false when the row holds none.
    bool SeekMinuteLineOfRow(int row) override;
    // Makes the task of the active minute line the open one.
    void OpenTaskOfCurrentLine() override;
    // The current line after the minute's cursor moved: the record of its row (of
    // the next task's header line on a row between tasks), whose task becomes the open one.
    void FollowMinuteSelection();
    void F1Book2_StartEdit(QString& editString, int& cancel) override;
    void F1Book2_EndEdit(QString& editString, int& cancel) override;
    void F1Book2_SelChange() override;
    // A value typed into the minute sheet: checked, stored, the line recalculated
    // and shown, the totals refreshed. `text` becomes what the cell keeps.
    void StoreTypedMinuteValue(QString& text) override;
    void ChangeMinuteGroupLevel(bool increment) override;
    // FirstSelLine..LastSelLine: the lines of the whole sheet rows selected, 0 when none.
    void AssignSelLines() override;
    // LastLineInMinute from the open task's last line; unchanged when the seek fails.
    void SetLastLineInMinute() override;
    // MCloneRecordset on the line where MinuteRecordset stands.
    void AssignCloneRecordset();
    // The open minute's total cost, its error flag and its task key.
    void GetSummDataForWPR(double& total, bool& inError, QString& key) const;
    // The key of the first task without sub-tasks in screen order, selected in the tree.
    QString GetFirstMinuteInDevis();
    // Selects the whole rows of the block of lines around the active row of the minute sheet.
    void SelectAllMinute() override;
    // The key of the master task whose minute the linked task `key` copies; empty when it is not linked to another.
    QString MasterTaskOf(const QString& key) override;
    // True, after its message, when the current row is no line of an editable task
    // (a header, a task linked to another, a task another sharing user owns).
    bool OnLineZero() override;
    // 0; 1 when the selection holds a configuration block whole; -1 when it cuts
    // into one or holds a marked line; -2 when the single selected row is a
    // block's own line (its mark "T").
    int OnAconfig() override;
    calc::MinutePosition KeptMinutePosition() const override;
    int CurrentMinuteLine() const override;
    // Deletes `count` lines from `first` and takes their totals off the minute's.
    minute::DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count) override;
    void DefineIfRowsShouldBeShown(bool onlyThisMinute) override;
    // Whether the current row, or every row of a selection of several, lies within one group
    // of minute lines: a group level 1 to 8 with no shallower level after it when the minute
    // has a group-structure column, else the group mark "G" of their lines. Never in view N.
    bool RowIsOnAGroup() override;

    // --- the menus of the minute view
    // The minute Edit menu: 3/24 cut, 4/22 copy, 5/23 paste, 7 insert before,
    // 70 insert after, 8 delete, 9 fill down, 11 glossary, 19 find; other items do nothing.
    void MMnuEditItem_Click(qint16 index) override;
    // The minute File menu: 4 save, 5 save as, 8 print the minute's rows.
    void MMnuFileItem_Click(qint16 index) override;
    // Items of the minute's Calc menu: 3, 4, 5 recalculate keeping the minute
    // position; 9 shows the statistics; 11 the automatic modifications; 12 the
    // anomaly search; 13 carries the current line's values over the estimate.
    void MMnuCalcItem_Click(qint16 index) override;
    // The parameters menu: 8 loads parameters from another estimate; the
    // environment's forwards its items 4, 5, 6 and 8 to the minute's; the
    // estimate window's shows the environment sheet on 1 and forwards the rest
    // as the environment's does.
    void MMnuVentilItem_Click(qint16 index) override;
    void EMnuVentilItem_Click(qint16 index);
    void MnuVentilItem_Click(qint16 index) override;
    // The minute's Help menu: the cell edit cancelled, the item goes to the main window's Help menu.
    void MMnuHelpItem_Click(qint16 index);
    // The minute's Screen menu: 11 shows every minute again, keeping the cursor.
    void MmnuScreenItem_Click(qint16 index) override;
    // Opens the automatic modifications on the scope the caller put in
    // DialogParam3..5; after a request has run every minute is due for recalculation.
    void ModifAutomatique() override;
    void ExtractLinesToNewBase() override;
    void ShowMinutePresentationDialog() override;

    // --- the controls around the minute sheet
    // The minute view's check box that shows the task header, its line scroll bar
    // (over the rows of the current task) and its page scroll bar (resting at 50).
    QCheckBox* SSCheck1 = nullptr;
    // A mouse button on the checked box: the right one switches the kind columns' debug mode.
    void SSCheck1_MouseDown(int button);
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* VScroll2 = nullptr;

private:
    // --- what the interfaces reach of the minute view
    sheet::Workbook& EnvironWorkbook() override;
    bool SwitchingViews() const override;
    minute::MinuteCellEdit& MinuteEdit() override { return minuteEdit_; }
    WindowFrame& Frame() const;
    void RememberCurrentLineValues() override;
    // A line that cannot be recalculated is put back as it was (EditWasCancelled).
    void RecalculateCurrentMinuteLine() override;
    void RecalculateOpenMinute() override { MinuteRecalcTask(); }
    void MarkTaskForRecalculation(const QString& key) override;
    void WriteRecalcInAllWPRRecords() override;
    void AskEnvironmentRefresh() override;
    void RunModal(QDialog& dialog) override;
    void GiveFocusTOActiveControl() override;
    void StartGroupStructureTimer() override;
    // The main window: the estimate windows are disabled while the definer is open.
    QWidget* DialogParent() override;
    void SetStoredSubstitutionColumns(bool nomenclature, const calc::SubstitutionColumns& columns) override;
    void CopyColumnDefinitions(const QString& mode) override;
    void SetNeedToSave() override;
    void LayOutAfterPresentation(bool nomenclature) override;
    QString& SharedPFMFile() override { return sharedPFMFile_; }
    QString EnvironLockString() const override;
    void ShowAllMinutes();
    // The minute's tools: its statistics and searches.
    minute::MinuteToolCommands& Tools() const;
    // The next (offset 1) or previous (-1) row of the minute sheet that is not hidden; the active row when none.
    int GetVisibleRowByOffset(int offset) const;
    void MinuteStepDown();
    void MinuteStepUp();
    void MinutePage(int direction, bool extend);
    void SelectMinuteLinesFromAnchor();
    // Rebuilds the minute sheet from `task` and finds the row of (key, line); 0 when not shown.
    int RebuildMinuteFrom(const QString& task, const QString& key, int line);

    EstimateSession& session_;
    options::OptionsWindow& options_; // the estimate window, for the parameters' load
    calc::CalcWindow& calc_;
    QWidget* frame_;         // the estimate window
    QWidget* panel_;         // the minute panel
    QLabel* cover_;          // the window's cover panel
    sheet::SheetView* view_; // the minute sheet's view

    void ConnectMinuteViewControls();
    // The check box changed: the view laid out again; unchecked, it also ends the kind columns' debug mode.
    void SSCheck1_Click(bool checked);
    // Lays the minute view out in its panel.
    void ReEvaluateMinuteSize();
    // Fits the line scroll bar to the block of rows of the current task.
    void SetMinuteScrollRange();
    void VScroll1_Change(int value);
    void VScroll2_Change(int value);
    struct MinuteScrollState {
        bool RangeUpdating = false; // the line scroll bar is being set: its change is ignored
        int RangeRow = 0;           // the current row when its range was last set
        bool PageBusy = false;      // the page scroll bar's change is at work
    } minuteScroll_;
    minute::MinuteInfoPanel* minuteInfo_ = nullptr;
    QTimer mTimer2_{this}; // opens the task of the clicked minute line

    // --- opening and closing
    void OpenTaskOfLineRow(int row);
    // In view M, the open task's row made current on the estimate sheet shown (text 993 when missing).
    void ShowOpenTaskOnEstimateSheet();
    // Makes `key`, whose lines the sheet shows, the open task.
    void SwitchOpenTaskTo(const QString& key);
    std::array<QString, startup::KindCount> previousKindNames_; // as RememberKindDescriptions found them
    void RebuildAfterKindChange(const std::array<QString, startup::KindCount>& names, bool hours);
    // An opened minute: the first row of a line current, in the column left at the last close.
    void PlaceMinuteCursorAtOpen();
    // The first column from 4 on that is shown and wide; the last column when none is.
    int FirstShownMinuteColumn() const;
    bool TaskDataIsWrong(const QString& key);
    // The task whose minute the tree's selection shows: the selected task, or a
    // chapter's first task without sub-tasks; empty when none.
    QString MinuteKeyOfSelectedTask();
    // The minute of `key` opened and shown in the minute sheet; the hat minute is
    // recalculated once its sheet is built.
    void OpenMinuteInSheet(const QString& key, bool openTheHat);
    // Found definitions of the substitution columns: [0] minute set, [1] nomenclature set.
    std::array<minute::SubstitutionFields, 2> FoundSubstitutes{};
    QString sharedPFMFile_; // SharedPFMFile: the last formula set file used

    // --- the undo point
    // The pending undo point: the undo journal of MyWorkspace and where the minute stood.
    struct UndoPoint {
        bool Pending = false;
        calc::MinutePosition Position;
        QString TaskKey;
        requests::LinesBefore RunLines; // the lines of a request run in another view
    };
    UndoPoint undo_;
    void SetUndoTool(const QString& text);

    // --- cell edits and the line recalculation
    // The minute's selection in the shapes it allows: whole lines, never its first three
    // columns nor its last row; a column heading clicked gives the previous cell back.
    void ShapeMinuteSelection();
    // View N: never the first three columns; the carry-back tool follows the row.
    void FollowNomenclatureSelection();
    // View N: the panel shows the figures of the row under the cursor.
    void ShowNomenclatureRowTotals();
    // The minute cell refuses typing, after its message: a task another sharing user
    // owns, or a column closed to entry.
    bool MinuteCellClosedToEntry();
    // View N: a row without a line, a locked or protected cell, or a quantity multiplied
    // through the tasks refuses typing, after its message.
    bool NomenclatureCellClosedToEntry();
    // With kinds shown in columns: a companion row, a price or time typed outside the kind
    // columns of a run's head, or a kind column on a line whose kinds have none, refuse the edit.
    void CheckEditWithRowsInCols(int& cancel);
    // A shared estimate's task that another user owns, after its message.
    bool TaskOfAnotherSharingUser(const QString& key);
    // A task whose prices are linked to another task's.
    bool TaskLinkedToAnother(const QString& key);
    // The bookkeeping of a cell edit, its undo point and the line kept for a
    // restore; false, after its message, when the row's line cannot be found.
    bool BeginMinuteCellEdit();
    void RestoreCurrentLineValues();
    minute::MinuteCellEdit minuteEdit_;       // the cell edit under way in the minute sheet
    minute::MinuteLineSnapshot lineSnapshot_; // the edited line before the edit
    int lineRecalcDepth_ = 0;                 // line recalculations under way that have not ended normally
    // The line recalculation; a rerun after a failure passes a discount error over in silence.
    void RecalculateMinuteLineOnce(bool rerun);
    void LineRecalculationFailed(const std::exception& error);
    void PutLineBackForRecalculation();

    // --- the Edit menu
    // After a line edit, the selection stretched again over as many visible rows as it had.
    void ReextendMinuteSelection();
    void KeepVisibleSelectedRows(sheet::Sheet& sheet);
    // The number of lines the dialog InsertDeleteLine gives, 0 when cancelled.
    int AskLineCount(const QString& caption);
    void InsertMinuteLines(bool after);
    void DeleteMinuteLinesItem();
    void FillMinuteColumnDownItem();
    void EditSelectedLineValuesItem();
    void CopyMinuteLinesItem(bool cut);
    // Pastes the buffer block `blockKey`; `emptyMessage` when it holds no line.
    void PasteMinuteLinesItem(const QString& blockKey, const QString& emptyMessage);
    // Writes the selected lines as a glossary entry, or inserts an entry at the current line.
    void GlossaryItem();
    // Groups the selected lines for printing, or separates them from their group.
    void PrintGroupItem(bool group);
    // Scales the quantities of the selected lines by a percentage or a new reference quantity.
    void AdjustQuantitiesItem();
    // The lines of the selected rows whose quantity may be adjusted.
    std::vector<int> AdjustableMinuteLines() const;

    // --- the File and Calc menus
    void PrintMinuteRows();
    void SearchMinuteAnomalies();
    void RecalculateKeepingMinutePosition(void (*driver)(calc::CalcWindow&));
    void ModifyMinuteLinesAutomatically();
    // The request window of the kind set in DialogValue8/9; afterwards, when a
    // request has changed lines, every minute is due for recalculation.
    void RunRequestWindow();
    void AfterRequestChanges();
    void CarryMinuteLineOver();
};

} // namespace estimatewindow
