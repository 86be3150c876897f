// The estimate window's keyboard navigation: the estimate sheet's own moves and
// the minute sheet's moves across the minutes of consecutive tasks.
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QScopedValueRollback>
#include <QTreeWidget>

namespace estimatewindow {

using namespace detail;

namespace {

// Top row for the paging loops of the task sheet, and for the bordereau when two rows are frozen.
constexpr int NavFirstTaskRow = 3;
constexpr int ReadableColumnWidth = 100; // twips: narrower task-sheet columns are stepped over
// Divides the view's height to estimate the rows on a task page: a height of 5000 gives 20.
constexpr int TaskPageRowHeight = 250;
// Taken off the view's height when BordereauPage adds up row heights, so a page is somewhat
// shorter than the view.
constexpr int PageMargin = 1500;
constexpr int PageUpScanRows = 200;
// Left and Right jump over columns 10 to 26 on the bordereau: Right from 9 aims at 27, Left from
// 27 aims at 9.
constexpr int FirstInternalColumn = 10;
constexpr int LastInternalColumn = 26;
constexpr int BillUserColumn = 27; // the bordereau's first column after its internal block

// Test for the bordereau's moves, where any width above 0 counts; the task sheet's Left and Right
// use the stricter WideColumn.
bool ColumnShown(const sheet::Sheet& sheet, int col)
{
    return !sheet.colHidden(col) && sheet.colWidth(col) > 0;
}

// A column exactly ReadableColumnWidth wide is stepped over too, as the comparison is strict.
bool WideColumn(const sheet::Sheet& sheet, int col)
{
    return !sheet.colHidden(col) && sheet.colWidth(col) > ReadableColumnWidth;
}

} // namespace

// ---------------------------------------------------------------- estimate sheet

int Poste::PreviousVisibleColumn() const
{
    const sheet::Sheet& sheet = EstimateBook().current();
    const int active = sheet.activeCell().col;
    for (int col = active - 1; col >= 1; --col)
        if (WideColumn(sheet, col))
            return col;
    // Nothing wide lies to the left, so the leftmost wide column is taken. With wide columns 2, 3
    // and 5, Left from 2 stays on 2.
    for (int col = 1; col <= sheet.colCount(); ++col)
        if (WideColumn(sheet, col))
            return col;
    return active;
}

// Mirror of PreviousVisibleColumn: when nothing wide lies to the right it falls back to the
// rightmost wide column, and to the active one if there is none at all.
int Poste::NextVisibleColumn() const
{
    const sheet::Sheet& sheet = EstimateBook().current();
    const int active = sheet.activeCell().col;
    for (int col = active + 1; col <= sheet.colCount(); ++col)
        if (WideColumn(sheet, col))
            return col;
    for (int col = sheet.colCount(); col >= 1; --col)
        if (WideColumn(sheet, col))
            return col;
    return active;
}

void Poste::NavigateEstimateSheet(int keyCode, int shift)
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& sheet = book.current();
    const bool extend = shift & ui::vbShiftMask;
    const sheet::CellRef at = sheet.activeCell();
    // The anchor is noted only while the selection is the active cell alone. Shift+Down from row 5
    // notes 5 and selects 5 to 6; the next Shift+Down finds a larger selection and keeps 5.
    if (extend && sheet.selection().areas.size() == 1 &&
        sheet.selection().areas.front() == sheet::Range::cell(at.row, at.col)) {
        Keys.EstimateShiftAnchorRow = at.row;
        Keys.EstimateShiftAnchorCol = at.col;
    }
    const bool tasks = book.currentSheet() == EstimateTaskSheet;
    // The task sheet ends with its last task.
    const int lastRow = tasks ? std::max(NavFirstTaskRow, sheet.lastRow()) : sheet.rowCount();
    const int lastCol = sheet.colCount();
    const int lastUsed = std::max(NavFirstTaskRow, sheet.lastRow());
    const int frozen = sheet.frozenRows();
    int row = at.row;
    int col = at.col;
    // Moves on from the given column to the first one shown; the result never exceeds the sheet's
    // last column.
    const auto stepRight = [&](int from) {
        int c = from;
        while (c <= sheet::MaxCols - 1 && !ColumnShown(sheet, c))
            ++c;
        return std::min(c, lastCol);
    };
    switch (keyCode) {
    case ui::vbKeyDown:
        if (tasks) {
            // If no shown task follows, row keeps its value and the cursor stays put.
            for (int r = row + 1; r <= lastRow; ++r)
                if (!sheet.rowHidden(r)) {
                    row = r;
                    break;
                }
        } else if (row < lastRow) {
            ++row;
            if (sheet.rowHidden(row) && row < lastRow)
                ++row;
        }
        break;
    case ui::vbKeyUp:
        if (tasks) {
            for (int r = row - 1; r >= NavFirstTaskRow; --r)
                if (!sheet.rowHidden(r)) {
                    row = r;
                    break;
                }
        } else if (row > (frozen == 2 ? NavFirstTaskRow : 1)) {
            // With two frozen rows Up no longer moves from row 3; otherwise it can go on to row 1.
            --row;
            if (sheet.rowHidden(row) && row > 1)
                --row;
        }
        break;
    case ui::vbKeyLeft:
        if (tasks) {
            col = PreviousVisibleColumn();
        } else if (col > 1) {
            // From columns 10 to 27 Left aims at 9, elsewhere at the next column down; columns not
            // shown are then passed, stopping at 1 at the latest.
            col = col >= FirstInternalColumn && col <= BillUserColumn ? FirstInternalColumn - 1 : col - 1;
            while (col > 1 && !ColumnShown(sheet, col))
                --col;
        }
        break;
    case ui::vbKeyRight:
        if (tasks)
            col = NextVisibleColumn();
        else if (col < lastCol)
            col = stepRight(col >= FirstInternalColumn - 1 && col <= LastInternalColumn ? BillUserColumn : col + 1);
        break;
    case ui::vbKeyEnd:
        // End works in stages. On the bordereau, columns 1 to 8 go to column 9 or the next shown
        // one, later columns to the last column, and the last column to the last used row. The
        // task sheet goes straight to the last column, then to its last shown row.
        if (tasks || col > FirstInternalColumn - 2) {
            if (col < lastCol) {
                col = lastCol;
            } else if (tasks) {
                for (int r = lastUsed; r >= row; --r)
                    if (!sheet.rowHidden(r)) {
                        row = r;
                        break;
                    }
            } else {
                row = lastUsed;
            }
        } else {
            col = stepRight(FirstInternalColumn - 1);
        }
        break;
    // Home first returns to column 1; pressed again there, it goes to the top row, which is 3 with
    // two frozen rows and 1 otherwise.
    case ui::vbKeyHome:
        if (col == 1)
            row = frozen == 2 ? NavFirstTaskRow : 1;
        else
            col = 1;
        while (col > 1 && !ColumnShown(sheet, col))
            --col;
        break;
    case ui::vbKeyPageDown:
    case ui::vbKeyPageUp:
        if (tasks)
            TaskSheetPage(keyCode == ui::vbKeyPageDown ? 1 : -1);
        else
            BordereauPage(keyCode == ui::vbKeyPageDown ? 1 : -1);
        // The page methods set the active cell themselves and keep its column, so only the row is
        // read back; without this the selection below would return to the old row.
        row = sheet.activeCell().row;
        break;
    default: break;
    }
    // RunningRecall stays true during the selection changes and ShowActiveCell, and takes its
    // former value again on leaving the method.
    const QScopedValueRollback<bool> quiet(RunningRecall, true);
    if (extend && !tasks) {
        // With frozen rows the anchor cannot lie above row 3. The rectangle is ordered by min and
        // max, so an anchor at row 5, column 2 and a cursor at row 3, column 4 select rows 3 to 5,
        // columns 2 to 4.
        const int anchorRow = frozen > 0 ? std::max(NavFirstTaskRow, Keys.EstimateShiftAnchorRow)
                                         : std::max(1, Keys.EstimateShiftAnchorRow);
        const int anchorCol = std::max(1, Keys.EstimateShiftAnchorCol);
        sheet.setSelection(
            {std::min(anchorRow, row), std::min(anchorCol, col), std::max(anchorRow, row), std::max(anchorCol, col)});
        // The active cell is the moving end of the selection, from which the next key press
        // starts.
        sheet.setActiveCell(row, col);
    } else {
        // A keyboard Shift selection never stays on the task sheet.
        sheet.setSelection(sheet::Range::cell(row, col));
    }
    views_[0]->ShowActiveCell();
    Keys.SelectionChangePending = true;
}

