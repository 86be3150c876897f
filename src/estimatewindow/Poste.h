// The estimate window: one open estimate's task tree, estimate workbook (task
// sheet and bordereau), views, layout, reindex and close.
#pragma once

#include "estimate/bordereau/PricingCommands.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/VatRows.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/Simulations.h"
#include "estimate/columns/MinutePresentation.h"
#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteLineSnapshot.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/minute/ProgressPercentage.h"
#include "estimate/sheet/FreeArea.h"
#include "estimate/sheet/SheetCommands.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/BookmarksPart.h"
#include "estimatewindow/EnvironmentPart.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/MinuteToolsPart.h"
#include "estimatewindow/StatementsPart.h"
#include "estimatewindow/TasksPart.h"
#include "estimatewindow/PrintPart.h"
#include "estimatewindow/SheetLayoutPart.h"
#include "estimatewindow/PricingPart.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/Sharing.h"
#include "options/OptionsWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"
#include "startup/WindowSlots.h"
#include "toolbars/EstimateToolState.h"

#include <QDateTime>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTreeWidgetItem;

namespace toolbar {
class ToolBarModel;
}

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace minute {
class MinuteInfoPanel;
} // namespace minute

namespace estimatewindow {

class Poste : public QWidget,
              public startup::EstimateWindowBase,
              public tasks::TaskCommands,
              public bordereau::PricingCommands,
              public minute::MinuteCommands,
              public environment::EnvironmentCommands,
              public sheetcommands::SheetCommands,
              public EstimateSession,
              public estimatefile::EstimateFileWindow,
              public toolbars::ToolStateWindow,
              public bordereau::PricingWindow,
              public options::OptionsWindow,
              public environment::EnvironmentWindow,
              public minute::MinuteWindow,
              public minute::MinuteStoreWindow,
              public calc::MinuteSheetHost,
              public calc::CalcWindow,
              public calc::ScenarioWindow,
              public columns::PresentationWindow,
              public BookmarksHost,
              public StatementsHost,
              public TasksHost,
              public minute::ProgressPercentageWindow,
              public minute::FixForcedPricesWindow,
              public estimatefile::SharingWindow,
              public MinuteToolsHost,
              public EnvironmentHost,
              public SheetLayoutHost,
              public PrintHost,
              public PricingHost {
    Q_OBJECT

public:
    explicit Poste(QWidget* parent = nullptr);
    ~Poste() override;

    // The parts of the window.
    BookmarksPart& Bookmarks() { return *bookmarks_; }
    StatementsPart& Statements() { return *statements_; }
    TasksPart& Tasks() { return *tasks_; }

    // --- controls
    QTreeWidget* Catalog() const override { return catalog_; }
    sheet::SheetView* F1Book1(int index) const override;
    QWidget* SSPanel5() const override;
    sheet::Workbook& EstimateBook() const override;
    QTabBar* TabStrip1() const { return tabStrip_; }
    PricingPart& Prices() { return *pricing_; }

    // --- opening, views, layout
    void EmulateFormLoading();
    void MenuStrip(const QString& letter) override;
    void Form_Resize() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void GiveFocusTOActiveControl() override;
    void SetNeedToSave() override;
    void MnuFileItem_Click(qint16& index) override;
    // Commits the pending undo transaction; with mode 0 in the minute view, begins
    // the next one labelled `text` (the undo tool reads text 143 and it).
    void CommitAndBeginTrans(qint16 mode, const QString& text) override;
    // Undo: rolls the pending transaction back and lays the minute out again where it stood.
    void RollBackTheTrans() override;
    bool UndoPending() const { return undo_.Pending; }
    // --- views and layout
    // The tab strips' click (1: the view strip, by its selected tab), focus and keys: the
    // strip always shows the current view and never keeps the focus.
    void TabStrip1_Click(int index);
    void TabStrip1_GotFocus(int index);
    // Presses the alignment tool of the current cell's horizontal alignment (bordereau or environment).
    void UpdateAlignmentButtons() override;
    // --- forwarded to SheetLayoutPart
    void TheToolFormat(const QString& code) override { sheetLayout_->TheToolFormat(code); }
    void ToolAlign(qint16 index) override { sheetLayout_->ToolAlign(index); }
    void ToolFormatCell(qint16 code) override { sheetLayout_->ToolFormatCell(code); }
    void RowHeight() override { sheetLayout_->RowHeight(); }
    void AutoRowSettings(bool manual) override { sheetLayout_->AutoRowSettings(manual); }
    void SetInterligne() override { sheetLayout_->SetInterligne(); }
    void FreesPanesToggle() override { sheetLayout_->FreesPanesToggle(); }
    void TheSheetGrid() override { sheetLayout_->TheSheetGrid(); }
    void ShowFreezeArea() override { sheetLayout_->ShowFreezeArea(); }
    void SetTheFontsMenu(qint16 kind, bool forAlignment) override { sheetLayout_->SetTheFontsMenu(kind, forAlignment); }
    void ShowDepthStyles() override { sheetLayout_->ShowDepthStyles(); }
    void AssignSpecCols() override { sheetLayout_->AssignSpecCols(); }
    void InsertSpecialCols() override { sheetLayout_->InsertSpecialCols(); }
    void InsertSpecialColumn(startup::MergeColumn kind, bool fromMainMenu) override
    {
        sheetLayout_->InsertSpecialColumn(kind, fromMainMenu);
    }
    void GotoMnu_Click() override { sheetLayout_->GotoMnu_Click(); }
    void NameMnu_Click() override { sheetLayout_->NameMnu_Click(); }
    void SheetShowGridLines(qint16 show) override { sheetLayout_->SheetShowGridLines(show); }
    void SetStabilo(qint16 color, qint16 icon) override { sheetLayout_->SetStabilo(color, icon); }
    void ApplyHighlighterMark() override { sheetLayout_->ApplyHighlighterMark(); }
    void MinuteSetFont(qint16 italic, qint16 bold, qint16 underline) override
    {
        sheetLayout_->MinuteSetFont(italic, bold, underline);
    }
    void MinShowGridLines(qint16 show) override { sheetLayout_->MinShowGridLines(show); }
    void ShowScenarioAndShareColumns() override { sheetLayout_->ShowScenarioAndShareColumns(); }
    // --- sheet layout and printing
    SheetLayoutPart& SheetLayout() { return *sheetLayout_; }
    PrintPart& Printing() { return *print_; }
    // The main window and this one above all others for a second, then the focus back to the view.
    void GiveFocusToOtherWindow();
    void Form_LostFocus();
    // The status band of view B (Frame10 with Label4): a click explains a computed cell's content.
    void Frame10_Click();
    QLabel* Frame10() const override { return frame10_; }
    bool CaptionPanelPinned = false; // a command keeps the caption panel shown through view switches

    // --- task tree and records
    void MnuEditItemDevelop_Click() override { tasks_->DevelopTheTask(); }
    QLabel* MText2() const { return mText2_; }
    // The minute totals and current line panel above the minute sheet.
    const minute::MinuteInfoPanel* MinuteInfo() const { return minuteInfo_; }

    // --- estimate sheet

    bool Offers(startup::WindowCommand command) const override;
    bool DefaultArticleBase(int& directory, QString& fileName) const override;
    bool InsertingFromBOQ() const override { return Minute.InsertingFromBOQ; }
    bool ClosesArticleWindowAfterInsert() const override;
    QString DatabaseLanguage() const override { return Options.TheDatabaseLanguage; }
    bool CancelCheckRecord15mn() override;
    // The File commands: close with the save question, save, save under another name.
    void CloseByFileCommand() override;
    bool SaveByFileCommand() override;
    void SaveAsByFileCommand() override;
    void ResetPosteAsUnload();


    // --- task structure commands
    bool StructureIsLocked() const override { return Options.LockTheStructure; }

    // What the options load and save need of this window.
    estimatefile::EstimateWindowLink OptionsLink() override;

    // --- what the save and the close of the estimate files need
    startup::EstimateWindowBase& Base() override { return *this; }
    QWidget* Widget() override { return this; }
    // The options with the window values they store brought up to date.
    estimatefile::EstimateOptions& WindowOptions() override;
    estimatefile::EnvironStoreWindow EnvironStore() override;
    // --- what the options dialog needs
    void TakeWindowValuesFromOptions() override;
    tasks::TaskRecordsets& TaskRecordsOfWindow() override { return *this; }
    void RepaintSheets() override;
    // The options dialog on the page of DialogValue10, then the window laid out anew.
    void OptionMenu() override;
    bool& NeedToSaveFlag() override { return NeedToSave; }
    bool& AddAMessageToSaveFlag() override { return AddAMessageToSave; }
    bool& QuittingFlag() override { return Quitting; }
    QDateTime& LastSaveTimeValue() override { return LastSaveTime; }
    estimatefile::EstimateFiles& SessionFiles() override { return Files; }
    dao::Database EstimateDatabase() override { return WPRObject; }
    void SaveRestoreContext(bool close) override;
    void CloseDatabaseForQuit() override;
    bool IsTaskCollapsed(int position) const override;
    int TaskNodeCount() const override { return int(items_.size()); }
    void ReindexAfterRepair() override { tasks_->ReindexCurrentFile(-1, -1, 0); }

    // --- environment workbook (view E)
    estimatefile::EstimateOptions& EnvironOptions() override { return Options; }
    dao::Workspace& EstimateWorkspace() override { return MyWorkspace; }
    sheet::Workbook& EnvironWorkbook() override { return *Workbooks[1]; }
    bool& RecordEnvironSheetFlag() override { return RecordEnvironSheet; }
    bool& UnloadIsOverFlag() override { return UnloadIsOver; }
    sheet::Workbook* BillWorkbook() override { return Workbooks[0].get(); }
    environment::EnvironmentState& EnvironState() override { return Environment; }
    environment::EnvironmentWindow& EnvironmentOfWindow() override { return *this; }
    // Combo1: the time units and currencies of the labour page, the master currency of the currency page.
    QComboBox* Combo1() const override { return combo1_; }
    // The environment sheet's selection change: the selection kept in the shape its
    // page allows, the check and list boxes of free pages named, then the cell box.
    void EnvironSheet_SelChange() override;
    // The environment view: its workbook, controls, menus and tools.
    EnvironmentPart& EnvironmentView() { return *environment_; }
    // --- forwarded to EnvironmentPart
    QTabBar* EnvironTabs() const override { return environment_->EnvironTabs(); }
    bool EnvironWorkbookShown() override { return environment_->EnvironWorkbookShown(); }
    void NeedAnEnvironRefresh(bool setMe) override { environment_->NeedAnEnvironRefresh(setMe); }
    void ECboModeCheck() override { environment_->ECboModeCheck(); }
    void GoDirectlyToEnviron(qint16 page) override { environment_->GoDirectlyToEnviron(page); }
    void RepairEnvironFromMaster() override { environment_->RepairEnvironFromMaster(); }
    void DefineIterations() override { environment_->DefineIterations(); }
    void LoadENVVar() override { environment_->LoadENVVar(); }
    void UpdateScenarioDefinedName() override { environment_->UpdateScenarioDefinedName(); }
    void ReplaceWholeContent(const QString& workbookFile, const dao::Database& source) override
    {
        environment_->ReplaceWholeContent(workbookFile, source);
    }
    void AssignGlobalVariablesFromEnvir() override { environment_->AssignGlobalVariablesFromEnvir(); }
    void ShowEstimateVariablesDialog() override { environment_->ShowEstimateVariablesDialog(); }
    void ImportCSVIntoEnviron() override { environment_->ImportCSVIntoEnviron(); }
    void LoadEnvironFromEstimate() override { environment_->LoadEnvironFromEstimate(); }
    void ImportFromExcel() override { environment_->ImportFromExcel(); }
    void WriteVariableInEnv() override { environment_->WriteVariableInEnv(); }
    void EpasteNameMnu_Click() override { environment_->EpasteNameMnu_Click(); }
    void EDeleteMnu_Click() override { environment_->EDeleteMnu_Click(); }
    void ClearAllData() override { environment_->ClearAllData(); }
    void ECutMnu_Click() override { environment_->ECutMnu_Click(); }
    void ECopyMnu_Click() override { environment_->ECopyMnu_Click(); }
    void EPasteMnu_Click() override { environment_->EPasteMnu_Click(); }
    void EInsertMnu_Click() override { environment_->EInsertMnu_Click(); }
    void EKillMnu_Click() override { environment_->EKillMnu_Click(); }
    void ESaveAS() override { environment_->ESaveAS(); }
    void ErecordMnu_Click() override { environment_->ErecordMnu_Click(); }
    void EMnuCalcItem_Click(qint16 item) override { environment_->EMnuCalcItem_Click(item); }
    void EMnuToolsItem_Click(qint16 item) override { environment_->EMnuToolsItem_Click(item); }
    void EFontMnu_Click() override { environment_->EFontMnu_Click(); }
    void ERowHeight() override { environment_->ERowHeight(); }
    void EColumnWidth() override { environment_->EColumnWidth(); }
    void EFmnNumberMnu_Click() override { environment_->EFmnNumberMnu_Click(); }
    void EAlignMnu_Click() override { environment_->EAlignMnu_Click(); }
    void EBorderMnu_Click() override { environment_->EBorderMnu_Click(); }
    void EFillMnu_Click() override { environment_->EFillMnu_Click(); }
    void EFontColorMnu_Click() override { environment_->EFontColorMnu_Click(); }
    void InsertANewChart(qint16 passedParm) override { environment_->InsertANewChart(passedParm); }
    void EFindMnu_Click() override { environment_->EFindMnu_Click(); }
    void FindAndReplace() override { environment_->FindAndReplace(); }
    void EGotoMnu_Click() override { environment_->EGotoMnu_Click(); }
    void ENameMnu_Click() override { environment_->ENameMnu_Click(); }
    void EProtectMnu_Click() override { environment_->EProtectMnu_Click(); }

    // The link marks of the task at task-sheet row LinkedTaskRow with link number
    // CurrentLinkNumber, drawn 500 ms after the selection reached it (one shot).
    void TimerLink_Timer();
    // --- task links (the owner is the bordereau folder)
    void ForgetNomenclatureBranch() override { TheNomTreeSelector.clear(); }
    void RefreshSheetSelection() override { tasks_->F1Book1_SelChange(); }
    // --- quantity simulations (the owner is the calculation folder)
    startup::EstimateWindowBase& ScenarioEstimate() override { return *this; }
    dao::Recordset& ScenarioTaskRecords() override { return WPRCloneRecordset; }
    dao::Database ScenarioDatabase() override { return WPRObject; }
    QString& ActiveScenario() override { return Options.TheActiveScenario; }
    bool& SimulationColumnsShown() override { return Options.TheSimColsAreShown; }
    void QuantitiesChanged() override { PriceState.InternalQTIsOk = false; }
    // --- sharing between users (the owner is the estimate files folder)
    estimatefile::EstimateFileWindow& SharingFile() override { return *this; }
    dao::Recordset& SharingTaskRecords() override { return WPRCloneRecordset; }
    bool& StructureLockFlag() override { return Options.LockTheStructure; }
    bool& ShareColumnsShown() override { return Options.TheShareColsAreShown; }

    // Widths (twips) of the tree beside the task sheet, the bordereau and the minute.
    int TreeWidthTaskView = 1800;
    int TreeWidthBordereau = 2000;
    int TreeWidthMinute = 1500;

    void ReadLevelFontsFromSheet() override;
    // The VAT and free rows under the bordereau's grand total.
    bool CheckTVAAndEuro() override;
    void ImplanteTVAAndEuro(bool justForData) override;


    // --- what the tool tables read
    QString ColorNoms;                          // colour mark of the nomenclature view, kept by that view
    toolbars::EstimateToolState ToolState() const override;
    bool IsThatSheetLocked() override;
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings) override;
    void ReturnToManagement() override { Options.DoNotRecordToManagement = false; }
    // Another sheet of a locked environment workbook in view E: the format tools follow its lock.
    void EnvironSheetChanged();

