// The estimate window: one open estimate's task tree, estimate workbook (task
// sheet and bordereau), views, layout, reindex and close.
#pragma once

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/VatRows.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/Simulations.h"
#include "estimate/columns/MinutePresentation.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteLineSnapshot.h"
#include "estimate/minute/MinuteSearch.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/minute/ProgressPercentage.h"
#include "estimate/sheet/FreeArea.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/Bookmarks.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/ProgressStatement.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskRowsInPlace.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PricingPart.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/Sharing.h"
#include "options/OptionsWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"
#include "printing/PrintWindow.h"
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

namespace attachments {
struct ConfigurationExchange;
}

namespace toolbar {
class ToolBarModel;
}

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace minute {
class MinuteInfoPanel;
class MinutePickerList;
struct ArticleInsertResult;
struct ArticleInsertSettings;
struct KeptLineValues;
} // namespace minute

namespace transfer {
struct MinuteInsertRequest;
struct TransferArticle;
} // namespace transfer

namespace estimatewindow {

struct KeptLayout;

class Poste : public QWidget,
              public startup::EstimateWindowBase,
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
              public tasks::BookmarkHost,
              public reports::PrintWindow,
              public tasks::ProgressStatementWindow,
              public minute::ProgressPercentageWindow,
              public minute::FixForcedPricesWindow,
              public estimatefile::SharingWindow,
              public PricingHost {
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
    void UpdateAlignmentButtons();
    // --- format tools and sheet focus
    // The font boxes, the bold, italic and underline buttons and the alignment buttons follow
    // the current cell of view B or E; in other views the buttons show released.
    void UpdateCBOFontAndSize();
    void UpdateFace();
    void ShowNames(); // for the estimate sheet; nothing on the task sheet
    // The bold, italic and underline buttons outside the minute, and the alignment buttons:
    // the selection of the bordereau (task labels recorded in their tasks, the free area
    // and the columns beyond Z directly) or of the environment sheet; other views nothing.
    void TheToolFormat(const QString& code) override;
    void ToolAlign(qint16 index) override;
    // --- number formats, row heights and panes of the sheets
    // The four number-format buttons: on the estimate workbook's selection beyond column Z or
    // wholly in the bordereau's free area, else refused with a warning.
    void ToolFormatCell(qint16 code) override;
    // Where the estimate workbook's selection stands against the bordereau's free area.
    sheetcommands::FreeAreaAnswer InFreeArea();
    void RowHeight() override;
    // Manual heights stay; automatic ones are fitted to the labels at once. Kept in T1.
    void AutoRowSettings(bool manual) override;
    void SetInterligne() override;
    void FreesPanesToggle() override;
    void TheSheetGrid() override;
    void ShowFreezeArea() override;
    // The font (forAlignment false) or alignment dialog of a row level's sample (0 simple tasks,
    // 1 subtotals, 2 grand total), then the level styles applied to the bordereau's rows.
    void SetTheFontsMenu(qint16 kind, bool forAlignment) override;
    void ShowDepthStyles() override;
    void AssignSpecCols() override;
    void InsertSpecialCols() override;
    void InsertSpecialColumn(startup::MergeColumn kind, bool fromMainMenu) override;
    void EUpdateFormatTools(); // for the environment sheet, once it has had the focus
    // Focus of the sheets: 0 estimate, 1 environment, 2 minute.
    void F1Book1_GotFocus(int index);
    void F1Book1_LostFocus(int index);
    struct FormatToolsState {
        bool EnvironmentBeingBuilt = false; // the environment workbook is being filled: view E's tools stay
        bool SheetHadFocusLast = false;     // the estimate sheet, not the tree, had the focus last
        bool EnvironFocusedOnce = false;    // the environment sheet has had the focus in this window
    } FormatTools;
    // The main window and this one above all others for a second, then the focus back to the view.
    void GiveFocusToOtherWindow();
    void Form_LostFocus();
    // The status band of view B (Frame10 with Label4): a click explains a computed cell's content.
    void Frame10_Click();
    QLabel* Frame10() const override { return frame10_; }
    bool CaptionPanelPinned = false; // a command keeps the caption panel shown through view switches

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
    QString GetNextLeafTaskKey(const QString& key);
    QString GetPreviousLeafTaskKey(const QString& key);
    void WriteRecalcInAllWPRRecords() override;
    // A closed minute's cost total into its task's record and row, and its
    // unit price into the tasks of its link (the master's total for a linked task).
    // A failure of the link's statement goes to the caller (dao::Error).
    void WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong);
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
    // Events of the tree and of the splitter bars beside it.
    void Catalog_GotFocus();
    void Catalog_MouseDown(Qt::MouseButton button, const QPoint& at);
    void Catalog_MouseUp();
    void Catalog_MouseMove(Qt::MouseButtons buttons, const QPoint& at);
    void MTimer1_Timer();
    // Stops the tip's delay and hides and empties the note box: no tip is due.
    void HideTreeTip();
    void Frame3_DblClick();
    QLabel* MText2() const { return mText2_; }
    // The minute totals and current line panel above the minute sheet.
    const minute::MinuteInfoPanel* MinuteInfo() const { return minuteInfo_; }
    bool DraggingTreeNode = false; // a node is being dragged in the reorganise view
    QString TreeTipText;           // the hover tip of the tree, shown by MTimer1
    int TreeTipLeft = -1;
    int TreeTipTop = -1; // twips; -1 when no tip is due

