// What the printing subsystem reads and changes of the estimate window.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "printing/ReportWindow.h"

namespace bordereau {
class PricingWindow;
}

namespace calc {
class CalcWindow;
}

namespace minute {
struct SubstitutionFields;
}

namespace sheet {
class Workbook;
}

namespace estimatewindow {

class WindowFrame;

class PrintPart : public reports::ReportWindow {
public:
    PrintPart(EstimateSession& session, calc::CalcWindow& calc);

    startup::EstimateWindowBase& PrintBase() override { return *session_.Window; }
    sheet::Workbook& PrintEstimateBook() override { return *session_.Workbooks[0]; }
    sheet::Workbook& PrintEnvironBook() override { return *session_.Workbooks[1]; }
    reports::PrintEstimateSettings PrintSettings() const override;
    bool EnvironPricesDiffer() override;
    bool& PrintRunningRecall() override { return session_.RunningRecall; }
    void MarkEnvironChanged() override;
    dao::Recordset& PrintTaskRecords() override { return session_.WPRCloneRecordset; }
    dao::Recordset& PrintMinuteRecords() override { return session_.TableRecordset; }
    bool PrintTaskHasSubTasks(int position) const override;

    // The price-breakdown options dialog's file.
    QString& SharedDCPFile() override { return sharedDCPFile_; }

    // The report generator's hand-off.
    estimatefile::EstimateOptions& ReportOptions() override { return session_.Options; }
    reports::ReportWindowValues ReportValues() const override
    {
        return {session_.MaxiTotalLine, session_.SetRowManual};
    }
    void RefreshEstimateVariables() override;
    bool CloseMinuteForReport() override;
    dao::Recordset& ReportTaskRecords() override { return session_.WPRMouseRecordset; }
    int TaskRecordCount() override { return int(session_.TaskRecordset.RecordCount()); }
    std::optional<bool> TaskNodeHasChildren(int position) const override;
    void FormatColumnsRounded() override;
    void RecalculateAllPrices() override;
    void BringWindowsToFront() override;
    void StopReportTimer() override;
    void ArmReportTimer(int interval) override;

    // The print dialog and the price-breakdown listing.
    void SetPrintDialogOpen(bool open) override;
    void RecalculateCostPrices() override;
    void RedistributeSellingPrices() override;
    bool SellingPriceColumnsShown() const override;

    // The recap window: its settings, and the statistics command that shows it.
    reports::RecapEstimateSettings RecapSettings() const override;
    void StatMeUp() override;

private:
    // The prices of the window (the stale prices of the print dialog, the sub-tasks).
    bordereau::PricingWindow& Prices() const;
    WindowFrame& Frame() const;

    EstimateSession& session_;
    calc::CalcWindow& calc_;
    QString sharedDCPFile_;
};

} // namespace estimatewindow
