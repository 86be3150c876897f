// The toolbar's format tools: they mirror the current cell, and the bold, italic,
// underline and alignment buttons format the selection; the focus of the sheets.

#include "estimatewindow/SheetLayoutPart.h"

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SelectionState.h"
#include "estimate/sheet/BlankRows.h"
#include "estimate/sheet/RowHeights.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/WindowFrame.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTreeWidgetItem>

#include <algorithm>
#include <array>
#include <vector>

namespace estimatewindow {

using detail::BordereauTaskRowColumn;
using startup::G;

namespace {

// Columns of the bordereau: the labels of the tasks and the last one of the fixed part
// (cells beyond it take formats directly).
constexpr int BordereauLabelColumn = 2;
constexpr int LastFixedBordereauColumn = 25;
constexpr int FirstBordereauTaskRow = 3;
// A task's row on the task sheet is its screen position + 3.
constexpr int TaskSheetRowOffset = 3;
// Row 1 of the bordereau keeps the grid switches: W for itself, X for the task sheet.
constexpr int BordereauGridFlagColumn = 23;
constexpr int TaskSheetGridFlagColumn = 24;

// The font-name box without a cell to show: this many blanks.
constexpr int NoFontNameWidth = 31;

// The horizontal alignment set by each alignment tool, by the index ToolAlign receives.
constexpr std::array<sheet::HAlign, 4> ToolAlignments{sheet::HAlign::Left, sheet::HAlign::Right, sheet::HAlign::Center,
                                                      sheet::HAlign::CenterAcross};

// Where rows first..last of the bordereau stand against its free area.
enum class FreeAreaPlace { Outside, Inside, RunsOut };

FreeAreaPlace FreeAreaOfRows(sheet::Workbook& book, int first, int last)
{
    const bool firstIn = bordereau::InFreeArea(book, first);
    if (firstIn != bordereau::InFreeArea(book, last))
        return FreeAreaPlace::RunsOut;
    return firstIn ? FreeAreaPlace::Inside : FreeAreaPlace::Outside;
}

// Sets the style a TheToolFormat code names ("BOLD", "NOITALIC" ...); false for no such code.
bool ApplyFontCode(sheet::Font& font, const QString& code)
{
    const bool on = !code.startsWith(QLatin1String("NO"));
    const QString style = on ? code : code.mid(2);
    if (style == QLatin1String("BOLD"))
        font.bold = on;
    else if (style == QLatin1String("ITALIC"))
        font.italic = on;
    else if (style == QLatin1String("UNDERLINE"))
        font.underline = on;
    else
        return false;
    return true;
}

} // namespace

std::optional<sheet::CellFormat> SheetLayoutPart::FormatToolsCell() const
{
    const sheet::Sheet* shown = nullptr;
    if (Window().TheWhereAmIString == QLatin1String("B"))
        shown = &EstimateBook().current();
    else if (Window().TheWhereAmIString == QLatin1String("E"))
        shown = &session_.Workbooks[1]->current();
    if (!shown)
        return std::nullopt;
    return shown->format(shown->activeCell().row, shown->activeCell().col);
}

bool SheetLayoutPart::FormatToolsWait() const
{
    return Window().TheWhereAmIString == QLatin1String("E") && session_.FormatTools.EnvironmentBeingBuilt;
}

void SheetLayoutPart::UpdateCBOFontAndSize()
{
    if (session_.FormatTools.EnvironmentBeingBuilt)
        return;
    const std::optional<sheet::CellFormat> cell = FormatToolsCell();
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    startup::Globals& g = G();
    const bool ready = g.MenusReady;
    g.MenusReady = false; // the boxes' change events run no font command
    // A view without a formatted sheet shows blank boxes.
    if (toolbar::Tool* font = tools->tool(QStringLiteral("ID_Font")))
        font->setText(cell ? cell->font.name : QString(NoFontNameWidth, QLatin1Char(' ')));
    if (toolbar::Tool* size = tools->tool(QStringLiteral("ID_Size")))
        size->setText(cell ? QString::number(cell->font.size / 20.0) : QStringLiteral("0"));
    g.MenusReady = ready;
}

void SheetLayoutPart::UpdateFace()
{
    startup::Globals& g = G();
    g.MenusReady = false;
    if (FormatToolsWait())
        return;
    // Other views read no cell: the three buttons show released.
    sheet::Font font;
    if (const std::optional<sheet::CellFormat> cell = FormatToolsCell())
        font = cell->font;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        const std::pair<const char*, bool> buttons[] = {
            {"ID_Bold", font.bold}, {"ID_Italic", font.italic}, {"ID_Underline", font.underline}};
        for (const auto& [id, pressed] : buttons)
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setState(pressed ? 1 : 0);
    }
    g.MenusReady = true;
}