    // Set by a structure change that the tree fill could not survive (the
    // estimate is then closed with its message).
    bool TreeFillFailed = false;

    // --- prices
    bordereau::PricingState& Pricing() override { return PriceState; }
    estimatefile::EstimateOptions& PricingOptions() override { return Options; }
    dao::Recordset& TaskRecords() override { return WPRCloneRecordset; }
    dao::Recordset& MinuteRecords() override { return TableRecordset; }
    sheet::Workbook& PricingBook() override { return EstimateBook(); }
    bool& RunningRecallFlag() override { return RunningRecall; }
    bordereau::RowWriterSettings RowSettings() const override { return Settings().Row; }
    bool RowHeightsSetByHand() const override { return SetRowManual; }

    // --- what the recalculation drivers need (kept in step with PriceState around each service)
    bool EstimateFileOpen() const override { return EstimateLoaded; }

    void DefineIfRowsShouldBeShown(bool onlyThisMinute) override;
    void ReadInformation(bool flag) override { tasks_->ReadInformation(int(flag)); }
    void RecordToManagementIfAutomatic() override {}
    void StartAsianTimer() override { asianTimer_.start(); }

    void SetProgressPercentage() override { minute::SetProgressPercentage(*this); }

    void FixForcedPricesInMinutes() override { minute::FixForcedPricesInMinutes(*this); }

