// The minute sheet's keyboard moves: columns, lines, pages and on into the
// minutes of the next and previous tasks; the line selection from its header.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteSheetState.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace estimatewindow {

using namespace detail;

namespace {

// Moves the active cell of the minute sheet by keyboard and carries on into neighbouring tasks at
// the sheet's ends. NavigateMinuteSheet handles column keys itself and passes line and page keys
// to the step and page methods. At an end, a step asks the task tree for the neighbouring task,
// rebuilds the sheet around it and finds the new line by key and number. A row anchor and its task
// key, kept in the session, let Shift moves grow a selection of lines within one task.
constexpr int NavTaskKeyLength = 16;
constexpr int FirstMinuteFieldColumn = 4;
// A page is 80 percent of the view's height, so some lines remain in sight: a height of 500 moves
// by 400.
constexpr double MinutePageShare = 0.8;

QString LineKey(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, minute::TaskKeyColumn);
}

} // namespace

// The sheet's last row is left out of the moves: 40 rows give 39. The result is at least 1, even
// for an empty sheet.
int MinuteViewPart::LastMinuteContentRow() const
{
    return std::max(1, session_.Workbooks[2]->sheet(1).rowCount() - 1);
}

// The offset is also the step, so hidden rows are jumped: from row 5 with offset 1 and row 6
// hidden, the result is 7. Getting the active row back means there is no shown row that way. The
// offset must not be 0, or the loop could stand still.
int MinuteViewPart::GetVisibleRowByOffset(int offset) const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int last = LastMinuteContentRow();
    const int active = sheet.activeCell().row;
    for (int row = active + offset; row >= 1 && row <= last; row += offset)
        if (!sheet.rowHidden(row))
            return row;
    return active;
}

// Forgets the anchor together with its key, then selects one cell, moved right to the first field
// column if it lies before it.
void MinuteViewPart::ResetMinuteSelection()
{
    session_.Keys.MouseDownHeaderRow = 0;
    session_.Keys.MouseDownHeaderKey.clear();
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    sheet.setSelection(sheet::Range::cell(at.row, std::max(FirstMinuteFieldColumn, at.col)));
}

void MinuteViewPart::NavigateMinuteSheet(int keyCode, int shift)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Shift extends only when an anchor row has been set; without one, the key makes a plain move.
    const bool extend = (shift & ui::vbShiftMask) && session_.Keys.MouseDownHeaderRow > 0;
    // This comes before the column is read below, because the reset can move the active cell to
    // the first field column.
    if (!(shift & ui::vbShiftMask) &&
        (session_.Keys.MouseDownHeaderRow > 0 || sheet.selection().areas.front().isWholeRows()))
        ResetMinuteSelection();
    const int col = sheet.activeCell().col;
    const int lastCol = sheet.colCount();
    const auto shownCol = [&](int c) { return !sheet.colHidden(c) && sheet.colWidth(c) > 0; };
    const auto moveTo = [&](int row, int c) { sheet.setSelection(sheet::Range::cell(row, c)); };
    switch (keyCode) {
    case ui::vbKeyLeft:
        // The move stops short of the frozen columns: with 5 frozen, column 6 is the leftmost one
        // reached.
        for (int c = col - 1; c >= std::max(FirstMinuteFieldColumn, sheet.frozenCols() + 1); --c)
            if (shownCol(c)) {
                moveTo(sheet.activeCell().row, c);
                break;
            }
        break;
    case ui::vbKeyRight:
        for (int c = col + 1; c < lastCol; ++c)
            if (shownCol(c)) {
                moveTo(sheet.activeCell().row, c);
                break;
            }
        break;
    case ui::vbKeyEnd:
        for (int c = lastCol; c >= FirstMinuteFieldColumn; --c)
            if (shownCol(c)) {
                moveTo(sheet.activeCell().row, c);
                break;
            }
        break;
    case ui::vbKeyHome:
        for (int c = std::max(FirstMinuteFieldColumn, sheet.frozenCols() + 1); c < lastCol; ++c)
            if (shownCol(c)) {
                moveTo(sheet.activeCell().row, c);
                break;
            }
        break;
    case ui::vbKeyDown:
    case ui::vbKeyUp: {
        const int offset = keyCode == ui::vbKeyDown ? 1 : -1;
        // A line selection stays within its task.
        if (extend && LineKey(sheet, GetVisibleRowByOffset(offset)) != session_.Keys.MouseDownHeaderKey)
            return;
        // The flag holds for the length of the move and goes back to its earlier value on leaving
        // the block.
        const QScopedValueRollback<bool> vertical(session_.Keys.MinuteVerticalMove, true);
        if (offset > 0)
            MinuteStepDown();
        else
            MinuteStepUp();
        break;
    }
    case ui::vbKeyPageDown:
    case ui::vbKeyPageUp: {
        const QScopedValueRollback<bool> vertical(session_.Keys.MinuteVerticalMove, true);
        MinutePage(keyCode == ui::vbKeyPageDown ? 1 : -1, extend);
        break;
    }
    default: break;
    }
    // The moves above leave a single cell selected, so the block of lines is built again from the
    // anchor.
    if (extend)
        SelectMinuteLinesFromAnchor();
    view_->ShowActiveCell();
}

