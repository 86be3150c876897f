// What the other parts of the estimate window ask of its task tree and the
// task records behind it.
#pragma once

#include "estimate/tasks/TaskStructure.h"
#include "estimatewindow/EstimateSession.h"

#include <QSet>
#include <QString>

namespace estimatewindow {

class TaskTreeService {
public:
    virtual ~TaskTreeService() = default;
    virtual SelectedTaskFacts SelectedTask() const = 0;
    // The progress box of a reindex, shown or hidden.
    virtual void ShowProgress(bool visible) = 0;
    // Re-reads the selected task into the window (mode 0).
    virtual void ReadInformation(int mode) = 0;
    virtual void ReloadingTree() = 0;
    virtual void ResetTreePosition(int forceChange, int passAway) = 0;
    // The next and previous tasks without sub-tasks in screen order.
    virtual QString GetNextLeafTaskKey(const QString& key) = 0;
    virtual QString GetPreviousLeafTaskKey(const QString& key) = 0;
    // A closed minute's cost total into its task's record and row, and its
    // unit price into the tasks of its link (the master's total for a linked task).
    // A failure of the link's statement goes to the caller (dao::Error).
    virtual void WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong) = 0;
    // The estimate's and the buffer's files with their workspaces.
    virtual tasks::TaskStore EstimateStore() = 0;
    // The placement the last paste dialog handed back (IndexForPaste).
    virtual void KeepPastePlacement(int placement) = 0;
    // The leaves (by key) whose minute line 0 a write of the tree just gave its header and mark
    // (the former description's): the next minute repair leaves their marks as they are.
    virtual void KeepHeadedLeaves(QSet<QString> keys) = 0;
};

} // namespace estimatewindow