    void RealignRecordsets() override { AssignRecordsets(); }
    void RebindMinuteKeepingPosition() override;

    // --- minute view
    // Found definitions of the substitution columns: [0] minute set, [1] nomenclature set.
    std::array<minute::SubstitutionFields, 2> FoundSubstitutes{};
    // Recordsets, kind lists and the column set of the minute, when the estimate loads.
    void MinuteEmulateFormLoading();
    // Lays the minute sheet out (mapOnly: the column map only when a full build is due).
    void BindToODBC(bool mapOnly) override;
    // Puts the minute recordset on the line of the active row (moveDown: the next
    // line row first); false, with its message, on a row that is no minute line.
    bool SetTheMinuteRecordset(bool moveDown) override;
    // Puts MinuteRecordset on the line of a minute sheet row: false when the row holds none.
    bool SeekMinuteLineOfRow(int row) override;
    // Makes the task of the active minute line the open one.
    void OpenTaskOfCurrentLine() override;
    void OpenTaskOfLineRow(int row);
    // The current line after the minute's cursor moved: the record of its row (of
    // the next task's header line on a row between tasks), whose task becomes the open one.
    void FollowMinuteSelection();
    // In view M, the open task's row made current on the estimate sheet shown (text 993 when missing).
    void ShowOpenTaskOnEstimateSheet();
    // Makes `key`, whose lines the sheet shows, the open task.
    void SwitchOpenTaskTo(const QString& key);
    // Rebuilds the minute rows (quickly) or the whole sheet (fully), keeping the position.
    void QuicklyRebindTheODBC() override;
    // The minute's kind, currency and rate lists after the environment changed their
    // tables: refilled, the sheet rebuilt when a kind shown in columns was renamed,
    // the open minute recalculated in view M and the current line's task reopened.
    void RememberKindDescriptions(bool hours) override;
    void CheckForBindCols() override;
    void CheckForBindColsInCur() override;
    void CheckForBindColsInHours() override;
    void FullyRebindTheODBC();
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
    // A value typed into the minute sheet: checked, stored, the line recalculated
    // and shown, the totals refreshed. `text` becomes what the cell keeps.
    void StoreTypedMinuteValue(QString& text) override;
    QTimer* MTimer2() { return &mTimer2_; }
    // The minute view's check box that shows the task header, its line scroll bar
    // (over the rows of the current task) and its page scroll bar (resting at 50).
    QCheckBox* SSCheck1 = nullptr;
    // The check box changed: the view laid out again; unchecked, it also ends the kind columns' debug mode.
    void SSCheck1_Click(bool checked);
    // A mouse button on the checked box: the right one switches the kind columns' debug mode.
    static constexpr int LeftMouseButton = 1;
    static constexpr int RightMouseButton = 2;
    void SSCheck1_MouseDown(int button);
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* VScroll2 = nullptr;
    // Lays the minute view out in its panel.
    void ReEvaluateMinuteSize();
    // The window's minute state cleared as it unloads, its minute recordset closed.
    void ResetMinuteAsUnload();
    // Fits the line scroll bar to the block of rows of the current task.
    void SetMinuteScrollRange();
    void VScroll1_Change(int value);
    void VScroll2_Change(int value);
    // The minute Edit menu: 3/24 cut, 4/22 copy, 5/23 paste, 7 insert before,
    // 70 insert after, 8 delete, 9 fill down, 11 glossary, 19 find; other items do nothing.
    void MMnuEditItem_Click(qint16 index) override;
    // The minute File menu: 4 save, 5 save as, 8 print the minute's rows.
    void MMnuFileItem_Click(qint16 index) override;
    // FirstSelLine..LastSelLine: the lines of the whole sheet rows selected, 0 when none.
    void AssignSelLines() override;
    // After a line edit, the selection stretched again over as many visible rows as it had.
    void ReextendMinuteSelection();
    void KeepVisibleSelectedRows(sheet::Sheet& sheet);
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
    // --- task navigation
    void OpenHat() override;
    // The minute of the next (or previous) task without sub-tasks in screen order;
    // a beep past the last task opened (MasterLastTask) or before the first.
    void MoveWard(bool backward);
    void SearchMinuteAnomalies();

