/*
 * Writes the active estimate's values and workbook to two temporary files, starts the follow-up
 * program on them, and polls until that program has ended. HandOff runs the command in order:
 * refresh, checks, price redistribution, windows disabled, files written, program started.
 * RunningCheck then either re-arms the window's timer or restores the windows through BusyEnd, and
 * each FollowUpTick leads back to it. The global OperationRunning flag, the disabled windows and
 * OutsideProgramTaskId together form the busy state, so an exit after the windows are disabled has
 * to undo them.
 */
#include "exchange/followup/WorkFollowUp.h"

#include "estimate/sheet/LevelFonts.h"
#include "estimatefile/EstimateOptions.h"
#include "exchange/followup/FollowUpWindow.h"
#include "platform/desktop/WindowActivation.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "printing/PrintingGlobals.h"
#include "printing/ReportGenerator.h"
#include "printing/ReportWindow.h"
#include "printing/SheetPrinting.h"
#include "printing/WaitPanel.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace followup {

using startup::Text;

namespace {

// Milliseconds before the first check after a start; later checks pass 0, which leaves the
// interval to the window.
constexpr int FollowUpFirstInterval = 4000;
constexpr int FollowUpOwnInterval = 0;
constexpr qint32 NoMarginQuestionBit = 0x800;
constexpr qint32 RoundedModeBit = 0x2000;
constexpr int VtsFormat = 12;

// The lines of TRXport1.tmp: numbers in the C locale's form, flags -1 or 0.
class FollowUpLines {
public:
    // Flattening keeps one value on one line: a line break left inside a text would shift the
    // position of every value after it.
    void flat(const QString& value) { lines_ << reports::FlattenReportText(value); }
    void number(qint64 value) { lines_ << QString::number(value); }
    // At most 15 significant digits without trailing zeros, so 10.5 gives "10.5" and 10.0 gives
    // "10".
    void real(double value) { lines_ << QString::number(value, 'g', 15); }
    void flag(bool value) { number(value ? -1 : 0); }
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

QString TempFile(const QString& name)
{
    return QDir(startup::G().TempFolder).filePath(name);
}

QString SettingsFile(const QString& name)
{
    return QDir(startup::KnownUserSettingsFolder()).filePath(name);
}

startup::EstimateWindowBase& Base(FollowUpWindow& window)
{
    return window.FollowUpPrinting().PrintBase();
}

QString PreparationCaption()
{
    return Text(1492) + startup::ParagraphGap + Text(6525);
}

// Nothing was handed over: the panel at rest.
void IdleEnd(FollowUpWindow& window)
{
    reports::RestWaitPanel(Base(window));
    reports::G().OutsideProgramTaskId = 0;
}

// The program has ended, or the hand-off failed once the windows were disabled.
void BusyEnd(FollowUpWindow& window, bool toFront = true)
{
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    reports::RestWaitPanel(Base(window));
    if (toFront)
        window.GiveFocusToOtherWindow();
    reports::G().OutsideProgramTaskId = 0;
}

// The windows and pointer are restored before the message, so the user is not left with an
// hourglass while it is open. IdleEnd is then enough for the rest.
void StartFailure(FollowUpWindow& window)
{
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    ui::MsgBox(Text(4155) + QLatin1Char(' ') + startup::G().ProgramFolder + QStringLiteral(" !"), ui::vbCritical);
    IdleEnd(window);
}

// The checks before anything is written; false, after their message, when the export stops.
bool ReadyForFollowUp(FollowUpWindow& window)
{
    reports::ReportWindow& printing = window.FollowUpPrinting();
    if (printing.PrintBase().GlobalPVIsWrong) {
        ui::MsgBox(Text(5665), ui::vbInformation, Text(1314));
        return false;
    }
    if (!reports::CheckPricesBeforePrinting(printing))
        return false;
    // With bit 0x800 set in EnvirWord the margin question is skipped altogether; otherwise its
    // answer decides.
    return (window.FollowUpOptions().EnvirWord & NoMarginQuestionBit) ||
           reports::NearlyNilMarginAccepted(printing.PrintEstimateBook());
}

// The minutes' selling prices follow the task prices when no minute column shows them.
void RedistributeSellingPrices(FollowUpWindow& window)
{
    startup::EstimateWindowBase& base = Base(window);
    if (window.SellingPriceFieldsShown() || !base.RedispatchPV)
        return;
    window.FollowUpPrinting().RedistributeSellingPrices();
    // Both marks are cleared only after the redistribution, so a second export does not repeat it
    // until RedispatchPV is set again.
    startup::SetGlobalPVIsWrong(base, false);
    base.RedispatchPV = false;
}

bool WriteValuesFile(FollowUpWindow& window)
{
    const QString path = TempFile(FollowUpValuesFile);
    startup::FileFailure failure;
    const QStringList lines = FollowUpValueLines(Base(window).QuotationID, window.FollowUpOptions(),
                                                 window.SubTotalStyle());
    if (startup::WriteTextLines(path, lines, {}, &failure))
        return true;
    ui::MsgBox(Text(9470) + QLatin1Char(' ') + path + startup::ParagraphGap + failure.description, ui::vbCritical);
    return false;
}

bool WriteWorkbookFile(FollowUpWindow& window)
{
    // Trimming changes the window's own workbook, not a copy, and comes before the save so that
    // the file holds the trimmed sheet.
    window.TrimEstimateWorkbook();
    sheet::SheetView* control = Base(window).F1Book1(0);
    // SaveWorkbookToFile returns a nonzero value on failure, hence the negation. A missing control
    // ends in the same message as a failed save.
    if (control && !startup::SaveWorkbookToFile(*control, TempFile(FollowUpWorkbookFile), VtsFormat))
        return true;
    ui::MsgBox(Text(3489), ui::vbCritical);
    return false;
}

// A marker the program left; false when it stays (a read-only one is never removed).
bool RemoveFinishedMarker()
{
    const QString path = SettingsFile(FollowUpFinishedMarker);
    const QFileInfo marker(path);
    if (!marker.exists())
        return true;
    return marker.permissions().testFlag(QFileDevice::WriteOwner) && QFile::remove(path);
}

// One poll, matched on the program's path and not on the task id. A program that has already ended
// by the first check goes straight to BusyEnd.
void RunningCheck(FollowUpWindow& window, int interval)
{
    if (shell::IsProgramRunning(FollowUpProgram()))
        window.ArmFollowUpTimer(interval);
    else
        BusyEnd(window);
}

// From the deletion of the old markers to the program started and followed.
void StartFollowUpProgram(FollowUpWindow& window)
{
    for (const char* marker : {"PVCalc.TMP", "ModeChg.TMP", "COption.TMP"})
        QFile::remove(SettingsFile(QLatin1String(marker)));
    // Unlike the three markers above, a finished marker that cannot be removed stops the start.
    // The windows are freed without being brought to the front.
    if (!RemoveFinishedMarker()) {
        ui::MsgBox(Text(3690), ui::vbExclamation);
        BusyEnd(window, false);
        return;
    }
    qint64 taskId = 0;
    if (!shell::StartProgram(FollowUpProgram(), {}, startup::G().TempFolder, &taskId)) {
        StartFailure(window);
        return;
    }
    // Stored before the first check, because FollowUpTick activates the program's window only with
    // an id above 0; both endings set it back to 0.
    reports::G().OutsideProgramTaskId = taskId;
    QCoreApplication::processEvents();
    RunningCheck(window, FollowUpFirstInterval);
}

void HandOff(FollowUpWindow& window)
{
    window.FollowUpPrinting().RefreshEstimateVariables();
    reports::ShowWaitPanel(Base(window), PreparationCaption());
    // Checked while the windows are still enabled, so a refusal only has to put the wait panel to
    // rest.
    if (!ReadyForFollowUp(window)) {
        IdleEnd(window);
        return;
    }
    RedistributeSellingPrices(window);
    startup::EnableEstimateWindows(false);
    startup::G().OperationRunning = true;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // The values file goes first; if it fails, the workbook is neither trimmed nor saved. Each
    // writer has already told the user why.
    if (!WriteValuesFile(window) || !WriteWorkbookFile(window)) {
        BusyEnd(window);
        return;
    }
    if (!QFileInfo(FollowUpProgram()).isFile()) {
        StartFailure(window);
        return;
    }
    StartFollowUpProgram(window);
}

} // namespace

QString FollowUpProgram()
{
    // Plain concatenation, so ProgramFolder must already end with a separator, whereas TempFile
    // and SettingsFile let QDir add one.
    return startup::G().ProgramFolder + FollowUpProgramName;
}

// The order is the file format: values carry no names, so a line moved, added or dropped here
// changes the meaning of those after it.
QStringList FollowUpValueLines(int slot, const estimatefile::EstimateOptions& options,
                               const sheetcommands::LevelStyle& subTotal)
{
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    const std::size_t s = startup::SlotIndex(slot);
    const sheet::Font& font = subTotal.font;
    FollowUpLines out;
    out.flat(e.EstimateFileNames[s]);
    out.number(options.SharedRoundedMinute);
    out.number(int(subTotal.alignment.horizontal));
    out.flag(subTotal.alignment.wrap);
    out.number(int(subTotal.alignment.vertical));
    out.number(subTotal.alignment.orientation);
    out.flat(font.name);
    // The size is held in twentieths of a point: 210 is written as 10.5.
    out.real(font.size / 20.0);
    for (bool flag : {font.bold, font.italic, font.underline, font.strikeout})
        out.flag(flag);
    out.number(font.color);
    out.flag(font.outline);
    out.flag(font.shadow);
    out.flag(options.ForcedPriceHasToBeCompensated);
    // Written as the masked value, 8192 or 0, and not as a -1 or 0 flag like its neighbours.
    out.number(options.EnvirWord & RoundedModeBit);
    out.number(options.SharedRoundedMinute);
    out.flat(startup::GetEstimateFileName(slot));
    out.flag(options.ThisEstimateIsASituation);
    // Name and value alternate. The 20 lines above plus two per variable must give
    // FollowUpLineCount, so 220 lines mean 100 variables; changing either count requires changing
    // the other.
    for (std::size_t i = 0; i < std::size_t(startup::EstimateVariableCount); ++i) {
        out.flat(e.EstimateVariableNames[s][i]);
        out.flat(e.EstimateVariableValues[s][i]);
    }
    Q_ASSERT(out.lines().size() == FollowUpLineCount);
    return out.lines();
}

void ExportToWorkFollower(FollowUpWindow& window, bool FromTimer)
{
    // Stopped first in both cases, so no earlier tick stays armed; only RunningCheck arms it
    // again, while the program is still running.
    window.StopFollowUpTimer();
    if (FromTimer)
        RunningCheck(window, FollowUpOwnInterval);
    else
        HandOff(window);
}

void FollowUpTick(FollowUpWindow& window)
{
    if (reports::G().OutsideProgramTaskId > 0 && shell::IsProgramRunning(FollowUpProgram())) {
        desktop::ActivateProgramWindow(reports::G().OutsideProgramTaskId);
        reports::CoverWithRunningNotice(Base(window), Text(3723) + startup::ParagraphGap + Text(1560));
    }
    // The hourglass set by HandOff goes at the first tick, although the windows stay disabled
    // until the check below finds the program ended.
    ui::SetMousePointer(ui::MousePointer::Default);
    ExportToWorkFollower(window, true);
}

} // namespace followup