void SheetLayoutPart::RefreshFormatTools()
{
    UpdateCBOFontAndSize();
    UpdateFace();
    UpdateAlignmentButtons();
}

void SheetLayoutPart::UpdateAlignmentButtons()
{
    startup::Globals& g = G();
    g.MenusReady = false;
    if (FormatToolsWait())
        return;
    const std::optional<sheet::CellFormat> cell = FormatToolsCell();
    const sheet::HAlign alignment = cell ? cell->alignment.horizontal : sheet::HAlign::General;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        static const std::pair<const char*, sheet::HAlign> buttons[] = {
            {"ID_AlignLeft", sheet::HAlign::Left},
            {"ID_Center", sheet::HAlign::Center},
            {"ID_AlignRight", sheet::HAlign::Right},
            {"ID_Fusionneretcentrer", sheet::HAlign::CenterAcross}};
        for (const auto& [id, pressedBy] : buttons)
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setState(alignment == pressedBy ? 1 : 0);
    }
    g.MenusReady = true;
}

void SheetLayoutPart::ShowNames()
{
    if (EstimateBook().currentSheet() == 1)
        return;
    RefreshFormatTools();
}

void SheetLayoutPart::EUpdateFormatTools()
{
    if (session_.SelChangeLocker || !session_.FormatTools.EnvironFocusedOnce)
        return;
    RefreshFormatTools();
}

bool SheetLayoutPart::FormatButtonsLocked() const
{
    return std::any_of(views_.begin(), views_.end(), [](const sheet::SheetView* view) { return view->isEditing(); });
}

void SheetLayoutPart::SheetShowGridLines(qint16 show)
{
    sheet::Workbook& book = EstimateBook();
    const int flag = book.currentSheet() == 2 ? BordereauGridFlagColumn : TaskSheetGridFlagColumn;
    book.sheet(2).setNumber(1, flag, show != 0 ? -1 : 0);
    book.current().setShowGrid(show != 0);
}

void SheetLayoutPart::TheToolFormat(const QString& code)
{
    sheet::Font probe;
    if (FormatButtonsLocked() || !ApplyFontCode(probe, code))
        return;
    FormatSelection([&](sheet::CellFormat& format) { ApplyFontCode(format.font, code); });
    UpdateFace();
    detail::Pump();
    G().MenusReady = true;
}

void SheetLayoutPart::ToolAlign(qint16 index)
{
    if (FormatButtonsLocked() || index < 0 || index >= qint16(ToolAlignments.size()))
        return;
    const sheet::HAlign horizontal = ToolAlignments[std::size_t(index)];
    FormatSelection([&](sheet::CellFormat& format) { format.alignment.horizontal = horizontal; });
    UpdateAlignmentButtons();
    if (views_[0]->isVisible())
        Window().GiveFocusTOActiveControl();
    G().MenusReady = true;
}

void SheetLayoutPart::FontBoxChange(const QString& name, int twentieths)
{
    if (FormatButtonsLocked())
        return;
    FormatSelection([&](sheet::CellFormat& format) {
        if (twentieths > 0)
            format.font.size = twentieths;
        else
            format.font.name = name;
    });
    G().MenusReady = true;
}

void SheetLayoutPart::FormatSelection(const std::function<void(sheet::CellFormat&)>& change)
{
    G().MenusReady = false;
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    if (Window().TheWhereAmIString == QLatin1String("B")) {
        FormatBordereauSelection(change);
    } else if (Window().TheWhereAmIString == QLatin1String("E")) {
        sheet::Sheet& sheet = EnvironWorkbook().current();
        for (const sheet::Range& area : sheet.selection().areas)
            sheet.modifyFormat(area, change);
    }
    session_.RunningRecall = recall;
}

