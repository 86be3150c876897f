/*
 * Runs the page set-up dialog on a temporary QPrinter loaded from the sheet's page setup and
 * copies an accepted layout back. Margins go in and come out in inches, so the numbers need no
 * conversion. A cancelled dialog leaves the page setup untouched.
 */
#include "printing/SheetPageSetup.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "printing/PrintModule.h"

#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

namespace reports {

bool ShowSheetPageSetup(sheet::Sheet& sheet, QWidget* parent)
{
    sheet::PageSetup& setup = sheet.pageSetup();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(
        PageSizeOfPaper(setup.paperSize), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(setup.marginLeft, setup.marginTop, setup.marginRight, setup.marginBottom), QPageLayout::Inch));
    const bool wasProtected = sheet.isProtected();
    sheet.setProtected(false);
    QPageSetupDialog dialog(&printer, parent);
    database::RunModal(dialog);
    // The protection comes back before the result is looked at, so a cancelled dialog restores it
    // too.
    sheet.setProtected(wasProtected);
    if (dialog.result() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    setup.paperSize = PaperCodeOf(printer);
    setup.marginLeft = margins.left();
    setup.marginTop = margins.top();
    setup.marginRight = margins.right();
    setup.marginBottom = margins.bottom();
    return true;
}

} // namespace reports
