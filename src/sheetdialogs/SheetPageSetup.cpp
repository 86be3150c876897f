/*
 * Carries a sheet's page setup into a `QPrinter`, lets Qt's page setup dialog edit it there, and
 * copies the accepted layout back. Paper travels as a numeric code on the sheet side and as a
 * `QPageSize` on the Qt side, so the two conversion functions stand at either end of that path.
 */
#include "sheetdialogs/SheetPageSetup.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"

#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include <array>
#include <utility>

namespace sheetcommands {

namespace {

constexpr int A4Paper = 9;
constexpr double PaperTwipsPerInch = 1440;

// Device paper codes of the page sizes Qt names.
constexpr std::array<std::pair<QPageSize::PageSizeId, int>, 12> PaperCodes{{
    {QPageSize::Letter, 1},
    {QPageSize::Tabloid, 3},
    {QPageSize::Ledger, 4},
    {QPageSize::Legal, 5},
    {QPageSize::Executive, 7},
    {QPageSize::A3, 8},
    {QPageSize::A4, A4Paper},
    {QPageSize::A5, 11},
    {QPageSize::B4, 12},
    {QPageSize::B5, 13},
    {QPageSize::Folio, 14},
    {QPageSize::Quarto, 15},
}};

} // namespace

int PaperCodeOf(const QPrinter& printer)
{
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    for (const auto& [size, code] : PaperCodes)
        if (size == id)
            return code;
    // A size that is not in the table, a custom one included, comes back as code 9.
    return A4Paper;
}

QPageSize PageSizeOfPaper(int paper)
{
    // Twips become inches: a side of 12240 gives 8.5. Qt matches the measures to a standard size
    // where one is close enough, which gives the page size an id that `PaperCodeOf` can look up.
    return QPageSize(sheet::PaperSizeTwips(paper) / PaperTwipsPerInch, QPageSize::Inch);
}

bool ShowSheetPageSetup(sheet::Sheet& sheet, QWidget* parent)
{
    // A reference to the sheet's own setup, so it is written only after the dialog was accepted.
    sheet::PageSetup& setup = sheet.pageSetup();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(
        PageSizeOfPaper(setup.paperSize), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(setup.marginLeft, setup.marginTop, setup.marginRight, setup.marginBottom), QPageLayout::Inch));
    const bool wasProtected = sheet.isProtected();
    sheet.setProtected(false);
    QPageSetupDialog dialog(&printer, parent);
    database::RunModal(dialog);
    // Put back before the result is looked at, so that cancelling restores the protection as well.
    sheet.setProtected(wasProtected);
    if (dialog.result() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    // Asks for inches explicitly, the unit the setup stores, whatever unit the layout uses after
    // the dialog.
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    setup.paperSize = PaperCodeOf(printer);
    setup.marginLeft = margins.left();
    setup.marginTop = margins.top();
    setup.marginRight = margins.right();
    setup.marginBottom = margins.bottom();
    return true;
}

} // namespace sheetcommands
