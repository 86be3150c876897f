// The estimate workbook's build and layout: its rebuild, row fonts and captions, the
// format tools, number formats, row heights, panes, defined names, the highlighter and
// the scenario columns, the special columns, and the focus of the sheets.
#pragma once

#include "estimate/bordereau/PricingCommands.h"
#include "estimate/minute/MinuteFormatCommands.h"
#include "estimate/sheet/FreeArea.h"
#include "estimate/sheet/SheetCommands.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimatewindow/SheetLayoutService.h"
#include "exchange/excel/MacroWindow.h"
#include "options/OptionsWindow.h"
#include "platform/sheet/CellFormat.h"
#include "startup/WindowSlots.h"

#include <QString>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QTabBar;
class QTreeWidget;
class QWidget;

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace bordereau {
class PricingWindow;
}

namespace environment {
class EnvironmentWindow;
}

namespace sheetcommands {
struct BordereauRowsContext;
struct BordereauClipboardContext;
}

namespace estimatewindow {

struct EstimateSession;
class WindowFrame;

// The frame's widgets and timers the sheet layout works with.
struct SheetLayoutControls {
    std::array<sheet::SheetView*, 3> views{}; // F1Book1(0) to F1Book1(2)
    QTreeWidget* catalog = nullptr;
    QTabBar* tabStrip = nullptr;
    QLabel* label2 = nullptr; // the progress box's title and text
    QLabel* label3 = nullptr;
    QLabel* panel5 = nullptr; // cover panel
    QTimer* timer8 = nullptr;
    QTimer* asianTimer = nullptr;
    QTimer* timerLink = nullptr;
    QTimer* timerGroupStructure = nullptr;
};

class SheetLayoutPart : public sheetcommands::SheetCommands,
                        public minute::MinuteFormatCommands,
                        public bordereau::WorkbookCommands,
                        public SheetBuildService,
                        public FormatToolsService,
                        public excel::WorkbookTrimming,
                        public options::LevelStylesWindow {
public:
    SheetLayoutPart(EstimateSession& session, QWidget* frame,
                    const SheetLayoutControls& controls);

    // --- estimate sheet
    tasks::RebuildSettings Settings() const override;
    void X_ScanDataFillSpreadSheet() override;
    // An edit of the estimate sheet starts: refused where the cell takes no typing.
    void F1Book1_StartEdit(QString& text, int& cancel);
    // Delete, Ctrl+X and Ctrl+V on the estimate sheet: refused (key 0) on task record cells.
    void RefuseClearingTaskCells(int& keyCode, int shift);
    // A change the user made on a sheet: the estimate needs a save.
    void F1Book1_Modified();
    void WriteTaskRowFormulas(int& firstRow, int& lastRow) override;
    void ColourParentRowsByDepth() override;
    void WriteSubTotalCaptions() override;
    // The three level styles given to the bordereau's rows and samples, with the sub-total captions.
    void X_AssignFontsAndAlignment() override;
    // The level styles read again from their samples (the simple tasks in black), then applied.
    void X_GetAndAssignFontsAndAlignement() override;
    // The empty rows and columns after the last used ones taken out of workbook
    // `book` (0 the estimate workbook, 1 the environment), the view hidden meanwhile.
    void RemoveBottomLinesRightCols(int book) override;
    void AsianTimer_Timer();
    void Timer8_Timer();
    // A rebuild or a long command is under way: deferred work waits for its end.
    bool DeferredWorkMustWait() const override;

    // The fonts of the 8 task row levels (Options.LevelFonts): section "Police"
    // of TRV.INI at load; GetWhatFont and WriteWhatFont reach them by name.
    void ReadRowLevelFonts();
    QVariant GetWhatFont(const QString& attribute, int level) const;
    void WriteWhatFont(const QString& attribute, int level, const QVariant& value);

    // --- number formats, row heights and panes of the sheets
    // The four number-format buttons: on the estimate workbook's selection beyond column Z or
    // wholly in the bordereau's free area, else refused with a warning.
    void ToolFormatCell(qint16 code) override;
    // Where the estimate workbook's selection stands against the bordereau's free area.
    sheetcommands::FreeAreaAnswer InFreeArea();
    // Whole rows, or whole columns past Z, inserted into or deleted from the bordereau;
    // the estimate is marked modified.
    void InsertMnu_Click() override;
    void KillMnu_Click() override;
    void RowHeight() override;
    // Manual heights stay; automatic ones are fitted to the labels at once. Kept in T1.
    void AutoRowSettings(bool manual) override;
    // After a drag on the bordereau's headings: the system columns hidden again, the headings
    // sized, and unless the heights are manual the rows fitted to their labels.
    void Timer5_Timer();
    void SetInterligne() override;
    void FreesPanesToggle() override;
    void TheSheetGrid() override;
    void ShowFreezeArea() override;
    // The font (forAlignment false) or alignment dialog of a row level's sample (0 simple tasks,
    // 1 subtotals, 2 grand total), then the level styles applied to the bordereau's rows.
    void SetTheFontsMenu(qint16 kind, bool forAlignment) override;
    void ShowDepthStyles() override;
    void FindMnu_Click() override;
    void GotoMnu_Click() override;
    void NameMnu_Click() override;
    // Cut, copy and paste of the bordereau's cells; one value of the task sheet copied, and
    // pasted into the active cell as if typed; a defined name pasted into the bordereau.
    void CopyMnu_Click() override;
    void CutMnu_Click() override;
    void PasteMnu_Click() override;
    void CopyAValueIn1() override;
    void PasteAValueIn1() override;
    void BpasteNameMnu_Click() override;

    // --- format tools and sheet focus
    // The font boxes, the bold, italic and underline buttons and the alignment buttons follow
    // the current cell of view B or E; in other views the buttons show released.
    void UpdateCBOFontAndSize();
    void UpdateFace();
    void ShowNames(); // for the estimate sheet; nothing on the task sheet
    void EUpdateFormatTools(); // for the environment sheet, once it has had the focus
    void RefreshFormatTools() override; // font boxes, face and alignment buttons, in that order
    // Presses the alignment tool of the current cell's horizontal alignment (bordereau or environment).
    void UpdateAlignmentButtons();
    // The format of the cell the format tools mirror: the active cell of the bordereau in
    // view B, of the environment sheet in view E; none in other views.
    std::optional<sheet::CellFormat> FormatToolsCell() const;
    // View E's tools are left alone while the environment workbook is being filled.
    bool FormatToolsWait() const;
    // The bold, italic and underline buttons outside the minute, and the alignment buttons:
    // the selection of the bordereau (task labels recorded in their tasks, the free area
    // and the columns beyond Z directly) or of the environment sheet; other views nothing.
    void TheToolFormat(const QString& code) override;
    void ToolAlign(qint16 index) override;
    // A name (`twentieths` 0) or size chosen in the font boxes, on the bordereau's selection.
    void FontBoxChange(const QString& name, int twentieths) override;
    // Applies `change` to the selection of view B or E, marking the estimate modified.
    void FormatSelection(const std::function<void(sheet::CellFormat&)>& change) override;
    // The format dialogs of the bordereau. Font, text colour and alignment take task labels
    // (column B, recorded in their tasks), the free area and the columns beyond Z; number
    // format, borders and protection the free area and the columns beyond Z; the fill also a
    // selection running out of the free area. Refused elsewhere with a warning.
    void FontMnu_Click() override;
    void FontMnuColor_Click() override;
    void Police(bool justForColor);
    void AlignMnu_Click() override;
    void FmnNumberMnu_Click() override;
    void BorderMnu_Click() override;
    void FillMnu_Click() override;
    void ProtectMnu_Click() override;
    // The width of the selected columns of the task sheet (up to I) or of the bordereau.
    void ColumnWidth() override;
    // The grid of the current sheet of the estimate workbook, kept in W1 (bordereau) or X1 (task sheet) of the
    // bordereau.
    void SheetShowGridLines(qint16 show) override;
    void SetEnvironPrintTools() override;
    // Focus of the sheets: 0 estimate, 1 environment, 2 minute.
    void F1Book1_GotFocus(int index) override;
    void F1Book1_LostFocus(int index) override;

    // --- highlighter, minute fonts and grid, scenario columns
    // The highlighter: in view M marks the current or selected lines; in views A
    // and B enters the marking mode that the main window's StabiloTimer ends.
    void SetStabilo(qint16 color, qint16 icon) override;
    void ApplyHighlighterMark() override;
    // Italic, bold, underlined description of the current or selected minute lines.
    void MinuteSetFont(qint16 italic, qint16 bold, qint16 underline) override;
    void TimerGroupStructure_Timer() override;
    // The grid of the minute (show -1) or not (0): the minute sheet is laid out again.
    // In the nomenclature view only the nomenclature's switch changes.
    void MinShowGridLines(qint16 show) override;
    // Shows the sharing and scenario columns of the estimate sheet as the options say.
    void ShowScenarioAndShareColumns() override;

    // --- special columns
    void AssignSpecCols() override;
    void InsertSpecialCols() override;
    void InsertSpecialColumn(startup::MergeColumn kind, bool fromMainMenu) override;
    // A right click on the headings of a free column: the column picked, the pop-up shown.
    void PickSpecialColumn(int button, int y, int col) override;

private:
    startup::EstimateWindowBase& Window() const;
    WindowFrame& Frame() const;
    // The workbooks: 0 the task sheet and the bordereau, 1 the environment, 2 the minute.
    sheet::Workbook& EstimateBook() const;
    sheet::Workbook& EnvironWorkbook() const;
    sheet::Workbook& MinuteBook() const;
    // The window's prices and task records; its environment.
    bordereau::PricingWindow& Prices() const;
    environment::EnvironmentWindow& Environ() const;
    // The two pane tools: the release tool shown when `frozen`, the freeze tool otherwise.
    static void ShowPaneTools(bool frozen);
    void FreezeBordereauPanes();
    void FreezeMinutePanes();
    // Freezes the minute's columns up to the current one when the user agrees; refused
    // when nothing wide enough stays on the right or the frozen part is wider than the view.
    void AskMinuteFreeze(sheet::Sheet& sheet);
    // The format buttons wait while a cell of the window's sheets is being edited.
    bool FormatButtonsLocked() const;
    void FormatBordereauSelection(const std::function<void(sheet::CellFormat&)>& change);
    sheetcommands::BordereauClipboardContext BordereauClipboard();
    // `entry` typed into the active cell of the task sheet through its edit events.
    void ReplayTypedEntry(const QString& entry);
    // The refusals of the format dialogs, each with its warning: outside the task labels and
    // the free area, or in the fixed columns outside the free area (`partlyFreeAccepted`: a
    // selection running out of it is accepted).
    bool RefusedOutsideLabelsAndFreeArea();
    bool RefusedInFixedColumns(bool partlyFreeAccepted);
    void RefuseFormat();
    // Where the font, colour and alignment dialogs act: the first unlocked task label of a
    // column-B selection of the bill, 0 for the selected cells themselves; none (after the
    // warning of a selection running out of the free area) when nothing may change.
    std::optional<int> LabelModeRow();
    // The format a dialog starts from: that of label row `labelRow`, or of the active cell (0).
    sheet::CellFormat DialogStartFormat(int labelRow) const;
    // The palette for the text colour of the labels from `labelRow` (modal, recorded in their
    // tasks) or of the selected cells (0: the palette colours them itself).
    void PickTextColor(int labelRow, const sheet::Font& current);
    // FormatSelection from a dialog: the toolbar left as ready as it was.
    void ApplyToSelection(const std::function<void(sheet::CellFormat&)>& change);
    // Runs `dialog` on the estimate workbook's current sheet with its protection off; the
    // estimate marked modified, a failure reported.
    void EstimateFormatDialog(const std::function<void(sheet::Sheet&)>& dialog);
    // The task of row `taskRow` of the task sheet has tasks under it.
    bool IsParentTaskRow(int taskRow) const;
    // The summary-column dialog on `col` of the bordereau, and the column written when it
    // applies; false when nothing changed.
    bool AskSummaryColumn(int col);
    // A mouse button released over the estimate sheet at (x, y) twips: on a heading band of
    // the bordereau the refit of Timer5 is due.
    void EstimateSheet_MouseUp(int x, int y);
    void RunBordereauRowsCommand(void (*command)(sheet::Workbook&, sheetcommands::BordereauRowsContext&));

    EstimateSession& session_;
    QWidget* frame_;
    std::array<sheet::SheetView*, 3> views_;
    QTreeWidget* catalog_;
    QTabBar* tabStrip_;
    QLabel* label2_;
    QLabel* label3_;
    QLabel* panel5_;
    QTimer& timer8_;
    QTimer& asianTimer_;
    QTimer& TimerLink;
    QTimer& TimerGroupStructure;
    QString templatePath_;
    QTimer Timer5;             // the refit after a drag on the bordereau's headings
    bool RowFitPending = false; // set with Timer5's start, cleared by it
    bool sheetRebuildRunning_ = false; // the workbook is being rebuilt
    // The task sheet's value clipboard: the copied text ("" after a number) or number (0 after a text).
    QString CopiedTaskText;
    double CopiedTaskNumber = 0;
    // The column last picked by a right click on the bordereau's headings (0: none).
    int PickedSpecialColumn = 0;
};

} // namespace estimatewindow
