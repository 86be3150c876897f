// Selection changes: the task link tools of the estimate sheet; on the environment
// sheet the selection kept in the shape its page allows, and the value objects of
// the free pages named; multi-line entry in the minute's text cells only.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/LinkTools.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "startup/ColumnDefinition.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QSignalBlocker>

#include <array>
#include <cmath>
#include <set>

namespace estimatewindow {

using namespace detail;
using detail::Quietly;
using startup::G;
using startup::Text;

void detail::EnableSelectionTools(toolbar::ToolBarModel& bar, std::initializer_list<const char*> ids, bool on)
{
    for (const char* id : ids)
        toolbars::EnableTool(bar, QLatin1String(id), on);
}

namespace {

constexpr int FirstSummaryPage = 3;
constexpr int LastSummaryPage = 19;
constexpr int FirstCoefficientRow = 4;
constexpr int LastCoefficientRow = 103;
constexpr int RateValueColumn = 20;
constexpr quint32 ObjectNumberBound = 10000000; // "A" and 7 digits

constexpr int BordereauTaskKeyColumn = 10; // a task's 16-character key, or "NODE"
constexpr int BordereauTaskRowColumn = 12; // that task's row on the task sheet
constexpr int TaskLinkNumberColumn = 47;   // the task's link number, 0 when not linked
constexpr int SelectionSumRow = 105;       // of the currency page, column 1
constexpr int FirstBordereauUserColumn = 27;                  // the bordereau's own columns start at AA
constexpr int LabelColumn = 2;             // the bordereau's line texts
constexpr int LastTaskTextColumn = 9;      // of the task sheet: beyond, its column widths are fixed

// The bordereau's cell format tools, off for the bill's own cells.
const std::initializer_list<const char*> BordereauFormatTools = {"ID_Bordure", "ID_Protectiondescellules...",
                                                                 "ID_Remplissage", "ID_Formatnombre"};
const std::initializer_list<const char*> BordereauClipboardTools = {"ID_Cut", "ID_Copy", "ID_ButtonCopy", "ID_Paste",
                                                                    "ID_ButtonPaste"};
const std::initializer_list<const char*> TextFormatTools = {"ID_Police", "ID_Alignement"};
// The view tools, by view letter; any other letter is the environment's.
const std::pair<QLatin1Char, const char*> ViewTools[] = {
    {QLatin1Char('A'), "ID_Gestionnairedeposte"},
    {QLatin1Char('B'), "ID_Bordereau"},
    {QLatin1Char('M'), "ID_Minutes"},
    {QLatin1Char('T'), "ID_Reorganiser"},
    {QLatin1Char('N'), "ID_Nomenclatures"},
    {QLatin1Char('E'), "ID_Feuilled'environnement"},
};

// The six view tools enabled but the current view's.
void EnableOtherViewTools(toolbar::ToolBarModel& bar, const QString& letter)
{
    const char* current = "ID_Feuilled'environnement";
    for (const auto& [view, id] : ViewTools) {
        toolbars::EnableTool(bar, QLatin1String(id), true);
        if (letter == QString(view))
            current = id;
    }
    toolbars::EnableTool(bar, QLatin1String(current), false);
}

// The task-sheet row of the task whose bordereau block holds `row`; 0 when none does.
int TaskRowOfBordereauLine(const sheet::Sheet& bordereau, int row)
{
    for (; row > 2; --row) {
        const QString key = bordereau.text(row, BordereauTaskKeyColumn);
        if (key.size() == 16 || key == QLatin1String("NODE"))
            return int(bordereau.number(row, BordereauTaskRowColumn));
    }
    return 0;
}

// Whether a selection starting at (row, col) of `page` may span several rows of its column.
bool MayKeepRows(int page, int pvMode, const sheet::Range& area)
{
    const bool dataRows = area.row1 >= FirstCoefficientRow && area.row2 <= LastCoefficientRow;
    const int col = area.col1;
    if (page == environment::LabourSheet && col == RateValueColumn && dataRows)
        return true;
    switch (pvMode) {
    case 1:
        return (page == environment::SupplySheet && (col == 7 || col == 8)) ||
               (page == environment::LabourSheet && (col == 9 || col == 10));
    case 2:
        return dataRows &&
               ((page == environment::SupplySheet && col == 7) || (page == environment::LabourSheet && col == 9));
    default: return false;
    }
}

// Check boxes and list boxes drawn without a name get "A" and 7 digits, unique on the page.
void NameUnnamedValueObjects(sheet::Sheet& page)
{
    std::set<QString> names;
    for (const sheet::DrawingObject& object : page.objects())
        names.insert(object.name);
    for (const sheet::DrawingObject& object : page.objects()) {
        if (!object.name.isEmpty() ||
            (object.kind != sheet::DrawingObject::Kind::CheckBox && object.kind != sheet::DrawingObject::Kind::ListBox))
            continue;
        QString name;
        do
            name = QStringLiteral("A%1").arg(QRandomGenerator::global()->bounded(ObjectNumberBound), 7, 10,
                                             QLatin1Char('0'));
        while (names.count(name));
        names.insert(name);
        page.object(object.id)->name = name;
    }
}

// The sum of the selection in A105 of the currency page, which shows it; never a
// selection holding that cell itself.
void WriteSelectionSum(sheet::Workbook& book)
{
    const sheet::Range area = book.current().selection().areas.front();
    if (book.sheetCount() < environment::CurrencySheet ||
        (book.currentSheet() == environment::CurrencySheet && area.contains(SelectionSumRow, 1)))
        return;
    const auto cell = [](int row, int col) { return startup::ColumnNumberToLetters(col) + QString::number(row); };
    book.sheet(environment::CurrencySheet)
        .setFormula(SelectionSumRow, 1,
                    QStringLiteral("SUM(%1%2:%3)")
                        .arg(environment::SheetReference(book.current().name()), cell(area.row1, area.col1),
                             cell(area.row2, area.col2)));
}

} // namespace

void Poste::SetLinkToolsForActiveCell()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    sheet::Workbook& book = EstimateBook();
    const int shown = book.currentSheet();
    if (!bar || (shown != EstimateTaskSheet && shown != EstimateBordereauSheet))
        return;
    const bool redraw = bar->redraw();
    bar->setRedraw(false);
    const auto enable = [bar](const char* id, bool on) { toolbars::EnableTool(*bar, QLatin1String(id), on); };
    const auto enableAll = [&](bool on) {
        for (const char* id : {"ID_LinkThisTask", "ID_RemoveLink", "ID_DisplayLinks"})
            enable(id, on);
    };
    const int active = book.current().activeCell().row;
    const int taskRow =
        shown == EstimateTaskSheet ? active : TaskRowOfBordereauLine(book.sheet(EstimateBordereauSheet), active);
    const int position = taskRow - tasks::TaskSheetFirstRow;
    if ((Options.EnvirWord & LinksOffBit) || taskRow == 0) {
        enableAll(false);
    } else if (Tree.indexOf(position) < 0) {
        enable("ID_LinkThisTask", true); // the two others keep their state
    } else if (Tree.hasChildren(position)) {
        enableAll(false);
    } else {
        const bool linked = book.sheet(EstimateTaskSheet).number(taskRow, TaskLinkNumberColumn) != 0;
        enable("ID_LinkThisTask", true);
        enable("ID_RemoveLink", linked);
        enable("ID_DisplayLinks", linked);
    }
    toolbars::DisableToolsWithoutCommand(*bar);
    bar->setRedraw(redraw);
}

