// What the printing subsystem reads and changes of the estimate window.
#include "estimatewindow/PrintPart.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimatewindow/PosteSupport.h"
#include "printing/Recaps.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

namespace estimatewindow {

PrintPart::PrintPart(EstimateSession& session, PrintHost& host, calc::CalcWindow& calc)
    : session_(session), host_(host), calc_(calc)
{
}

reports::PrintEstimateSettings PrintPart::PrintSettings() const
{
    const estimatefile::EstimateOptions& options = session_.Options;
    return {options.PVMode, options.SharedFlagForcedMinute, options.EnvirWord, options.FourthEnvirWord,
            int(options.FreeBottomLines)};
}

bool PrintPart::EnvironPricesDiffer()
{
    double gap = 0;
    return calc::CheckEnvironPrices(calc_, gap);
}

void PrintPart::MarkEnvironChanged()
{
    session_.Window->SetNeedToSave();
    host_.NeedAnEnvironRefresh(true);
    session_.UnloadIsOver = false;
    session_.RecordEnvironSheet = true;
}

reports::RecapEstimateSettings PrintPart::RecapSettings() const
{
    const estimatefile::EstimateOptions& options = session_.Options;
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
    host_.SetWindowBusy(true);
    if (view != QLatin1String("M")) {
        calc_.RecallInternalQuantities(false, false);
        session_.NeedAStatisticRefresh = false;
        QCoreApplication::processEvents();
    }
    dao::Recordset& tasks = session_.WPRCloneRecordset;
    const QString keptIndex = tasks.Index();
    QByteArray keptTask;
    const bool kept = dao::ErrorNumberOf([&] { keptTask = tasks.Bookmark(); }) == 0;
    reports::ShowRecaps(*this);
    if (kept)
        detail::Quietly([&] {
            tasks.setIndex(keptIndex);
            tasks.setBookmark(keptTask);
        });
    QCoreApplication::processEvents();
    host_.SetWindowBusy(false);
}

} // namespace estimatewindow
