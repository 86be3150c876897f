// What the printing subsystem reads and changes of the estimate window.
#include "estimatewindow/PrintPart.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimate/calc/RecalcDrivers.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

PrintPart::PrintPart(EstimateSession& session, PrintHost& host, calc::CalcWindow& calc)
    : session_(session), host_(host), calc_(calc)
{
}

reports::PrintEstimateSettings PrintPart::PrintSettings() const
{
    const estimatefile::EstimateOptions& options = session_.Options;
    return {options.PVMode, options.SharedFlagForcedMinute, options.EnvirWord, options.FourthEnvirWord,
            int(options.FreeBottomLines), options.CoeffsAreAutoSet, options.EHPrintWord, options.SingleCur,
            options.MultipleCur};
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

void PrintPart::SetPrintDialogOpen(bool open)
{
    calc_.Flags().PrintDialogOpen = open;
}

void PrintPart::RecalculateCostPrices()
{
    calc::CalculPr(calc_);
}

void PrintPart::RecalculateGlobal()
{
    calc::CalculGlobal(calc_);
}

void PrintPart::RedistributeSellingPrices()
{
    calc::RecalculateMinutesWithPrices(calc_);
}

bool PrintPart::SellingPriceColumnsShown() const
{
    return bordereau::PVColsAreShown(session_.Window->QuotationID);
}

} // namespace estimatewindow
