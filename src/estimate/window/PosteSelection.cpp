// Selection changes of the environment sheet: the selection kept in the shape its
// page allows, and the value objects of the free pages named.
#include "estimate/window/Poste.h"

#include "estimate/environment/SheetMap.h"
#include "estimate/window/PosteSupport.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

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

} // namespace

void Poste::EnvironSheet_SelChange()
{
    if (G().WindowsDisabled)
        return;
    sheet::Workbook& book = EnvironWorkbook();
    sheet::Sheet& page = book.current();
    // Only the first of several ranges stays selected.
    if (page.selection().areas.size() > 1)
        Quietly([&] { page.setSelection(page.selection().areas.front()); });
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
    }
    EnvironF1Book1_SelChange();
    EUpdateFormatTools();
}

} // namespace estimatewindow
