// What the printing of an estimate needs of its estimate window.
#pragma once

#include <QString>

#include <optional>

namespace dao {
class Recordset;
}
namespace estimatefile {
struct EstimateOptions;
}
namespace sheet {
class Workbook;
}
namespace startup {
class EstimateWindowBase;
}

namespace reports {

// The estimate's settings that the sheet printing reads.
struct PrintEstimateSettings {
    qint16 PVMode = 0;
    bool SharedFlagForcedMinute = false;
    qint32 EnvirWord = 0;
    qint16 FourthEnvirWord = 0;
    int FreeBottomLines = 0; // free rows under the bordereau's bill lines
    // The price-breakdown listing and the stale-price steps before it.
    bool CoeffsAreAutoSet = false;
    qint16 EHPrintWord = 0; // bit 0x40: no banner above the listing's frame
    QString SingleCur;      // the currency's name for one, and for several
    QString MultipleCur;
};

// The estimate window's values the report generator's exchange file holds beside the options.
struct ReportWindowValues {
    int MaxiTotalLine = 0;
    bool SetRowManual = false;
};

class PrintWindow {
public:
    virtual ~PrintWindow() = default;
    virtual startup::EstimateWindowBase& PrintBase() = 0;
    // F1Book1 elements 0 (sheet 1 tasks, sheet 2 bordereau) and 1.
    virtual sheet::Workbook& PrintEstimateBook() = 0;
    virtual sheet::Workbook& PrintEnvironBook() = 0;
    virtual PrintEstimateSettings PrintSettings() const = 0;
    // CheckEnvironPrices: true when the environment's prices differ from the estimate's.
    virtual bool EnvironPricesDiffer() = 0;
    // Set while the program changes the sheets itself: their events are ignored.
    virtual bool& PrintRunningRecall() = 0;
    // SetNeedToSave, NeedAnEnvironRefresh, UnloadIsOver cleared and RecordEnvironSheet set.
    virtual void MarkEnvironChanged() = 0;
    // The task recordset WPRCloneRecordset and the minute table TableRecordset.
    virtual dao::Recordset& PrintTaskRecords() = 0;
    virtual dao::Recordset& PrintMinuteRecords() = 0;
    // True when the task of tree position `position` has sub-tasks.
    virtual bool PrintTaskHasSubTasks(int position) const = 0;

    // SharedDCPFile: the breakdown settings file last loaded or saved while the estimate is open.
    virtual QString& SharedDCPFile() = 0;

    // The report generator's hand-off.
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
    // The main window's global recalculation, CalculGlobal.
    virtual void RecalculateAllPrices() = 0;
    // The main window and this one to the front.
    virtual void BringWindowsToFront() = 0;
    // ConfigTimer, routed to the report generator: stopped; armed after `interval` ms
    // (0: its own interval).
    virtual void StopReportTimer() = 0;
    virtual void ArmReportTimer(int interval) = 0;

    // The print dialog and the price-breakdown listing.
    // While set, the window's global recalculation leaves out its forced-price notice.
    virtual void SetPrintDialogOpen(bool open) = 0;
    // CalculPr, and every minute recalculated with its selling prices.
    virtual void RecalculateCostPrices() = 0;
    virtual void RedistributeSellingPrices() = 0;
    // PVColsAreShown: a selling-price kind column is shown in the minute.
    virtual bool SellingPriceColumnsShown() const = 0;
};

} // namespace reports