void Poste::SetEstimateSheetCellTools()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    sheet::Workbook& book = EstimateBook();
    if (!bar)
        return;
    const bool redraw = bar->redraw();
    bar->setRedraw(false);
    if (toolbar::Tool* tool = bar->tool(QStringLiteral("ID_Nouveauposte")); tool && !tool->enabled())
        EnableSelectionTools(*bar, {"ID_Nouveauposte", "ID_Nouveausous-poste"}, true);
    Quietly([&] { bordereau::DeleteLinkedLines(book, Options.EnvirWord, false); });
    LinkedTaskRow = 0;
    const sheet::Sheet& shown = book.current();
    const sheet::CellRef active = shown.activeCell();
    if (book.currentSheet() == EstimateBordereauSheet) {
        SetBordereauCellTools(*bar);
        for (int row = active.row; row > 2; --row)
            if (shown.text(row, BordereauTaskKeyColumn).size() == 16) {
                FollowLinkOfTaskRow(int(shown.number(row, BordereauTaskRowColumn)));
                break;
            }
    } else if (book.currentSheet() == EstimateTaskSheet) {
        FollowLinkOfTaskRow(active.row);
        toolbars::EnableTool(*bar, QStringLiteral("ID_ColWidthGP"), active.col <= LastTaskTextColumn);
    }
    toolbars::DisableToolsWithoutCommand(*bar);
    bar->setRedraw(redraw);
    G().MenusReady = true;
}

