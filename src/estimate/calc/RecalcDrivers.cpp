/*
 * Drives the recalculations of an estimate: all tasks, the current view, or the whole estimate in
 * repeated passes. The work runs in a modal Recalcul window, which gets its orders through the
 * global dialog parameters and a context built from the window's flags. The outcome comes back
 * through DialogValue6, where 0 stops a pass, and through the mark that says the global price is
 * wrong. Each driver sets its flags, switches the estimate windows off and the minute columns in
 * where needed, and undoes this in a set order at the end.
 */
#include "estimate/calc/RecalcDrivers.h"

#include "database/Globals.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimate/calc/MessageForced.h"
#include "estimate/calc/PassDecision.h"
#include "estimate/calc/Recalcul.h"
#include "estimate/minute/MinuteViewService.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

namespace calc {

namespace {

using startup::G;
using startup::Text;

// Bits of the options the drivers read.
constexpr qint32 kThirdRefreshWhenPriceRight = 0x200; // ThirdEnvirWord
constexpr qint32 kEHPrintForcedNotice = 0x200;        // EHPrintWord

void LetPendingEventsRun()
{
    QCoreApplication::processEvents();
}

bool InView(CalcWindow& window, QLatin1Char letter)
{
    return window.Base().TheWhereAmIString == QString(letter);
}

// The run context of the window with the drivers' flags.
CalcContext DriverContext(CalcWindow& window)
{
    // The drivers' flags overwrite those of the window's run context, so a flag has to be set
    // before the run starts in order to reach the engine.
    CalcContext context = window.RunContext();
    const RecalcFlags& flags = window.Flags();
    context.Window = &window.Base();
    context.PVMode = flags.PVMode;
    context.EnvirWord = flags.EnvirWord;
    context.FromCalculGlobal = flags.FromCalculGlobal;
    context.FromCalculPR = flags.FromCalculPR;
    context.Costing.CalcReallyEverything = flags.CalcReallyEverything;
    context.SharedFlagForcedMinute = flags.SharedFlagForcedMinute;
    context.GlobalCancel = flags.GlobalCancel;
    return context;
}

void RunInRecalculWindow(CalcWindow& window)
{
    CalcContext context = DriverContext(window);
    Recalcul dialog(context, window.RecalculStartDelay());
    try {
        window.RunModal(dialog);
    } catch (const std::exception&) {
        // An error of the modal show leaves the run's flags as they are.
    }
    // The run changes the local context, so these three results are copied back; other changes to
    // the context are lost.
    RecalcFlags& flags = window.Flags();
    flags.GlobalCancel = context.GlobalCancel;
    flags.SharedFlagForcedMinute = context.SharedFlagForcedMinute;
    flags.PRWasWrittenWrong = context.PRWasWrittenWrong;
}

// In view N the engine works on the minute column set.
void TakeMinuteColumnsInNomenclature(CalcWindow& window)
{
    // This has to come before the costing starts, and GiveNomenclatureColumnsBack ends the
    // exchange. Both do nothing outside view N.
    if (!InView(window, QLatin1Char('N')))
        return;
    if (window.Flags().ImageInNoms)
        window.CopyColumnDefinitions(QStringLiteral("CURRENTTONOM"));
    window.CopyColumnDefinitions(QStringLiteral("MINUTETOCURRENT"));
}

void GiveNomenclatureColumnsBack(CalcWindow& window)
{
    if (InView(window, QLatin1Char('N')) && !window.Flags().ImageInNoms)
        window.CopyColumnDefinitions(QStringLiteral("NOMTOCURRENT"));
}

void GiveFocusBack(CalcWindow& window)
{
    if (window.EstimateFileOpen())
        window.Base().GiveFocusTOActiveControl();
}

void WriteCoefficientsIntoTree(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    // ClosingSheet is raised only while the coefficients are written. Its earlier value is put
    // back, so a caller that had it set keeps it.
    const bool closing = flags.ClosingSheet;
    flags.ClosingSheet = true;
    if (flags.PVMode != 0)
        window.WriteMultipleCoeffInTree();
    else
        window.WriteCoeffInTree();
    flags.ClosingSheet = closing;
}

void SetProgress(CalcWindow& window, int value, int target)
{
    G().ProgressTarget = target;
    window.ShowProgress(value, target);
}

// The forced-price notice of a pass, under the conditions of its wording.
void NoticeForcedPrices(CalcWindow& window)
{
    const RecalcFlags& flags = window.Flags();
    // The choice of wording is also the first condition: a forced minute takes the short notice, a
    // forced first task that needs no compensation takes the long one, and without either nothing
    // is shown.
    if (flags.SharedFlagForcedMinute)
        G().DialogValue2 = 0;
    else if (!flags.ForcedPriceHasToBeCompensated && window.FirstTaskIsForced())
        G().DialogValue2 = 1;
    else
        return;
    // DialogValue2 has been set by now even when these conditions suppress the notice. The
    // kEHPrintForcedNotice bit lets it through although links are off, but it does not override
    // the conditions on the second line.
    const bool shown = (!(flags.EnvirWord & kEnvirLinksOff) || (flags.EHPrintWord & kEHPrintForcedNotice)) &&
                       !flags.MinutePriceHasToBeCompensated && flags.PVMode < 2 && !flags.ThisEstimateIsASituation;
    if (shown)
        ShowMessageForced();
}

// One pass of the global recalculation.
void RecalculationPass(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    auto& g = G();
    window.SetSheetBulkMode(true);
    flags.NoMoreMessage = false;
    flags.FromCalculGlobal = true;
    // With FormMDIEnv set, RecalculateAllTasks leaves the enabling of the estimate windows to the
    // driver that started the pass.
    flags.FormMDIEnv = true;
    flags.AlreadyDoneEnv = false;
    // The steps sit in a lambda so that an early return still reaches the resetting of flags,
    // pointer, progress and bulk mode below it.
    [&] {
        if (!window.EstimateFileOpen())
            return;
        // -1 stands for a run without interruption. A stage that leaves 0 here ends the pass with
        // the global price marked as wrong.
        g.DialogValue6 = -1;
        flags.MasterDoNotCalcTree = true;
        window.ShowStatus(Text(3985));
        SetProgress(window, 5, 30);
        ui::BusyCursor hourglass;
        // Only price mode 0 recalculates the tasks here; the other modes go straight on to the
        // environment data.
        if (flags.PVMode == 0) {
            window.ShowStatus(Text(5656));
            RecalculateAllTasks(window, true);
        }
        if (g.DialogValue6 == 0) {
            startup::SetGlobalPVIsWrong(window.Base(), true);
            return;
        }
        if (InView(window, QLatin1Char('E')))
            WriteCoefficientsIntoTree(window);
        SetProgress(window, 30, 80);
        window.ShowStatus(Text(flags.PVMode != 0 ? 1310 : 2124));
        flags.FromCalculGlobal = true;
        window.GetAllDataForEnvironnement(true, false);
        if (g.DialogValue6 == 0) {
            window.ShowStatus(QStringLiteral(" "));
            startup::SetGlobalPVIsWrong(window.Base(), true);
            return;
        }
        SetProgress(window, 80, 95);
        window.ShowStatus(Text(3586));
        // The coefficients are written after the environment data has been fetched, in each view;
        // the earlier writing applied to view E alone.
        WriteCoefficientsIntoTree(window);
        if (!flags.PrintDialogOpen)
            NoticeForcedPrices(window);
        SetProgress(window, 95, 95);
        window.ShowStatus(Text(5655));
        GiveFocusBack(window);
        // The tree calculation was held back during the stages above and has to be released before
        // CalcAllAndUpdate.
        flags.MasterDoNotCalcTree = false;
        startup::SetGlobalPVIsWrong(window.Base(), false);
        bool msgErrorDisp = false;
        window.CalcAllAndUpdate(msgErrorDisp, false);
        flags.MasterDoNotCalcTree = false;
        SetProgress(window, 100, 100);
        // The price was marked right before the update; this is the final verdict, and it turns
        // wrong again if DialogValue6 is no longer -1 or the update reported an error.
        startup::SetGlobalPVIsWrong(window.Base(), g.DialogValue6 != -1 || msgErrorDisp);
        window.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        window.SetActivatedTimePV();
        LetPendingEventsRun();
    }();
    flags.FormMDIEnv = false;
    flags.AlreadyDoneEnv = false;
    ui::SetMousePointer(ui::MousePointer::Default);
    // ShowProgress is called directly here, so the stored progress target stays unchanged.
    window.ShowProgress(-1, G().ProgressTarget);
    window.SetSheetBulkMode(false);
}

void ShowPassWarning(PassWarning warning)
{
    const QString cr = QStringLiteral("\r");
    QString text;
    switch (warning) {
    case PassWarning::A: text = Text(4208) + cr + Text(483) + cr + cr + Text(3998) + cr + Text(6666); break;
    case PassWarning::B: text = Text(4209) + cr + cr + Text(1362) + cr + Text(5984); break;
    case PassWarning::C: text = Text(4207) + cr + cr + Text(3997); break;
    // Returning before the message box lets the caller pass on each decision without testing it
    // first.
    case PassWarning::None: return;
    }
    ui::MsgBox(text, ui::vbExclamation, Text(4813));
}

// The environment refresh that ends a global recalculation.
void RefreshEnvironmentAfterGlobal(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    // With the bit set, only a right global price leads to a refresh. Without it, the refresh
    // depends on added columns together with a shown summary list column, whatever the state of
    // the price.
    const bool refresh = (flags.ThirdEnvirWord & kThirdRefreshWhenPriceRight)
                             ? !window.Base().GlobalPVIsWrong
                             : flags.ThereAreAddedColsInODBC && window.HasShownSummaryListColumn();
    if (!refresh)
        return;
    flags.FromCalculGlobal = true;
    G().DialogValue6 = 0;
    flags.FromCalculPR = false;
    window.GetAllDataForEnvironnement(false, true);
}

} // namespace

void MarkAllTasksForRecalc(startup::EstimateWindowBase& window, const dao::Database& estimate)
{
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const QString mark = QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0");
    estimate.Execute(mark);
    // Without the buffer (not open) there is nothing of it to mark.
    dao::ErrorNumberOf([&] { database::G().BufferDatabase.Execute(mark); });
    window.FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    window.SetNeedToSave();
    startup::SetGlobalPVIsWrong(window, true);
}

void RunOverAllTasks(CalcWindow& window, const QString& mode)
{
    auto& g = G();
    const int slot = window.Base().QuotationID;
    const auto& keys = g.Estimates.MinuteTaskKeys;
    g.DialogParam5 = kAllTasks;
    // A slot outside the key table gives an empty key instead of an access past its end.
    g.DialogParam7 = slot >= 0 && std::size_t(slot) < keys.size() ? keys[std::size_t(slot)].text() : QString();
    g.DialogParam4 = mode;
    RunInRecalculWindow(window);
    // The parameter is cleared after the run so that a later dialog does not take it for its own;
    // DialogParam4 and DialogParam7 keep their values.
    g.DialogParam5.clear();
}

void RecalculateAllTasks(CalcWindow& window, bool internalQuantities)
{
    RecalcFlags& flags = window.Flags();
    auto& g = G();
    if (!flags.FormMDIEnv)
        startup::EnableEstimateWindows(false);
    // Failing to set the shown rows is no reason to give up the recalculation, so an exception
    // here is dropped.
    try {
        if (auto* minute = window.Base().Find<minute::MinuteViewService>())
            minute->DefineIfRowsShouldBeShown(false);
    } catch (const std::exception&) {
    }
    RunOverAllTasks(window, kModeRecalc);
    // Under CalculGlobal or CalculPr a run that ended with DialogValue6 at 0 skips the follow-up.
    // Called outside these two, the follow-up runs whatever the outcome.
    if (!(flags.FromCalculGlobal || flags.FromCalculPR) || g.DialogValue6 != 0) {
        if (internalQuantities) {
            window.RecallInternalQuantities(false, false);
        } else {
            bool msgErrorDisp = false;
            window.CalcAllAndUpdate(msgErrorDisp, false);
        }
    }
    if (!flags.FormMDIEnv)
        startup::EnableEstimateWindows(true);
}

void RecalculateMinutesWithPrices(CalcWindow& window)
{
    // The flag is read once, so that switching the windows off and on again stays paired even if
    // the run changes it.
    const bool ownWindow = window.Flags().FormMDIEnv;
    auto& g = G();
    if (!ownWindow)
        startup::EnableEstimateWindows(false);
    g.DialogParam5 = kAllTasks;
    g.DialogParam4 = kModeDisplayPV;
    RunInRecalculWindow(window);
    g.DialogParam5.clear();
    g.DialogParam4.clear();
    if (!ownWindow)
        startup::EnableEstimateWindows(true);
}

void CalculPr(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    window.Base().SetNeedToSave();
    if (!window.EstimateFileOpen())
        return;
    TakeMinuteColumnsInNomenclature(window);
    window.CheckIfRatesChanged(false);
    window.SetSheetBulkMode(true);
    // Price mode 2 without automatically set coefficients cannot be settled task by task here, so
    // the global recalculation takes over and the rest of this method is skipped.
    if (flags.PVMode == 2 && !flags.CoeffsAreAutoSet) {
        CalculGlobal(window);
        GiveNomenclatureColumnsBack(window);
        window.SetSheetBulkMode(false);
        return;
    }
    G().DialogValue6 = -1;
    flags.NoMoreMessage = false;
    flags.SetOptionsOk = false;
    // FromCalculPR has to be up during the run: it reaches the engine through the context and
    // makes RecalculateAllTasks respect a stop.
    flags.FromCalculPR = true;
    startup::EnableEstimateWindows(false);
    RecalculateAllTasks(window, false);
    GiveNomenclatureColumnsBack(window);
    startup::EnableEstimateWindows(true);
    flags.FromCalculPR = false;
    flags.SetOptionsOk = false;
    flags.NoMoreMessage = false;
    GiveFocusBack(window);
    window.SetSheetBulkMode(false);
    GiveFocusBack(window);
}

void CalculPartiel(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    window.Base().SetNeedToSave();
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    if (window.EstimateFileOpen()) {
        window.CheckIfRatesChanged(false);
        const QString view = window.Base().TheWhereAmIString;
        // View M recalculates its one task, A and B all tasks, and E the environment data. Any
        // other view gets no more than the check of the rates.
        if (view == QLatin1String("M")) {
            window.MinuteRecalcTask(true, false);
        } else if (view == QLatin1String("A") || view == QLatin1String("B")) {
            CalculPr(window);
            // CalculPr has switched bulk mode off again by the time it returns, so it is set anew
            // for this second calculation of the tree.
            window.SetSheetBulkMode(true);
            flags.MasterDoNotCalcTree = false;
            bool msgErrorDisp = false;
            window.CalcAllAndUpdate(msgErrorDisp, false);
            flags.MasterDoNotCalcTree = false;
            window.SetSheetBulkMode(false);
        } else if (view == QLatin1String("E")) {
            window.GetAllDataForEnvironnement(false, false);
        }
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    startup::EnableEstimateWindows(true);
    GiveFocusBack(window);
}

void CalculGlobal(CalcWindow& window)
{
    RecalcFlags& flags = window.Flags();
    auto& g = G();
    TakeMinuteColumnsInNomenclature(window);
    startup::EnableEstimateWindows(false);
    window.CheckIfRatesChanged(true);
    // In view E the sheet's own values are calculated and written into the tree first, so that the
    // passes start from them.
    if (InView(window, QLatin1Char('E'))) {
        window.RecalculateEnvironmentSheet();
        WriteCoefficientsIntoTree(window);
    }
    // This flag reaches the costing through the context of each run, so it stays set until the
    // passes and the refresh are over.
    flags.CalcReallyEverything = true;
    g.OperationRunning = true;
    window.Base().SetNeedToSave();
    window.LoadEnvironmentWhenNeeded();
    LetPendingEventsRun();
    flags.NoMoreMessage = false;
    flags.SetOptionsOk = false;

    int state = 1;
    // Each round runs a pass, compares the prices and lets DecidePass choose. In plain mode a gap
    // of 3 percent leads from state 1 to 2 and, if it persists, to 3; a gap still there after that
    // brings a warning and ends the loop.
    for (;;) {
        RecalculationPass(window);
        if (state == 5)
            break;
        double gap = 0;
        const bool found = CheckEnvironPrices(window, gap);
        // DialogValue6 is read after the price check, so completed also reflects a change the
        // check may have made to it.
        const PassDecision decision = DecidePass(state, flags.PVMode > 1 || flags.SharedFlagForcedMinute,
                                                 flags.EnvirWord & kEnvirPriceGroups, found, gap, g.DialogValue6 == -1);
        ShowPassWarning(decision.warning);
        if (decision.next == 0)
            break;
        state = decision.next;
    }

    // The refresh sets FromCalculGlobal itself and reads the price verdict of the last pass, so it
    // belongs after the loop and before the flags are cleared.
    RefreshEnvironmentAfterGlobal(window);
    if (InView(window, QLatin1Char('E')))
        window.ShowEnvironmentSheet();
    window.ShowStatus(Text(5453));
    flags.SetOptionsOk = false;
    flags.FromCalculGlobal = false;
    flags.NoMoreMessage = false;
    g.OperationRunning = false;
    GiveFocusBack(window);
    flags.CalcReallyEverything = false;
    LetPendingEventsRun();
    // The view's own columns return before the windows are enabled, so the user does not work on
    // the minute column set.
    GiveNomenclatureColumnsBack(window);
    startup::EnableEstimateWindows(true);
    GiveFocusBack(window);
    window.RecordToManagementIfAutomatic();
}

} // namespace calc
