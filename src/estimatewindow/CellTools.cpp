// The main toolbar's tools set from the estimate sheet's active cell: the task link
// tools, the bordereau's cell tools, and the link marks of the cell's task.
#include "estimatewindow/ToolStatePart.h"

#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <utility>

namespace estimatewindow {

using namespace detail;
using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

constexpr int BordereauTaskKeyColumn = 10;   // a task's 16-character key, or "NODE"
constexpr int TaskLinkNumberColumn = 47;     // the task's link number, 0 when not linked
constexpr int FirstBordereauUserColumn = 27; // the bordereau's own columns start at AA
constexpr int LabelColumn = 2;               // the bordereau's line texts
constexpr int LastTaskTextColumn = 9;        // of the task sheet: beyond, its column widths are fixed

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
    // Comes after the loop, which has enabled all six, so that exactly the current view's tool
    // ends up off.
    toolbars::EnableTool(bar, QLatin1String(current), false);
}

// The task-sheet row of the task whose bordereau block holds `row`; 0 when none does.
int TaskRowOfBordereauLine(const sheet::Sheet& bordereau, int row)
{
    // Climbs from the given row to the nearest task or node heading and returns the task-sheet row
    // noted there. Rows with an empty key or one of another length belong to the block above them.
    // Rows 1 and 2 are not searched.
    for (; row > 2; --row) {
        const QString key = bordereau.text(row, BordereauTaskKeyColumn);
        if (key.size() == 16 || key == QLatin1String("NODE"))
            return int(bordereau.number(row, BordereauTaskRowColumn));
    }
    return 0;
}

} // namespace

void ToolStatePart::SetLinkToolsForActiveCell()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    sheet::Workbook& book = *session_.Workbooks[0];
    const int shown = book.currentSheet();
    if (!bar || (shown != EstimateTaskSheet && shown != EstimateBordereauSheet))
        return;
    // The caller may already have stopped redrawing, so the former state is put back at the end
    // instead of simply switching it on.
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
    // Turns a row of the task sheet into a position in the task tree: the first task row is
    // position 0.
    const int position = taskRow - tasks::TaskSheetFirstRow;
    // The order of the cases matters: the tree is only asked once there is a task row. Links
    // switched off for the estimate, or a cell above the first task, turn all three tools off.
    if ((session_.Options.EnvirWord & LinksOffBit) || taskRow == 0) {
        enableAll(false);
    } else if (session_.Tree.indexOf(position) < 0) {
        enable("ID_LinkThisTask", true); // the two others keep their state
    } else if (session_.Tree.hasChildren(position)) {
        // A task with children takes no link, so there is nothing to create, remove or show.
        enableAll(false);
    } else {
        // The link number is read from the task sheet even when the bordereau is shown, since only
        // the task sheet's row holds it here.
        const bool linked = book.sheet(EstimateTaskSheet).number(taskRow, TaskLinkNumberColumn) != 0;
        enable("ID_LinkThisTask", true);
        enable("ID_RemoveLink", linked);
        enable("ID_DisplayLinks", linked);
    }
    // Last, because the calls above may have enabled a tool that has no command behind it.
    toolbars::DisableToolsWithoutCommand(*bar);
    bar->setRedraw(redraw);
}

