// What the recalculation drivers need of the estimate window; the estimate
// window implements it, tests implement it over a real estimate database.
#pragma once

#include "estimate/calc/RecalculateTasks.h"

#include <QString>

class QDialog;

namespace startup {
class EstimateWindowBase;
}

namespace calc {

// Window flags the drivers read and set (owned by the estimate window).
struct RecalcFlags {
    qint16 PVMode = 0;
    bool CoeffsAreAutoSet = false;
    bool CalcReallyEverything = false;
    bool MasterDoNotCalcTree = false;
    bool FromCalculGlobal = false;
    bool FromCalculPR = false;
    bool FormMDIEnv = false;
    bool AlreadyDoneEnv = false;
    bool NoMoreMessage = false;
    bool SetOptionsOk = false;
    bool SharedFlagForcedMinute = false;
    bool ForcedPriceHasToBeCompensated = false;
    bool MinutePriceHasToBeCompensated = false;
    bool ThisEstimateIsASituation = false;
    bool PrintDialogOpen = false;
    bool GlobalCancel = false;
    bool PRWasWrittenWrong = false;
    bool ImageInNoms = false; // the view column set holds the nomenclature columns
    bool ClosingSheet = false;
    bool ThereAreAddedColsInODBC = false;
    qint32 EnvirWord = 0;
    qint32 EHPrintWord = 0;
    qint32 ThirdEnvirWord = 0;
    // The environment workbook's prices and the estimate's own (price check).
    double ImageOfEnvirCell = 0;
    double ImageOfEnvirPR = 0;
    double MainUnforcedSellingDevisPrice = 0;
    double MainUnforcedPRDevisPrice = 0;
    double MainPRDevisPrice = 0;
};

class CalcWindow {
public:
    virtual ~CalcWindow() = default;

    virtual startup::EstimateWindowBase& Base() = 0;
    virtual RecalcFlags& Flags() = 0;
    // True when an estimate file is open in the window.
    virtual bool EstimateFileOpen() const = 0;
    // A run context on the window's estimate: its database, the kind and
    // currency tables of its slot, its options and its task tree. The run's
    // own flags are taken from Flags().
    virtual CalcContext RunContext() = 0;

    // Sheet bulk mode of the estimate sheet: automatic recalculation off;
    // back on with one recalculation.
    virtual void SetSheetBulkMode(bool on) = 0;
    // The main window's progress bar (value; -1 hides it) and status text.
    virtual void ShowProgress(int value, int target) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The cost the task sheet shows for the whole estimate (row 3, column 27).
    virtual double TaskSheetCost() const = 0;
    // The first task record's forced mode (WPRForcedMode), false when none.
    virtual bool FirstTaskIsForced() const = 0;
    // A user column 36 to 95 shown, from a list, summed on an environment
    // summary sheet (20 to 37) by selling price (4): the environment needs a
    // refresh after a global recalculation.
    virtual bool HasShownSummaryListColumn() const = 0;
    // Milliseconds before the Recalcul window starts its run.
    virtual int RecalculStartDelay() const { return 100; }
    // Shows a dialog modally (tests run it in their own loop).
    virtual void RunModal(QDialog& dialog) = 0;

    // Services of the environment workbook.
    virtual void CheckIfRatesChanged(bool checkAnyway) = 0;
    virtual void LoadEnvironmentWhenNeeded() = 0; // EmulateEnvironForm_Load, EnvironForm_Activate
    virtual void GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly) = 0;
    virtual void RecalculateEnvironmentSheet() = 0;
    virtual void ShowEnvironmentSheet() = 0;
    // Reads ImageOfEnvirCell and ImageOfEnvirPR from the environment workbook.
    virtual void ReadEnvironmentPrices() = 0;
    // Services of the task prices and coefficients.
    virtual void CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll) = 0;
    virtual void RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities) = 0;
    virtual void WriteCoeffInTree() = 0;
    virtual void WriteMultipleCoeffInTree() = 0;
    virtual void SetActivatedTimePV() = 0;
    // Services of the minute and the task records.
    virtual void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping) = 0;
    // Column-definition sets: "CURRENTTONOM", "MINUTETOCURRENT", "NOMTOCURRENT".
    virtual void CopyColumnDefinitions(const QString& mode) = 0;
    // Records the estimate into the quotation management when it is set to
    // be recorded automatically after a recalculation.
    virtual void RecordToManagementIfAutomatic() = 0;
};

// The recalculations and the Calc and Data menus that the window's parts start.
class CalcRuns {
public:
    virtual ~CalcRuns() = default;
    // Command 3: the prices of the task tree; commands 4 and 5: a recalculation driver.
    virtual void RunDriver(void (*driver)(CalcWindow&)) = 0;
    virtual void CalculPartiel() = 0;
    // A run context on the estimate with the window's options (the minute's and the drivers').
    virtual CalcContext EstimateRunContext() = 0;
    // Whether mode 2's coefficients are formulas, with the freeze tool's state.
    virtual void SetCoeffsAreAutoSet() = 0;
    // The Calc menu's commands (bordereau::CalcCommand) and the Data menu's (1: the price
    // update of the lines from their bases).
    virtual void Calc(qint16 index) = 0;
    virtual void Data(qint16 index) = 0;
};

} // namespace calc