    // What the minute build and the column sets read of this window.
    int MinuteSlot() const override { return QuotationID; }
    sheet::Workbook& MinuteBook() override { return *Workbooks[2]; }
    sheet::Workbook& TaskBook() override { return *Workbooks[0]; }
    dao::Database MinuteDatabase() override { return WPRObject; }
    minute::MinuteSheetState& MinuteState() override { return Minute; }
    bool MinuteShowsKindColumns() const override { return Minute.Map.ThereAreRowInColsShown; }
    minute::MinuteDisplaySettings MinuteSettings() const override;
    bool TaskNodeExists(int position) const override { return Tree.indexOf(position) >= 0; }
    bool TaskNodeHasChildren(int position) const override { return Tree.hasChildren(position); }
    int MinuteWindowHeight() const override;
    void EnableMinuteTaskTools(bool enabled) override;
    bool SwitchingViews() const override { return viewSwitchRunning_; }
    // What the store of typed minute values reads and calls of this window.
    minute::MinuteCellEdit& MinuteEdit() override { return minuteEdit_; }
    minute::SubstitutionFields ShownSubstitutes() const override;
    void RememberCurrentLineValues() override;
    // A line that cannot be recalculated is put back as it was (EditWasCancelled).
    void RecalculateCurrentMinuteLine() override;
    void RecalculateOpenMinute() override { MinuteRecalcTask(); }
    void ShowMinuteTotals() override;
    // The open minute needs a recalculation: its totals panel says so, the line tools follow.
    void SetMinuteWrong() override;
    // Without a nomenclature view yet, the next visit of view N rebuilds it from every minute.
    void RefreshTheNoms() override;
    void AskEnvironmentRefresh() override { NeedEnvirRefresh = true; }
    void ChangeMinuteGroupLevel(bool increment) override;
    void StartGroupStructureTimer() override;
    void MarkTaskForRecalculation(const QString& key) override;
    // Items of the minute's Calc menu: 3, 4, 5 recalculate keeping the minute
    // position; 9 shows the statistics; 11 the automatic modifications; 12 the
    // anomaly search; 13 carries the current line's values over the estimate.
    void MMnuCalcItem_Click(qint16 index) override;
    // The parameters menu: 8 loads parameters from another estimate; the
    // environment's forwards its items 4, 5, 6 and 8 to the minute's; the
    // estimate window's shows the environment sheet on 1 and forwards the rest
    // as the environment's does.
    void MMnuVentilItem_Click(qint16 index) override;
    void EMnuVentilItem_Click(qint16 index) override;
    void MnuVentilItem_Click(qint16 index) override;
    // The minute's Help menu: the cell edit cancelled, the item goes to the main window's Help menu.
    void MMnuHelpItem_Click(qint16 index);
    // The minute's Screen menu: 11 shows every minute again, keeping the cursor.
    void MmnuScreenItem_Click(qint16 index) override;
    // Opens the automatic modifications on the scope the caller put in
    // DialogParam3..5; after a request has run every minute is due for recalculation.
    void ModifAutomatique() override;
    bool& ImageInNoms() override { return imageInNoms_; }
    void LayOutMinuteSheet(bool mapOnly) override { BindToODBC(mapOnly); }
    bool InNomenclatureView() const override { return TheWhereAmIString == QLatin1String("N"); }
    bool IsSituation() const override { return Options.ThisEstimateIsASituation; }
    bool FormulasBeforeExtended() const override { return Minute.Map.ThereAreFormulasBeforeExtended; }
    calc::SubstitutionColumns StoredSubstitutionColumns(bool nomenclature) const override;
    void SetStoredQuantityColumn(qint16 column) override { Options.TheGlbSubColumn = column; }
    minute::SubstitutionFields& FoundSubstitutionFields(bool nomenclature) override
    {
        return FoundSubstitutes[nomenclature ? 1 : 0];
    }
    // --- the column definer (presentation command of views M and N)
    void ShowMinutePresentationDialog() override;
    // The main window: the estimate windows are disabled while the definer is open.
    QWidget* DialogParent() override;
    void SetStoredSubstitutionColumns(bool nomenclature, const calc::SubstitutionColumns& columns) override;
    void LayOutAfterPresentation(bool nomenclature) override;
    QString& SharedPFMFile() override { return sharedPFMFile_; }
    QString EnvironLockString() const override { return Options.SharedLockEnvironString; }

