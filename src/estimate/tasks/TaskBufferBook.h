// The buffer workbook, the second half of the task buffer: a copied branch's
// rows of the task sheet and of the bordereau at their own row numbers, with
// their row marks in row 1, kept in step with the buffer database's records
// and saved to SavBuffr.TMP of the temporary folder so that a branch can be
// pasted after a restart.
#pragma once

#include "estimate/tasks/TaskTree.h"

#include <QString>

namespace sheet {
class Workbook;
} // namespace sheet

namespace tasks {

inline const QString SavedBufferBookName = QStringLiteral("SavBuffr.TMP");
inline const QString ReindexMark = QStringLiteral("REINDEX");

// The rows of a branch: task-sheet rows, and the bordereau's main block and
// block of option rows (first 0 when the branch has none).
struct BranchRows {
    int firstTaskRow = 0;
    int lastTaskRow = 0;
    int mainFirst = 0;
    int mainLast = 0;
    int optionFirst = 0;
    int optionLast = 0;
    bool wholeEstimate = false; // the root: a paste must be followed by a reindex
};

// The rows of the branch of the task at `position` in `estimate`; false when
// its option rows do not lie after the bordereau's main part (grand total,
// `freeBottomLines` and the option heading).
bool FindBranchRows(const sheet::Workbook& estimate, const TaskTree& tree, int position, int freeBottomLines,
                    BranchRows& rows);

// Makes `buffer` hold the branch's rows: two sheets named as the estimate's,
// rows copied with their values, formulas and formats, the marks A1, B1
// (and C1 "REINDEX" for the whole estimate) of sheet 1 and A1 to D1 of sheet 2.
void FillTaskBufferBook(const sheet::Workbook& estimate, const BranchRows& rows, sheet::Workbook& buffer);

// The main window's buffer workbook (its F1BookBuffer(0)), set by the main
// window; while none is set, a workbook of this module's own stands in.
void SetTaskBufferBook(sheet::Workbook* book);
sheet::Workbook& TaskBufferBook();

} // namespace tasks
