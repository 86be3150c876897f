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
#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/minute/ProgressPercentage.h"
#include "estimate/nomenclature/NomenclatureCommands.h"
#include "estimate/sheet/FreeArea.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/sheet/SheetCommands.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/Sharing.h"
#include "estimatewindow/ArraysExportPart.h"
#include "estimatewindow/BookmarksPart.h"
#include "estimatewindow/CadExportPart.h"
#include "estimatewindow/EnvironmentPart.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/FollowUpPart.h"
#include "estimatewindow/LineAttachmentsPart.h"
#include "estimatewindow/MinuteToolsPart.h"
#include "estimatewindow/MinuteViewPart.h"
#include "estimatewindow/MousePart.h"
#include "estimatewindow/NomenclatureEditPart.h"
#include "estimatewindow/NomenclaturePart.h"
#include "estimatewindow/PricingPart.h"
#include "estimatewindow/PrintPart.h"
#include "estimatewindow/ReorganisePart.h"
#include "estimatewindow/RowsImportPart.h"
#include "estimatewindow/ScribePart.h"
#include "estimatewindow/SheetLayoutPart.h"
#include "estimatewindow/StatementsPart.h"
#include "estimatewindow/TaskAnomalyPart.h"
#include "estimatewindow/TasksPart.h"
#include "estimatewindow/WordDocumentPart.h"
#include "exchange/excel/MacroWindow.h"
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

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidgetItem;