void SheetLayoutPart::FormatBordereauSelection(const std::function<void(sheet::CellFormat&)>& change)
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& bill = book.sheet(2);
    const sheet::Range selected = bill.selection().areas.front();
    int first = std::min(selected.row1, selected.row2);
    int last = std::max(selected.row1, selected.row2);
    // A whole column is no free-area selection: in column B it stands for every task label.
    const bool wholeColumn = first == 1 && last == sheet::MaxRows;
    const FreeAreaPlace place = wholeColumn ? FreeAreaPlace::Outside : FreeAreaOfRows(book, first, last);
    if (bill.activeCell().col > LastFixedBordereauColumn || place != FreeAreaPlace::Outside) {
        if (place == FreeAreaPlace::RunsOut)
            startup::ShowOutsideFreeAreaWarning();
        else
            bill.modifyFormat(selected, change);
        return;
    }
    // The fixed part: only task labels, each task's look recorded in its record.
    if (selected.col1 != BordereauLabelColumn || selected.col2 != BordereauLabelColumn)
        return;
    if (wholeColumn) {
        first = FirstBordereauTaskRow;
        last = bill.lastRow();
    }
    // A long label change holds every estimate window busy until it ends.
    const bool busy = last - first > 15;
    if (busy)
        startup::EnableEstimateWindows(false);
    const auto leaveBusy = qScopeGuard([busy] {
        if (busy && G().WindowsDisabled)
            startup::EnableEstimateWindows(true);
    });
    for (int row = first; row <= last; ++row)
        if (!bill.format(row, BordereauLabelColumn).locked)
            bill.modifyFormat(sheet::Range::cell(row, BordereauLabelColumn), change);
    // The owner of the first row (its task may start above the selection), then every task
    // starting in it; a parent's block holds its subtotal rows and keeps no look of its own.
    for (int row = first; row <= last; ++row) {
        int start = row;
        while (start > FirstBordereauTaskRow && row == first && bill.number(start, BordereauTaskRowColumn) <= 0)
            --start;
        const int taskRow = int(bill.number(start, BordereauTaskRowColumn));
        if (taskRow <= 0 || (row > first && start != row) || IsParentTaskRow(taskRow))
            continue;
        QString bookmark = QStringLiteral("XXXCHECKXXX");
        session_.Window->FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(row, bookmark);
    }
    // Automatic heights follow the new labels; the separator rows keep the line spacing.
    if (!sheetcommands::RowHeightsSetByHand(book)) {
        bill.autoFitRows(first, last);
        sheetcommands::HideBlankRows(book, session_.Options.GlobalInterligne, first, last);
    }
    bill.setSelection(selected);
}

bool SheetLayoutPart::IsParentTaskRow(int taskRow) const
{
    const int index = session_.Tree.indexOf(taskRow - TaskSheetRowOffset);
    const std::vector<QTreeWidgetItem*>& items = session_.items_;
    const QTreeWidgetItem* item = index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : nullptr;
    return item && item->childCount() > 0;
}

void SheetLayoutPart::SetEnvironPrintTools()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    const bool print = environment::PrintToolsEnabled(EnvironWorkbook(), session_.Options);
    for (const char* id : {"ID_Zoned'impression", "ID_Miseenpage"})
        if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
            tool->setEnabled(print);
}

void SheetLayoutPart::F1Book1_GotFocus(int index)
{
    if (index == 0) {
        session_.FormatTools.SheetHadFocusLast = true;
        return;
    }
    // Only the environment view's own sheet: a hidden one may get the focus while views switch.
    if (index != 1 || !session_.Environment.DataSheetIsLoaded || Window().TheWhereAmIString != QLatin1String("E"))
        return;
    const bool choices = environment::IsChoiceSheet(EnvironWorkbook().currentSheet());
    if (choices && views_[1]->isEditing())
        Frame().Combo1()->hide();
    else if (choices)
        session_.Window->FindOrDefault<environment::EnvironmentControls>().PlaceEnvironCellCombo();
    SetEnvironPrintTools();
    if (!session_.FormatTools.EnvironFocusedOnce) {
        // Once per window: the coefficient formulas follow the price mode in force.
        session_.FormatTools.EnvironFocusedOnce = true;
        session_.Window->FindOrDefault<environment::EnvironmentContent>().SetCoeffFormulasForMode();
    }
    RefreshFormatTools();
}

void SheetLayoutPart::F1Book1_LostFocus(int index)
{
    if (index == 0 && G().HighlighterActive > 0)
        startup::ResetMarkerCursor();
}

} // namespace estimatewindow