void Poste::TaskSheetPage(int direction)
{
    sheet::Sheet& sheet = EstimateBook().current();
    const int rows = std::max(3, int(std::lround(double(views_[0]->Height()) / TaskPageRowHeight)));
    const int lastUsed = std::max(NavFirstTaskRow, sheet.lastRow());
    int row = sheet.activeCell().row;
    int count = 0;
    int target = row;
    // Only shown rows count, the starting row included. With 20 rows to a page the loop stops at
    // the 18th, so from row 10 with nothing hidden it reaches 27. At the end of the sheet target
    // keeps the last shown row met.
    for (int r = row; r >= NavFirstTaskRow && r <= lastUsed; r += direction) {
        if (sheet.rowHidden(r))
            continue;
        target = r;
        if (++count >= rows - 2)
            break;
    }
    // Matters when the start row is hidden and no shown row follows: the search then turns back to
    // the nearest shown one.
    for (int r = target; r >= NavFirstTaskRow && r <= lastUsed; r -= direction)
        if (!sheet.rowHidden(r)) {
            row = r;
            break;
        }
    sheet.setActiveCell(row, sheet.activeCell().col);
}

void Poste::BordereauPage(int direction)
{
    sheet::Sheet& sheet = EstimateBook().current();
    const int zoom = std::max(1, sheet.zoom());
    const int height = views_[0]->Height();
    const int lastUsed = std::max(NavFirstTaskRow, sheet.lastRow());
    // Row height at the current zoom: 300 at zoom 150 counts as 450.
    const auto scaled = [&](int row) { return sheet.rowHeight(row) * zoom / 100; };
    int row = sheet.activeCell().row;
    if (direction > 0) {
        // Fallback for the top of the last page, kept when the rows added up below never exceed
        // the page: last used row 80 gives 30.
        int lastPageTop = std::max(NavFirstTaskRow, lastUsed - 50);
        // Rows 1 and 2 are counted from the start; the loop then adds rows upwards from just below
        // the last bill line until the page is full.
        int sum = scaled(1) + scaled(2);
        for (int r = LastBillLineRow(EstimateBook()) + 1; r >= lastUsed - 50 && r > 2; --r) {
            sum += scaled(r);
            if (sum > height - PageMargin) {
                lastPageTop = r;
                break;
            }
        }
        const int oldTop = sheet.topRow();
        const int lastVisible = std::max(oldTop + 1, sheet.rowAtOffset(oldTop, height) - 1);
        // Pages overlap: if row 30 is the last visible one, the new top is 29, unless the last
        // page starts earlier.
        const int newTop = std::min(lastPageTop, lastVisible - 1);
        sheet.setTopLeft(newTop, sheet.leftCol());
        // On the last page the cursor goes to the last used row, otherwise to the bottom of the
        // new view. If the top could not advance, as when one row fills the view, it moves to the
        // row after the old top so paging still progresses.
        if (newTop == lastPageTop)
            row = lastUsed;
        else if (oldTop < newTop || newTop >= lastUsed - 5)
            row = std::max(newTop, sheet.rowAtOffset(newTop, height) - 1);
        else
            row = oldTop + 1;
    } else {
        const int first = sheet.frozenRows() == 2 ? NavFirstTaskRow : 1;
        int sum = 0;
        row = first;
        // Adds heights upwards from the present top row; the row that overfills the page becomes
        // both new top and cursor row. If none does within PageUpScanRows rows, first is used.
        for (int r = sheet.topRow(), n = 0; r >= first && n < PageUpScanRows; --r, ++n) {
            sum += scaled(r);
            if (sum > height - PageMargin) {
                row = r;
                break;
            }
        }
        sheet.setTopLeft(row, sheet.leftCol());
    }
    if (sheet.rowHidden(row) && row > 1)
        --row;
    sheet.setActiveCell(row, sheet.activeCell().col);
}

