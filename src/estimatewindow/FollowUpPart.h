// The work follow-up export of the estimate window.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "exchange/followup/FollowUpWindow.h"

namespace estimatewindow {

// What the follow-up export calls of the rest of the window.
class FollowUpHost {
public:
    virtual ~FollowUpHost() = default;
    virtual reports::ReportWindow& FollowUpPrinting() = 0;
    // RemoveBottomLinesRightCols of workbook 0.
    virtual void TrimEstimateWorkbook() = 0;
    // Sets the caller mark of ConfigTimer and stops it.
    virtual void StopOutsideProgramTimer(const QString& caller) = 0;
    virtual void GiveFocusToOtherWindow() = 0;
};

class FollowUpPart : public followup::FollowUpWindow {
public:
    FollowUpPart(EstimateSession& session, FollowUpHost& host);

    // The window's public method: false the user's command, true a tick of ConfigTimer.
    void ExportToWorkFollower(bool fromTimer);
    // A tick of ConfigTimer while the follow-up program is followed.
    void FollowUpTick();

    reports::ReportWindow& FollowUpPrinting() override { return host_.FollowUpPrinting(); }
    const estimatefile::EstimateOptions& FollowUpOptions() const override { return session_.Options; }
    const sheetcommands::LevelStyle& SubTotalStyle() const override { return session_.LevelStyles.SubTotal; }
    bool SellingPriceFieldsShown() const override;
    void TrimEstimateWorkbook() override { host_.TrimEstimateWorkbook(); }
    void StopFollowUpTimer() override;
    void ArmFollowUpTimer(int interval) override;
    void GiveFocusToOtherWindow() override { host_.GiveFocusToOtherWindow(); }

private:
    EstimateSession& session_;
    FollowUpHost& host_;
};

} // namespace estimatewindow