    // --- typing on the sheets: keys, wheel, double click (indexes of F1Book1)
    // Key events of the three sheets: Windows key codes and shift bits, by reference;
    // a key code or character set to 0 is consumed. Other code sends made-up keys.
    void F1Book1_KeyDown(int index, int& keyCode, int& shift);
    void F1Book1_KeyUp(int index, int& keyCode, int& shift);
    // A wheel turn over a sheet (negative: towards the end) moves three rows in the view shown.
    void MWheel1_Wheel(int amount);
    // A double click opens the minute of a task's cost price, or edits the cell as F2 does.
    void F1Book1_DblClick(int index, int row, int col);
    // One tick of TimerGroupStructure redraws the group brackets of the lines of the task around the active cell.
    // The minute sheet's rows: key and line columns, the last row holding content.
    int LastMinuteContentRow() const;
    // The next (offset 1) or previous (-1) row of the minute sheet that is not hidden; the active row when none.
    int GetVisibleRowByOffset(int offset) const;
    // The minute's searches, statistics, copies, articles, configurator and picker lists.
    MinuteToolsPart& MinuteTools() { return *minuteTools_; }
    // --- forwarded to MinuteToolsPart
    void CopyOneCell() override { minuteTools_->CopyOneCell(); }
    void PasteOneCell() override { minuteTools_->PasteOneCell(); }
    void TransferLineFromBordToMin() override { minuteTools_->TransferLineFromBordToMin(); }
    void ShowTheRowsGrouped(bool grouped) override { minuteTools_->ShowTheRowsGrouped(grouped); }
    void ShowFullBordereauLine(bool full) override { minuteTools_->ShowFullBordereauLine(full); }
    void HideLinesWithoutQuantity(bool hide) override { minuteTools_->HideLinesWithoutQuantity(hide); }
    void AwaitOutsideProgram(const QString& caller, int firstInterval) override
    {
        minuteTools_->AwaitOutsideProgram(caller, firstInterval);
    }
    void KeepLastLineBeforeReplacing() override { minuteTools_->KeepLastLineBeforeReplacing(); }
    void CallTheArticleBase() override { minuteTools_->CallTheArticleBase(); }

    // --- forwarded to PricingPart
    using CalcCommand = PricingPart::CalcCommand;
    using enum PricingPart::DataCommand;
    sheet::Workbook* EnvironmentBook() override { return pricing_->EnvironmentBook(); }
    bool HasSubTasks(int position) const override { return pricing_->HasSubTasks(position); }
    int GetNbDecRoundedPriceInMinutes() const override { return pricing_->GetNbDecRoundedPriceInMinutes(); }
    void MnuCalcItem_Click(qint16 index) override { pricing_->MnuCalcItem_Click(index); }
    void Calc(qint16 index) { pricing_->Calc(index); }
    void ModeSelected(qint16 item) override { pricing_->ModeSelected(item); }
    void MnuSubEditItem_Click(qint16 index) override { pricing_->MnuSubEditItem_Click(index); }
    void FreezePrices(bool lockIncidencesOnly) override { pricing_->FreezePrices(lockIncidencesOnly); }
    void MnuEditItemKillOptions_Click() override { pricing_->MnuEditItemKillOptions_Click(); }
    void Command2_Click() override { pricing_->Command2_Click(); }
    void InsertSpecialFormulas(bool fromTheMainMenu) override { pricing_->InsertSpecialFormulas(fromTheMainMenu); }
    void LinkThisTask() override { pricing_->LinkThisTask(); }
    void RemoveLink() override { pricing_->RemoveLink(); }
    void RemoveAllLinks() override { pricing_->RemoveAllLinks(); }
    void DisplayLinks() override { pricing_->DisplayLinks(); }
    void CreateAutoLinks() override { pricing_->CreateAutoLinks(); }
    void TransferBord2Detail() override { pricing_->TransferBord2Detail(); }
    void ShowSimulationsDialog() override { pricing_->ShowSimulationsDialog(); }
    void ShowSharingDialog() override { pricing_->ShowSharingDialog(); }
    void ReachParent() override { pricing_->ReachParent(); }
    void Data(qint16 index) { pricing_->Data(index); }
    calc::CalcContext RunContext() override { return pricing_->RunContext(); }
    void RunModal(QDialog& dialog) override { pricing_->RunModal(dialog); }
    void LoadEnvironmentWhenNeeded() override { pricing_->LoadEnvironmentWhenNeeded(); }
    void WriteCoeffInTree() override { pricing_->WriteCoeffInTree(); }
    void FreezeCalculatedCoefficients() override { pricing_->FreezeCalculatedCoefficients(); }
    void WriteVariableInBordereau() override { pricing_->WriteVariableInBordereau(); }
    void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping) override
    {
        pricing_->MinuteRecalcTask(fromRequest, speedUpModeForTyping);
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // --- views and layout
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // --- forwarded to PricingPart
    std::unique_ptr<PricingPart> pricing_;
    double RoundPricePerUnit(double price, bool nudged) const override
    {
        return pricing_->RoundPricePerUnit(price, nudged);
    }
    bool RecalculateMinutesWithPrices() override { return pricing_->RecalculateMinutesWithPrices(); }
    void RunDriver(void (*driver)(calc::CalcWindow&)) { pricing_->RunDriver(driver); }
    void CalculPartiel() override { pricing_->CalculPartiel(); }
    void RecalculateCosts() override { pricing_->RecalculateCosts(); }
    void RecalculateAllPrices() override { pricing_->RecalculateAllPrices(); }
    void QuantityStored() override { pricing_->QuantityStored(); }
    void PricesMarkedWrong() override { pricing_->PricesMarkedWrong(); }
    bordereau::TypedEntryState& TypedEntry() override { return pricing_->TypedEntry(); }
    void SetTaskNodeText(int position, const QString& text) override { pricing_->SetTaskNodeText(position, text); }
    void StartRepricing() override { pricing_->StartRepricing(); }
    void ShowBordereauCellInfo() override { pricing_->ShowBordereauCellInfo(); }
    void StartPriceDetails() override { pricing_->StartPriceDetails(); }
    void MinutePricesUnfixed() override { pricing_->MinutePricesUnfixed(); }
    void RebuildFromRecords() override { pricing_->RebuildFromRecords(); }
    void ShowPriceDetailsLater() { pricing_->ShowPriceDetailsLater(); }
    bordereau::LinkingState& Linking() override { return pricing_->Linking(); }
    void ShowLinkMarksLater(int taskRow, double number) override { pricing_->ShowLinkMarksLater(taskRow, number); }
    bool ChooseLinkBranch(QString& name, QString& key) override { return pricing_->ChooseLinkBranch(name, key); }
    sheet::Sheet& ScenarioTaskSheet() override { return pricing_->ScenarioTaskSheet(); }
    QString& ScenarioTitle(int k) override { return pricing_->ScenarioTitle(k); }
    void WriteActiveScenarioHeader() override { pricing_->WriteActiveScenarioHeader(); }
    calc::CalcContext EstimateRunContext() { return pricing_->EstimateRunContext(); }
    calc::RecalcFlags& Flags() override { return pricing_->Flags(); }
    void SetSheetBulkMode(bool on) override { pricing_->SetSheetBulkMode(on); }
    void ShowProgress(int value, int target) override { pricing_->ShowProgress(value, target); }
    void ShowStatus(const QString& text) override { pricing_->ShowStatus(text); }
    double TaskSheetCost() const override { return pricing_->TaskSheetCost(); }
    bool FirstTaskIsForced() const override { return pricing_->FirstTaskIsForced(); }
    bool HasShownSummaryListColumn() const override { return pricing_->HasShownSummaryListColumn(); }
    void CheckIfRatesChanged(bool checkAnyway) override { pricing_->CheckIfRatesChanged(checkAnyway); }
    void GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly) override
    {
        pricing_->GetAllDataForEnvironnement(letSheetHidden, toDisplayPVOnly);
    }
    void RecalculateEnvironmentSheet() override { pricing_->RecalculateEnvironmentSheet(); }
    void ShowEnvironmentSheet() override { pricing_->ShowEnvironmentSheet(); }
    void ReadEnvironmentPrices() override { pricing_->ReadEnvironmentPrices(); }
    void CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll) override
    {
        pricing_->CalcAllAndUpdate(msgErrorDisp, noMessageAtAll);
    }
    void RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities) override
    {
        pricing_->RecallInternalQuantities(fromCalcAllAndUpdate, updateOptionsQuantities);
    }
    void WriteMultipleCoeffInTree() override { pricing_->WriteMultipleCoeffInTree(); }
    void SetActivatedTimePV() override { pricing_->SetActivatedTimePV(); }
    void SetCoeffsAreAutoSet() { pricing_->SetCoeffsAreAutoSet(); }
    void CopyColumnDefinitions(const QString& mode) override { pricing_->CopyColumnDefinitions(mode); }

    QString sharedPFMFile_; // SharedPFMFile: the last formula set file used

    void SetWindowTexts();
    void FillTreeOrFail(bool annotated) override;
    void CloseBecauseOf(const QString& message, int style, const QString& title) override;
    void Timer7_Timer();

    // The link tools for the task of the estimate sheet's active cell (none with links off).
    void SetLinkToolsForActiveCell() override;
    // The tools of the estimate sheet's active cell (the bordereau's by its kind of row
    // and column), then its task's link marks 500 ms later.
    void SetEstimateSheetCellTools() override;
    void SetBordereauCellTools(toolbar::ToolBarModel& bar);
    void FollowLinkOfTaskRow(int taskRow);
    // The sheet's multi-line entry: on only while the selection is one cell of a text column
    // of the minute sheet (index 2); every selection change of a sheet first switches it off.
    void SetTextEntryForSelection(int index) override;
    // Whether a minute sheet column shows Description or the free user text.
    bool IsMinuteTextColumn(int col) const;
    // --- environment workbook
    void LeaveEnvironmentView();
    void EnterEnvironmentView();
    std::unique_ptr<EnvironmentPart> environment_;
    // --- forwarded to EnvironmentPart
    void LoadEnvironment() override { environment_->LoadEnvironment(); }
    void EOverUnload() { environment_->EOverUnload(); }
    void SetNamesFromBordereau() override { environment_->SetNamesFromBordereau(); }
    void EnvironSheetKeyPress(int& keyAscii) override { environment_->EnvironSheetKeyPress(keyAscii); }
    void PlaceEnvironCellCombo() override { environment_->PlaceEnvironCellCombo(); }
    void SetCoeffFormulasForMode() override { environment_->SetCoeffFormulasForMode(); }
    std::optional<sheet::Font> AskFont(const sheet::Font& current) override { return environment_->AskFont(current); }
    void AskSelectedRowsHeight(sheet::Sheet& sheet) override { environment_->AskSelectedRowsHeight(sheet); }
    void MarkEnvironFormatted() override { environment_->MarkEnvironFormatted(); }

