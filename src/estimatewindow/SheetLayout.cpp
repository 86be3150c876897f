// The number-format buttons, the bordereau's row heights and line spacing, the frozen
// panes of the bordereau and the minute, the size of the environment's sheets, the areas
// frozen at the next progress statement and the fonts and alignments of the row levels.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/sheet/BlankRows.h"
#include "estimate/sheet/FreezeArea.h"
#include "estimate/sheet/Interligne.h"
#include "estimate/sheet/NumberFormatButtons.h"
#include "estimate/sheet/Police.h"
#include "estimate/sheet/RowHeights.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/WindowFrame.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/SheetGrid.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QLabel>
#include <QTreeWidget>

#include <tuple>

namespace estimatewindow {

using startup::G;
using startup::Text;

namespace {

constexpr int FormatOnlyInFreeAreaText = 1418;
constexpr int LayoutLastFixedColumn = 26; // Z
constexpr int BordereauTitleRows = 2;
constexpr int FirstSystemColumn = 10;       // J: J to Z stay hidden
constexpr int BordereauHeadingHeight = 255; // twips
constexpr int BordereauHeadingWidth = 1600;
constexpr int BordereauLastRowColumn = 11; // K1: the bordereau's last row
constexpr int DepthStylesRunningText = 1014;
constexpr int SimpleTasksStayBlackText = 3836, SimpleTasksStayBlackTitle = 4622;
constexpr int FirstColumnSummedForFreeze = 4;    // D
constexpr int NarrowestColumnRightOfFreeze = 50; // 1/256 of a character
constexpr int MinuteLockedText = 6054;
constexpr int FreezeTooWideText = 1683, FreezeNothingRightText = 3442, FreezeOneColumnText = 6596;
constexpr int FreezeRefusedTitle = 4628;
constexpr int FreezeQuestionTitle = 2895, FreezeQuestionText = 3827, FreezeQuestionEndText = 471,
              FreezeQuestionHintText = 2638;

// The clear tool is disabled while the sheet of the view may not be changed.
bool SheetOfViewChangeable()
{
    return toolbars::ToolEnabledByView(QStringLiteral("ID_Effacer"));
}

} // namespace

// Uses the same two limits as the clipboard context, so number formats, pasted names and the
// clipboard work from one definition of the free area.
sheetcommands::FreeAreaAnswer SheetLayoutPart::InFreeArea()
{
    return sheetcommands::InFreeArea(EstimateBook(), {session_.MaxiTotalLine, session_.Options.FreeBottomLines});
}

// Formats every selected area of the current sheet, once the button is known, the place is allowed
// and the view may be changed. Nothing is marked for saving before these tests pass.
void SheetLayoutPart::ToolFormatCell(qint16 code)
{
    const QString format = sheetcommands::NumberFormatOfButton(code);
    sheet::Workbook& book = EstimateBook();
    if (format.isEmpty())
        return;
    // Columns 1 to 26 take a format only inside the free area. From column 27, AA, on, the area is
    // not even asked for.
    if (book.current().activeCell().col <= LayoutLastFixedColumn && InFreeArea() != sheetcommands::InsideFreeArea) {
        ui::MsgBox(Text(FormatOnlyInFreeAreaText), ui::vbExclamation);
        Window().GiveFocusTOActiveControl();
        return;
    }
    if (!SheetOfViewChangeable())
        return;
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    startup::Globals& g = G();
    g.MenusReady = false;
    // Protection is lifted for the program's own writes and must be switched on again after the
    // last one.
    views_[0]->setEnableProtection(false);
    sheet::Sheet& shown = book.current();
    // A selection can be made of several separate ranges, and each gets the format.
    for (const sheet::Range& area : shown.selection().areas)
        shown.setNumberFormat(area, format);
    views_[0]->setEnableProtection(true);
    if (views_[0]->isVisible())
        Window().GiveFocusTOActiveControl();
    g.MenusReady = true;
}

void SheetLayoutPart::RowHeight()
{
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    views_[0]->setEnableProtection(false);
    session_.Window->FindOrDefault<environment::EnvironmentControls>().AskSelectedRowsHeight(EstimateBook().current());
    views_[0]->setEnableProtection(true);
}

// The choice is kept in the session, where Timer5_Timer and ShowDepthStyles read it: while it is
// manual, neither fits the rows by itself.
void SheetLayoutPart::AutoRowSettings(bool manual)
{
    session_.SetRowManual = manual;
    Window().SetNeedToSave();
    // The earlier value is put back rather than false, so a call made during another recall does
    // not end that one early.
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    sheetcommands::AutoRowSettings(EstimateBook(), manual, session_.Options.GlobalInterligne);
    session_.RunningRecall = recall;
}

// Row 0 or column 0 means the button was released on a heading, where heights and widths are
// dragged. A release in a cell, say row 5 and column 3, returns at once. The repair itself waits
// for Timer5.
void SheetLayoutPart::EstimateSheet_MouseUp(int x, int y)
{
    if (EstimateBook().currentSheet() != detail::EstimateBordereauSheet)
        return;
    int row = 0, col = 0;
    views_[0]->TwipsToRC(x, y, row, col);
    if (row != 0 && col != 0)
        return;
    RowFitPending = true;
    Window().SetNeedToSave();
    Timer5.start();
}

// Gives the bordereau its fixed look back after a heading was dragged: J to Z hidden and the
// headings at their set size, then the rows fitted.
void SheetLayoutPart::Timer5_Timer()
{
    // Stopped first, so one start gives one run.
    Timer5.stop();
    sheet::Workbook& book = EstimateBook();
    if (book.currentSheet() == detail::EstimateBordereauSheet) {
        const bool recall = session_.RunningRecall;
        session_.RunningRecall = true;
        book.current().setColHidden(FirstSystemColumn, LayoutLastFixedColumn, true);
        views_[0]->setHdrHeight(BordereauHeadingHeight);
        views_[0]->setHdrWidth(BordereauHeadingWidth);
        // Rows are fitted only on request and never over manual heights. The first row fitted is
        // 3, below the two title rows.
        if (RowFitPending && !session_.SetRowManual)
            sheetcommands::FitBordereauRows(book, BordereauTitleRows + 1, session_.Options.GlobalInterligne);
        session_.RunningRecall = recall;
    }
    // Cleared even when another sheet is shown by now, so an old request does not fit the rows on
    // a later tick.
    RowFitPending = false;
}

void SheetLayoutPart::SetInterligne()
{
    Window().SetNeedToSave();
    const bool recall = session_.RunningRecall;
    // Stays raised for as long as the dialog is open, then returns to its earlier value.
    session_.RunningRecall = true;
    sheetcommands::Interligne dialog(EstimateBook(), session_.Options.GlobalInterligne, frame_);
    database::RunModal(dialog);
    session_.RunningRecall = recall;
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::TheSheetGrid()
{
    G().DialogParam6.clear();
    sheetcommands::SheetGrid dialog(EnvironWorkbook().current(), session_.Options.EnvironIsLocked, frame_);
    database::RunModal(dialog);
    if (dialog.result() == QDialog::Accepted)
        session_.Window->FindOrDefault<environment::EnvironmentControls>().MarkEnvironFormatted();
    Window().GiveFocusTOActiveControl();
}

// The options hold nine separate fields; they are gathered into three arrays for the dialog and
// spread back only when it is accepted, so a cancelled dialog leaves them untouched.
void SheetLayoutPart::ShowFreezeArea()
{
    estimatefile::EstimateOptions& options = session_.Options;
    sheetcommands::FrozenAreas areas{
        {options.SharedSheet1ToFreeze, options.SharedSheet2ToFreeze, options.SharedSheet3ToFreeze},
        {options.SharedArea1ToFreeze, options.SharedArea2ToFreeze, options.SharedArea3ToFreeze},
        {options.SharedLockArea1, options.SharedLockArea2, options.SharedLockArea3}};
    sheetcommands::FreezeArea dialog(EstimateBook(), EnvironWorkbook(), areas, options.EnvironIsLocked, frame_);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    // Index 0 belongs to the field numbered 1, and so on. The order must match the gathering
    // above, or an area would end up with another one's sheet or lock.
    std::tie(options.SharedSheet1ToFreeze, options.SharedSheet2ToFreeze, options.SharedSheet3ToFreeze) =
        std::tuple(areas.sheets[0], areas.sheets[1], areas.sheets[2]);
    std::tie(options.SharedArea1ToFreeze, options.SharedArea2ToFreeze, options.SharedArea3ToFreeze) =
        std::tuple(areas.areas[0], areas.areas[1], areas.areas[2]);
    std::tie(options.SharedLockArea1, options.SharedLockArea2, options.SharedLockArea3) =
        std::tuple(areas.locks[0], areas.locks[1], areas.locks[2]);
    Window().SetNeedToSave();
}

// Row 1 of the bordereau holds a sample cell for each level. The dialog's answer is written to
// that sample, the level fonts are read back from the sheet, and only then are fonts and
// alignments assigned, so these steps must keep their order.
void SheetLayoutPart::SetTheFontsMenu(qint16 kind, bool forAlignment)
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& bill = book.sheet(2);
    const bool repaint = book.repaint();
    book.setRepaint(false);
    // Taken from the current sheet, which need not be the bordereau, and put back at the end.
    const sheet::Selection selection = book.current().selection();
    sheetcommands::MarkUnsetLevelSamples(book, session_.LevelStyles);
    const int sample = sheetcommands::SampleColumnOfLevel(kind);
    const sheet::CellFormat current = bill.format(1, sample);
    views_[0]->setEnableProtection(false);
    // The simple tasks have no alignment to choose: asked for one, neither branch runs and no
    // dialog opens.
    if (forAlignment && kind != sheetcommands::SimpleTaskLevel) {
        sheetcommands::CellAlignment dialog(current, frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            bill.modifyFormat(sheet::Range::cell(1, sample), [&](sheet::CellFormat& f) { dialog.apply(f); });
    } else if (!forAlignment) {
        sheet::Font start = current.font;
        if (kind == sheetcommands::SimpleTaskLevel) {
            // The simple tasks' sample shows their face in black with the style's own bold.
            start = session_.LevelStyles.SimpleTask.font;
            start.color = 0;
            bill.modifyFormat(sheet::Range::cell(1, sample), [&](sheet::CellFormat& f) { f.font = start; });
        }
        // A question left without a choice answers no font, and the sample stays as it is.
        if (const std::optional<sheet::Font> chosen =
                session_.Window->FindOrDefault<environment::EnvironmentControls>().AskFont(start, true))
            bill.modifyFormat(sheet::Range::cell(1, sample), [&](sheet::CellFormat& f) { f.font = *chosen; });
    }
    views_[0]->setEnableProtection(true);
    Frame().ReadLevelFontsFromSheet();
    // Simple tasks are written in black: their colour comes from the prices' state.
    if (kind == sheetcommands::SimpleTaskLevel && session_.LevelStyles.SimpleTask.font.color != 0)
        ui::MsgBox(Text(SimpleTasksStayBlackText), ui::vbInformation, Text(SimpleTasksStayBlackTitle));
    // Must follow the message, which tests the colour just read, and precede the assignment, which
    // has to find black.
    session_.LevelStyles.SimpleTask.font.color = 0;
    X_AssignFontsAndAlignment();
    Window().SetNeedToSave();
    book.current().setSelection(selection);
    book.setRepaint(repaint);
}

// The dialog reads and writes the level fonts by name through GetWhatFont and WriteWhatFont. Once
// accepted, its styles are stored, then stamped on the chosen rows while the tree and the sheet
// are hidden behind a running text.
void SheetLayoutPart::ShowDepthStyles()
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& bill = book.sheet(2);
    const sheetcommands::DepthStyleAccess access{
        [this](const QString& code, int index) { return GetWhatFont(code, index); },
        [this](const QString& code, int index, const QVariant& value) { WriteWhatFont(code, index, value); }};
    sheetcommands::Police dialog(
        access, bill, [](QDialog& palette) { database::RunModal(palette); }, frame_);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    Window().SetNeedToSave();
    dialog.StoreStyles();
    // The styles are already stored at this point; without a range of rows, those in the sheet are
    // simply not restamped.
    const std::optional<std::pair<int, int>> rows = dialog.RowsToProcess();
    if (!rows)
        return;
    // The active cell and the top row are kept so the user returns to the same place.
    const sheet::CellRef active = bill.activeCell();
    const int topRow = bill.topRow();
    session_.RunningRecall = true;
    // isHidden tells the widget's own state, whereas isVisible is also false when a parent is
    // hidden. A tree that was already hidden therefore stays hidden at the end.
    const bool treeShown = !catalog_->isHidden();
    const bool sheetShown = !views_[0]->isHidden();
    catalog_->hide();
    views_[0]->hide();
    panel5_->setText(Text(DepthStylesRunningText));
    panel5_->show();
    panel5_->raise();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    sheetcommands::StampDepthStyles(book, dialog.Styles(), rows->first, rows->second,
                                    [this](int row, const QString& key) {
                                        QString bookmark = key;
                                        session_.Window->FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(
                                            row, bookmark);
                                    });
    // K1 gives the last row to fit: with 120 there, rows 3 to 120 are fitted. Manual heights are
    // left alone.
    if (!session_.SetRowManual)
        bill.autoFitRows(BordereauTitleRows + 1, int(bill.number(1, BordereauLastRowColumn)));
    session_.RunningRecall = false;
    bill.setActiveCell(active.row, active.col);
    // Follows the active cell, since setting that may scroll the sheet. The left column is read at
    // this moment, so only the top row is put back.
    bill.setTopLeft(topRow, bill.leftCol());
    panel5_->hide();
    views_[0]->setVisible(sheetShown);
    catalog_->setVisible(treeShown);
    ui::SetMousePointer(ui::MousePointer::Default);
    // Runs after the fitting, and also when the heights are manual.
    sheetcommands::HideBlankRows(book, session_.Options.GlobalInterligne, BordereauTitleRows + 1, bill.lastRow());
}

// The freeze and release tools take turns: one shows while the other is hidden. Without a main
// tool bar, or without one of the tools, that part is skipped.
void SheetLayoutPart::ShowPaneTools(bool frozen)
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    if (toolbar::Tool* freeze = tools->tool(QStringLiteral("ID_Figerlesvolets")))
        freeze->setVisible(!frozen);
    if (toolbar::Tool* release = tools->tool(QStringLiteral("ID_Libererlesvolets")))
        release->setVisible(frozen);
}

