// The work follow-up export of the estimate window.
#include "estimatewindow/FollowUpPart.h"

#include "estimate/minute/MinuteToolServices.h"
#include "estimatefile/TrailingRows.h"
#include "exchange/excel/MacroWindow.h"
#include "exchange/followup/WorkFollowUp.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

namespace {

// The minute fields of the selling prices (KSPForSupply to FreeDouble2).
constexpr int FirstSellingPriceField = 26;
constexpr int LastSellingPriceField = 31;
// The sheet's first columns hold the line's keys, never a shown field.
constexpr int LastKeyColumn = 3;

} // namespace

FollowUpPart::FollowUpPart(EstimateSession& session, WindowFrame& frame,
                           reports::ReportWindow& printing)
    : session_(session), frame_(frame), printing_(printing)
{
}

bool FollowUpPart::SellingPriceFieldsShown() const
{
    for (int field = FirstSellingPriceField; field <= LastSellingPriceField; ++field)
        if (session_.Minute.Map.GetTheColFromField(field) > LastKeyColumn)
            return true;
    return false;
}

void FollowUpPart::TrimEstimateWorkbook()
{
    if (auto* sheets = session_.Window->Find<excel::WorkbookTrimming>())
        sheets->RemoveBottomLinesRightCols(estimatefile::EstimateBookIndex);
}

void FollowUpPart::StopFollowUpTimer()
{
    session_.Window->Find<minute::MinuteToolServices>()->StopOutsideProgramTimer(followup::FollowUpCaller);
}

void FollowUpPart::ArmFollowUpTimer(int interval)
{
    if (auto* target = session_.Window->Find<startup::MinuteArticleTarget>())
        target->AwaitOutsideProgram(followup::FollowUpCaller, interval);
}

} // namespace estimatewindow