// ---------------------------------------------------------------- across tasks

void Poste::MoveWard(bool backward)
{
    if (startup::G().WindowsDisabled)
        return;
    const QTreeWidgetItem* item = catalog_->currentItem();
    // Without a current item the position is 0, so moving forward starts at task 1 and moving
    // backward ends in the beep.
    int position = item ? tasks::NodePosition(item->data(0, Qt::UserRole).toString()) : 0;
    // Positions with children are passed over, so only tasks without subtasks are opened: from 4,
    // with 5 having children, it goes to 6. Passing either end beeps and leaves the current item
    // unchanged.
    do {
        position += backward ? -1 : 1;
        if (backward ? position < 1 : position > Minute.MasterLastTask) {
            ui::Beep();
            GiveFocusTOActiveControl();
            return;
        }
    } while (Tree.hasChildren(position));
    const int index = Tree.indexOf(position);
    const tasks::TaskNode* node = Tree.node(position);
    // The item is looked up by the tree's index, not by position; a missing index, node or item
    // ends the move before anything is switched.
    if (index < 0 || !node || !items_[std::size_t(index)]) {
        GiveFocusTOActiveControl();
        return;
    }
    // The catalogue's item is set before the view changes: SwitchMinuteTo gets the key directly,
    // but MenuStrip is given no key.
    catalog_->setCurrentItem(items_[std::size_t(index)]);
    if (TheWhereAmIString == QLatin1String("M"))
        minute_->SwitchMinuteTo(node->key, false);
    else
        MenuStrip(QStringLiteral("M"));
    GiveFocusTOActiveControl();
}

} // namespace estimatewindow
