#include "estimate/tasks/TaskRowsInPlace.h"

#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>

namespace tasks {

namespace {

constexpr int InPlaceColA = 1, InPlaceColC = 3, InPlaceColI = 9, InPlaceColJ = 10, InPlaceColK = 11, InPlaceColL = 12;
constexpr int InPlaceColM = 13, InPlaceColAA = 27, InPlaceColAJ = 36, InPlaceLastCol = 256;
constexpr int LastTaskSheetRow = 65535;
constexpr int LastBordereauRow = 65533;

int InPlaceNumber(const sheet::Sheet& s, int row, int col)
{
    return int(s.number(row, col));
}

// Moves every row from `row` down by `distance` (up when negative).
void ShiftInPlaceRows(sheet::Sheet& s, int row, int distance)
{
    if (distance > 0)
        s.insertRows(row, distance);
    else if (distance < 0)
        s.deleteRows(row, -distance);
}

void CopyRowsInPlace(const sheet::Sheet& source, int first, int last, sheet::Sheet& destination)
{
    if (first > 0 && last >= first)
        sheet::PasteRange(destination, sheet::CopyRange(source, {first, 1, last, InPlaceLastCol}), first, 1);
}

// The first bordereau row after `row` (up to `limit`) that starts a task
// block or a sub-total; 0 when none.
int NextBordereauBlockRow(const sheet::Sheet& bordereau, int row, int limit)
{
    for (int r = row + 1; r <= limit; ++r)
        if (!bordereau.text(r, InPlaceColJ).trimmed().isEmpty())
            return r;
    return 0;
}

// The buffered rows and where they go in the estimate.
struct PastedRowsPlan {
    int firstTaskRow = 0; // in the buffer
    int taskRows = 0;
    int taskAnchor = 0; // the block goes after this task-sheet row
    int mainFirst = 0;  // in the buffer, 0: none
    int mainRows = 0;
    int mainAt = 0;       // first bordereau row of the pasted block
    int mainInserted = 0; // with the blank row after it (and a new parent's sub-total)
    int optionFirst = 0;  // in the buffer, 0: none
    int optionRows = 0;
    int optionAt = 0;
    bool newParent = false;
};

// The buffer copied aside, its rows moved to the rows they take in the estimate.
void AlignBufferAside(sheet::Workbook& aligned, const PastedRowsPlan& plan)
{
    ShiftInPlaceRows(aligned.sheet(1), 2, plan.taskAnchor + 1 - plan.firstTaskRow);
    sheet::Sheet& bordereau = aligned.sheet(2);
    int optionFirst = plan.optionFirst;
    if (plan.mainFirst > 0) {
        const int distance = plan.mainAt - plan.mainFirst;
        ShiftInPlaceRows(bordereau, 2, distance);
        optionFirst += distance;
    }
    // The option block moves alone: rows go in or out between the two blocks.
    if (plan.optionFirst > 0)
        ShiftInPlaceRows(bordereau, plan.mainFirst > 0 ? plan.mainAt + plan.mainRows + 1 : 2,
                         plan.optionAt - optionFirst);
}

// A leaf taking sub-tasks: its bordereau row becomes a heading row and its
// sub-total row follows the pasted block and its blank row.
void MakePastedParentHeading(sheet::Workbook& book, const RebuildSettings& settings, int taskRow,
                             const PastedRowsPlan& plan)
{
    sheet::Sheet& bordereau = book.sheet(2);
    const int own = InPlaceNumber(book.sheet(1), taskRow, InPlaceColM);
    bordereau.setText(own, InPlaceColJ, QStringLiteral("NODE"));
    bordereau.clear({own, InPlaceColC, own, InPlaceColI}, sheet::ClearKind::All);
    bordereau.clear({own, InPlaceColAA, own, InPlaceLastCol}, sheet::ClearKind::All);
    WriteSubTotalRow(book.sheet(1), bordereau, settings, taskRow, plan.mainAt + plan.mainRows + 1);
}

// The row above the pasted block runs on into it (no top or bottom line); the
// last task row closes the frame with a bottom line.
void CloseTaskSheetFrame(sheet::Sheet& taskSheet, int anchorRow, int lastTaskRow)
{
    sheet::BorderSpec open;
    open.top = open.bottom = int(sheet::LineStyle::None);
    taskSheet.setBorders({anchorRow, InPlaceColA, anchorRow, InPlaceColI}, open);
    sheet::BorderSpec closed;
    closed.bottom = int(sheet::LineStyle::Thin);
    taskSheet.setBorders({lastTaskRow, InPlaceColA, lastTaskRow, InPlaceColI}, closed);
}

} // namespace

PastedRowsRefusal CheckPastedRows(const sheet::Workbook& buffer, const TaskTree& tree, const PastedRowsTarget& target)
{
    if (target.position == 0 && !target.asChildren)
        return PastedRowsRefusal::BesideRoot;
    if (target.firstIsOption && target.asChildren)
        return PastedRowsRefusal::OptionAsChildren;
    if (buffer.sheetCount() < 2 || InPlaceNumber(buffer.sheet(1), 1, 1) == 0 ||
        InPlaceNumber(buffer.sheet(1), 1, 2) == 0)
        return PastedRowsRefusal::EmptyBuffer;
    const TaskNode* selected = tree.node(target.position);
    if (selected && selected->option != 0)
        return PastedRowsRefusal::OptionTarget;
    return PastedRowsRefusal::None;
}

PastedRowsRefusal InsertPastedRows(sheet::Workbook& book, const sheet::Workbook& buffer, const TaskTree& tree,
                                   const RebuildSettings& settings, const PastedRowsTarget& target,
                                   const ConfirmNewParent& confirm)
{
    if (const PastedRowsRefusal refusal = CheckPastedRows(buffer, tree, target); refusal != PastedRowsRefusal::None)
        return refusal;
    sheet::Sheet& taskSheet = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    const sheet::Sheet& bufferTasks = buffer.sheet(1);
    const sheet::Sheet& bufferRows = buffer.sheet(2);
    const int taskRow = target.position + TaskSheetFirstRow;
    const int ownRow = InPlaceNumber(taskSheet, taskRow, InPlaceColM);
    const bool leaf = InPlaceNumber(taskSheet, taskRow, InPlaceColL) == ownRow;
    const int grandTotalRow = InPlaceNumber(bordereau, 1, InPlaceColM);

    PastedRowsPlan plan;
    plan.firstTaskRow = InPlaceNumber(bufferTasks, 1, 1);
    plan.taskRows = InPlaceNumber(bufferTasks, 1, 2) - plan.firstTaskRow + 1;
    if (const int first = InPlaceNumber(bufferRows, 1, 1), last = InPlaceNumber(bufferRows, 1, 2);
        first > 0 && last >= first) {
        plan.mainFirst = first;
        plan.mainRows = last - first + 1;
    }
    if (const int first = InPlaceNumber(bufferRows, 1, 3), last = InPlaceNumber(bufferRows, 1, 4);
        first > 0 && last >= first) {
        plan.optionFirst = first;
        plan.optionRows = last - first + 1;
    }
    plan.newParent = target.asChildren && plan.mainFirst > 0 && leaf;
    if (plan.newParent && !confirm(bordereau.text(ownRow, 1).trimmed(), ownRow))
        return PastedRowsRefusal::Declined;

    // After the task's own row, or after its branch for tasks at the level of a parent.
    const bool afterOwnRow = target.asChildren || leaf;
    plan.taskAnchor = afterOwnRow ? taskRow : tree.lastDescendant(target.position) + TaskSheetFirstRow;
    if (afterOwnRow) {
        plan.mainAt = NextBordereauBlockRow(bordereau, ownRow, grandTotalRow);
        if (plan.mainAt == 0 || plan.mainAt == ownRow + 1)
            return PastedRowsRefusal::NoPlace;
    } else {
        plan.mainAt = InPlaceNumber(taskSheet, taskRow, InPlaceColL) + 2;
    }
    plan.mainInserted = plan.mainFirst > 0 ? plan.mainRows + 1 + (plan.newParent ? 2 : 0) : 0;
    // Option rows: after the last option task before the pasted ones (its block
    // and blank row), else at the top of the option part.
    int optionAnchor = grandTotalRow + 2 + settings.FreeBottomLines;
    const int firstPasted = plan.taskAnchor + 1 - TaskSheetFirstRow;
    for (const TaskNode& node : tree.nodes)
        if (node.option == 1 && node.position > 0 && node.position < firstPasted)
            optionAnchor =
                std::max(optionAnchor, InPlaceNumber(taskSheet, node.position + TaskSheetFirstRow, InPlaceColL));
    plan.optionAt = optionAnchor + plan.mainInserted + 2;

    const int optionInserted = plan.optionFirst > 0 ? plan.optionRows + 1 : 0;
    if (taskSheet.lastRow() + plan.taskRows > LastTaskSheetRow ||
        bordereau.lastRow() + plan.mainInserted + optionInserted > LastBordereauRow)
        return PastedRowsRefusal::TooManyRows;

    sheet::Workbook aligned;
    aligned.copyFrom(buffer);
    AlignBufferAside(aligned, plan);
    // Every row is made before any is copied: an insertion moves the references of the rows already copied.
    const bool autoRecalc = book.autoRecalc();
    book.setAutoRecalc(false);
    taskSheet.insertRows(plan.taskAnchor + 1, plan.taskRows);
    if (plan.mainInserted > 0)
        bordereau.insertRows(plan.mainAt, plan.mainInserted);
    if (optionInserted > 0)
        bordereau.insertRows(plan.optionAt, optionInserted);
    CopyRowsInPlace(aligned.sheet(1), plan.taskAnchor + 1, plan.taskAnchor + plan.taskRows, taskSheet);
    if (plan.mainFirst > 0)
        CopyRowsInPlace(aligned.sheet(2), plan.mainAt, plan.mainAt + plan.mainRows - 1, bordereau);
    if (plan.optionFirst > 0)
        CopyRowsInPlace(aligned.sheet(2), plan.optionAt, plan.optionAt + plan.optionRows - 1, bordereau);
    if (plan.newParent)
        MakePastedParentHeading(book, settings, taskRow, plan);
    if (target.asChildren)
        PaintParentPricesWhite(taskSheet, taskRow);
    CloseTaskSheetFrame(taskSheet, plan.taskAnchor, tree.count() + TaskSheetFirstRow - 1 + plan.taskRows);
    book.setAutoRecalc(autoRecalc);
    return PastedRowsRefusal::None;
}

void WritePastedTaskValues(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                           const RebuildSettings& settings, int first, int count)
{
    const bordereau::HasChildren hasChildren = [&tree](int p) { return tree.hasChildren(p); };
    KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("ScreenIndex"));
        records.Seek(u">=", {first});
        for (; !records.NoMatch() && !records.EOF_(); records.MoveNext()) {
            const int position = records("WPRPosOnScreen").Value().toInt();
            if (position >= first + count)
                break;
            const int row = position + TaskSheetFirstRow;
            int bordereauRow = InPlaceNumber(book.sheet(1), row, InPlaceColM);
            bordereau::X_PullBasicDataInSheet1(book, records, hasChildren, row, false, bordereauRow, false,
                                               settings.Row);
        }
    });
}

