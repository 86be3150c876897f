/*
 * Runs one stored macro definition: it restores the definition's view, writes that view's sheet to
 * the data file, copies the macro workbook to the working copy and starts the office program on it
 * or tells the user where it is. The order matters, because the export takes whichever view is
 * current and the old data file is deleted just before the new one is written. The estimate
 * windows are disabled meanwhile, and the exits after that point enable them again before showing
 * their message.
 */
#include "exchange/excel/RunExcelMacro.h"

#include "exchange/excel/MacroDefinitions.h"
#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/SheetExport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/EstimateToolState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace excel {

namespace {

using startup::Text;

const QString MacroLineBreak = QStringLiteral("\r\n");

// The windows enabled again and the default cursor, before any message of the run.
void EndMacroBusyState()
{
    ui::SetMousePointer(ui::MousePointer::Default);
    startup::EnableEstimateWindows(true);
}

void MacroWarning(const QString& text, int title)
{
    // The windows are still disabled and the pointer an hourglass when a check fails, so both are
    // reset before the box opens.
    EndMacroBusyState();
    ui::MsgBox(text, ui::vbExclamation, Text(title));
}

// The estimate back in the definition's view; in view N with its nomenclature settings.
void RestoreMacroView(startup::EstimateWindowBase& window, const MacroDefinition& d)
{
    if (d.view == QLatin1String("N")) {
        window.MenuStrip(d.view);
        // Pending events run first, so that the view change can complete before the settings are
        // applied.
        QCoreApplication::processEvents();
        if (auto* settings = window.Find<toolbars::ToolStateWindow>()) {
            // A copy of the present settings is changed and handed back whole, which leaves the
            // fields the definition does not hold as they are.
            toolbars::NomenclatureSettings s = settings->ToolState().Nomenclature;
            s.NomTakeEnvirIntoAccount = d.NomTakeEnvirIntoAccount;
            s.NomRowMode = d.NomRowMode;
            s.TheKeyOne = qint16(d.TheKeyOne);
            s.TheKeyTwo = qint16(d.TheKeyTwo);
            s.DisplayWhatInNoms = qint16(d.DisplayWhatInNoms);
            s.NomGroupTheRows = qint16(d.NomGroupTheRows);
            settings->SetNomenclatureSettings(s);
        }
        toolbars::UpdateMenusForCurrentView(1);
        if (auto* nomenclature = window.Find<toolbars::NomenclatureRegrouping>())
            nomenclature->RefreshTheNoms();
    } else if (d.view.size() == 1 && QStringLiteral("ABEM").contains(d.view)) {
        // The length test in the condition matters, because contains() is also true for an empty
        // text and for "AB". With any other view text the estimate stays where it is.
        window.MenuStrip(d.view);
        QCoreApplication::processEvents();
        // Prices are recalculated only when the window has marked them as wrong.
        if (auto* prices = window.Find<MacroRecalculation>(); prices && window.GlobalPVIsWrong)
            prices->CalculGlobal();
    }
}

// The definition can run: its files are named, the macro workbook is there and the old
// data file is gone. Otherwise the user is told why.
bool MacroDefinitionUsable(const MacroDefinition& d)
{
    if (d.dataFile.trimmed().isEmpty()) {
        MacroWarning(Text(4128), 2440);
        return false;
    }
    if (d.macroWorkbook.trimmed().isEmpty()) {
        MacroWarning(Text(4132), 2440);
        return false;
    }
    if (!QFileInfo(d.macroWorkbook).isFile()) {
        MacroWarning(Text(4131) + QLatin1Char(' ') + d.macroWorkbook + QLatin1Char(' ') + Text(2592), 2440);
        return false;
    }
    if (d.workingCopy.trimmed().isEmpty()) {
        MacroWarning(Text(4161), 2440);
        return false;
    }
    // This check comes last because it deletes the old data file; a definition refused above
    // leaves that file alone.
    if (!startup::RemoveReplaceableFile(d.dataFile)) {
        MacroWarning(Text(3303) + QLatin1Char(' ') + d.dataFile + QStringLiteral(" !"), 3302);
        return false;
    }
    return true;
}

// The data file from the view the estimate is now in. False when the run must end; with a
// failure to tell, `failure` says what went wrong.
bool WriteMacroDataFile(startup::EstimateWindowBase& window, const QString& dataFile, QString& failure)
{
    // The view is asked for again instead of being taken from the definition, which may have left
    // it unchanged.
    const QString view = startup::GetWhereAmIString();
    // Views A and B share workbook 0, E has workbook 1, and M and N share workbook 2; any other
    // view gives -1 and no data file.
    const int book = view == QLatin1String("A") || view == QLatin1String("B")   ? 0
                     : view == QLatin1String("M") || view == QLatin1String("N") ? 2
                     : view == QLatin1String("E")                               ? 1
                                                                                : -1;
    sheet::SheetView* control = book >= 0 ? window.F1Book1(book) : nullptr;
    if (!control)
        return true;
    // The export takes its path by reference and fills in an empty one. A path that is already set
    // also keeps it from starting the office program itself.
    QString target = dataFile;
    return ExportSheetToExcel(control->workbook(), target, &failure);
}

// The working copy replaced by a copy of the macro workbook; false after telling why not.
bool MakeWorkingCopy(const MacroDefinition& d)
{
    // The old copy is removed first, so that a file that cannot be replaced gets its own message.
    if (!startup::RemoveReplaceableFile(d.workingCopy)) {
        MacroWarning(Text(3304) + QLatin1Char(' ') + d.workingCopy + QStringLiteral(" !") + MacroLineBreak + Text(1077),
                     3302);
        return false;
    }
    if (!startup::CopyFileReplacing(d.macroWorkbook, d.workingCopy)) {
        MacroWarning(Text(3398) + QLatin1Char(' ') + d.macroWorkbook + QLatin1Char(' ') + Text(6698) +
                         QLatin1Char(' ') + d.workingCopy + QStringLiteral(" !") + MacroLineBreak + Text(1077),
                     3399);
        return false;
    }
    return true;
}

} // namespace

void RunExcelMacro(int slot)
{
    const QString view = startup::GetWhereAmIString();
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    if (view == QLatin1String("X") || view == QLatin1String("T") || !window || !window->Find<MacroMinute>())
        return;
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);

    // A slot without a definition goes on as a default one and meets the same checks.
    const MacroDefinition d = ReadMacroDefinition(slot).value_or(MacroDefinition{});
    RestoreMacroView(*window, d);
    startup::WaitSeconds(1);
    if (!MacroDefinitionUsable(d))
        return;

    startup::EnableEstimateWindows(false);
    QString failure;
    const bool written = WriteMacroDataFile(*window, d.dataFile, failure);
    if (!written) {
        EndMacroBusyState();
        // An empty `failure` means that the export has already told the user or that the user
        // cancelled, so no second message appears.
        if (!failure.isEmpty())
            ui::MsgBox(Text(3307) + QLatin1Char(' ') + failure + MacroLineBreak + MacroLineBreak + Text(6683) +
                           MacroLineBreak + MacroLineBreak + failure,
                       ui::vbCritical);
        return;
    }
    if (!MakeWorkingCopy(d))
        return;
    // Without the office program the run ends by showing the path of the working copy.
    if (!d.openInExcel) {
        EndMacroBusyState();
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + d.workingCopy + QLatin1Char(' ') + Text(2603), ui::vbInformation);
        return;
    }
    bool cancelled = false;
    const QString program = LocateOrAskExcel(cancelled);
    if (!cancelled)
        StartExcelOn(program, d.workingCopy);
    EndMacroBusyState();
}

} // namespace excel
