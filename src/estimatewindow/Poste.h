// The estimate window: one open estimate's task tree, estimate workbook (task
// sheet and bordereau), views, layout, reindex and close.
#pragma once

#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/EstimateSave.h"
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
#include "estimatewindow/ToolStatePart.h"
#include "estimatewindow/WindowFrame.h"
#include "estimatewindow/WordDocumentPart.h"
#include "options/OptionsWindow.h"
#include "platform/dao/Dao.h"
#include "startup/WindowSlots.h"

#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QTabBar;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace estimatewindow {

class Poste : public QWidget,
              public startup::EstimateWindowBase,
              public EstimateSession,
              public WindowFrame,
              public estimatefile::EstimateFileWindow,
              public options::OptionsWindow {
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
    // The work follow-up export.
    FollowUpPart& FollowUp() { return *followUp_; }
    // The import of workbook rows into the minute.
    RowsImportPart& RowsImport() { return *rowsImport_; }
    // The estimate's text document: its work file and option letters.
    WordDocumentPart& WordDocument() { return *word_; }
    // --- quotation management (PosteManagement.cpp)
    // Tools item 1: the management window on this estimate (the simple one in simple
    // management mode), then its names in the workbooks.
    void MnuToolsItem_Click(qint16& index) override;
    // Tools item 4: groups built from the estimate's branches (PosteGroupBuilding.cpp).
    void OpenGroupBuilding();
    void OpenQuotationManagement() override;
    // The record of the estimate into its quotation, asked for by the user (after checks)
    // or automatic.
    void MenuRecordToManagement() override;
    void RecordToManagement(bool requested) override;

    // --- the nomenclature view (NomenclaturePart)
    NomenclaturePart& NomenclatureView() { return *nomenclature_; }
    // The nomenclature's edits, search, catalogue and order.
    NomenclatureEditPart& NomenclatureEdits() { return *nomEdit_; }

private:
    void GiveFocusTOActiveControl() override;
    void EGiveFocusToGrid() override;
    void SetNeedToSave() override;
    void MnuFileItem_Click(qint16& index) override;

    // --- estimate sheet
    bool Offers(startup::WindowCommand command) const override;
    QString DatabaseLanguage() const override { return Options.TheDatabaseLanguage; }
    bool CancelCheckRecord15mn() override;
    // The File commands: close with the save question, save, save under another name.
    void CloseByFileCommand() override;
    bool SaveByFileCommand() override;
    void SaveAsByFileCommand() override;
    // True, with its warning, when a progress statement must first be saved under its name.
    bool UnsavedStatementRefusesSaveAs();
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

    // --- environment workbook (view E)
    sheet::Workbook& EnvironWorkbook() override { return *Workbooks[1]; }
    environment::EnvironmentState& EnvironState() override { return Environment; }
    // The environment sheet's selection change: the selection kept in the shape its
    // page allows, the check and list boxes of free pages named, then the cell box.
    void EnvironSheet_SelChange() override;

    // --- sharing between users (the owner is the estimate files folder)
    void ReadLevelFontsFromSheet() override;
    // The VAT and free rows under the bordereau's grand total.
    bool CheckTVAAndEuro() override;
    void ImplanteTVAAndEuro(bool justForData) override;

    // Set by a structure change that the tree fill could not survive (the
    // estimate is then closed with its message).
    bool TreeFillFailed = false;

    // --- what the parts ask of the frame
    void RecordToManagementIfAutomatic() override;
    void StartAsianTimer() override { asianTimer_.start(); }
    bool MinuteShowsKindColumns() const override { return Minute.Map.ThereAreRowInColsShown; }
    bool SwitchingViews() const override { return viewSwitchRunning_; }
    void SetWindowTexts();
    void FillTreeOrFail(bool annotated) override;
    void CloseBecauseOf(const QString& message, int style, const QString& title) override;
    void Timer7_Timer();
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
    // The Delete key through the key's handling (PosteKeys.cpp).
    void PressDeleteKey() override;

    // --- the parts, in the order they are made
    std::unique_ptr<PricingPart> pricing_;
    std::unique_ptr<MinuteViewPart> minute_;
    std::unique_ptr<BookmarksPart> bookmarks_;
    std::unique_ptr<NomenclaturePart> nomenclature_;
    std::unique_ptr<MinuteToolsPart> minuteTools_;
    std::unique_ptr<RowsImportPart> rowsImport_;
    std::unique_ptr<EnvironmentPart> environment_;
    std::unique_ptr<StatementsPart> statements_;
    std::unique_ptr<SheetLayoutPart> sheetLayout_;
    std::unique_ptr<PrintPart> print_;
    std::unique_ptr<ToolStatePart> toolState_;
    std::unique_ptr<ScribePart> scribe_;
    std::unique_ptr<FollowUpPart> followUp_;
    std::unique_ptr<WordDocumentPart> word_;
    std::unique_ptr<CadExportPart> cadExport_;
    std::unique_ptr<ArraysExportPart> arraysExport_;
    std::unique_ptr<LineAttachmentsPart> lineAttachments_;
    std::unique_ptr<NomenclatureEditPart> nomEdit_;
    std::unique_ptr<TasksPart> tasks_;
    std::unique_ptr<MousePart> mouse_;
    std::unique_ptr<TaskAnomalyPart> anomalies_;
    std::unique_ptr<ReorganisePart> reorganise_;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // --- views and layout
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace estimatewindow