void RemoveBranchRows(sheet::Workbook& book, const TaskTree& tree, int position)
{
    sheet::Sheet& taskSheet = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    const int taskRow = position + TaskSheetFirstRow;
    const int lastRow = InPlaceNumber(bordereau, 1, InPlaceColK);
    const int own = InPlaceNumber(taskSheet, taskRow, InPlaceColM);
    const int end = InPlaceNumber(taskSheet, taskRow, InPlaceColL);
    const int lastPosition = tree.lastDescendant(position);
    int blockLast = end + 1; // a parent's sub-total row and the blank row after it
    if (end == own) {
        const int next = NextBordereauBlockRow(bordereau, own, lastRow);
        blockLast = (next > 0 ? next : lastRow) - 1;
    }
    int optionFirst = 0;
    int optionLast = 0;
    for (int p = position + 1; p <= lastPosition; ++p)
        if (const TaskNode* node = tree.node(p); node && (node->option == 1 || node->option == 3)) {
            const int row = p + TaskSheetFirstRow;
            if (optionFirst == 0)
                optionFirst = InPlaceNumber(taskSheet, row, InPlaceColM);
            optionLast = std::max(optionLast, InPlaceNumber(taskSheet, row, InPlaceColL));
        }
    const bool autoRecalc = book.autoRecalc();
    book.setAutoRecalc(false);
    // The option rows first: they stand after the main part, so the block's rows keep their numbers.
    if (optionFirst > 0) {
        const int next = NextBordereauBlockRow(bordereau, optionLast, lastRow);
        bordereau.deleteRows(optionFirst, (next > 0 ? next : lastRow) - optionFirst);
    }
    bordereau.deleteRows(own, blockLast - own + 1);
    taskSheet.deleteRows(taskRow, lastPosition - position + 1);
    book.setAutoRecalc(autoRecalc);
}

