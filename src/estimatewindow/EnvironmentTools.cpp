// The main toolbar and the page layout as the environment sheet's current page asks.
#include "estimatewindow/EnvironmentPart.h"

#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QTabBar>

#include <cmath>
#include <initializer_list>

namespace estimatewindow {

using detail::Quietly;
using startup::G;

namespace {

constexpr int SummaryPageFirst = 3;
constexpr int SummaryPageLast = 19;
// Pages 3 to 9 get the column widths as well as the footer; pages 10 to 19 get the footer alone.
constexpr int SummaryPageWithWidthsLast = 9;
constexpr int FullZoom = 100;
// Column widths of the summary pages, in twips.
constexpr int NumberColumnWidth = 750;
constexpr int NarrowColumnWidth = 400;
constexpr int NarrowColumnKeptWidth = 300;
constexpr int NameColumnWidth = 1300;
inline const QString SummaryPageFooter =
    QStringLiteral("&08 &B &C      &F") + QString(20, QLatin1Char(' ')) + QStringLiteral("&D &T");

// Off on the summary pages and the user-column pages; elsewhere on unless the page is locked.
const std::initializer_list<const char*> EnvironStructureTools = {
    "ID_SpreadsheetGrid", "ID_FindReplace", "ID_Iteration",       "ID_Collerunnom...",
    "ID_Definirunnom",    "ID_WriteVar",    "ID_InsertPageBreak", "ID_RemovePageBreak",
    "ID_EffacerToutENV",  "ID_InsererCLC",  "ID_KillCLC"};
// Off on the summary pages and the user-column pages; elsewhere on.
const std::initializer_list<const char*> EnvironCellFormatTools = {"ID_Zoom",
                                                                   "ID_Alignement",
                                                                   "ID_Police",
                                                                   "ID_Remplissage",
                                                                   "ID_FormatNombre",
                                                                   "ID_HauteurEnviron",
                                                                   "ID_Bold",
                                                                   "ID_Italic",
                                                                   "ID_Underline",
                                                                   "ID_AlignLeft",
                                                                   "ID_AlignRight",
                                                                   "ID_Center",
                                                                   "ID_Fusionneretcentrer",
                                                                   "ID_Couleurdecaracteres"};
// On the free pages only, unless locked.
const std::initializer_list<const char*> EnvironFreePageTools = {
    "ID_Iteration",       "ID_Collerunnom...", "ID_Definirunnom", "ID_WriteVar",       "ID_InsertPageBreak",
    "ID_RemovePageBreak", "ID_Bordure",        "ID_Chart",        "ID_InsertCheckBox", "ID_InsertListBox"};
// Kept apart from EnvironFreePageTools because these two go through ShowUnlessUserHid, which takes
// the user's own hiding into account. They are in EnvironStructureTools too, so both tool methods
// act on them.
const std::initializer_list<const char*> EnvironSearchTools = {"ID_SpreadsheetGrid", "ID_FindReplace"};

bool IsSummaryPage(int number)
{
    return number >= SummaryPageFirst && number <= SummaryPageLast;
}

} // namespace

// Sets the footer on whatever page it is given, then the widths up to page 9. It does not test the
// lower bound, so the caller must pass a summary page.
void EnvironmentPart::LayOutSummaryPage(sheet::Sheet& page, int number)
{
    page.pageSetup().footer = SummaryPageFooter;
    if (number > SummaryPageWithWidthsLast)
        return;
    // Each width is written only when it differs, so a page already laid out is left untouched
    // here.
    if (page.colWidth(1) != NumberColumnWidth)
        page.setColWidth(1, 1, NumberColumnWidth);
    if (page.colWidth(3) != NameColumnWidth)
        page.setColWidth(3, 3, NameColumnWidth);
    // Tests against 300 but writes 400: a column at 300 keeps its width, and one at 500, say,
    // becomes 400.
    if (page.colWidth(2) != NarrowColumnKeptWidth)
        page.setColWidth(2, 2, NarrowColumnWidth);
}

// Brings the selected tab and the workbook's current sheet back together. The workbook wins when
// some tab shows its sheet; otherwise the sheet of the selected tab becomes current, provided its
// number lies within the workbook.
void EnvironmentPart::KeepEnvironTabOnSheet()
{
    sheet::Workbook& book = EnvironWorkbook();
    const int tabSheet = environment::TabSheetNumber(*environTabs_, environTabs_->currentIndex());
    if (tabSheet == book.currentSheet())
        return;
    for (int i = 0; i < environTabs_->count(); ++i)
        if (environment::TabSheetNumber(*environTabs_, i) == book.currentSheet()) {
            // Changing the index makes QTabBar emit currentChanged, so slots connected to it run
            // before this returns.
            environTabs_->setCurrentIndex(i);
            return;
        }
    // No tab shows the sheet: back to the tab's.
    if (tabSheet >= 1 && tabSheet <= book.sheetCount())
        book.setCurrentSheet(tabSheet);
}

// Turns a zoom percentage into a position in the tool's list, which runs in steps of 5 from 50: 50
// gives 0, 100 gives 20 - 10 = 10, and 98 rounds to the same entry as 100. A zoom below 48 gives a
// negative index.
void EnvironmentPart::ShowZoomInToolbar(int zoom)
{
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        if (toolbar::Tool* tool = tools->tool(QStringLiteral("ID_Zoom")))
            tool->setListIndex(int(std::lround(zoom / 5.0)) - 10);
}

// Does its work once per change of sheet. What depends on the sheet's lock is therefore not
// renewed while the same sheet stays current, unless LastEnvironSheetShown is put back to -1
// first.
void EnvironmentPart::SetEnvironSheetTools()
{
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    if (number == session_.LastEnvironSheetShown)
        return;
    sheet::Sheet& page = book.current();
    // QuotationID must be a valid slot here: the cast would turn a negative one into a huge index.
    const auto& columns = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    const bool fixedPage = IsSummaryPage(number) || environment::IsUserColumnSummarySheet(columns, number);
    // Only fixed pages are forced to full zoom without grid; other pages keep their own settings.
    // This comes before ShowZoomInToolbar so that the box shows the zoom just set.
    if (fixedPage) {
        page.setZoom(FullZoom);
        page.setShowGrid(false);
    }
    ShowZoomInToolbar(page.zoom());
    page.setShowRowHeaders(true);
    page.setShowColHeaders(true);
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel()) {
        detail::EnableSelectionTools(*bar, EnvironStructureTools,
                                     !fixedPage && !environment::IsThatSheetLocked(book, session_.Options));
        detail::EnableSelectionTools(*bar, EnvironCellFormatTools, !fixedPage);
    }
    // Recorded even when there is no toolbar, so a toolbar that appears later is not set until the
    // sheet changes.
    session_.LastEnvironSheetShown = number;
}

// Unlike SetEnvironSheetTools, this keeps no memory of the last sheet and works everything out
// again at each call, so a changed lock shows at once. Some tools, such as ID_Iteration, are in
// the lists of both methods, and the later call decides their state.
void EnvironmentPart::SetEnvironSelectionTools()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    if (!bar)
        return;
    const sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    const auto& columns = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    const bool structurePage = environment::IsStructureSheet(number);
    // A user-column page can count as a structure sheet and still not be free: it may keep the
    // cell protection tool but loses the free-page ones.
    const bool freePage = structurePage && !environment::IsUserColumnSummarySheet(columns, number);
    const bool unlocked = !environment::IsThatSheetLocked(book, session_.Options);
    toolbars::EnableTool(*bar, QStringLiteral("ID_Protectiondescellules..."), structurePage && unlocked);
    for (const char* id : EnvironSearchTools)
        toolbars::ShowUnlessUserHid(*bar, QLatin1String(id), freePage && unlocked);
    detail::EnableSelectionTools(*bar, EnvironFreePageTools, freePage && unlocked);
    // Comes last so that it has the final say over the tools enabled above.
    toolbars::DisableToolsWithoutCommand(*bar);
}

} // namespace estimatewindow
