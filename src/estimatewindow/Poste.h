// The estimate window: one open estimate's task tree, estimate workbook (task
// sheet and bordereau), views, layout, reindex and close.
#pragma once

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/VatRows.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/Simulations.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteSearch.h"
#include "estimate/minute/MinuteSheetState.h"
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
#include "estimatewindow/MinuteViewPart.h"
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

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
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
              public calc::MinuteSheetHost,
              public calc::CalcWindow,
              public calc::ScenarioWindow,
              public tasks::BookmarkHost,
              public reports::PrintWindow,
              public tasks::ProgressStatementWindow,
              public minute::ProgressPercentageWindow,
              public minute::FixForcedPricesWindow,
              public estimatefile::SharingWindow,
              public MinuteViewHost {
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
    MinuteViewPart& MinuteView() { return *minute_; }

    // --- opening, views, layout
    void EmulateFormLoading();
    void MenuStrip(const QString& letter) override;
    void Form_Resize() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void GiveFocusTOActiveControl() override;
    void SetNeedToSave() override;
    void MnuFileItem_Click(qint16& index) override;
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
    // The roll-up formulas of a special column: the active one (remembered), or the last one.
    void InsertSpecialFormulas(bool fromTheMainMenu) override;
    int LastSpecialColumn = 0; // the special column chosen last, 0 when none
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
    QLabel* Frame10() const { return frame10_; }
    bool CaptionPanelPinned = false; // a command keeps the caption panel shown through view switches

    // --- task tree and records
    void ReadInformation(int mode) override;
    void WriteInformation();
    void ReloadingTree();
    void TraceCatalog(int commentTree);
    void ResetTreePosition(int forceChange, int passAway);
    void SyncTreeWithHiddenRows(int makeSheet1, int expandAll);
    void X_CollapseExpandSpreadSheet(int firstLineCollapsed, int lastLineCollapsed, int expand);
    void DevelopTheTask();
    void MnuEditItemDevelop_Click() override { DevelopTheTask(); }
    QString GetNextLeafTaskKey(const QString& key) override;
    QString GetPreviousLeafTaskKey(const QString& key);
    void WriteRecalcInAllWPRRecords() override;
    void CalculPartiel() override;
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
    // Events of the tree and of the splitter bars beside it.
    void Catalog_GotFocus();
    void Catalog_MouseDown(Qt::MouseButton button, const QPoint& at);
    void Catalog_MouseUp();
    void Catalog_MouseMove(Qt::MouseButtons buttons, const QPoint& at);
    void MTimer1_Timer();
    // Stops the tip's delay and hides and empties the note box: no tip is due.
    void HideTreeTip();
    void Frame3_DblClick();
    QLabel* MText2() const override { return mText2_; }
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
    // The Data menu (DataCommand): the price update from the article databases,
    // plain or fast, and the reindex.
    enum DataCommand : qint16 { UpdateFromDatabases = 1, ReindexEstimate = 20, FastUpdateFromDatabases = 101 };
    void Data(qint16 index);
    // The update dialog, then, when it left its parameters, the update run over every
    // task, its count of rewritten lines and its error log.
    void UpdatePricesFromDatabases();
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
    void RecalculateAllPrices() override;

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
    bool EnvironUpdateRunning = false; // a price-mode change runs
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
    QTimer TimerLink{this};
    void TimerLink_Timer();
    int LinkedTaskRow = 0;
    double CurrentLinkNumber = 0;
    // --- task links (the owner is the bordereau folder)
    bordereau::LinkingState LinkState;
    bordereau::LinkingState& Linking() override { return LinkState; }
    void ForgetNomenclatureBranch() override { TheNomTreeSelector.clear(); }
    void ShowLinkMarksLater(int taskRow, double number) override;
    void RefreshSheetSelection() override { F1Book1_SelChange(); }
    bool ChooseLinkBranch(QString& name, QString& key) override;
    void CreateAutoLinks() override;
    void LinkThisTask() override;
    void RemoveLink() override;
    void RemoveAllLinks() override;
    void DisplayLinks() override;
    // A click on the estimate sheet: while linking, the task clicked joins the source's group.
    void F1Book1_Click(int row, int col);
    void TransferBord2Detail() override;
    // --- quantity simulations (the owner is the calculation folder)
    void ShowSimulationsDialog() override;
    startup::EstimateWindowBase& ScenarioEstimate() override { return *this; }
    dao::Recordset& ScenarioTaskRecords() override { return WPRCloneRecordset; }
    dao::Database ScenarioDatabase() override { return WPRObject; }
    sheet::Sheet& ScenarioTaskSheet() override;
    QString& ScenarioTitle(int k) override;
    QString& ActiveScenario() override { return Options.TheActiveScenario; }
    bool& SimulationColumnsShown() override { return Options.TheSimColsAreShown; }
    void WriteActiveScenarioHeader() override;
    void QuantitiesChanged() override { PriceState.InternalQTIsOk = false; }
    // --- sharing between users (the owner is the estimate files folder)
    void ShowSharingDialog() override;
    estimatefile::EstimateFileWindow& SharingFile() override { return *this; }
    dao::Recordset& SharingTaskRecords() override { return WPRCloneRecordset; }
    bool& StructureLockFlag() override { return Options.LockTheStructure; }
    bool& ShareColumnsShown() override { return Options.TheShareColsAreShown; }
    void AskEnvironmentRefresh() override { NeedEnvirRefresh = true; }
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
    bool CheckTVAAndEuro() override;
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
    sheet::Workbook* EnvironmentBook() override;
    bool& RunningRecallFlag() override { return RunningRecall; }
    bool HasSubTasks(int position) const override;
    bordereau::RowWriterSettings RowSettings() const override { return Settings().Row; }
    bool RowHeightsSetByHand() const override { return SetRowManual; }
    double RoundPricePerUnit(double price, bool nudged) const override;
    int GetNbDecRoundedPriceInMinutes() const override;
    bool RecalculateMinutesWithPrices() override;
    // The calculation commands of the task and bordereau views (CalcCommand),
    // keeping the task sheet's selection.
    enum class CalcCommand : qint16 { Sum = 3, CostSum = 4, GlobalSum = 5, Calculator = 7, AutomaticChanges = 11 };
    void MnuCalcItem_Click(qint16 index) override;
    void Calc(qint16 index);
    void ModeSelected(qint16 item) override;
    // --- what the recalculation drivers need (kept in step with PriceState around each service)
    calc::RecalcFlags RunFlags;
    calc::RecalcFlags& Flags() override;
    bool EstimateFileOpen() const override { return EstimateLoaded; }
    calc::CalcContext RunContext() override;
    void SetSheetBulkMode(bool on) override;
    void ShowProgress(int value, int target) override;
    void ShowStatus(const QString& text) override;
    double TaskSheetCost() const override;
    bool FirstTaskIsForced() const override;
    bool HasShownSummaryListColumn() const override;
    void RunModal(QDialog& dialog) override;
    void CheckIfRatesChanged(bool checkAnyway) override;
    void LoadEnvironmentWhenNeeded() override;
    void GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly) override;
    void RecalculateEnvironmentSheet() override;
    void ShowEnvironmentSheet() override;
    // The estimate variables as defined names of the estimate sheet and the
    // environment workbook (LoadENVVar with false).
    void LoadENVVar() override;
    // The "WRITE_" cells of the environment workbook and the estimate sheet
    // into their variables, defined again in the three workbooks.
    void AssignGlobalVariablesFromEnvir();
    // The bill's totals as names of the environment workbook, then the above.
    void SetNamesFromBordereau();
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
    void ReadEnvironmentPrices() override;
    void CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll) override;
    void RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities) override;
    void WriteCoeffInTree() override;
    void WriteMultipleCoeffInTree() override;
    void SetActivatedTimePV() override;
    // The environment's coefficients into the tasks as view E is left; whether mode 2's
    // coefficients are formulas (with the freeze tool's state); their freeze into values.
    void WriteCoeffsOnLeavingEnviron();
    void SetCoeffsAreAutoSet() override;
    void FreezeCalculatedCoefficients() override;
    void WriteVariableInBordereau() override;
    void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping) override;
    void ReadInformation(bool flag) override { ReadInformation(int(flag)); }
    void CopyColumnDefinitions(const QString& mode) override;
    void RecordToManagementIfAutomatic() override {}
    // The deferred recalculation after a quantity or price edit (250 ms, one shot).
    QTimer Timer15{this};
    void Timer15_Timer();
    // A typed quantity was stored: reprice 250 ms later, or mark the selling prices wrong.
    void QuantityStored() override;
    // Prices marked wrong: in consultation mode the global recalculation runs
    // 250 ms later (GlobalRepriceTimer), else the status line says which tool mends them.
    void PricesMarkedWrong() override;
    QTimer GlobalRepriceTimer{this};
    void GlobalRepriceTimer_Timer();
    // The toolbar's calculation mode is the consultation mode: edits reprice at once.
    bool InConsultationMode() const;
    // What the typed values of the task sheet and the bordereau need.
    bordereau::TypedEntryState TypedState;
    bordereau::TypedEntryState& TypedEntry() override { return TypedState; }
    void SetTaskNodeText(int position, const QString& text) override;
    void StartRepricing() override { Timer15.start(); }
    void StartAsianTimer() override { asianTimer_.start(); }
    void UpdateScenarioDefinedName() override;
    void ReplaceWholeContent(const QString& workbookFile, const dao::Database& source) override;
    void ShowBordereauCellInfo() override;
    void StartPriceDetails() override { Timer3.start(); }
    void RecalculateCosts() override;
    void MinutePricesUnfixed() override;
    void RebuildFromRecords() override;
    // The removal of every forced price (0 of the tasks, 1 of the minutes) and the price freezes.
    void MnuSubEditItem_Click(qint16 index) override;
    void FreezePrices(bool lockIncidencesOnly) override;
    void TransformTracking(bool toWorkTrack) override;
    void SetProgressPercentage() override { minute::SetProgressPercentage(*this); }
    void CopyOneCell() override;
    void ReachParent() override;
    void TransferLineFromBordToMin() override;
    void FixForcedPricesInMinutes() override { minute::FixForcedPricesInMinutes(*this); }
    void PasteOneCell() override;
    void MnuEditItemKillOptions_Click() override;
    void Command2_Click() override;
    void RealignRecordsets() override { AssignRecordsets(); }
    // The price details box beside a forced price (Timer3 shows it, Timer4 hides
    // it 1500 ms later) and the unit/total drag cursor (Timer2).
    QLabel* Text2() const { return text2_; }
    QTimer Timer2{this}, Timer3{this}, Timer4{this};
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    // The active cell moved: onto a price of a forced task, the details box comes 500 ms later.
    void ShowPriceDetailsLater();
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
    void FindNextMinuteAnomaly() override;

    bool MinuteShowsKindColumns() const override { return Minute.Map.ThereAreRowInColsShown; }
    bool SwitchingViews() const override { return viewSwitchRunning_; }
    // The statistics of the view: in view M, the figures of the lines DialogValue5
    // to DialogValue6 (0 and 0: the whole minute) with the selling price DialogValue7.
    void StatMeUp();
    // Rebuilds the minute with the group details folded (grouped) or shown,
    // keeping the cursor on its line or the nearest shown row above it.
    void ShowTheRowsGrouped(bool grouped) override;
    void ShowFullBordereauLine(bool full) override;
    void HideLinesWithoutQuantity(bool hide) override;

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
    void Timer1_Timer();
    void TimerGroupStructure_Timer();
    // The minute sheet's rows: key and line columns, the last row holding content.
    int LastMinuteContentRow() const;
    // The next (offset 1) or previous (-1) row of the minute sheet that is not hidden; the active row when none.
    int GetVisibleRowByOffset(int offset) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // --- views and layout
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::unique_ptr<MinuteViewPart> minute_;
    // The column last picked by a right click on the bordereau's headings (0: none).
    int PickedSpecialColumn = 0;
    // A right click on the headings of a free column: the column picked, the pop-up shown.
    void PickSpecialColumn(int button, int y, int col);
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
    void SetTextEntryForSelection(int index) override;
    // Whether a minute sheet column shows Description or the free user text.
    bool IsMinuteTextColumn(int col) const;
    // --- environment workbook
    void SetUpEnvironment();
    void LeaveEnvironmentView();
    void EnterEnvironmentView();
    void LoadEnvironment();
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
    void ShowProgress(bool visible);
    void SetHeaderTexts();
    void RepairMinutes();
    void MarkPendingMinuteWorkbooks();
    // The reindex from its progress box to its restored layout; false when the estimate was closed.
    // `alwaysRebuild`: the estimate workbook is rebuilt even when no leaf was walked.
    bool RebuildKeepingLayout(int fromOrder, int keepHidden, KeptLayout& layout, bool alwaysRebuild);
    // The reindex after its save offer: the tree, the minutes' bookkeeping and the workbook.
    void RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild);
    // --- task structure commands
    struct SelectedTaskFacts {
        int position = -1;
        QString key;
        QString label;
    };
    SelectedTaskFacts SelectedTask() const;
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
    QWidget* panel3_ = nullptr; // environment panel
    QLabel* frame10_ = nullptr; // status band
    QTimer timer7_{this}, timer8_{this}, asianTimer_{this};
    void ConnectBookmarks() override;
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
    void ShowMinuteStatistics() override;
    // "NN - file" of the base the current line came from, when it is there and one line is selected.
    QString CurrentLineBaseSource();
    // --- articles from the transfer file (PosteArticleInsert.cpp)
    minute::ArticleInsertSettings ArticleInsertSettingsOf(const transfer::MinuteInsertRequest& request);
    // Asks whether the replaced lines give their values to the new ones.
    void AskKeptLineValues(minute::KeptLineValues& kept, const std::vector<transfer::TransferArticle>& records);
    void ReportArticleInsertFailures(const minute::ArticleInsertResult& result);
    // The records of the transfer file after the last line of the minute of MinuteTaskKeys, which is not open.
    bool InsertArticlesIntoClosedMinute(const transfer::MinuteInsertRequest& request);
    // --- minute searches (PosteMinuteSearch.cpp)
    // The line keys of the minute sheet: Ctrl+Down, Delete on whole lines, F3 and F9.
    void MinuteLineKeys(int& keyCode, int shift);
    void FindTextInMinutesItem() override;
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
    bool DeferredWorkMustWait() const;
    // --- prices
    QLabel* text2_ = nullptr; // the price details box
    void SetUpPriceControls();
    // A run context on the estimate with the window's options (the minute's and the drivers').
    calc::CalcContext EstimateRunContext() override;
    // The flags the drivers and the price chain share, one way or the other.
    void RunFlagsToPricing();
    void PricingToRunFlags();
    // Runs a price-chain service with the drivers' flags.
    void WithRunFlags(const std::function<void()>& service);
    // Command 3: the prices of the task tree; commands 4 and 5: a recalculation driver.
    void SumTaskPrices();
    void RunDriver(void (*driver)(calc::CalcWindow&)) override;
    // A value typed into the task sheet or the bordereau reaches its task record.
    void F1Book1_EndEdit(QString& text, int& cancel);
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
    bool PickerListInsteadOfEdit(const QString& editString) override;
    void FillUserList(minute::MinutePickerList* list, int page, bool nameFirst);
    void PickerList_Pick(const QString& item);
    void ClosePickerList();
    void EditButton_Click();
    void SetUpMinuteTools();
    void ShowReturnButton();
    minute::MinutePickerList* OpenPickerListOfKind() const;
    bool SheetWheelEvent(QObject* watched, QEvent* event);
    void EstimateSheetKeyDown(int& keyCode, int shift);
    void MinuteSheetKeyDown(int& keyCode, int& shift) override;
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
    void ResetMinuteSelection() override;
    // Rebuilds the minute sheet from `task` and finds the row of (key, line); 0 when not shown.
    int RebuildMinuteFrom(const QString& task, const QString& key, int line);
    void F1Book1_MouseDown(int row, int col);
    void F1Book1_MouseUp(int row, int col);

    // --- forwarded to MinuteViewPart
