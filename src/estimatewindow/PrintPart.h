// What the printing subsystem reads and changes of the estimate window.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "printing/PrintWindow.h"

namespace calc {
class CalcWindow;
}

namespace sheet {
class Workbook;
}

namespace estimatewindow {

// What the printing part calls of the rest of the window.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual sheet::Workbook& EstimateBook() const = 0;
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    virtual bool HasSubTasks(int position) const = 0;
    // A change that makes the summary pages out of date: outside view E it is
    // recorded; in view E the blinking notice follows NeedEnvirRefresh.
    virtual void NeedAnEnvironRefresh(bool setMe) = 0;

    // The recap window: every estimate window disabled while it is shown.
    virtual void SetWindowBusy(bool busy) = 0;
};

class PrintPart : public reports::PrintWindow {
public:
    PrintPart(EstimateSession& session, PrintHost& host, calc::CalcWindow& calc);

    startup::EstimateWindowBase& PrintBase() override { return *session_.Window; }
    sheet::Workbook& PrintEstimateBook() override { return host_.EstimateBook(); }
    sheet::Workbook& PrintEnvironBook() override { return host_.EnvironWorkbook(); }
    reports::PrintEstimateSettings PrintSettings() const override;
    bool EnvironPricesDiffer() override;
    bool& PrintRunningRecall() override { return session_.RunningRecall; }
    void MarkEnvironChanged() override;
    dao::Recordset& PrintTaskRecords() override { return session_.WPRCloneRecordset; }
    dao::Recordset& PrintMinuteRecords() override { return session_.TableRecordset; }
    bool PrintTaskHasSubTasks(int position) const override { return host_.HasSubTasks(position); }

    // The recap window: its settings, and the statistics command that shows it.
    reports::RecapEstimateSettings RecapSettings() const override;
    void StatMeUp();

private:
    EstimateSession& session_;
    PrintHost& host_;
    calc::CalcWindow& calc_;
};

} // namespace estimatewindow
