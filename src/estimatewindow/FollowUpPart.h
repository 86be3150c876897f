// The work follow-up export of the estimate window.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/WindowFrame.h"
#include "exchange/followup/FollowUpWindow.h"

namespace estimatewindow {

// Answers the follow-up export's requests from the session, the frame and the report window, so
// the export needs none of them directly. It holds references only: all three must outlive it.
class FollowUpPart : public followup::FollowUpWindow {
public:
    FollowUpPart(EstimateSession& session, WindowFrame& frame, reports::ReportWindow& printing);

    reports::ReportWindow& FollowUpPrinting() override { return printing_; }
    const estimatefile::EstimateOptions& FollowUpOptions() const override { return session_.Options; }
    const sheetcommands::LevelStyle& SubTotalStyle() const override { return session_.LevelStyles.SubTotal; }
    // One selling-price field placed beyond column 3 of the minute sheet is enough for true;
    // columns up to 3 count as not shown.
    bool SellingPriceFieldsShown() const override;
    void TrimEstimateWorkbook() override;
    void StopFollowUpTimer() override;
    void ArmFollowUpTimer(int interval) override;
    void GiveFocusToOtherWindow() override { frame_.GiveFocusToOtherWindow(); }

private:
    EstimateSession& session_;
    WindowFrame& frame_;
    reports::ReportWindow& printing_;
};

} // namespace estimatewindow
