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

    // The recap window: the estimate's settings it reads.
    virtual RecapEstimateSettings RecapSettings() const = 0;
};

} // namespace reports
