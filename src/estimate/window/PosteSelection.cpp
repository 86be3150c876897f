// Selection changes: the task link tools of the estimate sheet; on the environment
// sheet the selection kept in the shape its page allows, and the value objects of
// the free pages named.
#include "estimate/window/Poste.h"

#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/window/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QRandomGenerator>

#include <set>

namespace estimatewindow {

using namespace detail;
using startup::G;
using detail::Quietly;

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
constexpr qint16 LinksOffBit = 0x800;      // of EnvirWord: no links between tasks
constexpr int SelectionSumRow = 105;       // of the currency page, column 1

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
    } else if (tree_.indexOf(position) < 0) {
        enable("ID_LinkThisTask", true); // the two others keep their state
    } else if (tree_.hasChildren(position)) {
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

void Poste::EnvironSheet_SelChange()
{
    if (G().WindowsDisabled)
        return;
    sheet::Workbook& book = EnvironWorkbook();
    sheet::Sheet& page = book.current();
    KeepFirstSelectedRange(page);
    if (!SelChangeLocker && Environment.DataSheetIsLoaded) {
        const int number = book.currentSheet();
        if (number >= FirstSummaryPage && number <= LastSummaryPage) {
            if (!views_[1]->isEditing()) {
                const sheet::Range area = page.selection().areas.front();
                if (MayKeepRows(number, Options.PVMode, area))
                    page.setSelection(sheet::Range{area.row1, area.col1, area.row2, area.col1});
                else if (area.row1 != area.row2 || area.col1 != area.col2)
                    page.setSelection(sheet::Range::cell(area.row1, area.col1));
            }
        } else {
            Quietly([&] { NameUnnamedValueObjects(page); });
        }
        Quietly([&] { WriteSelectionSum(book); });
    }
    EnvironF1Book1_SelChange();
    EUpdateFormatTools();
}

} // namespace estimatewindow
