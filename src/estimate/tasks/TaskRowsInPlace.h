// The rows of both sheets of an estimate workbook moved in place when tasks
// are pasted, cut or deleted, instead of a rebuild: the buffered rows of a
// paste copied in at the rows they take, the rows of a removed branch taken
// out, and what the records then bring in step.
#pragma once

#include "estimate/tasks/EstimateSheet.h"

#include <functional>

namespace dao {
class Recordset;
} // namespace dao

namespace tasks {

// Why the rows of a paste were not put in place (each has its message in the window).
enum class PastedRowsRefusal {
    None,
    BesideRoot,       // tasks pasted at the level of the root
    OptionAsChildren, // a buffered option pasted as sub-tasks
    EmptyBuffer,      // the buffer workbook holds no task row
    OptionTarget,     // the selected task is an option or lies inside one
    Declined,         // the user kept the selected leaf a leaf
    NoPlace,          // no task row follows the selected task in the bordereau
    TooManyRows,      // a sheet would pass its last usable row
};

struct PastedRowsTarget {
    int position = 0;           // the selected task
    bool asChildren = false;    // as its first sub-tasks, else at its level after its branch
    bool firstIsOption = false; // the first buffered record is an option
};

// The checks made before anything changes.
PastedRowsRefusal CheckPastedRows(const sheet::Workbook& buffer, const TaskTree& tree, const PastedRowsTarget& target);

// Asked before a leaf takes pasted sub-tasks: its label and bordereau row; true goes on.
using ConfirmNewParent = std::function<bool(const QString& label, int bordereauRow)>;

// Makes room in both sheets of `book` and copies the rows of `buffer` in:
// the task-sheet rows after the selected task (or its branch), the main
// bordereau rows before the next task row (or after the sub-total of a
// parent), the option rows after the last earlier option. A leaf taking
// sub-tasks becomes a heading row with its sub-total row after them. The
// buffer is copied and aligned aside, so that every reference of the copied
// rows already points at the rows they take; `buffer` stays as it was.
// Nothing is changed when the answer is not None.
PastedRowsRefusal InsertPastedRows(sheet::Workbook& book, const sheet::Workbook& buffer, const TaskTree& tree,
                                   const RebuildSettings& settings, const PastedRowsTarget& target,
                                   const ConfirmNewParent& confirm);

// The pasted tasks' values written into their task-sheet rows from their
// records (positions first .. first + count - 1).
void WritePastedTaskValues(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                           const RebuildSettings& settings, int first, int count);

// Takes the rows of the branch of the task at `position` out of both sheets:
// its task-sheet rows, its bordereau block and the rows of its options.
// `tree` still holds the branch.
void RemoveBranchRows(sheet::Workbook& book, const TaskTree& tree, int position);

// The parent at `position` lost its only sub-task: its sub-total row and the
// blank row above it go, and its rows are written again as a simple task's.
void TurnBackIntoSimpleTask(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                            const RebuildSettings& settings, int position);

// Every task-sheet row gets its task's key (J) and position (K), in position
// order up to the first buffer key.
void WriteTaskKeysAndPositions(sheet::Sheet& taskSheet, dao::Recordset& records);

} // namespace tasks