protected:
    // The recalculation that refreshes the summary pages: the global one, else the partial one.
    void RecalculateForEnvironRefresh(bool global) override { environment_->RecalculateForEnvironRefresh(global); }

private:
    void UpdateCaption();
    int TwipsX(int pixels) const override;
    void Place(QWidget* widget, int left, int top, int width, int height) override;
    void SetWindowBusy(bool busy) override;
    // --- views and layout
    void SetUpViewControls();
    void SelectViewTab();
    void LeaveReorganiseView();
    // Scrolls the task sheet to the tree's top task (fromTree) or the tree to the sheet's top row.
    void LineUpTreeAndTaskSheet(bool fromTree);
    void Timer9_Timer();
    QTimer timer9_{this};
    bool tabSelecting_ = false;
    bool lineUpRunning_ = false;
    // Steps of the load after the tree is filled.
    bool AskToReindexDamagedEstimate(bool vatLinesChanged);
    void RepairFlaggedBordereau();
    void FindHighlighterMarks();
    void ConvertKindCaptions();
    int TasksBeforeBufferCopies();
    void MarkOptionsCaption();

    QTreeWidget* catalog_ = nullptr;
    std::array<sheet::SheetView*, 3> views_{};
    QTabBar* tabStrip_ = nullptr;
    QLabel* panel5_ = nullptr; // cover panel
    QFrame* frame1_ = nullptr; // splitter of the task view
    QFrame* frame3_ = nullptr; // splitter of the minute views
    QFrame* frame5_ = nullptr; // splitter of the bordereau view
    QFrame* frame2_ = nullptr; // header band above the tree
    QLabel* label1_ = nullptr;
    QFrame* frame4_ = nullptr; // progress box
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QWidget* panel2_ = nullptr; // minute panel
    minute::MinuteInfoPanel* minuteInfo_ = nullptr;
    QWidget* panel3_ = nullptr; // environment panel
    QLabel* frame10_ = nullptr; // status band
    QTimer timer7_{this}, timer8_{this}, asianTimer_{this};
    // --- minute view
    QTimer mTimer2_{this}; // opens the task of the clicked minute line
    void ConnectMinuteViewControls();

    // minute::ProgressPercentageWindow
    int ProgressSlot() const override { return QuotationID; }
    QString ProgressView() const override { return TheWhereAmIString; }
    QString OpenProgressTask() const override { return Minute.TaskCurrentlyOpen; }
    void MarkAllTasksForRecalc() override { tasks_->WriteRecalcInAllWPRRecords(); }
    dao::Database ProgressDatabase() override { return WPRObject; }
    dao::Recordset& ProgressMinuteTable() override { return TableRecordset; }
    void RecalculateProgressMinute() override { MinuteRecalcTask(false, false); }
    void GiveProgressFocus() override { GiveFocusTOActiveControl(); }
    // minute::FixForcedPricesWindow
    int FixSlot() const override { return QuotationID; }
    dao::Database FixDatabase() override { return WPRObject; }
    dao::Recordset& FixMinuteTable() override { return TableRecordset; }
    int FixPriceDigits() const override { return GetNbDecRoundedPriceInMinutes(); }
    bool FixExplanationSkipped() const override { return (Options.EnvirWord & minute::FixExplanationSkippedBit) != 0; }
    void FixDone() override { SetNeedToSave(); }
    void GiveFixFocus() override { GiveFocusTOActiveControl(); }
    std::array<QString, startup::KindCount> previousKindNames_; // as RememberKindDescriptions found them
    void RebuildAfterKindChange(const std::array<QString, startup::KindCount>& names, bool hours);
    struct MinuteScrollState {
        bool RangeUpdating = false; // the line scroll bar is being set: its change is ignored
        int RangeRow = 0;           // the current row when its range was last set
        bool PageBusy = false;      // the page scroll bar's change is at work
    } minuteScroll_;
    void ConnectMinuteSheet();
    minute::MinuteCellEdit minuteEdit_;       // the cell edit under way in the minute sheet
    minute::MinuteLineSnapshot lineSnapshot_; // the edited line before the edit
    // An opened minute: the first row of a line current, in the column left at the last close.
    void PlaceMinuteCursorAtOpen();
    // The first column from 4 on that is shown and wide; the last column when none is.
    int FirstShownMinuteColumn() const;
    bool TaskDataIsWrong(const QString& key);
    int lineRecalcDepth_ = 0;                 // line recalculations under way that have not ended normally
    // The line recalculation; a rerun after a failure passes a discount error over in silence.
    void RecalculateMinuteLineOnce(bool rerun);
    void RecalculateKeepingMinutePosition(void (*driver)(calc::CalcWindow&));
    void CarryMinuteLineOver();
    void ShowAllMinutes();
    void ModifyMinuteLinesAutomatically();
    void LineRecalculationFailed(const std::exception& error);
    void PutLineBackForRecalculation();
    // The pending undo point: a transaction of MyWorkspace and where the minute stood.
    struct UndoPoint {
        bool Pending = false;
        calc::MinutePosition Position;
        QString TaskKey;
    };
    UndoPoint undo_;
    void SetUndoTool(const QString& text);
    // The minute cell refuses typing, after its message: a task another sharing user
    // owns, or a column closed to entry.
    bool MinuteCellClosedToEntry();
    // A shared estimate's task that another user owns, after its message.
    bool TaskOfAnotherSharingUser(const QString& key);
    // A task whose prices are linked to another task's.
    bool TaskLinkedToAnother(const QString& key);
    // The key of the master task whose minute the linked task `key` copies; empty when it is not linked to another.
    QString MasterTaskOf(const QString& key) override;
    // The bookkeeping of a cell edit, its undo point and the line kept for a
    // restore; false, after its message, when the row's line cannot be found.
    bool BeginMinuteCellEdit();
    void F1Book2_StartEdit(QString& editString, int& cancel) override;
    void F1Book2_EndEdit(QString& editString, int& cancel) override;
    // A text or number column of the line itself; false when refused.
    void RestoreCurrentLineValues();
    // The task whose minute the tree's selection shows: the selected task, or a
    // chapter's first task without sub-tasks; empty when none.
    QString MinuteKeyOfSelectedTask();
    void EnterMinuteView(bool openTheHat);
    // After a click in the tree, the minute view shows the clicked task's minute.
    void FollowTreeInMinute() override;
    void LeaveMinuteView();
    // The minute of `key` opened and shown in the minute sheet; the hat minute is
    // recalculated once its sheet is built.
    void OpenMinuteInSheet(const QString& key, bool openTheHat);
    // Within the minute view: the open minute closed, its undo point ended, `key`'s opened.
    void SwitchMinuteTo(const QString& key, bool openTheHat) override;
    void LayOutMinutePanel(int left, int width, int height);
    // --- minute Edit menu (PosteMinuteEdit.cpp)
    // True, after its message, when the current row is no line of an editable task
    // (a header, a task linked to another, a task another sharing user owns).
    bool OnLineZero();
    // 0; 1 when the selection holds a configuration block whole; -1 when it cuts
    // into one or holds a marked line; -2 when the single selected row is a
    // block's own line (its mark "T").
    int OnAconfig() override;
    // The number of lines the dialog InsertDeleteLine gives, 0 when cancelled.
    int AskLineCount(const QString& caption);
    calc::MinutePosition KeptMinutePosition() const override;
    int CurrentMinuteLine() const override;
    void InsertMinuteLines(bool after);
    // Deletes `count` lines from `first` and takes their totals off the minute's.
    minute::DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count) override;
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
    void PrintMinuteRows();

    // While the open rebuilds the file it has just shown: the tree read at the open stands, as
    // nothing since has written a key, position, label or option (only WPRDataIsWrong).
    bool treeReadAtOpen_ = false;
    bool layoutReady_ = false;
    bool viewSwitchRunning_ = false;
    bool tabClickBusy_ = false;
    bool unloadAllowed_ = false;
    bool bordereauVisited_ = false;

    // --- cell edits: the tools off from start to end (or abandon) of an edit
    void ConnectCellEdits();
    void CellEditStarted(int index);
    void CellEditEnded(int index);
    // --- keys and navigation
    void ConnectSheetKeys();
    void F1Book2_SelChange() override;
    // The minute's selection in the shapes it allows: whole lines, never its first three
    // columns nor its last row; a column heading clicked gives the previous cell back.
    void ShapeMinuteSelection();
    bool SheetWheelEvent(QObject* watched, QEvent* event);
    void EstimateSheetKeyDown(int& keyCode, int shift);
    void MinuteSheetKeyDown(int& keyCode, int& shift);
    void MinuteDelete(int& keyCode, int shift);
    void EnvironSheetKeyUp(int keyCode);
    // Estimate sheet navigation (the key is consumed); minute sheet navigation across tasks.
    void NavigateEstimateSheet(int keyCode, int shift);
    int PreviousVisibleColumn() const;
    int NextVisibleColumn() const;
    void TaskSheetPage(int direction);
    void BordereauPage(int direction);
    void NavigateMinuteSheet(int keyCode, int shift);
    void MinuteStepDown();
    void MinuteStepUp();
    void MinutePage(int direction, bool extend);
    void SelectMinuteLinesFromAnchor();
    void ResetMinuteSelection();
    // Rebuilds the minute sheet from `task` and finds the row of (key, line); 0 when not shown.
    int RebuildMinuteFrom(const QString& task, const QString& key, int line);
    // --- forwarded to MinuteToolsPart
    void FindTextInMinutesItem() { minuteTools_->FindTextInMinutesItem(); }
    void FindNextMinuteAnomaly() { minuteTools_->FindNextMinuteAnomaly(); }
    void ShowMinuteStatistics() { minuteTools_->ShowMinuteStatistics(); }
    bool PickerListInsteadOfEdit(const QString& editString)
    {
        return minuteTools_->PickerListInsteadOfEdit(editString);
    }
    std::unique_ptr<MinuteToolsPart> minuteTools_;

    std::unique_ptr<BookmarksPart> bookmarks_;
    std::unique_ptr<StatementsPart> statements_;
    std::unique_ptr<TasksPart> tasks_;

