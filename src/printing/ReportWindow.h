// What the hand-off to the report generator needs of its estimate window, beside printing.
#pragma once

#include "printing/PrintWindow.h"

#include <optional>

namespace estimatefile {
struct EstimateOptions;
}

namespace reports {

// The estimate window's values the report generator's exchange file holds beside the options.
struct ReportWindowValues {
    int MaxiTotalLine = 0;
    bool SetRowManual = false;
};

class ReportWindow : public PrintWindow {
public:
    virtual estimatefile::EstimateOptions& ReportOptions() = 0;
    virtual ReportWindowValues ReportValues() const = 0;
    // AssignGlobalVariablesFromEnvir, errors ignored.
    virtual void RefreshEstimateVariables() = 0;
    // View M: false when the open minute is in calculation error; else the minute is closed
    // and every task recalculated.
    virtual bool CloseMinuteForReport() = 0;
    // WPRMouseRecordset; the record count of the task table (throws dao::Error).
    virtual dao::Recordset& ReportTaskRecords() = 0;
    virtual int TaskRecordCount() = 0;
    // Whether the tree node of `position` has children; none when the tree has no such node.
    virtual std::optional<bool> TaskNodeHasChildren(int position) const = 0;
    // The options' rounding applied to the columns of the task sheet and the bordereau.
    virtual void FormatColumnsRounded() = 0;
    // The main window and this one to the front.
    virtual void BringWindowsToFront() = 0;
    // ConfigTimer, routed to the report generator: stopped; armed after `interval` ms
    // (0: its own interval).
    virtual void StopReportTimer() = 0;
    virtual void ArmReportTimer(int interval) = 0;
};

} // namespace reports
