// The conversion of an estimate into a progress statement and back: the
// quantities of the minute lines move into the contracted-quantity user column
// (and back), the progress columns are emptied, the statement is saved under a
// new name and the Quantity column gets the formula of the progress columns.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace tasks {

// Captions (language texts) of the user columns a progress statement uses.
enum ProgressColumnCaption : int {
    ContractedQuantityCaption = 7461,
    FirstTermCaption = 7831,
    PercentageCaption = 7838,
    SecondTermCaption = 8234,
    OtherProgressCaption1 = 8040,
    OtherProgressCaption2 = 8041,
    OtherProgressCaption3 = 8042,
    UnitSellingPriceCaption = 8044,
    UnitSupplyCostCaption = 8045,
    UnitLabourCostCaption = 8046,
};

// TotalTime of a minute line to be deleted.
inline constexpr double LineToDeleteMarker = -12345.12354;

// What the conversion needs of the estimate window.
class ProgressStatementWindow {
public:
    virtual ~ProgressStatementWindow() = default;
    virtual int StatementSlot() const = 0;
    virtual QString StatementView() const = 0;
    // Commits the pending minute transaction; Undo is no longer offered.
    virtual void CommitStatementMinute() = 0;
    // True when links between tasks are in use and a task row carries one.
    virtual bool TasksCarryLinks() = 0;
    virtual dao::Database StatementDatabase() = 0;
    virtual dao::Workspace StatementWorkspace() = 0;
    // The window's recordset on table Minute, in its index order (task, line).
    virtual dao::Recordset& StatementMinuteTable() = 0;
    virtual bool& StatementNeedsSave() = 0;
    virtual bool& StatementOutOfManagement() = 0;
    virtual bool& StatementIsSituation() = 0;
    // Bit 0x1000 of FourthEnvirWord: the hat minute's lines are kept.
    virtual bool KeepsHatMinuteLines() const = 0;
    // File menu: the save, and the Save As (with a proposal for a new version).
    virtual void SaveStatement() = 0;
    virtual void SaveStatementAs(bool newVersion) = 0;
    // Leaves the environment view keeping its workbook.
    virtual void LeaveStatementEnvironment() = 0;
    // "SellingPrice", "MaterialCost" or "WorkforceCost" of the line `line` stands on.
    virtual double StatementUnitValue(const dao::Recordset& line, const QString& name) = 0;
    virtual void FreezeStatementAreas() = 0;
    // The keys of the tasks without sub-tasks, in tree order.
    virtual std::vector<QString> LeafTaskKeys() = 0;
    virtual void MarkAllTasksForRecalc() = 0;
    virtual void ReloadEstimateVariables() = 0;
    virtual void ShowStatementView(const QString& letter) = 0;
    // TheGlbSubColumn, then the substitution columns found again.
    virtual void SetStatementQuantityColumn(qint16 column) = 0;
    // The tools of the view refreshed and the focus to its control.
    virtual void RefreshStatementTools() = 0;
    virtual void GiveStatementFocus() = 0;
};

// TransformTracking: `toWorkTrack` turns the estimate into a progress statement,
// false turns a statement back into an estimate; the checks and questions are its own.
void TransformTracking(ProgressStatementWindow& window, bool toWorkTrack);

// After a progress statement is saved under another name: every line's quantity
// into the first-term column (text 7831) and its unit selling price, supply and
// labour costs into the columns of texts 8040 to 8042 (those shown); the
// statement then needs a save. False, nothing written, without a first-term column.
bool CarryValuesIntoNewStatement(ProgressStatementWindow& window);

// The lines without contracted quantity removed (the copy buffer's kept), the
// others numbered again from 1 in each task; false when none was removed.
bool RemoveLinesWithoutContractedQuantity(const dao::Database& db, dao::Recordset& table, int contractedField,
                                          bool keepHatMinute);

} // namespace tasks
