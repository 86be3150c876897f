#include "printing/PrintModule.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"
#include "startup/Globals.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

#include <array>
#include <utility>

namespace reports {

namespace {

constexpr int LastPaperCode = 41;
constexpr double PaperTwipsPerInch = 1440;

bool PrinterChangesAreOff()
{
    return QFileInfo::exists(startup::G().ProgramFolder + QStringLiteral("NoNewPrint.INI"));
}

bool PaperCopiedToSheets(int paper)
{
    return (paper >= 1 && paper <= 28) || (paper >= 31 && paper <= 36) || (paper >= 38 && paper <= LastPaperCode);
}

// Device paper codes of the page sizes Qt names.
constexpr std::array<std::pair<QPageSize::PageSizeId, int>, 12> PaperCodes{{
    {QPageSize::Letter, 1},
    {QPageSize::Tabloid, 3},
    {QPageSize::Ledger, 4},
    {QPageSize::Legal, 5},
    {QPageSize::Executive, 7},
    {QPageSize::A3, 8},
    {QPageSize::A4, 9},
    {QPageSize::A5, 11},
    {QPageSize::B4, 12},
    {QPageSize::B5, 13},
    {QPageSize::Folio, 14},
    {QPageSize::Quarto, 15},
}};

} // namespace

void GetPrinterOrientationAndPaper(int& orientation, int& paper)
{
    if (PrinterChangesAreOff()) {
        orientation = PortraitOrientation;
        paper = A4Paper;
        return;
    }
    const DefaultPrinter& printer = G().Printer;
    orientation = printer.Orientation == LandscapeOrientation ? LandscapeOrientation : PortraitOrientation;
    paper = printer.PaperSize < 0 ? A4Paper : printer.PaperSize;
}

bool SetPrinterOrientationAndPaper(int orientation, int paper)
{
    if (PrinterChangesAreOff())
        return false;
    DefaultPrinter& printer = G().Printer;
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
    const int paper = G().Printer.PaperSize;
    if (PaperCopiedToSheets(paper))
        book.current().pageSetup().paperSize = paper;
}

void GiveDefaultPrinterLayout(QPrinter& printer)
{
    int orientation = PortraitOrientation;
    int paper = A4Paper;
    GetPrinterOrientationAndPaper(orientation, paper);
    printer.setPageSize(PageSizeOfPaper(paper));
    printer.setPageOrientation(orientation == LandscapeOrientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int PaperCodeOf(const QPrinter& printer)
{
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    for (const auto& [size, code] : PaperCodes)
        if (size == id)
            return code;
    return A4Paper;
}

QPageSize PageSizeOfPaper(int paper)
{
    return QPageSize(sheet::PaperSizeTwips(paper) / PaperTwipsPerInch, QPageSize::Inch);
}

} // namespace reports