// Selects the lines between the anchor and the active cell in either direction: anchor 12 and
// active row 8 give rows 8 to 12. If the active row belongs to another task, the anchor is dropped
// instead.
void MinuteViewPart::SelectMinuteLinesFromAnchor()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (LineKey(sheet, at.row) != session_.Keys.MouseDownHeaderKey) {
        ResetMinuteSelection();
        return;
    }
    const int first = std::min(session_.Keys.MouseDownHeaderRow, at.row);
    const int last = std::max(session_.Keys.MouseDownHeaderRow, at.row);
    // A row without a full task key inside the range leaves the selection as it is.
    for (int row = first; row <= last; ++row)
        if (LineKey(sheet, row).size() != NavTaskKeyLength)
            return;
    sheet::Selection lines;
    lines.areas = {sheet::Range{first, 1, last, sheet::MaxCols}};
    // The active cell stays at the moving end, so the next Shift move continues from there and not
    // from the anchor.
    lines.active = at;
    sheet.setSelection(lines);
}

// Opens the task in both session records before binding, then searches the sheet for the given key
// and line number. It returns 0 when the line is not there. Row numbers taken before the call no
// longer apply after it.
int MinuteViewPart::RebuildMinuteFrom(const QString& task, const QString& key, int line)
{
    session_.Minute.TaskCurrentlyOpen = task;
    session_.TaskCurrentlyOpen = task;
    BindToODBC(false);
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (LineKey(sheet, row) == key && sheet.number(row, minute::LineNumberSheetColumn) == line)
            return row;
    return 0;
}

void MinuteViewPart::MinuteStepDown()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int last = LastMinuteContentRow();
    const sheet::CellRef at = sheet.activeCell();
    // Within the sheet this is a plain step to the next shown row; the rest runs only from the
    // last content row.
    if (at.row < last) {
        sheet.setSelection(sheet::Range::cell(GetVisibleRowByOffset(1), at.col));
        return;
    }
    sheet::SheetView* view = view_;
    const bool enabled = view->isEnabled();
    view->setEnabled(false);
    // The height of the rows between the top of the view and the active row is measured now,
    // because the rebuild replaces those rows.
    int distance = 0;
    for (int row = sheet.topRow(); row < at.row; ++row)
        distance += sheet.rowHeight(row);
    QString firstTask;
    for (int row = 1; row <= last && firstTask.isEmpty(); ++row)
        firstTask = LineKey(sheet, row);
    // The active row may carry no key, so the nearest key at or above it names the current task.
    QString current;
    for (int row = at.row; row >= 1 && current.isEmpty(); --row)
        current = LineKey(sheet, row);
    const QString next =
        current.isEmpty() ? QString() : session_.Window->Find<TaskTreeService>()->GetNextLeafTaskKey(current);
    // Without a next task the sheet stays as it is, and the view gets its enabled state back
    // before leaving.
    if (next.size() != NavTaskKeyLength) {
        view->setEnabled(enabled);
        GiveFocusTOActiveControl();
        return;
    }
    // The sheet is built again from a task far enough up to keep a screen of lines above.
    QString build = current;
    if (current == firstTask) {
        build = next;
    } else {
        // Heights are added from the bottom up until they exceed the view: with rows of 20 and a
        // view of 300, the 16th shown row is the first to pass. The first keyed row from there on
        // that is not of the first task gives the starting task; if there is none, the current
        // task is used.
        int sum = 0;
        for (int row = last; row >= 1; --row) {
            if (sheet.rowHidden(row))
                continue;
            sum += sheet.rowHeight(row);
            const QString key = LineKey(sheet, row);
            if (sum > view->Height() && !key.isEmpty() && key != firstTask) {
                for (int below = row; below <= last; ++below)
                    if (!LineKey(sheet, below).isEmpty()) {
                        build = LineKey(sheet, below);
                        break;
                    }
                break;
            }
        }
    }
    session_.Workbooks[2]->setRepaint(false);
    int found = RebuildMinuteFrom(build, next, 1);
    if (found == 0)
        found = RebuildMinuteFrom(next, next, 1);
    if (found > 0) {
        sheet.setSelection(sheet::Range::cell(found, at.col));
        // The active row keeps its height on screen.
        int sum = 0;
        int top = 0;
        for (int row = found - 1; row >= 1; --row) {
            if (sheet.rowHidden(row))
                continue;
            sum += sheet.rowHeight(row);
            if (sum >= distance) {
                top = row;
                break;
            }
        }
        sheet.setTopLeft(std::max(1, top), sheet.leftCol());
    }
    session_.Workbooks[2]->setRepaint(true);
    view->setEnabled(enabled);
    if (enabled)
        Quietly([&] { view->setFocus(); });
}