void ToolStatePart::SetEstimateSheetCellTools()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    sheet::Workbook& book = *session_.Workbooks[0];
    if (!bar)
        return;
    const bool redraw = bar->redraw();
    bar->setRedraw(false);
    // The two tools for new tasks are switched on together, and only when the first one is found
    // disabled.
    if (toolbar::Tool* tool = bar->tool(QStringLiteral("ID_Nouveauposte")); tool && !tool->enabled())
        EnableSelectionTools(*bar, {"ID_Nouveauposte", "ID_Nouveausous-poste"}, true);
    // The lines shown for the previous cell's link go first. The active cell is read only
    // afterwards, because removing lines can move it.
    Quietly([&] { bordereau::DeleteLinkedLines(book, session_.Options.EnvirWord, false); });
    session_.LinkedTaskRow = 0;
    const sheet::Sheet& shown = book.current();
    const sheet::CellRef active = shown.activeCell();
    if (book.currentSheet() == EstimateBordereauSheet) {
        SetBordereauCellTools(*bar);
        // Only a 16-character key ends this climb. A "NODE" row is passed over, unlike in
        // TaskRowOfBordereauLine.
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

// Works in two passes: first the states common to the whole bordereau, then corrections for the
// kind of cell. An early return in the second pass therefore means the common states stand, and
// moving a correction above the first pass would lose it.
void ToolStatePart::SetBordereauCellTools(toolbar::ToolBarModel& bar)
{
    const bool nomenclature = session_.Window->TheWhereAmIString == QLatin1String("N");
    const sheet::Workbook& book = *session_.Workbooks[0];
    const sheet::Sheet& page = book.sheet(EstimateBordereauSheet);
    const sheet::CellRef at = page.activeCell();
    const sheet::Range area = page.selection().areas.front();
    EnableSelectionTools(bar, BordereauClipboardTools, true);
    EnableSelectionTools(bar, {"ID_Inserer", "ID_Detruire", "ID_Alignement", "ID_Police"}, true);
    toolbars::EnableTool(bar, QStringLiteral("ID_Effacer"), !nomenclature);
    // On from column J, off in the bill's own columns before it. The branches below can still
    // change this.
    EnableSelectionTools(bar, BordereauFormatTools, at.col >= BordereauTaskKeyColumn);
    // A single selected row directly above a task's key row gets no font tool: with a key in row
    // 12 this applies to row 11, columns before J.
    if (at.col < BordereauTaskKeyColumn && area.row1 == area.row2 &&
        page.text(at.row + 1, BordereauTaskKeyColumn).size() == 16)
        toolbars::EnableTool(bar, QStringLiteral("ID_Police"), false);
    EnableSelectionTools(bar, {"ID_Appliquerdespolices", "ID_Largeurdecolonne", "ID_Ligne"}, true);
    if (toolbar::Tool* tool = bar.tool(QStringLiteral("ID_Police")))
        tool->setCaption(Text(364));
    if (toolbar::Tool* tool = bar.tool(QStringLiteral("ID_Alignement")))
        tool->setCaption(Text(136));
    EnableOtherViewTools(bar, session_.Window->TheWhereAmIString);
    session_.Window->Find<bordereau::PricingWindow>()->ShowBordereauCellInfo();

    // The tools of the cell: the bill's own cells take no cell formats.
    const int totals = TotalsStartRow(book);
    const int row = at.row;
    // From AA on the cells are the user's, and the common states, cell formats included, stay as
    // they are.
    if (at.col >= FirstBordereauUserColumn)
        return;
    if (at.col == 0) {
        EnableSelectionTools(bar, TextFormatTools, false);
        EnableSelectionTools(bar, BordereauFormatTools, false);
        EnableSelectionTools(bar, {"ID_Paste", "ID_ButtonPaste"}, false);
        toolbars::EnableTool(bar, QStringLiteral("ID_Largeurdecolonne"), true);
    } else if (totals >= 3 && row >= totals && row <= totals + session_.Options.FreeBottomLines) {
        EnableSelectionTools(bar, TextFormatTools, true);
        // With totals starting at row 50, a MaxiTotalLine of 5 and 20 free bottom lines, rows 50
        // to 55 are totals and take text formats only. Rows 56 to 70 are free lines and take cell
        // formats too.
        const bool freeLine = row > totals + session_.MaxiTotalLine;
        EnableSelectionTools(bar, BordereauFormatTools, freeLine);
        if (freeLine) {
            EnableSelectionTools(bar, BordereauClipboardTools, true);
            toolbars::EnableTool(bar, QStringLiteral("ID_Largeurdecolonne"), true);
            toolbars::EnableTool(bar, QStringLiteral("ID_Effacer"), !nomenclature);
        }
    } else {
        const QString subTotal = Text(6130);
        // Only the start of the label is compared, ignoring case and outer blanks, so a subtotal
        // line with more text after the caption is still recognised.
        const bool subTotalLine =
            page.text(row, LabelColumn).trimmed().left(subTotal.size()).compare(subTotal, Qt::CaseInsensitive) == 0;
        // An ordinary label keeps the text tools from the first pass, including a font tool
        // switched off there.
        if (!subTotalLine && at.col == LabelColumn)
            return;
        EnableSelectionTools(bar, TextFormatTools, false);
        // Subtotals and lines without a key take no cell formats. Other lines keep what the first
        // pass set, which is on only from column J.
        if (subTotalLine || page.text(row, BordereauTaskKeyColumn).isEmpty())
            EnableSelectionTools(bar, BordereauFormatTools, false);
    }
}

void ToolStatePart::FollowLinkOfTaskRow(int taskRow)
{
    const double link = session_.Workbooks[0]->sheet(EstimateTaskSheet).number(taskRow, TaskLinkNumberColumn);
    // A heading row or a task without a link leaves the session untouched. LinkedTaskRow then
    // keeps the 0 that SetEstimateSheetCellTools has just put there.
    if (taskRow < tasks::TaskSheetFirstRow || link == 0)
        return;
    session_.CurrentLinkNumber = link;
    session_.LinkedTaskRow = taskRow;
    // The link is not shown here: its number and row wait in the session until TimerLink fires, so
    // both must be set before the timer starts.
    session_.TimerLink.start();
}

} // namespace estimatewindow
