// The sheet tabs under the composition: shown while the workbook shows its tabs
// (a calculation group), they follow its sheets and choose the sheet shown.
#include "groups/GroupComposition.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace groups {

void GroupComposition::SetUpSheetTabs()
{
    SheetTabs = new QTabBar(Panel);
    SheetTabs->setShape(QTabBar::RoundedSouth);
    SheetTabs->setDrawBase(false);
    SheetTabs->setExpanding(false);
    SheetTabs->hide();
    sheet::Workbook& book = F1BookGROUP1->workbook();
    // Tabs count from 0 and sheets from 1, so tab 2 stands for sheet 3. The range check covers the
    // index -1 that Qt sends when no tab is left, and a tab already matching the current sheet
    // changes nothing.
    connect(SheetTabs, &QTabBar::currentChanged, this, [this](int index) {
        sheet::Workbook& shown = F1BookGROUP1->workbook();
        if (index >= 0 && index < shown.sheetCount() && index + 1 != shown.currentSheet()) {
            // The open edit is given up while its own sheet is still the current one.
            F1BookGROUP1->abandonEdit();
            shown.setCurrentSheet(index + 1);
        }
    });
    for (const auto signal : {&sheet::Workbook::sheetsChanged, &sheet::Workbook::refreshNeeded})
        connect(&book, signal, this, &GroupComposition::RefreshSheetTabs);
    connect(&book, &sheet::Workbook::currentSheetChanged, this, &GroupComposition::RefreshSheetTabs);
}

void GroupComposition::RefreshSheetTabs()
{
    const sheet::Workbook& book = F1BookGROUP1->workbook();
    // Qt makes the first tab added current and signals it; unblocked, that signal would switch the
    // workbook's sheet in the middle of the refresh.
    const QSignalBlocker quiet(SheetTabs);
    // With five tabs and three sheets the last two tabs go; those left are renamed in place.
    while (SheetTabs->count() > book.sheetCount())
        SheetTabs->removeTab(SheetTabs->count() - 1);
    for (int n = 1; n <= book.sheetCount(); ++n) {
        if (n > SheetTabs->count())
            SheetTabs->addTab(book.sheet(n).name());
        else
            SheetTabs->setTabText(n - 1, book.sheet(n).name());
    }
    SheetTabs->setCurrentIndex(book.currentSheet() - 1);
    SheetTabs->setVisible(book.showTabs());
}

} // namespace groups
