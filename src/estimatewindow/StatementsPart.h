// The estimate window's side of the progress statements: the conversion of the
// task folder run on this window's records, sheets and files.
#pragma once

#include "estimate/calc/CalcWindow.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/minute/ProgressPercentage.h"
#include "estimate/tasks/ProgressStatement.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimatefile/EstimateSave.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/WindowFrame.h"
#include "startup/MinuteUndo.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <utility>
#include <vector>

class QTreeWidgetItem;

namespace bordereau {
class PricingWindow;
}

namespace calc {
class MinuteSheetHost;
}

namespace environment {
class EnvironmentWindow;
}

namespace sheet {
class Workbook;
}

namespace estimatewindow {

// One object stands on both sides of the statement and percentage commands: it offers them to the
// window, and passes itself to the free functions in tasks and minute, which reach the estimate
// through the overrides below. It holds no estimate data of its own; the answers come from the
// session, the frame and the sheets at the moment of the call.
class StatementsPart : public tasks::ProgressStatementWindow,
                       public tasks::StatementCommands,
                       public minute::ProgressPercentageWindow,
                       public minute::ProgressPercentageCommands,
                       public estimatefile::SaveAsFollower {
public:
    // The arguments are kept as references, so the objects behind them must outlive this part.
    StatementsPart(EstimateSession& session, WindowFrame& frame,
                   calc::MinuteSheetHost& minuteSheet, environment::EnvironmentWindow& environment,
                   bordereau::PricingWindow& pricing, const std::vector<QTreeWidgetItem*>& items);

    // Hands this object to tasks::TransformTracking, which does the conversion; toWorkTrack gives
    // the direction.
    void TransformTracking(bool toWorkTrack) override;
    // After a save under another name: the estimate variables read again and, in a
    // progress statement, the period's values carried into its progress columns.
    void AfterSaveUnderNewName() override;
    // The period column (text 8234) of every minute line emptied for the next progress statement.
    void StartNextStatementPeriod();

    // tasks::ProgressStatementWindow
    int StatementSlot() const override { return session_.Window->QuotationID; }
    // The view's letter, read afresh at each call; the methods of this part compare it with \"A\"
    // for the task view and \"M\" for the minute.
    QString StatementView() const override { return session_.Window->TheWhereAmIString; }
    void CommitStatementMinute() override
    {
        // The undo service is looked up by pointer and tested, so a window that has none skips the
        // commit.
        if (auto* undo = session_.Window->Find<startup::MinuteUndo>())
            undo->CommitAndBeginTrans(-1, QString());
    }
    // True as soon as one task row has a link number above 0, and false when the options switch
    // links off.
    bool TasksCarryLinks() override;
    dao::Database StatementDatabase() override { return session_.WPRObject; }
    dao::Workspace StatementWorkspace() override { return session_.MyWorkspace; }
    // This is the session's own recordset, shared with the percentage command through
    // ProgressMinuteTable: moving or closing it through one is seen through the other.
    dao::Recordset& StatementMinuteTable() override { return session_.TableRecordset; }
    // This flag and the two below are returned by reference, so an assignment made through them
    // changes the session at once.
    bool& StatementNeedsSave() override { return session_.NeedToSave; }
    bool& StatementOutOfManagement() override { return session_.Options.DoNotRecordToManagement; }
    bool& StatementIsSituation() override { return session_.Options.ThisEstimateIsASituation; }
    bool KeepsHatMinuteLines() const override;
    void SaveStatement() override { frame_.SaveByFileCommand(); }
    // newVersion is visible to the save through the session's SaveAsNewVersion, which is false
    // again after a normal return.
    void SaveStatementAs(bool newVersion) override;
    void LeaveStatementEnvironment() override
    {
        session_.Window->FindOrDefault<environment::EnvironmentContent>().EOverUnload();
    }
    // The value of the named field of one minute line, worked out with this window's slot,
    // precision option and price decimals.
    double StatementUnitValue(const dao::Recordset& line, const QString& name) override;
    void FreezeStatementAreas() override;
    // Keys of the tasks without sub-tasks, in tree position order, read from the task sheet and
    // not from the tree items.
    std::vector<QString> LeafTaskKeys() override;
    void MarkAllTasksForRecalc() override
    {
        session_.Window->FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    }
    // The same reading of the variables that AfterSaveUnderNewName starts with.
    void ReloadEstimateVariables() override
    {
        session_.Window->FindOrDefault<environment::EnvironmentContent>().LoadENVVar();
    }
    void ShowStatementView(const QString& letter) override { session_.Window->MenuStrip(letter); }
    // Changes the session's sub-column option as well as the fields of the minute sheet, so the
    // choice lasts beyond the call.
    void SetStatementQuantityColumn(qint16 column) override;
    void RefreshStatementTools() override;
    void GiveStatementFocus() override { session_.Window->GiveFocusTOActiveControl(); }

    // The progress percentage command, run on this part as its window.
    void SetProgressPercentage() override { minute::SetProgressPercentage(*this); }
    // minute::ProgressPercentageWindow
    int ProgressSlot() const override { return session_.Window->QuotationID; }
    QString ProgressView() const override { return session_.Window->TheWhereAmIString; }
    // Alters the sheet's selection itself, so line numbers obtained earlier from SelectedLines may
    // no longer match it.
    void WidenSelectionToGroups() override;
    QString OpenProgressTask() const override { return session_.Minute.TaskCurrentlyOpen; }
    // First and last line, brought up to date by AssignSelLines before they are read;
    // WidenSelectionToGroups treats a value of 0 or less as no selection.
    std::pair<int, int> SelectedLines() override;
    // The key for the active cell: straight from its row in the task view, otherwise from the
    // nearest keyed row at or above it in the bordereau. Empty when the bordereau search finds no
    // task.
    QString ProgressTaskKey() override;
    // The text always ends in \" ?\", ready to be put as a question, even when the key is not
    // found.
    QString ProgressTaskCaption(const QString& key) override;
    dao::Database ProgressDatabase() override { return session_.WPRObject; }
    dao::Recordset& ProgressMinuteTable() override { return session_.TableRecordset; }
    void RecalculateProgressMinute() override
    {
        // The calculation service is used without a test, so the window must have filed one before
        // this is called.
        session_.Window->Find<calc::CalcWindow>()->MinuteRecalcTask(false, false);
    }
    void GiveProgressFocus() override { session_.Window->GiveFocusTOActiveControl(); }

private:
    EstimateSession& session_;
    WindowFrame& frame_;
    calc::MinuteSheetHost& minuteSheet_;
    environment::EnvironmentWindow& environment_;
    bordereau::PricingWindow& pricing_;
    // Being a reference, it follows the tree as items come and go. An entry may be null, and its
    // index plus 3 is the task's row in the task sheet.
    const std::vector<QTreeWidgetItem*>& items_; // the frame's tree items by position
};

} // namespace estimatewindow
