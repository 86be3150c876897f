// What the printing subsystem reads and changes of the estimate window.
#include "estimatewindow/PrintPart.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteToolServices.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatefile/EstimateSave.h"
#include "estimatewindow/MinuteFormulaSetup.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/WindowFrame.h"
#include "options/OptionForm.h"
#include "printing/Recaps.h"
#include "printing/ReportGenerator.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <exception>

namespace estimatewindow {

PrintPart::PrintPart(EstimateSession& session, calc::CalcWindow& calc)
    : session_(session), calc_(calc)
{
}

reports::PrintEstimateSettings PrintPart::PrintSettings() const
{
    // The values are matched by position, so their order must follow the members of
    // PrintEstimateSettings.
    const estimatefile::EstimateOptions& options = session_.Options;
    return {options.PVMode, options.SharedFlagForcedMinute, options.EnvirWord, options.FourthEnvirWord,
            int(options.FreeBottomLines), options.CoeffsAreAutoSet, options.EHPrintWord, options.SingleCur,
            options.MultipleCur};
}

bordereau::PricingWindow& PrintPart::Prices() const
{
    // The result is dereferenced without a test, so the window must already hold its PricingWindow
    // when a method using Prices is called.
    return *session_.Window->Find<bordereau::PricingWindow>();
}

WindowFrame& PrintPart::Frame() const
{
    return *session_.Window->Find<WindowFrame>();
}

void PrintPart::BringWindowsToFront()
{
    Frame().GiveFocusToOtherWindow();
}

bool PrintPart::EnvironPricesDiffer()
{
    // The check needs somewhere to write the gap; only its yes or no answer is passed on.
    double gap = 0;
    return calc::CheckEnvironPrices(calc_, gap);
}

void PrintPart::MarkEnvironChanged()
{
    // A change made from printing has to be saved, shown again and recorded: the window is marked
    // unsaved, the environment window asked to refresh, and the two session flags set to match.
    session_.Window->SetNeedToSave();
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    session_.UnloadIsOver = false;
    session_.RecordEnvironSheet = true;
}

void PrintPart::RefreshEstimateVariables()
{
    // A standard exception stops here, so the caller goes on as if the refresh had been done.
    try {
        session_.Window->FindOrDefault<environment::EnvironmentContent>().AssignGlobalVariablesFromEnvir();
    } catch (const std::exception&) {
        // the variables keep their values
    }
}

bool PrintPart::CloseMinuteForReport()
{
    // Refuses before anything is touched while the minute is in a calculation error. A true result
    // means that the minute was closed and the prices were brought up to date.
    if (session_.Minute.MinuteInErrorCalc)
        return false;
    minute::MinuteViewOf(*session_.Window).CloseTheTask(false);
    // Cleared before the calculation, so that a value left from earlier cannot hold the tree back,
    // and again after it, whatever the update did to the flag.
    session_.PriceState.MasterDoNotCalcTree = false;
    bool messageShown = false;
    bordereau::CalcAllAndUpdate(*session_.Window, messageShown, false);
    session_.PriceState.MasterDoNotCalcTree = false;
    return true;
}

bool PrintPart::PrintTaskHasSubTasks(int position) const
{
    return Prices().HasSubTasks(position);
}

void PrintPart::RecalculateAllPrices()
{
    session_.Window->FindOrDefault<startup::PriceMarks>().RecalculateAllPrices();
}

std::optional<bool> PrintPart::TaskNodeHasChildren(int position) const
{
    // Three answers are possible: no node at this position, a leaf, or a parent. The empty one
    // keeps a missing node from passing for a leaf.
    const tasks::TaskNode* node = session_.Tree.node(position);
    if (!node)
        return std::nullopt;
    return node->childCount > 0;
}

void PrintPart::FormatColumnsRounded()
{
    options::FormatTheColsRounded(PrintEstimateBook(), session_.Options);
}

void PrintPart::StopReportTimer()
{
    // Stopping and arming must name the same caller, ReportGeneratorCaller, to concern the same
    // wait.
    session_.Window->Find<minute::MinuteToolServices>()->StopOutsideProgramTimer(reports::ReportGeneratorCaller);
}

void PrintPart::ArmReportTimer(int interval)
{
    // Without an article target in the window no timer is armed and the caller is not told.
    if (auto* target = session_.Window->Find<startup::MinuteArticleTarget>())
        target->AwaitOutsideProgram(reports::ReportGeneratorCaller, interval);
}

void PrintPart::SetPrintDialogOpen(bool open)
{
    calc_.Flags().PrintDialogOpen = open;
}

void PrintPart::RecalculateCostPrices()
{
    Prices().RecalculateCosts();
}

void PrintPart::RedistributeSellingPrices()
{
    Prices().RecalculateMinutesWithPrices();
}

bool PrintPart::SellingPriceColumnsShown() const
{
    return bordereau::PVColsAreShown(session_.Window->QuotationID);
}

reports::RecapEstimateSettings PrintPart::RecapSettings() const
{
    const estimatefile::EstimateOptions& options = session_.Options;
    // The last value is the same test as SellingPriceColumnsShown, so the recap and the
    // price-breakdown listing agree on these columns.
    return {options.ThirdEnvirWord, options.MasterMoney, options.CoeffsAreAutoSet,
            bordereau::PVColsAreShown(session_.Window->QuotationID)};
}

// The statistics command: the recap window over the current task, in views A, B and M;
// the task records are left where they were.
void PrintPart::StatMeUp()
{
    const QString& view = session_.Window->TheWhereAmIString;
    if (view != QLatin1String("A") && view != QLatin1String("B") && view != QLatin1String("M"))
        return;
    Frame().SetWindowBusy(true);
    // The minute view skips both the recall of the quantities and the formula columns, so a
    // pending refresh stays pending there.
    if (view != QLatin1String("M")) {
        calc_.RecallInternalQuantities(false, false);
        // The statistics read the formula columns from the table: evaluated once after each change.
        if (session_.NeedAStatisticRefresh) {
            calc::CalcMinuteFormulaColumns(
                session_.WPRObject, MinuteFormulaSetup(session_, PrintEnvironBook(),
                                                       minute::MinuteViewOf(*session_.Window).ShownSubstitutes()));
            // Cleared only once the calculation has returned: if it throws, the next call
            // evaluates the columns again.
            session_.NeedAStatisticRefresh = false;
        }
        QCoreApplication::processEvents();
    }
    // PrintTaskRecords hands this same record set to the recap window, which can therefore move
    // it; its index and current record are noted first.
    dao::Recordset& tasks = session_.WPRCloneRecordset;
    const QString keptIndex = tasks.Index();
    QByteArray keptTask;
    // Reading the bookmark can fail. The error is then swallowed and there is no place to go back
    // to, so the restoring step is skipped.
    const bool kept = dao::ErrorNumberOf([&] { keptTask = tasks.Bookmark(); }) == 0;
    reports::ShowRecaps(*this);
    if (kept)
        detail::Quietly([&] {
            // The index goes back before the bookmark, so that the bookmark has the last word on
            // the current record.
            tasks.setIndex(keptIndex);
            tasks.setBookmark(keptTask);
        });
    QCoreApplication::processEvents();
    Frame().SetWindowBusy(false);
}

} // namespace estimatewindow
