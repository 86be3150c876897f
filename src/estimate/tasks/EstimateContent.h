// Whole-estimate operations on the task data: replacing all tasks and minute
// lines by another estimate's, and checking that the estimate workbook still
// follows the task records.
#pragma once

#include "estimate/minute/MinuteBuffer.h"
#include "estimate/tasks/TaskStructure.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace tasks {

class TaskTree;

// Replaces the tasks and minute lines of `estimate` by those of `source` in
// one transaction: a source that cannot be read leaves the estimate whole.
void ReplaceWholeContent(const TaskStore& estimate, const dao::Database& source,
                         minute::WriteSteps& writes = minute::DirectWrites());

struct BordereauCheck {
    bool mismatch = false;
    QString description; // label " - " description of the row where the check stopped
};

// Every task's task-sheet row (position + 3) carries its key in column 10,
// and every ordinary task without sub-tasks has a bordereau row with its key
// in column 10 before the grand total (M1), in tree order. `records` is walked
// on "ScreenIndex" and left where it was; a failure counts as a mismatch.
BordereauCheck CheckBordereauMatchesTree(const sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree);

} // namespace tasks