// The letter of the current view picks the sheet: B for the bordereau, M for the minute. In other
// views no pane changes and only the focus is given back.
void SheetLayoutPart::FreesPanesToggle()
{
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    if (Window().TheWhereAmIString == QLatin1String("B"))
        FreezeBordereauPanes();
    else if (Window().TheWhereAmIString == QLatin1String("M"))
        FreezeMinutePanes();
    session_.RunningRecall = recall;
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::FreezeBordereauPanes()
{
    sheet::Sheet& bill = EstimateBook().current();
    const sheet::CellRef at = bill.activeCell();
    // The sheet's own count of frozen rows is the state of the toggle, so no separate flag can
    // drift from it.
    if (bill.frozenRows() == 0) {
        bill.setFrozen(BordereauTitleRows, 0);
        // A cell in the title rows would now sit in the frozen part, so the active cell moves
        // below it in the same column: B1 becomes B3.
        if (at.row <= BordereauTitleRows)
            bill.setActiveCell(BordereauTitleRows + 1, at.col);
        ShowPaneTools(true);
        return;
    }
    bill.setFrozen(0, 0);
    // Released, the title rows are printed on every page instead.
    bill.pageSetup().titleRow1 = 1;
    bill.pageSetup().titleRow2 = BordereauTitleRows;
    // While rows 1 and 2 are frozen, a sheet that is not scrolled begins at row 3. Without this
    // step the released titles would be left out of view above it.
    if (bill.topRow() == BordereauTitleRows + 1)
        bill.setTopLeft(1, bill.leftCol());
    ShowPaneTools(false);
}

// Toggles the frozen columns alone; the frozen rows are passed back unchanged. A locked minute
// gets a message and keeps its panes.
void SheetLayoutPart::FreezeMinutePanes()
{
    sheet::Sheet& sheet = MinuteBook().current();
    if (!SheetOfViewChangeable()) {
        ui::MsgBox(Text(MinuteLockedText), ui::vbExclamation, QString());
    } else {
        if (sheet.frozenCols() > 0) {
            sheet.setFrozen(sheet.frozenRows(), 0);
            // Back to the first column, so that no column stays scrolled out of view on the left
            // after the release.
            sheet.setTopLeft(sheet.topRow(), 1);
        } else {
            AskMinuteFreeze(sheet);
        }
        // Read back from the sheet rather than assumed, because the freeze may have been refused
        // or declined, which leaves 0.
        session_.Minute.FreezedCol = qint16(sheet.frozenCols());
    }
    // Done for a locked minute too, so the tools follow what the sheet shows.
    ShowPaneTools(sheet.frozenCols() > 0);
}

// Freezes up to the active column after three tests and the user's consent. Any refusal or a no
// leaves the sheet as it was.
void SheetLayoutPart::AskMinuteFreeze(sheet::Sheet& sheet)
{
    const sheet::CellRef at = sheet.activeCell();
    // Looks for a usable column to the right. Hidden ones do not count, nor do those of 50 units
    // or less: a width of 40 is passed over, one of 60 ends the search.
    bool columnRight = false;
    for (int col = at.col + 1; col <= sheet.colCount() && !columnRight; ++col)
        columnRight = !sheet.colHidden(col) && sheet.colWidthChars256(col) > NarrowestColumnRightOfFreeze;
    int frozenWidth = 0; // hidden columns count 0
    // Goes one column past the active one, so that a column still fits beside the frozen part.
    // With F active, the widths of D, E, F and G are added.
    for (int col = FirstColumnSummedForFreeze; col <= at.col + 1; ++col)
        frozenWidth += sheet.colWidth(col);
    const sheet::Range selected = sheet.selection().areas.front();
    // The first test that fails gives the message: too wide for the minute's view, then nothing to
    // scroll on the right, then a selection over several columns.
    int refusal = 0;
    if (frozenWidth > ui::PixelsToTwipsX(views_[2]->width()))
        refusal = FreezeTooWideText;
    else if (!columnRight)
        refusal = FreezeNothingRightText;
    else if (selected.col1 != selected.col2)
        refusal = FreezeOneColumnText;
    if (refusal != 0) {
        ui::MsgBox(Text(refusal), ui::vbExclamation, Text(FreezeRefusedTitle));
        return;
    }
    const QString question = Text(FreezeQuestionText) + sheet.colHeading(at.col) + Text(FreezeQuestionEndText) +
                             QStringLiteral("\n\n") + Text(FreezeQuestionHintText);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, Text(FreezeQuestionTitle)) != ui::vbYes)
        return;
    // The active column is frozen with those before it, and the active cell moves to the first
    // column that still scrolls: frozen at F, it goes to G in the same row.
    sheet.setFrozen(sheet.frozenRows(), at.col);
    sheet.setActiveCell(at.row, at.col + 1);
}

} // namespace estimatewindow