public:
    void CommitAndBeginTrans(qint16 mode, const QString& text) override { minute_->CommitAndBeginTrans(mode, text); }
    void RollBackTheTrans() override { minute_->RollBackTheTrans(); }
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
    bool SetTheMinuteRecordset(bool moveDown) { return minute_->SetTheMinuteRecordset(moveDown); }
    void ShowMinuteTotals() { minute_->ShowMinuteTotals(); }
    void SetLastLineInMinute() { minute_->SetLastLineInMinute(); }
    void DefineIfRowsShouldBeShown(bool onlyThisMinute) override { minute_->DefineIfRowsShouldBeShown(onlyThisMinute); }
    void RebindMinuteKeepingPosition() override { minute_->RebindMinuteKeepingPosition(); }
    void RememberKindDescriptions(bool hours) override { minute_->RememberKindDescriptions(hours); }
    void CheckForBindColsInCur() override { minute_->CheckForBindColsInCur(); }
    void CheckForBindColsInHours() override { minute_->CheckForBindColsInHours(); }
    void SetMinuteWrong() override { minute_->SetMinuteWrong(); }
    void RefreshTheNoms() override { minute_->RefreshTheNoms(); }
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
    bool SeekMinuteLineOfRow(int row) { return minute_->SeekMinuteLineOfRow(row); }
    void OpenTaskOfCurrentLine() { minute_->OpenTaskOfCurrentLine(); }
    void BindToODBC(bool mapOnly) { minute_->BindToODBC(mapOnly); }
    void MinuteRecalcTask() { minute_->MinuteRecalcTask(); }
    void CloseTheTask(bool giveBackControl, bool fromSaving = false)
    {
        minute_->CloseTheTask(giveBackControl, fromSaving);
    }
    minute::SubstitutionFields ShownSubstitutes() const { return minute_->ShownSubstitutes(); }
    void StoreTypedMinuteValue(QString& text) { minute_->StoreTypedMinuteValue(text); }
    void AssignSelLines() { minute_->AssignSelLines(); }
    void ModifAutomatique() { minute_->ModifAutomatique(); }

private:
    int OnAconfig() override { return minute_->OnAconfig(); }
    void F1Book2_StartEdit(QString& editString, int& cancel) { minute_->F1Book2_StartEdit(editString, cancel); }
    void F1Book2_EndEdit(QString& editString, int& cancel) { minute_->F1Book2_EndEdit(editString, cancel); }
    void F1Book2_SelChange() { minute_->F1Book2_SelChange(); }
    void FollowTreeInMinute() { minute_->FollowTreeInMinute(); }
    void SwitchMinuteTo(const QString& key, bool openTheHat) { minute_->SwitchMinuteTo(key, openTheHat); }
    QString MasterTaskOf(const QString& key) { return minute_->MasterTaskOf(key); }
    bool OnLineZero() { return minute_->OnLineZero(); }
    calc::MinutePosition KeptMinutePosition() const { return minute_->KeptMinutePosition(); }
    int CurrentMinuteLine() const { return minute_->CurrentMinuteLine(); }
    minute::DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count)
    {
        return minute_->DeleteLinesOfOpenTask(first, count);
    }
};

} // namespace estimatewindow
