/*
 * Lets the user edit a workbook on a private copy, shown in a view with one tab per sheet. The
 * constructor copies the book, lifts the protection of the copied sheets and ties the tabs to the
 * copy's current sheet. DesignWorkbook runs the dialog and copies the result back on acceptance,
 * so a cancelled design leaves the caller's workbook as it was.
 */
#include "sheetdialogs/WorkbookDesigner.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

constexpr int DesignerTitleText = 2287;

} // namespace

WorkbookDesigner::WorkbookDesigner(const sheet::Workbook& book, QWidget* parent)
    : QDialog(parent), Copy(std::make_unique<sheet::Workbook>())
{
    setWindowTitle(startup::Text(DesignerTitleText));
    Copy->copyFrom(book);
    for (int n = 1; n <= Copy->sheetCount(); ++n)
        Copy->sheet(n).setProtected(false);
    View = new sheet::SheetView(Copy.get(), this);
    View->setShowEditBar(true);
    Sheets = new QTabBar(this);
    Sheets->setShape(QTabBar::RoundedSouth);
    for (int n = 1; n <= Copy->sheetCount(); ++n)
        Sheets->addTab(Copy->sheet(n).name());
    // Set before the connection below, so the initial choice does not run the handler. Tabs count
    // from 0, sheets from 1.
    Sheets->setCurrentIndex(Copy->currentSheet() - 1);
    connect(Sheets, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0) {
            Copy->setCurrentSheet(index + 1);
            View->update();
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(View, 1);
    layout->addWidget(Sheets);
    AddDialogButtons(*this, *layout, Command1, Command2);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(screen.width() * 4 / 5, screen.height() * 4 / 5);
}

WorkbookDesigner::~WorkbookDesigner()
{
    // The view is a child of the dialog, whose base destructor would delete it only after the
    // member Copy is gone.
    delete View; // before the workbook it shows
}

bool DesignWorkbook(sheet::Workbook& book, QWidget* owner)
{
    WorkbookDesigner designer(book, owner);
    database::RunModal(designer);
    if (designer.result() != QDialog::Accepted)
        return false;
    designer.View->abandonEdit();
    book.copyFrom(*designer.Copy);
    return true;
}

} // namespace sheetcommands
