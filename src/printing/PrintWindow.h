// What the printing of an estimate needs of its estimate window.
#pragma once

#include <QString>

namespace dao {
class Recordset;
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

// The estimate's settings that the recap window reads.
struct RecapEstimateSettings {
    qint16 ThirdEnvirWord = 0;
    QString MasterMoney; // the main currency's code
    bool CoeffsAreAutoSet = false;
    bool PVColsAreShown = false; // the minute shows selling-price columns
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

    // The print dialog and the price-breakdown listing.
    // While set, the window's global recalculation leaves out its forced-price notice.
    virtual void SetPrintDialogOpen(bool open) = 0;
    // CalculPr, CalculGlobal (the main window's global recalculation), and every minute
    // recalculated with its selling prices.
    virtual void RecalculateCostPrices() = 0;
    virtual void RecalculateAllPrices() = 0;
    virtual void RedistributeSellingPrices() = 0;
    // PVColsAreShown: a selling-price kind column is shown in the minute.
    virtual bool SellingPriceColumnsShown() const = 0;

    // The recap window: the estimate's settings it reads, and the statistics command of views A
    // and B that shows it over the current task.
    virtual RecapEstimateSettings RecapSettings() const = 0;
    virtual void StatMeUp() {}
};

} // namespace reports