void Poste::SetBordereauCellTools(toolbar::ToolBarModel& bar)
{
    const bool nomenclature = TheWhereAmIString == QLatin1String("N");
    const sheet::Workbook& book = EstimateBook();
    const sheet::Sheet& page = book.sheet(EstimateBordereauSheet);
    const sheet::CellRef at = page.activeCell();
    const sheet::Range area = page.selection().areas.front();
    EnableSelectionTools(bar, BordereauClipboardTools, true);
    EnableSelectionTools(bar, {"ID_Inserer", "ID_Detruire", "ID_Alignement", "ID_Police"}, true);
    toolbars::EnableTool(bar, QStringLiteral("ID_Effacer"), !nomenclature);
    EnableSelectionTools(bar, BordereauFormatTools, at.col >= BordereauTaskKeyColumn);
    if (at.col < BordereauTaskKeyColumn && area.row1 == area.row2 &&
        page.text(at.row + 1, BordereauTaskKeyColumn).size() == 16)
        toolbars::EnableTool(bar, QStringLiteral("ID_Police"), false);
    EnableSelectionTools(bar, {"ID_Appliquerdespolices", "ID_Largeurdecolonne", "ID_Ligne"}, true);
    if (toolbar::Tool* tool = bar.tool(QStringLiteral("ID_Police")))
        tool->setCaption(Text(364));
    if (toolbar::Tool* tool = bar.tool(QStringLiteral("ID_Alignement")))
        tool->setCaption(Text(136));
    EnableOtherViewTools(bar, TheWhereAmIString);
    pricing_->ShowBordereauCellInfo();

    // The tools of the cell: the bill's own cells take no cell formats.
    const int totals = TotalsStartRow(book);
    const int row = at.row;
    if (at.col >= FirstBordereauUserColumn)
        return;
    if (at.col == 0) {
        EnableSelectionTools(bar, TextFormatTools, false);
        EnableSelectionTools(bar, BordereauFormatTools, false);
        EnableSelectionTools(bar, {"ID_Paste", "ID_ButtonPaste"}, false);
        toolbars::EnableTool(bar, QStringLiteral("ID_Largeurdecolonne"), true);
    } else if (totals >= 3 && row >= totals && row <= totals + Options.FreeBottomLines) {
        EnableSelectionTools(bar, TextFormatTools, true);
        const bool freeLine = row > totals + MaxiTotalLine;
        EnableSelectionTools(bar, BordereauFormatTools, freeLine);
        if (freeLine) {
            EnableSelectionTools(bar, BordereauClipboardTools, true);
            toolbars::EnableTool(bar, QStringLiteral("ID_Largeurdecolonne"), true);
            toolbars::EnableTool(bar, QStringLiteral("ID_Effacer"), !nomenclature);
        }
    } else {
        const QString subTotal = Text(6130);
        const bool subTotalLine =
            page.text(row, LabelColumn).trimmed().left(subTotal.size()).compare(subTotal, Qt::CaseInsensitive) == 0;
        if (!subTotalLine && at.col == LabelColumn)
            return;
        EnableSelectionTools(bar, TextFormatTools, false);
        if (subTotalLine || page.text(row, BordereauTaskKeyColumn).isEmpty())
            EnableSelectionTools(bar, BordereauFormatTools, false);
    }
}

