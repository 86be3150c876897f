/*
 * Copies one task branch from an estimate into a buffer workbook, keeping the row numbers it has
 * in the estimate. FindBranchRows works out the ranges first and returns whether they hold
 * together; FillTaskBufferBook then copies them and notes their bounds in row 1 of each sheet.
 * Option rows lie below the grand total, so a branch can have two bordereau ranges, a main one and
 * an option one, and 0 stands for an absent range.
 */
#include "estimate/tasks/TaskBufferBook.h"

#include "estimate/tasks/TaskKeys.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace tasks {

namespace {

// On the task sheet, M and L hold the first and last bordereau row of a task's block. In row 1 of
// the bordereau, M holds the grand total's row and K bounds the search below the option rows.
constexpr int BufferColB = 2;
constexpr int BufferColJ = 10;
constexpr int BufferColK = 11;
constexpr int BufferColL = 12;
constexpr int BufferColM = 13;

// The pointer becomes null by itself when the bound book is destroyed, and TaskBufferBook then
// falls back on its own book.
QPointer<sheet::Workbook>& BoundBufferBook()
{
    static QPointer<sheet::Workbook> book;
    return book;
}

// A block not ending on a sub-total row takes in the rows below it up to the
// last written one before the next task's block (searched up to `limit`).
void ExtendBlockToItsRows(const sheet::Sheet& bordereau, int first, int& last, int limit)
{
    if (first == 0 || bordereau.text(last, BufferColB).startsWith(startup::Text(6130)))
        return;
    // With last at 20, column J next filled at row 24 and column B written in row 22 but not in
    // 23, the block grows to 22. The row at `limit` itself is not taken in.
    int next = last + 1;
    while (next < limit && bordereau.text(next, BufferColJ).trimmed().isEmpty())
        ++next;
    for (int r = next - 1; r > last; --r)
        if (!bordereau.text(r, BufferColB).isEmpty()) {
            last = r;
            return;
        }
}

void CopyRowsAtTheirPlace(const sheet::Sheet& source, int first, int last, sheet::Sheet& destination)
{
    // An absent range has 0 as its first row and copies nothing.
    if (first <= 0 || last < first)
        return;
    sheet::PasteRange(destination, sheet::CopyRange(source, sheet::Range::rows(first, last)), first, 1);
}

} // namespace

bool FindBranchRows(const sheet::Workbook& estimate, const TaskTree& tree, int position, int freeBottomLines,
                    BranchRows& rows)
{
    const sheet::Sheet& tasksSheet = estimate.sheet(1);
    const sheet::Sheet& bordereau = estimate.sheet(2);
    const int first = position + TaskSheetFirstRow;
    rows = {};
    rows.wholeEstimate = position == 0;
    rows.firstTaskRow = first;
    // Equal bounds mean a block of a single row, and then only the task's own row is taken,
    // without its descendants.
    rows.lastTaskRow =
        !rows.wholeEstimate && tasksSheet.number(first, BufferColL) == tasksSheet.number(first, BufferColM)
            ? first
            : tree.lastDescendant(position) + TaskSheetFirstRow;
    const TaskNode* task = tree.node(position);
    const bool insideOption = task && task->option == 3;
    int firstOption = -1;
    int lastOption = -1;
    // Finds the first and last option of the branch. With options at positions 7 and 9, the option
    // range runs from the first row of 7 to the last row of 9, whatever lies between.
    for (int p = position; p <= tree.lastDescendant(position); ++p)
        if (const TaskNode* node = tree.node(p); node && node->option == 1) {
            if (firstOption < 0)
                firstOption = p;
            lastOption = p;
        }
    const auto blockFirst = [&](int p) { return int(tasksSheet.number(p + TaskSheetFirstRow, BufferColM)); };
    const auto blockLast = [&](int p) { return int(tasksSheet.number(p + TaskSheetFirstRow, BufferColL)); };
    const int grandTotalRow = int(bordereau.number(1, BufferColM));
    // A task inside an option has its whole block among the option rows, so it has no main range.
    if (insideOption && !rows.wholeEstimate) {
        rows.optionFirst = blockFirst(position);
        rows.optionLast = blockLast(position);
    } else {
        if (rows.wholeEstimate) {
            // The whole bordereau down to the grand total.
            rows.mainFirst = TaskSheetFirstRow;
            rows.mainLast = grandTotalRow;
        } else if (firstOption != position) {
            // A branch that is itself an option skips this and keeps only its option range.
            rows.mainFirst = blockFirst(position);
            rows.mainLast = blockLast(position);
        }
        if (firstOption > 0) {
            rows.optionFirst = blockFirst(firstOption);
            rows.optionLast = blockLast(lastOption);
        }
    }
    // For the whole estimate the range already ends on the limit, so nothing is added to it.
    ExtendBlockToItsRows(bordereau, rows.mainFirst, rows.mainLast, grandTotalRow);
    ExtendBlockToItsRows(bordereau, rows.optionFirst, rows.optionLast, int(bordereau.number(1, BufferColK)) + 1);
    // With the grand total in row 200 and 5 free lines, options must start at row 208 or below; a
    // branch without options passes.
    return rows.optionFirst == 0 ||
           (rows.optionFirst >= grandTotalRow + 3 + freeBottomLines && rows.optionLast >= rows.optionFirst);
}

void FillTaskBufferBook(const sheet::Workbook& estimate, const BranchRows& rows, sheet::Workbook& buffer)
{
    // The earlier state is put back at the end, so a buffer whose repainting was already off stays
    // that way.
    const bool repainting = buffer.repaint();
    buffer.setRepaint(false);
    buffer.clear();
    buffer.renameSheet(1, estimate.sheet(1).name());
    buffer.insertSheet(2, estimate.sheet(2).name());
    sheet::Sheet& tasksRows = buffer.sheet(1);
    CopyRowsAtTheirPlace(estimate.sheet(1), rows.firstTaskRow, rows.lastTaskRow, tasksRows);
    sheet::BorderSpec noRowLines;
    noRowLines.top = noRowLines.bottom = noRowLines.insideHorizontal = 0;
    tasksRows.setBorders({rows.firstTaskRow, 1, rows.lastTaskRow, std::max(1, tasksRows.lastCol())}, noRowLines);
    tasksRows.setNumber(1, 1, rows.firstTaskRow);
    tasksRows.setNumber(1, 2, rows.lastTaskRow);
    if (rows.wholeEstimate)
        tasksRows.setText(1, 3, ReindexMark);
    sheet::Sheet& bordereauRows = buffer.sheet(2);
    const sheet::Sheet& bordereau = estimate.sheet(2);
    CopyRowsAtTheirPlace(bordereau, rows.mainFirst, rows.mainLast, bordereauRows);
    CopyRowsAtTheirPlace(bordereau, rows.optionFirst, rows.optionLast, bordereauRows);
    int column = 1;
    for (const int mark : {rows.mainFirst, rows.mainLast, rows.optionFirst, rows.optionLast}) {
        // The column advances even for an absent range, so each bound keeps its place: without
        // options, columns 3 and 4 stay empty.
        if (mark > 0)
            bordereauRows.setNumber(1, column, mark);
        ++column;
    }
    buffer.setRepaint(repainting);
}

// The book stays the caller's property; a null pointer brings back the module's own book.
void SetTaskBufferBook(sheet::Workbook* book)
{
    BoundBufferBook() = book;
}

sheet::Workbook& TaskBufferBook()
{
    static const auto ownBook = std::make_unique<sheet::Workbook>();
    if (sheet::Workbook* bound = BoundBufferBook())
        return *bound;
    return *ownBook;
}

} // namespace tasks