public:
    // --- forwarded to BookmarksPart
    void FillTheBookmarkBox() { bookmarks_->FillTheBookmarkBox(); }

private:
    void ConnectBookmarks() { bookmarks_->ConnectBookmarks(); }
    void AddBookmark() override { bookmarks_->AddBookmark(); }
    void RemoveZeBookmark() override { bookmarks_->RemoveZeBookmark(); }
    void ReachBookmarkLater(int index) override { bookmarks_->ReachBookmarkLater(index); }
    // --- forwarded to StatementsPart
    void TransformTracking(bool toWorkTrack) override { statements_->TransformTracking(toWorkTrack); }
    void WidenSelectionToGroups() override { statements_->WidenSelectionToGroups(); }
    std::pair<int, int> SelectedLines() override { return statements_->SelectedLines(); }
    QString ProgressTaskKey() override { return statements_->ProgressTaskKey(); }
    QString ProgressTaskCaption(const QString& key) override { return statements_->ProgressTaskCaption(key); }

public:
    // --- forwarded to TasksPart
    void ReadInformation(int mode) override { tasks_->ReadInformation(mode); }
    void ReloadingTree() override { tasks_->ReloadingTree(); }
    QString GetNextLeafTaskKey(const QString& key) override { return tasks_->GetNextLeafTaskKey(key); }
    void WriteRecalcInAllWPRRecords() override { tasks_->WriteRecalcInAllWPRRecords(); }
    void WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong)
    {
        tasks_->WriteValidDataInWPR(taskToWriteIn, prTotalPassed, dataIsWrong);
    }
    void X_RecInWPRMemo(int row, QString& bookmark) override { tasks_->X_RecInWPRMemo(row, bookmark); }
    void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override
    {
        tasks_->ReindexCurrentFile(fromOrder, keepHidden, doNotRenumer);
    }
    void MnuDataItem_Click(qint16& index) override { tasks_->MnuDataItem_Click(index); }
    void NewTask() override { tasks_->NewTask(); }
    void NewUnderTask() override { tasks_->NewUnderTask(); }
    void MnuEditItemKillTask_Click() override { tasks_->MnuEditItemKillTask_Click(); }
    void MnuEditItemCut_Click() override { tasks_->MnuEditItemCut_Click(); }
    void MnuEditItemCopy_Click() override { tasks_->MnuEditItemCopy_Click(); }
    void MnuEditItemPaste_Click() override { tasks_->MnuEditItemPaste_Click(); }
    void ShowNomenclatureBranchChooser() override { tasks_->ShowNomenclatureBranchChooser(); }
    void Renumerote() override { tasks_->Renumerote(); }
    bool CheckBordereauMatchesTree(bool silent) override { return tasks_->CheckBordereauMatchesTree(silent); }