    // --- estimate sheet
    void X_ScanDataFillSpreadSheet();
    void WriteTaskRowFormulas(int& firstRow, int& lastRow);
    void ColourParentRowsByDepth();
    void WriteSubTotalCaptions();
    // A change the user made on a sheet: the estimate needs a save.
    void F1Book1_Modified();
    void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override;
    void MnuDataItem_Click(qint16& index) override;
    bool Offers(startup::WindowCommand command) const override;
    bool DefaultArticleBase(int& directory, QString& fileName) const override;
    // View M's way into the article bases: the base the current line came from, proposed in
    // the chooser with the line's keys to look it up; else the estimate's single base or the chooser.
    void CallTheArticleBase() override;
    bool InsertingFromBOQ() const override { return Minute.InsertingFromBOQ; }
    bool ClosesArticleWindowAfterInsert() const override;
    QString DatabaseLanguage() const override { return Options.TheDatabaseLanguage; }
    bool CancelCheckRecord15mn();
    // The File commands: close with the save question, save, save under another name.
    void CloseByFileCommand();
    bool SaveByFileCommand() override;
    void SaveAsByFileCommand();
    // The period column (text 8234) of every minute line emptied for the next progress statement.
    void StartNextStatementPeriod();
    void ResetPosteAsUnload();


    // --- task structure commands (new, delete, cut, copy, paste, renumber)
    void NewTask() override;
    void NewUnderTask() override;
    void MnuEditItemKillTask_Click() override;
    void MnuEditItemCut_Click() override;
    void MnuEditItemCopy_Click() override;
    void MnuEditItemPaste_Click() override;
    void ShowNomenclatureBranchChooser() override;
    void Renumerote() override;
    bool StructureIsLocked() const override { return Options.LockTheStructure; }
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
    dao::Database EstimateDatabase() override { return WPRObject; }
    void SaveRestoreContext(bool close) override;
    void CloseDatabaseForQuit() override;
    bool IsTaskCollapsed(int position) const override;
    int TaskNodeCount() const override { return int(items_.size()); }
    void ReindexAfterRepair() override { ReindexCurrentFile(-1, -1, 0); }

    // --- environment workbook (view E)
    estimatefile::EstimateOptions& EnvironOptions() override { return Options; }
    dao::Workspace& EstimateWorkspace() override { return MyWorkspace; }
    sheet::Workbook& EnvironWorkbook() override { return *Workbooks[1]; }
    bool& RecordEnvironSheetFlag() override { return RecordEnvironSheet; }
    bool& UnloadIsOverFlag() override { return UnloadIsOver; }
    sheet::Workbook* BillWorkbook() override { return Workbooks[0].get(); }
    environment::EnvironmentState& EnvironState() override { return Environment; }
    // Its tab bar, one tab per sheet shown by the option words.
    QTabBar* EnvironTabs() const override { return environTabs_; }
    environment::EnvironmentWindow& EnvironmentOfWindow() override { return *this; }
    // The cell box above the workbook (Frame6 with Label5), hidden when nothing is to be said.
    QLabel* EnvironCellBox() const { return environCellBox_; }
    // ELabel1: the waiting label shown while the workbook is hidden.
    QLabel* ELabel1() const { return eLabel1_; }
    // SSPanel6: the row-view buttons CommandX(0) to CommandX(2) and the column-view
    // buttons CommandX(3) and CommandX(4) of sheets 3, 4 and 8.
    QFrame* SSPanel6() const { return ssPanel6_; }
    std::array<QPushButton*, 5> CommandX{};
    void CommandX_Click(int index);
    bool EnvironWorkbookShown() override;
    // Combo1: the time units and currencies of the labour page, the master currency of the currency page.
    QComboBox* Combo1() const { return combo1_; }
    // Combo2: the breakdown of a list-column sheet (20 to 37), shown on that sheet.
    QComboBox* Combo2() const { return combo2_; }
    void PlaceEnvironCellCombo();
    // The cell box and the print tools for the active environment cell.
    void EnvironF1Book1_SelChange();
    // The environment sheet's selection change: the selection kept in the shape its
    // page allows, the check and list boxes of free pages named, then the above.
    void EnvironSheet_SelChange();
    bool SelChangeLocker = false; // long operations move the selection without the handling above
    // The sheet whose tools were set last; -1 has the next selection change set them.
    int LastEnvironSheetShown = -1;
    // A summary page's footer and, on pages 3 to 9, its first three column widths.
    void LayOutSummaryPage(sheet::Sheet& page, int number);
    // The environment tab strip on the current sheet; a sheet without a tab gives way to the tab's.
    void KeepEnvironTabOnSheet();
    // The toolbar's zoom box on `zoom` percent (50 % is its first entry).
    void ShowZoomInToolbar(int zoom);
    // Once per page shown: zoom, headings, grid and the structure and format tools.
    void SetEnvironSheetTools();
    // At each selection change: the protection, search and free-page tools.
    void SetEnvironSelectionTools();
    void EOverUnload();
    // The environment's workbook written back, then the estimate's File item `index`.
    void EnvironFileItem(qint16 index);
    // The price mode chosen in the toolbar's "ID_Mode".
    void ECboModeCheck() override;
    void GoDirectlyToEnviron(qint16 page) override;
    void RepairEnvironFromMaster() override;
    // A change that makes the summary pages out of date: outside view E it is
    // recorded; in view E the blinking notice follows NeedEnvirRefresh.
    void NeedAnEnvironRefresh(bool setMe) override;
    // The refresh notice (SSPanel1 with Picture1 and Label6), hidden with the workbook.
    QFrame* EnvironRefreshNotice() const { return refreshNotice_; }
    // Asks the environment's iteration limits (the "Iterate" dialog).
    void DefineIterations() override;
    // Rewrites the coefficient formulas of the environment's kind pages for the price mode.
    void SetCoeffFormulasForMode();
    // The link marks of the task at task-sheet row LinkedTaskRow with link number
    // CurrentLinkNumber, drawn 500 ms after the selection reached it (one shot).
    void TimerLink_Timer();
    // --- task links (the owner is the bordereau folder)
    void ForgetNomenclatureBranch() override { TheNomTreeSelector.clear(); }
    void RefreshSheetSelection() override { F1Book1_SelChange(); }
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
    // Names and variables read again; armed when the task sheet's first task row is written.
    QTimer Timer14{this};
    void Timer14_Timer();
    // A recalculation of a sheet ended (0 estimate, 1 environment, 2 minute).
    void F1Book1_RecalcDone(int index);

