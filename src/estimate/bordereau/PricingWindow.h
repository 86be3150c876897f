// What the price chain needs of an estimate window: its records, options,
// workbook and tree, and the state it keeps between runs.
#pragma once

#include "estimate/bordereau/TaskSheetRow.h"
#include "platform/dao/Dao.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <array>

namespace estimatefile {
struct EstimateOptions;
}
namespace sheet {
class Workbook;
}

namespace bordereau {

// The marker of ActivatedKindCoeffs and ActivatedMainValue: no valid snapshot.
constexpr float NoActivatedCoeff = -888.888f;

// The price chain's public variables of one estimate window.
struct PricingState {
    bool MasterDoNotCalcTree = false; // the global recalculation costs the minutes: rows only
    bool NoMoreMessage = false;       // no further calculation message in this global or cost run
    bool FromCalculGlobal = false;
    bool FromCalculPR = false;
    bool InternalQTIsOk = false; // internal quantities are current
    bool SetOptionsOk = false;   // option subtrees marked in this global or cost run
    bool FormMDIEnv = false;     // a global recalculation runs: the environment is left once
    bool AlreadyDoneEnv = false; // the coefficients were written at that exit
    bool ForcePVVentilation = false;
    double CoeffMajor = 0; // main coefficient (margin percent) while PVMode is 0
    // Snapshot of SetActivatedTimePV: row 0 supply kinds, row 1 labour kinds.
    std::array<std::array<float, startup::KindCount>, 2> ActivatedKindCoeffs{};
    double ActivatedMainValue = 0;
};

// The state of an edit of the task sheet or the bordereau that the typed values read and set.
struct TypedEntryState {
    QString PendingParentTaskKey;      // the edit started on a price of this parent task
    QString EditStartText;             // the cell's text when the edit started
    bool ForcedSellingCleared = false; // a forced selling price was removed (the clear command stops there)
};

// The linking run of the estimate sheet (CurrentlyLinking and LastLinkValue are the window's).
struct LinkingState {
    int LinkSourceRow = 0; // task-sheet row of the task being linked, moved to its group's first row
    int LastLinkedRow = 0; // the source row when the run began
};

class PricingWindow {
public:
    virtual ~PricingWindow() = default;

    virtual startup::EstimateWindowBase& Base() = 0;
    virtual PricingState& Pricing() = 0;
    virtual estimatefile::EstimateOptions& PricingOptions() = 0;
    // WPRCloneRecordset and the Minute recordset (on "IndexOnTaskAndLine").
    virtual dao::Recordset& TaskRecords() = 0;
    virtual dao::Recordset& MinuteRecords() = 0;
    virtual sheet::Workbook& PricingBook() = 0;
    // The environment workbook; nullptr while it is not loaded.
    virtual sheet::Workbook* EnvironmentBook() = 0;
    virtual bool& RunningRecallFlag() = 0;
    // The task at a screen position has sub-tasks.
    virtual bool HasSubTasks(int position) const = 0;
    virtual RowWriterSettings RowSettings() const = 0;
    // The row heights of the bordereau are set by hand (SetRowManual): nothing fits them.
    virtual bool RowHeightsSetByHand() const = 0;
    // Puts the window's task recordsets back in step with each other (AssignRecordsets).
    virtual void RealignRecordsets() = 0;
    // The estimate's rounding of unit selling prices (nudged: halves away
    // from zero, else to even) and the digits of minute selling prices.
    virtual double RoundPricePerUnit(double price, bool nudged) const = 0;
    virtual int GetNbDecRoundedPriceInMinutes() const = 0;
    // Recalculates every minute with its selling prices, then the tree (the
    // recalculation window); false when the window cannot.
    virtual bool RecalculateMinutesWithPrices() = 0;

    // --- what the typed values need
    virtual TypedEntryState& TypedEntry() = 0;
    // The estimate database (WPRObject).
    virtual dao::Database EstimateDatabase() = 0;
    // The label of the task's tree node at a screen position.
    virtual void SetTaskNodeText(int position, const QString& text) = 0;
    // A label was stored: the parents' captions are rewritten soon (AsianTimer).
    virtual void StartAsianTimer() = 0;
    // In view B: the status band shows the active cell's content, or that it is locked.
    virtual void ShowBordereauCellInfo() = 0;
    // A typed quantity was stored: reprice soon, or mark the selling prices wrong.
    virtual void QuantityStored() = 0;
    // The deferred recalculation of all tasks (250 ms) and the price details box (500 ms).
    virtual void StartRepricing() = 0;
    virtual void StartPriceDetails() = 0;
    // The active cell moved: onto a price of a forced task, the details box comes 500 ms later.
    virtual void ShowPriceDetailsLater() = 0;
    // Recalculates the cost prices of the tree.
    virtual void RecalculateCosts() = 0;

    // --- what the removal and freezing of forced prices need
    // The minutes' fixed prices were removed: every task to recalculate, the selling prices wrong.
    virtual void MinutePricesUnfixed() = 0;
    // The task records changed under the window: tree and sheets rebuilt from them.
    virtual void RebuildFromRecords() = 0;

    // --- what the task links need
    virtual LinkingState& Linking() = 0;
    // The workspace of the estimate database's transactions.
    virtual dao::Workspace& EstimateWorkspace() = 0;
    // The link marks of group `number` drawn at task-sheet row `taskRow` after 500 ms (TimerLink).
    virtual void ShowLinkMarksLater(int taskRow, double number) = 0;
    // The task-tree chooser of the branch of automatic links: its name and its key; false when cancelled.
    virtual bool ChooseLinkBranch(QString& name, QString& key) = 0;
};

// The pricing side of an estimate window; throws std::logic_error for a window that does not price.
PricingWindow& PricingOf(startup::EstimateWindowBase& window);

} // namespace bordereau