void TurnBackIntoSimpleTask(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                            const RebuildSettings& settings, int position)
{
    sheet::Sheet& taskSheet = book.sheet(1);
    const int taskRow = position + TaskSheetFirstRow;
    const int subTotalRow = InPlaceNumber(taskSheet, taskRow, InPlaceColL);
    if (subTotalRow == InPlaceNumber(taskSheet, taskRow, InPlaceColM))
        return;
    const bool autoRecalc = book.autoRecalc();
    book.setAutoRecalc(false);
    book.sheet(2).deleteRows(subTotalRow - 1, 2);
    // The roll-ups of a parent go with it.
    taskSheet.clear(sheet::Range::cell(taskRow, InPlaceColAA), sheet::ClearKind::All);
    taskSheet.clear(sheet::Range::cell(taskRow, InPlaceColAJ), sheet::ClearKind::All);
    RewriteTaskRows(book, records, tree, settings, position);
    book.setAutoRecalc(autoRecalc);
}

void WriteTaskKeysAndPositions(sheet::Sheet& taskSheet, dao::Recordset& records)
{
    KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("ScreenIndex"));
        if (records.RecordCount() == 0)
            return;
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            const QString key = records("WPRIndex").Value().toString();
            if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) ||
                key.startsWith(QLatin1String("ZZ"), Qt::CaseInsensitive))
                break;
            const int position = records("WPRPosOnScreen").Value().toInt();
            taskSheet.setText(position + TaskSheetFirstRow, InPlaceColJ, key);
            taskSheet.setNumber(position + TaskSheetFirstRow, InPlaceColK, position);
        }
    });
}

} // namespace tasks
