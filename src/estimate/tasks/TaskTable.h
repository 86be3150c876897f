// The checks and repairs of an estimate's task table when it opens.
#pragma once

#include "estimate/tasks/TaskRecordsets.h"

#include <QString>

#include <stdexcept>

namespace tasks {

// The user answered Cancel to a repair question: the estimate must not open.
class RepairRefused : public std::runtime_error {
public:
    RepairRefused() : std::runtime_error("repair refused") {}
};

struct TaskTableCheck {
    bool positionsRenumbered = false; // every task is then marked wrong
    bool firstTaskCreated = false;    // the root's minute lines go to the first task
    QString rootKey;                  // the root's key before the first task was made
};

// Checks and repairs the table `records.TaskRecordset` (opened, no index yet):
// keys that do not begin "01" (buffer copies among them) and duplicates are
// deleted, pairs after a "00" pair reset, positions renumbered 0, 1, 2 ...,
// and a first task made under a lone root. The first repair is asked (OK or
// Cancel; Cancel throws RepairRefused, the repairs saved so far stay).
// `fileKb` is the file's size for the size warning. Leaves the recordsets assigned.
TaskTableCheck CheckTaskTable(TaskRecordsets& records, qint64 fileKb);

// Writes the root record with its default values (a table without root).
void AddDefaultRootRecord(const dao::Database& database);

} // namespace tasks