namespace toolbar {
class ToolBarModel;
}

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace estimatewindow {

class Poste : public QWidget,
              public startup::EstimateWindowBase,
              public bordereau::WorkbookCommands,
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
              public calc::MinuteSheetHost,
              public calc::CalcWindow,
              public BookmarksHost,
              public StatementsHost,
              public TasksHost,
              public minute::ProgressPercentageWindow,
              public minute::FixForcedPricesWindow,
              public MinuteToolsHost,
              public EnvironmentHost,
              public SheetLayoutHost,
              public PrintHost,
              public PricingHost,
              public MinuteViewHost,
              public NomenclatureHost,
              public scribe::ScribeCommands,
              public FollowUpHost,
              public excel::MacroWindow,
              public RowsImportHost,
              public cad::CadCommands,
              public excel::ArraysCommands,
              public nomview::NomenclatureCommands,
              public NomenclatureEditHost,
              public MouseHost {
    Q_OBJECT

public:
    explicit Poste(QWidget* parent = nullptr);
    ~Poste() override;

    // --- controls
    QTreeWidget* Catalog() const override { return catalog_; }
    sheet::SheetView* F1Book1(int index) const override;
    QWidget* SSPanel5() const override;
    sheet::Workbook& EstimateBook() const override;
    QTabBar* TabStrip1() const { return tabStrip_; }
    // The note box of the tree.
    QLabel* MText2() const override { return mText2_; }
    QLabel* Frame10() const override { return frame10_; }
    // Combo1: the time units and currencies of the labour page, the master currency of the currency page.
    QComboBox* Combo1() const override { return combo1_; }

    // --- opening, views, layout
    void EmulateFormLoading();
    // After the calculation mode was set: the minute's selection, layout and recordsets afresh.
    void ResetAfterModeChange();
    void MenuStrip(const QString& letter) override;
    void Form_Resize() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    // The tab strips' click (1: the view strip, by its selected tab), focus and keys: the
    // strip always shows the current view and never keeps the focus.
    void TabStrip1_Click(int index);
    void TabStrip1_GotFocus(int index);
    // The main window and this one above all others for a second, then the focus back to the view.
    void GiveFocusToOtherWindow() override;
    void Form_LostFocus();
    // Another sheet of a locked environment workbook in view E: the format tools follow its lock.
    void EnvironSheetChanged();
    // The minute of the next (or previous) task without sub-tasks in screen order;
    // a beep past the last task opened (MasterLastTask) or before the first.
    void MoveWard(bool backward);
    bool CaptionPanelPinned = false; // a command keeps the caption panel shown through view switches
    // Widths (twips) of the tree beside the task sheet, the bordereau and the minute.
    int TreeWidthTaskView = 1800;
    int TreeWidthBordereau = 2000;
    int TreeWidthMinute = 1500;

    // --- events the frame wires
    // Key events of the three sheets (indexes of F1Book1): Windows key codes and shift bits, by
    // reference; a key code or character set to 0 is consumed. Other code sends made-up keys.
    void F1Book1_KeyDown(int index, int& keyCode, int& shift);
    void F1Book1_KeyUp(int index, int& keyCode, int& shift);
    // A wheel turn over a sheet (negative: towards the end) moves three rows in the view shown.
    void MWheel1_Wheel(int amount);
    // A double click opens the minute of a task's cost price, or edits the cell as F2 does.
    void F1Book1_DblClick(int index, int row, int col);
    // The status band of view B (Frame10 with Label4): a click explains a computed cell's content.
    void Frame10_Click();
    // The link marks of the task at task-sheet row LinkedTaskRow with link number
    // CurrentLinkNumber, drawn 500 ms after the selection reached it (one shot).
    void TimerLink_Timer();

    // --- the parts of the window
    TasksPart& Tasks() { return *tasks_; }
    BookmarksPart& Bookmarks() { return *bookmarks_; }
    StatementsPart& Statements() { return *statements_; }
    PricingPart& Prices() { return *pricing_; }
    MinuteViewPart& MinuteView() { return *minute_; }
    // Whether the selected minute rows lie within one group of lines.
    bool RowIsOnAGroup() override { return minute_->RowIsOnAGroup(); }
    // The minute's searches, statistics, copies, articles, configurator and picker lists.
    MinuteToolsPart& MinuteTools() { return *minuteTools_; }
    // The environment view: its workbook, controls, menus and tools.
    EnvironmentPart& EnvironmentView() { return *environment_; }
    SheetLayoutPart& SheetLayout() { return *sheetLayout_; }
    PrintPart& Printing() { return *print_; }
    // The scribe export: the configuration file chosen last, and the command.
    ScribePart& Scribe() { return *scribe_; }
    // Pop-up menus, drops from the database windows, splitters and minute column widths.
    MousePart& Mouse() { return *mouse_; }
    ReorganisePart& Reorganise() { return *reorganise_; }
    bool InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource) override
    {
        return minuteTools_->InsertIntoTaskMinute(key, insertFromSource);
    }
    void ScribeExternal() override { scribe_->ScribeExternal(); }
    // The work follow-up export: the toolbar's call gives false, ConfigTimer's true.
    FollowUpPart& FollowUp() { return *followUp_; }
    void ExportToWorkFollower(bool fromTimer) { followUp_->ExportToWorkFollower(fromTimer); }
    // The import of workbook rows into the minute.
    RowsImportPart& RowsImport() { return *rowsImport_; }
    void StartExcelArticlesImport() override { rowsImport_->StartExcelArticlesImport(); }
    // The estimate's text document: its work file and option letters.
    WordDocumentPart& WordDocument() { return *word_; }
    // The parts lists of the two CAD programs.
    void ExportSchemelectMaterialFile() override { cad::ExportSchemelectMaterialFile(*cadExport_); }
    void ExportSeeExpertPartsList() override { cad::ExportSeeExpertPartsList(*cadExport_); }
    // The arrays of the current task's minute lines as one workbook.
    void ExportArraysToExcel() override { excel::ExportArraysToExcel(*arraysExport_); }
    // --- quotation management (PosteManagement.cpp)
    // Tools item 1: the management window on this estimate (the simple one in simple
    // management mode), then its names in the workbooks.
    void MnuToolsItem_Click(qint16& index) override;
    // Tools item 4: groups built from the estimate's branches (PosteGroupBuilding.cpp).
    void OpenGroupBuilding();
    void OpenQuotationManagement() override;
    // The estimate's management record as names of its two workbooks.
    void WriteManagementDataNames() { environment_->WriteManagementDataNames(); }
    // The record of the estimate into its quotation, asked for by the user (after checks)
    // or automatic.
    void MenuRecordToManagement() override;
    void RecordToManagement(bool requested) override;

    // --- the nomenclature view (NomenclaturePart)
    NomenclaturePart& NomenclatureView() { return *nomenclature_; }
    void LayOutNomenclatureColumns() override { minute_->BindToODBC(false); }
    QString NomenclatureColour() const override { return ColorNoms; }
    void StopAndRegroupNomenclature() override { nomenclature_->StopAndRegroup(); }
    std::unique_ptr<NomenclaturePart> nomenclature_;

private:
    void GiveFocusTOActiveControl() override;
    void EGiveFocusToGrid() override;
    void SetNeedToSave() override;
    void MnuFileItem_Click(qint16& index) override;
    // Presses the alignment tool of the current cell's horizontal alignment (bordereau or environment).
    void UpdateAlignmentButtons() override;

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
    void ReindexAfterRepair() override
    {
        reorganise_->RekeyFromStoredTree();
        tasks_->ReindexCurrentFile(-1, -1, 0);
    }
    // The text document the save stores and the close question checks.
    word::WordDocumentWindow* EstimateWordDocument() override { return word_.get(); }

    // --- environment workbook (view E)
    estimatefile::EstimateOptions& EnvironOptions() override { return Options; }
    dao::Workspace& EstimateWorkspace() override { return MyWorkspace; }
    sheet::Workbook& EnvironWorkbook() override { return *Workbooks[1]; }
    bool& RecordEnvironSheetFlag() override { return RecordEnvironSheet; }
    bool& UnloadIsOverFlag() override { return UnloadIsOver; }
    sheet::Workbook* BillWorkbook() override { return Workbooks[0].get(); }
    environment::EnvironmentState& EnvironState() override { return Environment; }
    environment::EnvironmentWindow& EnvironmentOfWindow() override { return *this; }
    // The environment sheet's selection change: the selection kept in the shape its
    // page allows, the check and list boxes of free pages named, then the cell box.
    void EnvironSheet_SelChange() override;

    // --- task links (the owner is the bordereau folder)
    void ForgetNomenclatureBranch() override { TheNomTreeSelector.clear(); }
    void RefreshSheetSelection() override { tasks_->F1Book1_SelChange(); }

    // --- sharing between users (the owner is the estimate files folder)
    void ReadLevelFontsFromSheet() override;
    // The VAT and free rows under the bordereau's grand total.
    bool CheckTVAAndEuro() override;
    void ImplanteTVAAndEuro(bool justForData) override;

    // --- what the tool tables read
    QString ColorNoms; // colour mark of the nomenclature view, kept by that view
    toolbars::EstimateToolState ToolState() const override;
    bool IsThatSheetLocked() override;
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings) override;
    void ReturnToManagement() override { Options.DoNotRecordToManagement = false; }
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
    void RecordToManagementIfAutomatic() override;
    void StartAsianTimer() override { asianTimer_.start(); }
    void SetProgressPercentage() override { minute::SetProgressPercentage(*this); }
    void FixForcedPricesInMinutes() override { minute::FixForcedPricesInMinutes(*this); }
    void RealignRecordsets() override { AssignRecordsets(); }
    bool MinuteShowsKindColumns() const override { return Minute.Map.ThereAreRowInColsShown; }
    bool SwitchingViews() const override { return viewSwitchRunning_; }
    using enum PricingPart::DataCommand;
    std::unique_ptr<MinuteViewPart> minute_;
    std::unique_ptr<PricingPart> pricing_;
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
    void EnterNomenclatureView();
    void EndViewSwitch();
    std::unique_ptr<EnvironmentPart> environment_;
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
    QWidget* panel3_ = nullptr; // environment panel
    QLabel* frame10_ = nullptr; // status band
    QTimer timer7_{this}, timer8_{this}, asianTimer_{this};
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
    std::vector<minute::TransposedTaskRow> FixTaskRows() override;
    dao::Workspace FixWorkspace() override { return MyWorkspace; }
    void FixRebuildAfterTransposition() override;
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
    bool SheetWheelEvent(QObject* watched, QEvent* event);
    void EstimateSheetKeyDown(int& keyCode, int shift);
    void MinuteSheetKeyDown(int& keyCode, int& shift) override;
    void MinuteDelete(int& keyCode, int shift);
    void EnvironSheetKeyUp(int keyCode);
    // Estimate sheet navigation (the key is consumed).
    void NavigateEstimateSheet(int keyCode, int shift);
    int PreviousVisibleColumn() const;
    int NextVisibleColumn() const;
    void TaskSheetPage(int direction);
    void BordereauPage(int direction);
    std::unique_ptr<MinuteToolsPart> minuteTools_;
    std::unique_ptr<BookmarksPart> bookmarks_;
    std::unique_ptr<StatementsPart> statements_;
    std::unique_ptr<TasksPart> tasks_;
    std::unique_ptr<SheetLayoutPart> sheetLayout_;
    std::unique_ptr<PrintPart> print_;
    std::unique_ptr<ScribePart> scribe_;
    std::unique_ptr<RowsImportPart> rowsImport_;
    std::unique_ptr<WordDocumentPart> word_;
    std::unique_ptr<CadExportPart> cadExport_;
    std::unique_ptr<ArraysExportPart> arraysExport_;
    std::unique_ptr<LineAttachmentsPart> lineAttachments_;

    // --- forwarded to TasksPart
    void ReadInformation(bool flag) override { tasks_->ReadInformation(int(flag)); }
    void ReadInformation(int mode) override { tasks_->ReadInformation(mode); }
    void ReloadingTree() override { tasks_->ReloadingTree(); }
    QString GetNextLeafTaskKey(const QString& key) override { return tasks_->GetNextLeafTaskKey(key); }
    QString GetPreviousLeafTaskKey(const QString& key) override { return tasks_->GetPreviousLeafTaskKey(key); }
    void WriteRecalcInAllWPRRecords() override { tasks_->WriteRecalcInAllWPRRecords(); }
    void WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong)
    {
        tasks_->WriteValidDataInWPR(taskToWriteIn, prTotalPassed, dataIsWrong);
    }
    void X_RecInWPRMemo(int row, QString& bookmark) override { tasks_->X_RecInWPRMemo(row, bookmark); }
    void ResetTreePosition(int forceChange, int passAway) override { tasks_->ResetTreePosition(forceChange, passAway); }
    void RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild)
    {
        tasks_->RebuildFromRecords(fromOrder, keepHidden, alwaysRebuild);
    }
    tasks::TaskStore EstimateStore() override { return tasks_->EstimateStore(); }
    void CloseOpenMinute() { tasks_->CloseOpenMinute(); }

    // --- forwarded to BookmarksPart
    void FillTheBookmarkBox() { bookmarks_->FillTheBookmarkBox(); }
    void ConnectBookmarks() override { bookmarks_->ConnectBookmarks(); }

    // --- forwarded to StatementsPart
    void AfterSaveUnderNewName() override { statements_->AfterSaveUnderNewName(); }
    void WidenSelectionToGroups() override { statements_->WidenSelectionToGroups(); }
    std::pair<int, int> SelectedLines() override { return statements_->SelectedLines(); }
    QString ProgressTaskKey() override { return statements_->ProgressTaskKey(); }
    QString ProgressTaskCaption(const QString& key) override { return statements_->ProgressTaskCaption(key); }

    // --- forwarded to PricingPart
    sheet::Workbook* EnvironmentBook() override { return pricing_->EnvironmentBook(); }
    bool HasSubTasks(int position) const override { return pricing_->HasSubTasks(position); }
    int GetNbDecRoundedPriceInMinutes() const override { return pricing_->GetNbDecRoundedPriceInMinutes(); }
    void Calc(qint16 index) { pricing_->Calc(index); }
    void InsertSpecialFormulas(bool fromTheMainMenu) override { pricing_->InsertSpecialFormulas(fromTheMainMenu); }
    void Data(qint16 index) { pricing_->Data(index); }
    calc::CalcContext RunContext() override { return pricing_->RunContext(); }
    void LoadEnvironmentWhenNeeded() override { pricing_->LoadEnvironmentWhenNeeded(); }
    void WriteCoeffInTree() override { pricing_->WriteCoeffInTree(); }
    void FreezeCalculatedCoefficients() override { pricing_->FreezeCalculatedCoefficients(); }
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

    // --- forwarded to MinuteViewPart
    void CommitAndBeginTrans(qint16 mode, const QString& text) override { minute_->CommitAndBeginTrans(mode, text); }
    void RollBackTheTrans() override { minute_->RollBackTheTrans(); }
    bool UndoOffered() const override { return minute_->UndoOffered(); }
    void QuicklyRebindTheODBC() override { minute_->QuicklyRebindTheODBC(); }
    void CheckForBindCols() override { minute_->CheckForBindCols(); }
    void ChangeMinuteGroupLevel(bool increment) override { minute_->ChangeMinuteGroupLevel(increment); }
    void MMnuEditItem_Click(qint16 index) override { minute_->MMnuEditItem_Click(index); }
    void MMnuFileItem_Click(qint16 index) override { minute_->MMnuFileItem_Click(index); }
    void MMnuCalcItem_Click(qint16 index) override { minute_->MMnuCalcItem_Click(index); }
    void MMnuVentilItem_Click(qint16 index) override { minute_->MMnuVentilItem_Click(index); }
    void EMnuVentilItem_Click(qint16 index) override { minute_->EMnuVentilItem_Click(index); }
    void MnuVentilItem_Click(qint16 index) override { minute_->MnuVentilItem_Click(index); }
    void MmnuScreenItem_Click(qint16 index) override { minute_->MmnuScreenItem_Click(index); }
    void ShowMinutePresentationDialog() override { minute_->ShowMinutePresentationDialog(); }
    void OpenHat() override { minute_->OpenHat(); }
    bool SetTheMinuteRecordset(bool moveDown) override { return minute_->SetTheMinuteRecordset(moveDown); }
    bool SetTheNomRecordset(int offset) override
    {
        QString description, reference;
        return nomEdit_->SetTheNomRecordset(description, reference, offset);
    }
    void ShowMinuteTotals() { minute_->ShowMinuteTotals(); }
    void SetLastLineInMinute() override { minute_->SetLastLineInMinute(); }
    void DefineIfRowsShouldBeShown(bool onlyThisMinute) override { minute_->DefineIfRowsShouldBeShown(onlyThisMinute); }
    void RebindMinuteKeepingPosition() override { minute_->RebindMinuteKeepingPosition(); }
    void RememberKindDescriptions(bool hours) override { minute_->RememberKindDescriptions(hours); }
    void CheckForBindColsInCur() override { minute_->CheckForBindColsInCur(); }
    void CheckForBindColsInHours() override { minute_->CheckForBindColsInHours(); }
    void SetMinuteWrong() override { minute_->SetMinuteWrong(); }
    void RefreshTheNoms() override { nomenclature_->RefreshTheNoms(); }
    void SelectAllMinute() override { minute_->SelectAllMinute(); }
    int MinuteSlot() const override { return minute_->MinuteSlot(); }
    sheet::Workbook& MinuteBook() override { return minute_->MinuteBook(); }
    sheet::Workbook& TaskBook() override { return minute_->TaskBook(); }
    dao::Database MinuteDatabase() override { return minute_->MinuteDatabase(); }
    minute::MinuteSheetState& MinuteState() override { return minute_->MinuteState(); }
    minute::MinuteDisplaySettings MinuteSettings() const override { return minute_->MinuteSettings(); }
    bool TaskNodeExists(int position) const override { return minute_->TaskNodeExists(position); }
    bool TaskNodeHasChildren(int position) const override { return minute_->TaskNodeHasChildren(position); }
    int MinuteWindowHeight() const override { return minute_->MinuteWindowHeight(); }
    void EnableMinuteTaskTools(bool enabled) override { minute_->EnableMinuteTaskTools(enabled); }
    bool& ImageInNoms() override { return minute_->ImageInNoms(); }
    void LayOutMinuteSheet(bool mapOnly) override { minute_->LayOutMinuteSheet(mapOnly); }
    bool InNomenclatureView() const override { return minute_->InNomenclatureView(); }
    bool IsSituation() const override { return minute_->IsSituation(); }
    bool FormulasBeforeExtended() const override { return minute_->FormulasBeforeExtended(); }
    calc::SubstitutionColumns StoredSubstitutionColumns(bool nomenclature) const override
    {
        return minute_->StoredSubstitutionColumns(nomenclature);
    }
    void SetStoredQuantityColumn(qint16 column) override { minute_->SetStoredQuantityColumn(column); }
    minute::SubstitutionFields& FoundSubstitutionFields(bool nomenclature) override
    {
        return minute_->FoundSubstitutionFields(nomenclature);
    }
    bool SeekMinuteLineOfRow(int row) override { return minute_->SeekMinuteLineOfRow(row); }
    void OpenTaskOfCurrentLine() override
    {
        if (TheWhereAmIString == QLatin1String("N"))
            nomEdit_->OpenTaskOfNomenclatureLine();
        else
            minute_->OpenTaskOfCurrentLine();
    }
    void BindToODBC(bool mapOnly) override { minute_->BindToODBC(mapOnly); }
    void CloseTheTask(bool giveBackControl, bool fromSaving = false)
    {
        minute_->CloseTheTask(giveBackControl, fromSaving);
    }
    minute::SubstitutionFields ShownSubstitutes() const override { return minute_->ShownSubstitutes(); }
    void StoreTypedMinuteValue(QString& text) override { minute_->StoreTypedMinuteValue(text); }
    void AssignSelLines() override { minute_->AssignSelLines(); }
    void ModifAutomatique() override { minute_->ModifAutomatique(); }
    int OnAconfig() override { return minute_->OnAconfig(); }
    void F1Book2_StartEdit(QString& editString, int& cancel) override
    {
        minute_->F1Book2_StartEdit(editString, cancel);
    }
    void F1Book2_EndEdit(QString& editString, int& cancel) override { minute_->F1Book2_EndEdit(editString, cancel); }
    void F1Book2_SelChange() override { minute_->F1Book2_SelChange(); }
    void FollowTreeInMinute() override { minute_->FollowTreeInMinute(); }
    void SwitchMinuteTo(const QString& key, bool openTheHat) override { minute_->SwitchMinuteTo(key, openTheHat); }
    QString MasterTaskOf(const QString& key) override { return minute_->MasterTaskOf(key); }
    bool OnLineZero() { return minute_->OnLineZero(); }
    calc::MinutePosition KeptMinutePosition() const override { return minute_->KeptMinutePosition(); }
    int CurrentMinuteLine() const override { return minute_->CurrentMinuteLine(); }
    minute::DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count)
    {
        return minute_->DeleteLinesOfOpenTask(first, count);
    }
    // The request window in its extraction kind (the Data menu of the prices).
    void ExtractLinesToNewBase() override { minute_->ExtractLinesToNewBase(); }

    // --- forwarded to MinuteToolsPart
    void CopyOneCell() override { minuteTools_->CopyOneCell(); }
    void PasteOneCell() override { minuteTools_->PasteOneCell(); }
    void TransferLineFromBordToMin() override { minuteTools_->TransferLineFromBordToMin(); }
    void ImportSchemelectPartsList() override { minuteTools_->ImportSchemelectPartsList(); }
    void RefreshSelectedLines() override { minuteTools_->RefreshSelectedLines(); }
    void ReplaceSelectedLinesFromBases(bool importRun, bool importRunToUpdate) override
    {
        minuteTools_->ReplaceSelectedLinesFromBases(importRun, importRunToUpdate);
    }
    void MMnuDataItem_Click(qint16 index) override { minuteTools_->MMnuDataItem_Click(index); }
    void ShowTheRowsGrouped(bool grouped) override { minuteTools_->ShowTheRowsGrouped(grouped); }
    void ShowFullBordereauLine(bool full) override { minuteTools_->ShowFullBordereauLine(full); }
    void HideLinesWithoutQuantity(bool hide) override { minuteTools_->HideLinesWithoutQuantity(hide); }
    void AwaitOutsideProgram(const QString& caller, int firstInterval) override
    {
        minuteTools_->AwaitOutsideProgram(caller, firstInterval);
    }
    void KeepLastLineBeforeReplacing() override { minuteTools_->KeepLastLineBeforeReplacing(); }
    void StopOutsideProgramTimer(const QString& caller) override { minuteTools_->StopOutsideProgramTimer(caller); }
    void ReportGeneratorTick() override;
    void CallTheArticleBase() override { minuteTools_->CallTheArticleBase(); }
    void FindTheCurrentArticle() override { minuteTools_->FindTheCurrentArticle(); }
    void RecordAndCloseMinuteWord() override { lineAttachments_->RecordAndCloseMinuteWord(); }
    void EditRowText() override { lineAttachments_->EditRowText(); }
    void KillRowText() override { lineAttachments_->KillRowText(); }
    void KillArrayInRow() override { lineAttachments_->KillArrayInRow(); }
    void CreateArrayInRow() override { lineAttachments_->CreateArrayInRow(); }
    void EditArrayInRow() override { lineAttachments_->EditArrayInRow(); }
    void FindTextInMinutesItem() { minuteTools_->FindTextInMinutesItem(); }
    void FindNextMinuteAnomaly() { minuteTools_->FindNextMinuteAnomaly(); }
    void ShowMinuteStatistics() override { minuteTools_->ShowMinuteStatistics(); }
    void StatMeUp() override { print_->StatMeUp(); }
    bool PickerListInsteadOfEdit(const QString& editString)
    {
        return minuteTools_->PickerListInsteadOfEdit(editString);
    }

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
    void LoadEnvironment() override { environment_->LoadEnvironment(); }
    void EOverUnload() { environment_->EOverUnload(); }
    void SetNamesFromBordereau() override { environment_->SetNamesFromBordereau(); }
    void EnvironSheetKeyPress(int& keyAscii) override { environment_->EnvironSheetKeyPress(keyAscii); }
    void PlaceEnvironCellCombo() override { environment_->PlaceEnvironCellCombo(); }
    void SetCoeffFormulasForMode() override { environment_->SetCoeffFormulasForMode(); }
    std::optional<sheet::Font> AskFont(const sheet::Font& current, bool withColor) override
    {
        return environment_->AskFont(current, withColor);
    }
    void AskSelectedRowsHeight(sheet::Sheet& sheet) override { environment_->AskSelectedRowsHeight(sheet); }
    void MarkEnvironFormatted() override { environment_->MarkEnvironFormatted(); }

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
    // One tick of TimerGroupStructure redraws the group brackets of the lines of the task around the active cell.
    void TimerGroupStructure_Timer() { sheetLayout_->TimerGroupStructure_Timer(); }
    void PickSpecialColumn(int button, int y, int col) override { sheetLayout_->PickSpecialColumn(button, y, col); }
    // Find in the task sheet and the bordereau.
    void FindMnu_Click() override { sheetLayout_->FindMnu_Click(); }
    // The cell commands of the task sheet and the bordereau: Delete through the key's
    // handling (PosteKeys.cpp), the bordereau's clear, insert and delete.
    void PressDeleteKey() override;
    void DeleteMnu_Click() override { pricing_->DeleteMnu_Click(); }
    void InsertMnu_Click() override { sheetLayout_->InsertMnu_Click(); }
    void KillMnu_Click() override { sheetLayout_->KillMnu_Click(); }
    // The clipboard commands of the task sheet and the bordereau.
    void CutMnu_Click() override { sheetLayout_->CutMnu_Click(); }
    void CopyMnu_Click() override { sheetLayout_->CopyMnu_Click(); }
    void PasteMnu_Click() override { sheetLayout_->PasteMnu_Click(); }
    void CopyAValueIn1() override { sheetLayout_->CopyAValueIn1(); }
    void PasteAValueIn1() override { sheetLayout_->PasteAValueIn1(); }
    void BpasteNameMnu_Click() override { sheetLayout_->BpasteNameMnu_Click(); }
    // The format dialogs of the task sheet and the bordereau.
    void FontMnu_Click() override { sheetLayout_->FontMnu_Click(); }
    void FontMnuColor_Click() override { sheetLayout_->FontMnuColor_Click(); }
    void AlignMnu_Click() override { sheetLayout_->AlignMnu_Click(); }
    void FmnNumberMnu_Click() override { sheetLayout_->FmnNumberMnu_Click(); }
    void BorderMnu_Click() override { sheetLayout_->BorderMnu_Click(); }
    void FillMnu_Click() override { sheetLayout_->FillMnu_Click(); }
    void ProtectMnu_Click() override { sheetLayout_->ProtectMnu_Click(); }
    void ColumnWidth() override { sheetLayout_->ColumnWidth(); }
    void FontBoxChange(const QString& name, int twentieths) override { sheetLayout_->FontBoxChange(name, twentieths); }
    void X_GetAndAssignFontsAndAlignement() override { sheetLayout_->X_GetAndAssignFontsAndAlignement(); }

    // --- the work follow-up export (FollowUpPart)
    std::unique_ptr<FollowUpPart> followUp_;
    reports::ReportWindow& FollowUpPrinting() override { return *print_; }
    void TrimEstimateWorkbook() override { RemoveBottomLinesRightCols(0); }
    void FollowUpTick() override { followUp_->FollowUpTick(); }
    // --- what the macro runs and the sheet export to a workbook need (the owner is the exchange folder)
    int GetTheColFromField(int slot) const override { return Minute.Map.GetTheColFromField(slot); }
    void CalculGlobal() override { pricing_->RecalculateAllPrices(); }
    // --- the sheet export's defined names
    void PublishVariablesInto(sheet::Workbook& book) override { environment_->LoadENVVarInto(book); }
    // --- the environment workbook's export to the office program (the work is the exchange folder's)
    void XportToExcel() override;

    // --- the nomenclature's edits, search, catalogue and order (NomenclatureEditPart)
    std::unique_ptr<NomenclatureEditPart> nomEdit_;
    std::unique_ptr<MousePart> mouse_;
    std::unique_ptr<ReorganisePart> reorganise_;
    std::unique_ptr<TaskAnomalyPart> anomalies_;
    void ReportValuesCommand() override { nomEdit_->ReportValuesCommand(); }
    void ExportToNomOrder() override { nomEdit_->ExportToNomOrder(); }
    void FindInNomenclature() override { nomEdit_->FindInNomenclature(); }
    void CopyInNomenclature() override { nomEdit_->CopyInNomenclature(); }
    void PasteInNOM() override { nomEdit_->PasteInNOM(); }
    void WriteRowToGlossary() override { nomEdit_->WriteRowToGlossary(); }
    std::optional<nomview::CatalogueQuery> OpenWebCatalogueForLine() override
    {
        return nomEdit_->OpenWebCatalogueForLine();
    }
    bool NomenclatureStartEdit(int& cancel) override { return nomEdit_->NomenclatureStartEdit(cancel); }
    bool NomenclatureEndEdit(const QString& text, int& cancel) override
    {
        return nomEdit_->NomenclatureEndEdit(text, cancel);
    }
    void NomenclatureLineEdited() override { nomEdit_->ShowEditedLine(); }
    sheet::SheetView* NomenclatureView() const override { return views_[2]; }
    void ShowMinuteLineInRow(int row, const dao::Recordset& line) override;
    void MarkTaskForRecalculation(const QString& key) override
    {
        static_cast<minute::MinuteStoreWindow&>(*minute_).MarkTaskForRecalculation(key);
    }
    void RegroupNomenclatureLater(std::function<void()> afterwards) override
    {
        nomenclature_->StopAndRegroup(std::move(afterwards));
    }
    QTimer* MTimer2() override { return minute_->MTimer2(); }

public:
    NomenclatureEditPart& NomenclatureEdits() { return *nomEdit_; }

private:
protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // --- views and layout
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Overridden by windows that watch them.
    void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override
    {
        tasks_->ReindexCurrentFile(fromOrder, keepHidden, doNotRenumer);
    }
    void MinuteRecalcTask() override { minute_->MinuteRecalcTask(); }
    void RunModal(QDialog& dialog) override { pricing_->RunModal(dialog); }
    void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping) override
    {
        pricing_->MinuteRecalcTask(fromRequest, speedUpModeForTyping);
    }
    // The recalculation that refreshes the summary pages: the global one, else the partial one.
    void RecalculateForEnvironRefresh(bool global) override { environment_->RecalculateForEnvironRefresh(global); }
};

} // namespace estimatewindow