void Poste::FollowLinkOfTaskRow(int taskRow)
{
    const double link = EstimateBook().sheet(EstimateTaskSheet).number(taskRow, TaskLinkNumberColumn);
    if (taskRow < tasks::TaskSheetFirstRow || link == 0)
        return;
    CurrentLinkNumber = link;
    LinkedTaskRow = taskRow;
    TimerLink.start();
}

void Poste::SetTextEntryForSelection(int index)
{
    sheet::SheetView* view = views_[std::size_t(index)];
    view->setMultiLineEntry(false);
    if (index != MinuteSheetIndex)
        return;
    const sheet::Range area = view->sheet().selection().areas.front();
    view->setMultiLineEntry(area.row1 == area.row2 && area.col1 == area.col2 && IsMinuteTextColumn(area.col1));
}

bool Poste::IsMinuteTextColumn(int col) const
{
    return col > 0 && (col == Minute.Map.GetTheColFromField(minute::SlotDescription) ||
                       col == Minute.Map.GetTheColFromField(minute::SlotFreeUSERTextField));
}

void Poste::TimerLink_Timer()
{
    TimerLink.stop();
    if (CurrentLinkNumber > 0 && LinkedTaskRow > 0)
        Quietly([&] { bordereau::DrawLinkMarks(EstimateBook(), LinkedTaskRow, CurrentLinkNumber, Options.EnvirWord); });
}

void Poste::EnvironSheet_SelChange()
{
    if (G().WindowsDisabled)
        return;
    if (EnvironSelectionToRestore) {
        views_[EnvironSheetIndex]->setEnableProtection(true);
        EnvironSelectionToRestore = false;
    }
    sheet::Workbook& book = EnvironWorkbook();
    sheet::Sheet& page = book.current();
    KeepFirstSelectedRange(page);
    environment_->Combo2()->hide();
    if (!SelChangeLocker && Environment.DataSheetIsLoaded) {
        const int number = book.currentSheet();
        if (number >= FirstSummaryPage && number <= LastSummaryPage) {
            Quietly([&] { environment_->LayOutSummaryPage(page, number); });
            if (!views_[1]->isEditing()) {
                const sheet::Range area = page.selection().areas.front();
                if (MayKeepRows(number, Options.PVMode, area))
                    page.setSelection(sheet::Range{area.row1, area.col1, area.row2, area.col1});
                else if (area.row1 != area.row2 || area.col1 != area.col2)
                    page.setSelection(sheet::Range::cell(area.row1, area.col1));
            }
        } else {
            Quietly([&] { NameUnnamedValueObjects(page); });
            Quietly([&] { environment_->PlaceListBreakdownCombo(); });
        }
        toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
        const bool redraw = bar && bar->redraw();
        if (bar)
            bar->setRedraw(false);
        Quietly([&] { environment_->KeepEnvironTabOnSheet(); });
        Quietly([&] { WriteSelectionSum(book); });
        Quietly([&] { environment_->SetEnvironSheetTools(); });
        SetTextEntryForSelection(EnvironSheetIndex);
        Quietly([&] { environment_->SetEnvironSelectionTools(); });
        if (bar)
            bar->setRedraw(redraw);
    }
    environment_->EnvironF1Book1_SelChange();
    sheetLayout_->EUpdateFormatTools();
}

} // namespace estimatewindow