private:
    void ShowProgress(bool visible) override { tasks_->ShowProgress(visible); }
    void ResetTreePosition(int forceChange, int passAway) override { tasks_->ResetTreePosition(forceChange, passAway); }
    void RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild)
    {
        tasks_->RebuildFromRecords(fromOrder, keepHidden, alwaysRebuild);
    }
    SelectedTaskFacts SelectedTask() const override { return tasks_->SelectedTask(); }
    tasks::TaskStore EstimateStore() override { return tasks_->EstimateStore(); }
    void CloseOpenMinute() { tasks_->CloseOpenMinute(); }
    std::unique_ptr<SheetLayoutPart> sheetLayout_;
    std::unique_ptr<PrintPart> print_;
    // --- forwarded to SheetLayoutPart
    tasks::RebuildSettings Settings() const { return sheetLayout_->Settings(); }
    void X_ScanDataFillSpreadSheet() { sheetLayout_->X_ScanDataFillSpreadSheet(); }
    void WriteTaskRowFormulas(int& firstRow, int& lastRow) { sheetLayout_->WriteTaskRowFormulas(firstRow, lastRow); }
    void ColourParentRowsByDepth() { sheetLayout_->ColourParentRowsByDepth(); }
    void WriteSubTotalCaptions() { sheetLayout_->WriteSubTotalCaptions(); }
    void X_AssignFontsAndAlignment() { sheetLayout_->X_AssignFontsAndAlignment(); }
    void RemoveBottomLinesRightCols(int book) { sheetLayout_->RemoveBottomLinesRightCols(book); }
    bool DeferredWorkMustWait() const override { return sheetLayout_->DeferredWorkMustWait(); }
    sheetcommands::FreeAreaAnswer InFreeArea() { return sheetLayout_->InFreeArea(); }
    void RefreshFormatTools() { sheetLayout_->RefreshFormatTools(); }
    void FormatSelection(const std::function<void(sheet::CellFormat&)>& change) override
    {
        sheetLayout_->FormatSelection(change);
    }
    void SetEnvironPrintTools() { sheetLayout_->SetEnvironPrintTools(); }
    void F1Book1_GotFocus(int index) { sheetLayout_->F1Book1_GotFocus(index); }
    void F1Book1_LostFocus(int index) { sheetLayout_->F1Book1_LostFocus(index); }
    void TimerGroupStructure_Timer() { sheetLayout_->TimerGroupStructure_Timer(); }
    void PickSpecialColumn(int button, int y, int col) override { sheetLayout_->PickSpecialColumn(button, y, col); }
};

} // namespace estimatewindow