    // Widths (twips) of the tree beside the task sheet, the bordereau and the minute.
    int TreeWidthTaskView = 1800;
    int TreeWidthBordereau = 2000;
    int TreeWidthMinute = 1500;

    // Current task as last seen on the sheets.
    int CurrentTaskSheetRow = 0;
    int CurrentBordereauRow = 0;
    int CurrentTaskPosition = 0;
    QString LastReadTaskKey;
    bool TreeMouseDownFlag = false; // the next task read follows a press in the tree

    // The fonts and alignments of the bordereau's simple-task, sub-total and
    // grand-total rows, read from its sample cells with the tree widths.
    sheetcommands::LevelStyles LevelStyles;
    void ReadLevelFontsFromSheet();
    // The three level styles given to the bordereau's rows and samples, with the sub-total captions.
    void X_AssignFontsAndAlignment();
    // The empty rows and columns after the last used ones taken out of workbook
    // `book` (0 the estimate workbook, 1 the environment), the view hidden meanwhile.
    void RemoveBottomLinesRightCols(int book);
    // The VAT and free rows under the bordereau's grand total.
    bool CheckTVAAndEuro();
    void ImplanteTVAAndEuro(bool justForData);

    // The fonts of the 8 task row levels (Options.LevelFonts): section "Police"
    // of TRV.INI at load; GetWhatFont and WriteWhatFont reach them by name.
    void ReadRowLevelFonts();
    QVariant GetWhatFont(const QString& attribute, int level) const;
    void WriteWhatFont(const QString& attribute, int level, const QVariant& value);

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
    // The estimate variables as defined names of the estimate sheet and the
    // environment workbook (LoadENVVar with false).
    void LoadENVVar() override;
    // The "WRITE_" cells of the environment workbook and the estimate sheet
    // into their variables, defined again in the three workbooks.
    void AssignGlobalVariablesFromEnvir() override;
    // The bill's totals as names of the environment workbook, then the above.
    void SetNamesFromBordereau() override;
    void ShowEstimateVariablesDialog() override;
    void ImportCSVIntoEnviron() override;
    void LoadEnvironFromEstimate() override;
    void EDeleteMnu_Click() override;
    void ClearAllData() override;
    void ECutMnu_Click() override;
    void ECopyMnu_Click() override;
    void EPasteMnu_Click() override;
    void EInsertMnu_Click() override;
    void EKillMnu_Click() override;
    void ImportFromExcel() override;
    QString YPortMyFile; // the last file imported into the environment
    void ESaveAS() override;
    void ErecordMnu_Click() override;
    void WriteVariableInEnv() override;
    void EpasteNameMnu_Click() override;
    void EMnuCalcItem_Click(qint16 item) override;
    void EMnuToolsItem_Click(qint16 item) override;
    void EFontMnu_Click() override;
    void ERowHeight() override;
    void EColumnWidth() override;
    void EFmnNumberMnu_Click() override;
    void EAlignMnu_Click() override;
    void EBorderMnu_Click() override;
    void EFillMnu_Click() override;
    void EFontColorMnu_Click() override;
    void InsertANewChart(qint16 passedParm) override;
    // The colour picked in the palette, as the font colour of the environment's selection.
    void WriteEnvironFontColor(sheet::Color color);
    void EFindMnu_Click() override;
    void FindAndReplace() override;
    void EGotoMnu_Click() override;
    void ENameMnu_Click() override;
    void GotoMnu_Click() override;
    void NameMnu_Click() override;
    void EProtectMnu_Click() override;
    // Re-enters the conditional-function formulas of workbook 0 (the tasks) or 1 (the environment).
    void SetSI(int whichBook);
    void DefineIfRowsShouldBeShown(bool onlyThisMinute) override;
    void ReadInformation(bool flag) override { ReadInformation(int(flag)); }
    void RecordToManagementIfAutomatic() override {}
    void StartAsianTimer() override { asianTimer_.start(); }
    void UpdateScenarioDefinedName() override;
    void ReplaceWholeContent(const QString& workbookFile, const dao::Database& source) override;
    void TransformTracking(bool toWorkTrack) override;
    void SetProgressPercentage() override { minute::SetProgressPercentage(*this); }
    void CopyOneCell() override;
    void TransferLineFromBordToMin() override;
    void FixForcedPricesInMinutes() override { minute::FixForcedPricesInMinutes(*this); }
    void PasteOneCell() override;
    void RealignRecordsets() override { AssignRecordsets(); }
    void RebindMinuteKeepingPosition() override;
    // --- minute view
    // Found definitions of the substitution columns: [0] minute set, [1] nomenclature set.
    std::array<minute::SubstitutionFields, 2> FoundSubstitutes{};
    // Recordsets, kind lists and the column set of the minute, when the estimate loads.
    void MinuteEmulateFormLoading();
    // Lays the minute sheet out (mapOnly: the column map only when a full build is due).
    void BindToODBC(bool mapOnly);
    // Puts the minute recordset on the line of the active row (moveDown: the next
    // line row first); false, with its message, on a row that is no minute line.
    bool SetTheMinuteRecordset(bool moveDown) override;
    // Puts MinuteRecordset on the line of a minute sheet row: false when the row holds none.
    bool SeekMinuteLineOfRow(int row);
    // Makes the task of the active minute line the open one.
    void OpenTaskOfCurrentLine();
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
    void StoreTypedMinuteValue(QString& text);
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
    // The highlighter: in view M marks the current or selected lines; in views A
    // and B enters the marking mode that the main window's StabiloTimer ends.
    void SetStabilo(qint16 color, qint16 icon) override;
    void ApplyHighlighterMark() override;
    // Italic, bold, underlined description of the current or selected minute lines.
    void MinuteSetFont(qint16 italic, qint16 bold, qint16 underline) override;
    // The grid of the minute (show -1) or not (0): the minute sheet is laid out again.
    // In the nomenclature view only the nomenclature's switch changes.
    void MinShowGridLines(qint16 show) override;
    // The grid of the current sheet of the estimate workbook, kept in W1 (bordereau) or X1 (task sheet) of the
    // bordereau.
    void SheetShowGridLines(qint16 show) override;
    // Shows the sharing and scenario columns of the estimate sheet as the options say.
    void ShowScenarioAndShareColumns() override;
    // The minute Edit menu: 3/24 cut, 4/22 copy, 5/23 paste, 7 insert before,
    // 70 insert after, 8 delete, 9 fill down, 11 glossary, 19 find; other items do nothing.
    void MMnuEditItem_Click(qint16 index) override;
    // The minute File menu: 4 save, 5 save as, 8 print the minute's rows.
    void MMnuFileItem_Click(qint16 index) override;
    // FirstSelLine..LastSelLine: the lines of the whole sheet rows selected, 0 when none.
    void AssignSelLines();
    // After a line edit, the selection stretched again over as many visible rows as it had.
    void ReextendMinuteSelection();
    void KeepVisibleSelectedRows(sheet::Sheet& sheet);
    // LastLineInMinute from the open task's last line; unchanged when the seek fails.
    void SetLastLineInMinute();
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
    // --- bookmarks
    void AddBookmark() override;
    void RemoveZeBookmark() override;
    void ReachBookmarkLater(int index) override;
    // Packs the entries and refills the toolbar's bookmark box.
    void FillTheBookmarkBox();
    int TheBMKToReach = 0; // the entry chosen in the toolbar box, reached by Timer12
    QTimer Timer12{this};
    void Timer12_Timer();
    // --- outside programs
    // The outside program ConfigTimer waits for: "CONFIGTOOL" for a configurator.
    QString MyXTRNCaller;
    // Stopped at load; polls once a second while the outside program runs.
    QTimer ConfigTimer{this};
    void ConfigTimer_Timer();
    void AwaitOutsideProgram(const QString& caller, int firstInterval) override;
    bool ImportingConfiguratorAnswer = false; // a tick meanwhile imports nothing
    bool ConfiguratorPanelShown = false;      // SSPanel5 covers the window while the configurator runs
    // The records of the transfer file as new lines at the current minute line
    // (in place of the selected lines, or of the current one, for a replacing
    // request); true when lines were inserted. Article windows reach the active window's.
    bool MinuteInsertArticles(const transfer::MinuteInsertRequest& request);
    void KeepLastLineBeforeReplacing() override;
    static void RouteArticleInsertionsToActiveWindow();
    // Articles or groups dropped on the task `key` of the task sheet or bordereau:
    // `insertFromSource` (the source window's insertion through the transfer file)
    // fills that task's minute while it is not open; the task then takes its totals.
    bool InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource);
    // The text of the minute text search, kept for F3.
    QString SharedTextToFind;
    // The next line with that text (or mark), the next line breaking a checked rule.
    void FindNextTextInMinutes();
    void FindNextMinuteAnomaly();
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
    // The statistics of the view: in view M, the figures of the lines DialogValue5
    // to DialogValue6 (0 and 0: the whole minute) with the selling price DialogValue7.
    void StatMeUp();
    // The minute's Help menu: the cell edit cancelled, the item goes to the main window's Help menu.
    void MMnuHelpItem_Click(qint16 index);
    // The minute's Screen menu: 11 shows every minute again, keeping the cursor.
    void MmnuScreenItem_Click(qint16 index) override;
    // Opens the automatic modifications on the scope the caller put in
    // DialogParam3..5; after a request has run every minute is due for recalculation.
    void ModifAutomatique() override;
    // Rebuilds the minute with the group details folded (grouped) or shown,
    // keeping the cursor on its line or the nearest shown row above it.
    void ShowTheRowsGrouped(bool grouped) override;
    void ShowFullBordereauLine(bool full) override;
    void HideLinesWithoutQuantity(bool hide) override;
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
    enum SheetIndex : int { EstimateSheetIndex = 0, EnvironSheetIndex = 1, MinuteSheetIndex = 2 };
    // Key events of the three sheets: Windows key codes and shift bits, by reference;
    // a key code or character set to 0 is consumed. Other code sends made-up keys.
    void F1Book1_KeyDown(int index, int& keyCode, int& shift);
    void F1Book1_KeyPress(int index, int& keyAscii);
    void F1Book1_KeyUp(int index, int& keyCode, int& shift);
    // A wheel turn over a sheet (negative: towards the end) moves three rows in the view shown.
    void MWheel1_Wheel(int amount);
    // A double click opens the minute of a task's cost price, or edits the cell as F2 does.
    void F1Book1_DblClick(int index, int row, int col);
    bool GlobalVarsWereAssigned = false; // the bordereau's global values are current
    // The minute's picker lists (minute::PickerListKind) and the button under an open one.
    minute::MinutePickerList* SupplyList = nullptr;
    minute::MinutePickerList* HoursList = nullptr;
    minute::MinutePickerList* CurrencyList = nullptr;
    minute::MinutePickerList* CustomList = nullptr;
    minute::MinutePickerList* SortedCustomList = nullptr;
    QPushButton* EditButton = nullptr;
    int PickerListKind = 0;
    // Kept by the edit button's jump to the environment for the return button CommandX(5).
    struct PickerJump {
        std::array<int, 4> ReturnPosition{}; // top row, left column, current row, current column
        QString TaskOpenAtJump;
    } Jump;
    QPushButton* CommandX5 = nullptr; // back to the minute or the nomenclature, shown after a jump
    void CommandX5_Click();
    // The minute tool-state timer: armed after the minute's cursor moves, one tick in view M
    // sets the font checks and the attachment tools of the current line.
    QTimer Timer1{this};
    void Timer1_Timer();
    // Armed for 200 ms by a typed group level; one tick redraws the group brackets
    // of the lines of the task around the active cell. A view switch stops it.
    QTimer TimerGroupStructure{this};
    void TimerGroupStructure_Timer();
    // The minute sheet's rows: key and line columns, the last row holding content.
    int LastMinuteContentRow() const;
    // The next (offset 1) or previous (-1) row of the minute sheet that is not hidden; the active row when none.
    int GetVisibleRowByOffset(int offset) const;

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
    // The column last picked by a right click on the bordereau's headings (0: none).
    int PickedSpecialColumn = 0;
    // A right click on the headings of a free column: the column picked, the pop-up shown.
    void PickSpecialColumn(int button, int y, int col) override;
    // The summary-column dialog on `col` of the bordereau, and the column written when it
    // applies; false when nothing changed.
    bool AskSummaryColumn(int col);
    // The format of the cell the format tools mirror: the active cell of the bordereau in
    // view B, of the environment sheet in view E; none in other views.
    std::optional<sheet::CellFormat> FormatToolsCell() const;
    // View E's tools are left alone while the environment workbook is being filled.
    bool FormatToolsWait() const;
    // The format buttons wait while a cell of the window's sheets is being edited.
    bool FormatButtonsLocked() const;
    // Applies `change` to the selection of view B or E, marking the estimate modified.
    void FormatSelection(const std::function<void(sheet::CellFormat&)>& change);
    void FormatBordereauSelection(const std::function<void(sheet::CellFormat&)>& change);
    // The task of row `taskRow` of the task sheet has tasks under it.
    bool IsParentTaskRow(int taskRow) const;
    void SetEnvironPrintTools();
    void RefreshFormatTools(); // font boxes, face and alignment buttons, in that order
    void SetWindowTexts();
    void FillTreeOrFail(bool annotated);
    void CloseBecauseOf(const QString& message, int style, const QString& title);
    void Timer7_Timer();
    void Timer8_Timer();
    void AsianTimer_Timer();
    void Catalog_NodeClick(QTreeWidgetItem* item);
    void Catalog_Expand(QTreeWidgetItem* item, bool expand);
    // --- tree and records
    void ConnectCatalog();
    // The tree, its viewport, the splitters beside it and the workbooks, whose events the window watches.
    std::vector<QObject*> CatalogEventSources() const;
    void CatalogEvent(QObject* watched, QEvent* event);
    void SetTaskTools(const QVariant& byTotal, const QVariant& forced, int option, bool root);
    QLabel* mText2_ = nullptr; // the note box
    QTimer mTimer1_{this};     // the hover tip's delay
    bool treeKeyPending_ = false;
    void F1Book1_SelChange();
    // The link tools for the task of the estimate sheet's active cell (none with links off).
    void SetLinkToolsForActiveCell();
    // The tools of the estimate sheet's active cell (the bordereau's by its kind of row
    // and column), then its task's link marks 500 ms later.
    void SetEstimateSheetCellTools();
    void SetBordereauCellTools(toolbar::ToolBarModel& bar);
    void FollowLinkOfTaskRow(int taskRow);
    // The sheet's multi-line entry: on only while the selection is one cell of a text column
    // of the minute sheet (index 2); every selection change of a sheet first switches it off.
    void SetTextEntryForSelection(int index);
    // Whether a minute sheet column shows Description or the free user text.
    bool IsMinuteTextColumn(int col) const;
    // --- environment workbook
    void SetUpEnvironment();
    void LeaveEnvironmentView();
    void EnterEnvironmentView();
    void LoadEnvironment() override;
    void EnvironTabs_Click(int index);
    void EnvironF1Book1_StartEdit(int& cancel);
    // A value typed into the environment workbook is checked before the cell takes it.
    void EnvironF1Book1_EndEdit(QString& text);
    void EnvironF1Book1_Modified();
    // A drawn object of the workbook clicked, then left: the estimate variables are read again.
    void EnvironF1Book1_ObjClick();
    void EnvironF1Book1_ObjLostFocus();
    struct EnvironEdit {
        int sheet = 0, row = 0, col = 0;
        QString previous;
        bool BalanceTyping = false; // a mode 1 coefficient is being typed: its row was forced
    } environEdit_;
    bool kindRowEditPending_ = false; // a value typed into a kind row of sheet 3 or 4 is being stored
    // A key typed on the environment sheet: a letter chooses in the cell combo, a
    // coefficient typed in price mode 1 forces its row.
    void EnvironSheetKeyPress(int& keyAscii);
    bool ChooseInEnvironCombo(int& keyAscii);
    // An abandoned typing gives a row it forced its automatic formulas back.
    void EnvironF1Book1_CancelEdit();
    QFrame* refreshNotice_ = nullptr;
    QLabel* refreshLabel_ = nullptr; // Label6, blinking
    QTimer blinker_{this};
    // The row writer's call when it writes the first task row (Timer14_Timer).
    std::function<void()> firstTaskRowWritten_;
    // The workbook changed: the estimate is to be saved with it.
    void MarkEnvironModified();
    void SetUpEnvironRefreshNotice();
    // A click on the notice or its parts; true when `event` was the notice's.
    bool EnvironRefreshNoticeEvent(QObject* watched, QEvent* event);
    void Blinker_Timer();
    void RefreshNotice_Click();

