// Selection changes: the task link marks of the estimate sheet; on the environment
// sheet the selection kept in the shape its page allows, and the value objects of
// the free pages named; multi-line entry in the minute's text cells only.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/LinkTools.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/MinuteColumnLayout.h"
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

constexpr int SelectionSumRow = 105; // of the currency page, column 1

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
