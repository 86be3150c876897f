/*
 * Routes the print, page, report and statistics commands to the routine that fits the current
 * view. A handler looks up the printing side of the active estimate window, does nothing when
 * there is none, then branches on the view letter; a letter without a branch is ignored. In view M
 * the undo point is closed before work is handed to the minute or the report generator. The report
 * command may also recalculate prices first, steered by flags on the estimate window.
 */
#include "mainwindow/PrintCommands.h"

#include "mainwindow/DispatchContext.h"
#include "platform/sheet/Workbook.h"
#include "printing/EraseMarkers.h"
#include "printing/PrintSetup.h"
#include "printing/ReportWindow.h"
#include "printing/ReportGenerator.h"
#include "printing/SheetOutput.h"
#include "printing/SheetPrinting.h"

#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QWidget>

namespace mainwindow {

namespace {

// The printing side of the active estimate window; null with none.
reports::ReportWindow* PrintingOf(const Command& c)
{
    // Handlers that only print keep this as a PrintWindow pointer, which relies on ReportWindow
    // deriving from it; ReportGeneratorCommand keeps the full type.
    return c.find<reports::ReportWindow>();
}

} // namespace

void PrintCommand(const Command& c)
{
    reports::PrintWindow* window = PrintingOf(c);
    if (!window)
        return;
    if (c.in("AB")) {
        reports::PrintSheet(*window);
    } else if (c.in("M")) {
        c.closeUndoPoint();
        c.as<minute::MinuteCommands>().MMnuFileItem_Click(8);
    } else if (c.in("N")) {
        c.as<minute::MinuteCommands>().MMnuFileItem_Click(8);
    } else if (c.in("E")) {
        reports::EmPrintEnviron(*window, false);
    }
}

void PrintPreviewCommand(const Command& c)
{
    reports::PrintWindow* window = PrintingOf(c);
    if (!window)
        return;
    if (c.in("B"))
        reports::PreviewSheetModal(window->PrintEstimateBook().current(), dynamic_cast<QWidget*>(c.window));
    else if (c.in("E"))
        reports::EmPrintEnviron(*window, true);
}

void PrintAreaCommand(const Command& c)
{
    reports::PrintWindow* window = PrintingOf(c);
    if (window && c.in("B"))
        reports::SetPrintArea(*window);
    else if (window && c.in("E"))
        reports::EPrintAreaMnu_Click(*window);
}

void PrintTitlesCommand(const Command& c)
{
    if (reports::PrintWindow* window = PrintingOf(c); window && c.in("B"))
        reports::SetPrintTitles(*window);
}

void PageSetupCommand(const Command& c)
{
    reports::PrintWindow* window = PrintingOf(c);
    if (window && c.in("B"))
        reports::PageSetup(*window);
    else if (window && c.in("E"))
        reports::EPageSetupMnu_Click(*window);
}

void PrinterSetupCommand(const Command& c)
{
    reports::PrintWindow* window = PrintingOf(c);
    if (!window)
        return;
    if (c.in("B"))
        reports::ConfigPrinter(*window);
    else if (c.in("MN"))
        reports::MinuteConfigPrinter(*window);
    else if (c.in("E"))
        reports::EConfigPrinter_Click(*window);
}

void InsertPageBreakCommand(const Command& c)
{
    if (reports::PrintWindow* window = PrintingOf(c); window && c.in("E"))
        reports::EInsertPB(*window);
}

void RemovePageBreakCommand(const Command& c)
{
    if (reports::PrintWindow* window = PrintingOf(c); window && c.in("E"))
        reports::ERemovePB(*window);
}

bool ReportGeneratorSetUp()
{
    // Only tests that a program is configured, not that it can be started.
    return !reports::ReportGeneratorProgram().isEmpty();
}

void ReportGeneratorCommand(const Command& c)
{
    reports::ReportWindow* window = PrintingOf(c);
    if (!window || !c.in("ABNME") || !ReportGeneratorSetUp())
        return;
    constexpr qint16 RecalculateBeforeReportsBit = 4;
    constexpr qint16 GlobalRecalculation = 5;
    // Marking the prices as wrong makes the test below see them as out of date, so view E also
    // gets a recalculation when the estimate's settings ask for one.
    if (c.in("E") && c.window->CannotCallRGenWithoutChecking) {
        startup::SetGlobalPVIsWrong(*c.window, true);
        QCoreApplication::processEvents();
    }
    // The constant is a mask, not a bit position: a word of 6 (4 + 2) passes and 3 (2 + 1) does
    // not. Both the setting and wrong prices are needed to recalculate.
    if ((window->PrintSettings().FourthEnvirWord & RecalculateBeforeReportsBit) && c.window->GlobalPVIsWrong) {
        if (c.in("M")) {
            c.closeUndoPoint();
            c.as<minute::MinuteCommands>().MMnuCalcItem_Click(GlobalRecalculation);
        } else {
            c.as<bordereau::PricingCommands>().MnuCalcItem_Click(GlobalRecalculation);
        }
    }
    // When no recalculation took place, this is the only close of the undo point before the
    // report.
    if (c.in("M"))
        c.closeUndoPoint();
    reports::BuildReportAndPrint(*window, false);
}

void StatisticsCommand(const Command& c)
{
    if (!c.window)
        return;
    // View M is settled before the printing side is looked up, so it does not depend on finding
    // one.
    if (c.in("M")) {
        c.closeUndoPoint();
        c.as<minute::MinuteCommands>().MMnuCalcItem_Click(9);
    } else if (reports::PrintWindow* window = PrintingOf(c); window && c.in("AB")) {
        // DialogParam12 is program-wide, so it is emptied here to keep an earlier value from
        // reaching StatMeUp.
        startup::G().DialogParam12.clear();
        window->StatMeUp();
    }
}

void ColorMarkersCommand(const Command& c)
{
    if (reports::PrintWindow* window = PrintingOf(c); window && c.in("ABM"))
        reports::ShowEraseMarkersDialog(*window);
}

} // namespace mainwindow