// Steps to the shown row above, or from the top of the sheet into the last line of the previous
// task.
void MinuteViewPart::MinuteStepUp()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    // GetVisibleRowByOffset gives back the active row when the rows above are all hidden, which
    // counts as being at the top.
    if (at.row >= 2 && GetVisibleRowByOffset(-1) != at.row) {
        sheet.setSelection(sheet::Range::cell(GetVisibleRowByOffset(-1), at.col));
        return;
    }
    QString start;
    for (int row = at.row; row <= LastMinuteContentRow() && start.isEmpty(); ++row)
        start = LineKey(sheet, row);
    if (start.isEmpty())
        return;
    const QString previous = session_.Window->Find<TaskTreeService>()->GetPreviousLeafTaskKey(start);
    if (previous.size() != NavTaskKeyLength)
        return;
    // The previous task's last line, below which the active row comes.
    int lastLine = 0;
    Quietly([&] {
        dao::Recordset& lines = session_.Minute.MCloneRecordset;
        lines.Seek("<=", {previous, minute::LineNumberBound});
        if (!lines.NoMatch() && lines("TaskIndex").Value().toString() == previous)
            lastLine = lines("LineNumber").Value().toInt();
    });
    // This return comes before the view is disabled, so there is nothing to undo.
    if (lastLine < 1)
        return;
    sheet::SheetView* view = view_;
    const bool enabled = view->isEnabled();
    view->setEnabled(false);
    session_.Workbooks[2]->setRepaint(false);
    const int found = RebuildMinuteFrom(previous, previous, lastLine);
    if (found > 0) {
        sheet.setSelection(sheet::Range::cell(found, at.col));
        int sum = 0;
        int top = found;
        for (int row = found; row >= 1; --row) {
            if (sheet.rowHidden(row))
                continue;
            sum += sheet.rowHeight(row);
            top = row;
            if (sum >= view->Height() / 2)
                break;
        }
        sheet.setTopLeft(top, sheet.leftCol());
    }
    session_.Workbooks[2]->setRepaint(true);
    view->setEnabled(enabled);
    if (enabled)
        Quietly([&] { view->setFocus(); });
}

// Moves by about a page, adding up row heights instead of counting rows; direction is 1 or -1 and
// is also the row step.
void MinuteViewPart::MinutePage(int direction, bool extend)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int page = int(MinutePageShare * view_->Height());
    const int last = LastMinuteContentRow();
    const QString startKey = LineKey(sheet, sheet.activeCell().row);
    struct Reach {
        int row;
        int height;  // of the shown rows passed
        bool inside; // the limit was passed before the sheet's end
    };
    // The starting row's height counts too: with rows of 25 and a limit of 400, the 17th row
    // passes it, so row 10 leads to row 26.
    const auto walk = [&](int from, int limit) {
        Reach reach{from, 0, false};
        for (int row = from; row >= 1 && row <= last; row += direction) {
            if (sheet.rowHidden(row) || sheet.rowHeight(row) == 0)
                continue;
            // An extended selection ends at the last row of its own task, and marking it as inside
            // keeps the code below from entering another task.
            if (extend && LineKey(sheet, row) != startKey)
                return Reach{reach.row, reach.height, true};
            reach.row = row;
            reach.height += sheet.rowHeight(row);
            if (reach.height > limit)
                return Reach{row, reach.height, true};
        }
        return reach;
    };
    const int col = sheet.activeCell().col;
    Reach reach = walk(sheet.activeCell().row, page);
    if (!reach.inside && !extend) {
        // The end of the sheet came first: on into the next or previous task for the rest.
        sheet.setSelection(sheet::Range::cell(direction > 0 ? last : 1, col));
        if (direction > 0)
            MinuteStepDown();
        else
            MinuteStepUp();
        // Only the remainder is walked in the new task: 150 passed out of 400 leaves 250.
        reach = walk(sheet.activeCell().row, page - reach.height);
    }
    sheet.setSelection(sheet::Range::cell(reach.row, col));
}

} // namespace estimatewindow
