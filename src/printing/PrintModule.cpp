/*
 * Keeps the orientation and paper of the program's default printer within known values and passes
 * them on to sheets and Qt printers. The values live in G().Printer; the Get and Set functions
 * correct them on the way out and in. The marker file is looked for at each of these calls, so
 * adding or deleting it takes effect without a restart.
 */
#include "printing/PrintModule.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"
#include "sheetdialogs/SheetPageSetup.h"
#include "startup/Globals.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

#include <array>
#include <utility>

namespace reports {

namespace {

// The highest paper code that the setter accepts and that is copied to sheets.
constexpr int LastPaperCode = 41;

bool PrinterChangesAreOff()
{
    return QFileInfo::exists(startup::G().ProgramFolder + QStringLiteral("NoNewPrint.INI"));
}

bool PaperCopiedToSheets(int paper)
{
    return (paper >= 1 && paper <= 28) || (paper >= 31 && paper <= 36) || (paper >= 38 && paper <= LastPaperCode);
}

} // namespace

void GetPrinterOrientationAndPaper(int& orientation, int& paper)
{
    if (PrinterChangesAreOff()) {
        orientation = PortraitOrientation;
        paper = A4Paper;
        return;
    }
    const DefaultPrinter& printer = G().Printer;
    // Anything but landscape counts as portrait, and a negative paper becomes A4.
    orientation = printer.Orientation == LandscapeOrientation ? LandscapeOrientation : PortraitOrientation;
    paper = printer.PaperSize < 0 ? A4Paper : printer.PaperSize;
}

bool SetPrinterOrientationAndPaper(int orientation, int paper)
{
    if (PrinterChangesAreOff())
        return false;
    DefaultPrinter& printer = G().Printer;
    // Out-of-range values are replaced, not refused: orientation 3 is stored as 1 and paper 50 as
    // 9, and the result is still true.
    printer.Orientation = orientation < 3 && orientation > 0 ? orientation : PortraitOrientation;
    printer.PaperSize = paper >= 1 && paper <= LastPaperCode ? paper : A4Paper;
    return true;
}

void ApplySheetPageSetupToPrinter(const sheet::Sheet& sheet)
{
    const sheet::PageSetup& setup = sheet.pageSetup();
    SetPrinterOrientationAndPaper(setup.landscape ? LandscapeOrientation : PortraitOrientation, setup.paperSize);
}

void ApplyPrinterPaperSizeToSheet(sheet::Workbook& book)
{
    if (!startup::G().ApplyEstimatePageSetup)
        return;
    // Reads the stored paper directly, so the marker file plays no part here.
    const int paper = G().Printer.PaperSize;
    // A paper outside the list leaves the sheet's own paper as it was.
    if (PaperCopiedToSheets(paper))
        book.current().pageSetup().paperSize = paper;
}

void GiveDefaultPrinterLayout(QPrinter& printer)
{
    // The starting values are overwritten in both branches of the getter.
    int orientation = PortraitOrientation;
    int paper = A4Paper;
    GetPrinterOrientationAndPaper(orientation, paper);
    printer.setPageSize(sheetcommands::PageSizeOfPaper(paper));
    printer.setPageOrientation(orientation == LandscapeOrientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace reports