protected:
    // The recalculation that refreshes the summary pages: the global one, else the partial one.
    virtual void RecalculateForEnvironRefresh(bool global);

private:
    // An edit starts in the estimate workbook (refused on the cells no typed
    // value reaches), or a key is pressed there: clearing, cutting and pasting
    // are refused on the cells that show a task record.
    // An edit of the estimate sheet starts: refused where the cell takes no typing.
    void F1Book1_StartEdit(QString& text, int& cancel);
    // Delete, Ctrl+X and Ctrl+V on the estimate sheet: refused (key 0) on task record cells.
    void RefuseClearingTaskCells(int& keyCode, int shift);
    void UpdateCaption();
    void ShowProgress(bool visible) override;
    void SetHeaderTexts();
    void RepairMinutes();
    void MarkPendingMinuteWorkbooks();
    // The reindex from its progress box to its restored layout; false when the estimate was closed.
    // `alwaysRebuild`: the estimate workbook is rebuilt even when no leaf was walked.
    bool RebuildKeepingLayout(int fromOrder, int keepHidden, KeptLayout& layout, bool alwaysRebuild);
    // The reindex after its save offer: the tree, the minutes' bookkeeping and the workbook.
    void RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild);
    // --- task structure commands
    SelectedTaskFacts SelectedTask() const override;
    void CreateTaskCommand(bool subTask);
    // The estimate's and the buffer's files with their workspaces.
    tasks::TaskStore EstimateStore();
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
    // The task sheet ends with its last task: a move below it (Return on the last
    // task, a click under it) stays on the last task shown.
    void KeepActiveRowOnTasks();
    // The tree read again from the records, its open branches kept open.
    void RefillTreeFromRecords();
    // Opens the branches holding the pasted tasks at `firstPosition` onwards.
    void ShowPastedTasks(int firstPosition, int count);
    void CloseOpenMinute();
    bool creatingTask_ = false;
    tasks::RebuildSettings Settings() const;
    int TwipsX(int pixels) const;
    void Place(QWidget* widget, int left, int top, int width, int height);
    void SetWindowBusy(bool busy);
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
    QTabBar* environTabs_ = nullptr;
    QLabel* environCellBox_ = nullptr;
    QLabel* eLabel1_ = nullptr;
    QFrame* ssPanel6_ = nullptr;
    void PlaceKindRowButtons();
    QComboBox* combo1_ = nullptr;
    void Combo1_Click(int index);
    // Runs `dialog` on the environment's current sheet with the protection off; the estimate is
    // modified and the environment asks for a refresh whatever the answer.
    void EnvironFormatDialog(const std::function<void(sheet::Sheet&)>& dialog);
    // The font dialog from `current`: the chosen face, `current`'s colour kept; none when cancelled.
    std::optional<sheet::Font> AskFont(const sheet::Font& current);
    // The row-height dialog on the selected rows of `sheet`.
    void AskSelectedRowsHeight(sheet::Sheet& sheet);
    // The two pane tools: the release tool shown when `frozen`, the freeze tool otherwise.
    static void ShowPaneTools(bool frozen);
    void FreezeBordereauPanes();
    void FreezeMinutePanes();
    // Freezes the minute's columns up to the current one when the user agrees; refused
    // when nothing wide enough stays on the right or the frozen part is wider than the view.
    void AskMinuteFreeze(sheet::Sheet& sheet);
    // Runs `apply` on the environment; a change the sheet refuses is told (entry 3277).
    void ApplyEnvironFormat(const std::function<void()>& apply);
    // The estimate modified, the environment to refresh and to record.
    void MarkEnvironFormatted();
    QComboBox* combo2_ = nullptr;
    void PlaceListBreakdownCombo();
    void Combo2_Click(int index);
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
    void ConnectBookmarks();
    void ConnectConfigTimer();
    // SSPanel5 with the configurator's notice while it runs, hidden once it has gone.
    void ShowConfiguratorPanel(bool running);
    // The configurator's answer made a block of minute lines, its files kept in the header line.
    void ImportConfiguratorAnswer();
    void KeepConfiguratorFiles(const attachments::ConfigurationExchange& x, const QString& key, int line);
    // The estimate marked changed and the cursor put on the block's header line.
    void SelectConfiguratorBlock(const QString& key, int line);
    // tasks::BookmarkHost
    std::span<QString> BookmarkEntries() override { return Options.Bookmarks; }
    bool BookmarkLineRefused() override { return OnLineZero(); }
    QString BookmarkDescription() const override;
    std::pair<QString, int> OpenBookmarkedTask() override;
    const dao::Database& BookmarkDatabase() const override { return WPRObject; }
    dao::Recordset& BookmarkMinuteTable() override { return TableRecordset; }
    void BookmarksChanged() override { SetNeedToSave(); }

    // --- what the printing of the sheets needs
    startup::EstimateWindowBase& PrintBase() override { return *this; }
    sheet::Workbook& PrintEstimateBook() override { return EstimateBook(); }
    sheet::Workbook& PrintEnvironBook() override { return EnvironWorkbook(); }
    reports::PrintEstimateSettings PrintSettings() const override;
    bool EnvironPricesDiffer() override;
    bool& PrintRunningRecall() override { return RunningRecall; }
    void MarkEnvironChanged() override;
    dao::Recordset& PrintTaskRecords() override { return WPRCloneRecordset; }
    dao::Recordset& PrintMinuteRecords() override { return TableRecordset; }
    bool PrintTaskHasSubTasks(int position) const override { return HasSubTasks(position); }
    void ShowBookmarkedLine(const QString& task, int line) override;
    // tasks::ProgressStatementWindow
    int StatementSlot() const override { return QuotationID; }
    QString StatementView() const override { return TheWhereAmIString; }
    void CommitStatementMinute() override { CommitAndBeginTrans(-1, QString()); }
    bool TasksCarryLinks() override;
    dao::Database StatementDatabase() override { return WPRObject; }
    dao::Workspace StatementWorkspace() override { return MyWorkspace; }
    dao::Recordset& StatementMinuteTable() override { return TableRecordset; }
    bool& StatementNeedsSave() override { return NeedToSave; }
    bool& StatementOutOfManagement() override { return Options.DoNotRecordToManagement; }
    bool& StatementIsSituation() override { return Options.ThisEstimateIsASituation; }
    bool KeepsHatMinuteLines() const override;
    void SaveStatement() override { SaveByFileCommand(); }
    void SaveStatementAs(bool newVersion) override;
    void LeaveStatementEnvironment() override { EOverUnload(); }
    double StatementUnitValue(const dao::Recordset& line, const QString& name) override;
    void FreezeStatementAreas() override;
    std::vector<QString> LeafTaskKeys() override;
    void MarkAllTasksForRecalc() override { WriteRecalcInAllWPRRecords(); }
    void ReloadEstimateVariables() override { LoadENVVar(); }
    void ShowStatementView(const QString& letter) override { MenuStrip(letter); }
    void SetStatementQuantityColumn(qint16 column) override;
    void RefreshStatementTools() override;
    void GiveStatementFocus() override { GiveFocusTOActiveControl(); }
    // Save As asks for a name proposal for a new version (the estimate turned into a statement).
    bool SaveAsNewVersion = false;
    // minute::ProgressPercentageWindow
    int ProgressSlot() const override { return QuotationID; }
    QString ProgressView() const override { return TheWhereAmIString; }
    void WidenSelectionToGroups() override;
    std::pair<int, int> SelectedLines() override;
    QString OpenProgressTask() const override { return Minute.TaskCurrentlyOpen; }
    QString ProgressTaskKey() override;
    QString ProgressTaskCaption(const QString& key) override;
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
    void ShowMinuteStatistics();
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
    void F1Book2_StartEdit(QString& editString, int& cancel);
    void F1Book2_EndEdit(QString& editString, int& cancel);
    // A text or number column of the line itself; false when refused.
    void RestoreCurrentLineValues();
    // The task whose minute the tree's selection shows: the selected task, or a
    // chapter's first task without sub-tasks; empty when none.
    QString MinuteKeyOfSelectedTask();
    // "NN - file" of the base the current line came from, when it is there and one line is selected.
    QString CurrentLineBaseSource();
    void EnterMinuteView(bool openTheHat);
    // After a click in the tree, the minute view shows the clicked task's minute.
    void FollowTreeInMinute();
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
    calc::MinutePosition KeptMinutePosition() const;
    int CurrentMinuteLine() const;
    void InsertMinuteLines(bool after);
    // Deletes `count` lines from `first` and takes their totals off the minute's.
    minute::DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count);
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
    // --- articles from the transfer file (PosteArticleInsert.cpp)
    minute::ArticleInsertSettings ArticleInsertSettingsOf(const transfer::MinuteInsertRequest& request);
    // Asks whether the replaced lines give their values to the new ones.
    void AskKeptLineValues(minute::KeptLineValues& kept, const std::vector<transfer::TransferArticle>& records);
    void ReportArticleInsertFailures(const minute::ArticleInsertResult& result);
    // The records of the transfer file after the last line of the minute of MinuteTaskKeys, which is not open.
    bool InsertArticlesIntoClosedMinute(const transfer::MinuteInsertRequest& request);
    void PrintMinuteRows();
    // --- minute searches (PosteMinuteSearch.cpp)
    // The line keys of the minute sheet: Ctrl+Down, Delete on whole lines, F3 and F9.
    void MinuteLineKeys(int& keyCode, int shift);
    void FindTextInMinutesItem();
    struct MinuteSearchOutcome {
        bool Searched = false;     // there was a current line to start from
        bool Line = false;         // a line was found and shown
        bool WasStartLine = false; // the line found is the one the search started on
    };
    MinuteSearchOutcome SearchMinutes(bool allTasks, const minute::MinuteLineTest& test);

    // While the open rebuilds the file it has just shown: the tree read at the open stands, as
    // nothing since has written a key, position, label or option (only WPRDataIsWrong).
    bool treeReadAtOpen_ = false;
    bool layoutReady_ = false;
    bool viewSwitchRunning_ = false;
    bool tabClickBusy_ = false;
    bool unloadAllowed_ = false;
    bool RowFormatsReset = false; // a too-long row format was reset by the rebuild: offer a save
    bool bordereauVisited_ = false;
    bool leafMetInLastReindex_ = false;
    // The minutes' workbooks wait to be marked for calculation: the open's
    // rebuild marks them with the minute repair, or where the repair fails or
    // does not run.
    bool minuteMarksPending_ = false;
    QString templatePath_;
    // --- estimate sheet
    bool sheetRebuildRunning_ = false; // the workbook is being rebuilt
    bool reindexRunning_ = false;      // the records, the tree and the workbook are being rebuilt
    // A rebuild or a long command is under way: deferred work waits for its end.
    bool DeferredWorkMustWait() const override;
    // --- cell edits: the tools off from start to end (or abandon) of an edit
    void ConnectCellEdits();
    void CellEditStarted(int index);
    void CellEditEnded(int index);
    // --- keys and navigation
    void ConnectSheetKeys();
    void SetUpPickerLists();
    // The picker list of the active minute cell's column; nullptr when it has none.
    minute::MinutePickerList* PickerListOfColumn(int col, int& kind);
    void OpenPickerList(minute::MinutePickerList* list, int kind);
    // An edit started with the cell's content (F2, double click) in a list column opens
    // the list instead: true when it did, and the edit is refused.
    bool PickerListInsteadOfEdit(const QString& editString);
    void FillUserList(minute::MinutePickerList* list, int page, bool nameFirst);
    void PickerList_Pick(const QString& item);
    void ClosePickerList();
    void EditButton_Click();
    void SetUpMinuteTools();
    void ShowReturnButton();
    void F1Book2_SelChange();
    // The minute's selection in the shapes it allows: whole lines, never its first three
    // columns nor its last row; a column heading clicked gives the previous cell back.
    void ShapeMinuteSelection();
    minute::MinutePickerList* OpenPickerListOfKind() const;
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
};

} // namespace estimatewindow
