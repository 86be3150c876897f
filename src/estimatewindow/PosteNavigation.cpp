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

constexpr int NavTaskKeyLength = 16;
constexpr int NavFirstTaskRow = 3;
constexpr int ReadableColumnWidth = 100; // twips: narrower task-sheet columns are stepped over
constexpr int TaskPageRowHeight = 250;
constexpr int PageMargin = 1500;
constexpr int PageUpScanRows = 200;
constexpr int FirstInternalColumn = 10;
constexpr int LastInternalColumn = 26;
constexpr int BillUserColumn = 27; // the bordereau's first column after its internal block
constexpr int FirstMinuteFieldColumn = 4;
constexpr double MinutePageShare = 0.8;

bool ColumnShown(const sheet::Sheet& sheet, int col)
{
    return !sheet.colHidden(col) && sheet.colWidth(col) > 0;
}

bool WideColumn(const sheet::Sheet& sheet, int col)
{
    return !sheet.colHidden(col) && sheet.colWidth(col) > ReadableColumnWidth;
}

QString LineKey(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, minute::TaskKeyColumn);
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
    for (int col = 1; col <= sheet.colCount(); ++col)
        if (WideColumn(sheet, col))
            return col;
    return active;
}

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
    const auto stepRight = [&](int from) {
        int c = from;
        while (c <= sheet::MaxCols - 1 && !ColumnShown(sheet, c))
            ++c;
        return std::min(c, lastCol);
    };
    switch (keyCode) {
    case ui::vbKeyDown:
        if (tasks) {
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
            --row;
            if (sheet.rowHidden(row) && row > 1)
                --row;
        }
        break;
    case ui::vbKeyLeft:
        if (tasks) {
            col = PreviousVisibleColumn();
        } else if (col > 1) {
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
        row = sheet.activeCell().row;
        break;
    default: break;
    }
    const QScopedValueRollback<bool> quiet(RunningRecall, true);
    if (extend && !tasks) {
        const int anchorRow = frozen > 0 ? std::max(NavFirstTaskRow, Keys.EstimateShiftAnchorRow)
                                         : std::max(1, Keys.EstimateShiftAnchorRow);
        const int anchorCol = std::max(1, Keys.EstimateShiftAnchorCol);
        sheet.setSelection(
            {std::min(anchorRow, row), std::min(anchorCol, col), std::max(anchorRow, row), std::max(anchorCol, col)});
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
    for (int r = row; r >= NavFirstTaskRow && r <= lastUsed; r += direction) {
        if (sheet.rowHidden(r))
            continue;
        target = r;
        if (++count >= rows - 2)
            break;
    }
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
    const auto scaled = [&](int row) { return sheet.rowHeight(row) * zoom / 100; };
    int row = sheet.activeCell().row;
    if (direction > 0) {
        int lastPageTop = std::max(NavFirstTaskRow, lastUsed - 50);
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
        const int newTop = std::min(lastPageTop, lastVisible - 1);
        sheet.setTopLeft(newTop, sheet.leftCol());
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

// ---------------------------------------------------------------- minute sheet

int Poste::LastMinuteContentRow() const
{
    return std::max(1, Workbooks[2]->sheet(1).rowCount() - 1);
}

int Poste::GetVisibleRowByOffset(int offset) const
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int last = LastMinuteContentRow();
    const int active = sheet.activeCell().row;
    for (int row = active + offset; row >= 1 && row <= last; row += offset)
        if (!sheet.rowHidden(row))
            return row;
    return active;
}

void Poste::ResetMinuteSelection()
{
    Keys.MouseDownHeaderRow = 0;
    Keys.MouseDownHeaderKey.clear();
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    sheet.setSelection(sheet::Range::cell(at.row, std::max(FirstMinuteFieldColumn, at.col)));
}

void Poste::NavigateMinuteSheet(int keyCode, int shift)
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const bool extend = (shift & ui::vbShiftMask) && Keys.MouseDownHeaderRow > 0;
    if (!(shift & ui::vbShiftMask) && (Keys.MouseDownHeaderRow > 0 || sheet.selection().areas.front().isWholeRows()))
        ResetMinuteSelection();
    const int col = sheet.activeCell().col;
    const int lastCol = sheet.colCount();
    const auto shownCol = [&](int c) { return !sheet.colHidden(c) && sheet.colWidth(c) > 0; };
    const auto moveTo = [&](int row, int c) { sheet.setSelection(sheet::Range::cell(row, c)); };
    switch (keyCode) {
    case ui::vbKeyLeft:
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
        if (extend && LineKey(sheet, GetVisibleRowByOffset(offset)) != Keys.MouseDownHeaderKey)
            return;
        const QScopedValueRollback<bool> vertical(Keys.MinuteVerticalMove, true);
        if (offset > 0)
            MinuteStepDown();
        else
            MinuteStepUp();
        break;
    }
    case ui::vbKeyPageDown:
    case ui::vbKeyPageUp: {
        const QScopedValueRollback<bool> vertical(Keys.MinuteVerticalMove, true);
        MinutePage(keyCode == ui::vbKeyPageDown ? 1 : -1, extend);
        break;
    }
    default: break;
    }
    if (extend)
        SelectMinuteLinesFromAnchor();
    views_[2]->ShowActiveCell();
}

void Poste::SelectMinuteLinesFromAnchor()
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (LineKey(sheet, at.row) != Keys.MouseDownHeaderKey) {
        ResetMinuteSelection();
        return;
    }
    const int first = std::min(Keys.MouseDownHeaderRow, at.row);
    const int last = std::max(Keys.MouseDownHeaderRow, at.row);
    for (int row = first; row <= last; ++row)
        if (LineKey(sheet, row).size() != NavTaskKeyLength)
            return;
    sheet::Selection lines;
    lines.areas = {sheet::Range{first, 1, last, sheet::MaxCols}};
    lines.active = at;
    sheet.setSelection(lines);
}

int Poste::RebuildMinuteFrom(const QString& task, const QString& key, int line)
{
    Minute.TaskCurrentlyOpen = task;
    TaskCurrentlyOpen = task;
    minute_->BindToODBC(false);
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (LineKey(sheet, row) == key && sheet.number(row, minute::LineNumberSheetColumn) == line)
            return row;
    return 0;
}

void Poste::MinuteStepDown()
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int last = LastMinuteContentRow();
    const sheet::CellRef at = sheet.activeCell();
    if (at.row < last) {
        sheet.setSelection(sheet::Range::cell(GetVisibleRowByOffset(1), at.col));
        return;
    }
    sheet::SheetView* view = views_[2];
    const bool enabled = view->isEnabled();
    view->setEnabled(false);
    int distance = 0;
    for (int row = sheet.topRow(); row < at.row; ++row)
        distance += sheet.rowHeight(row);
    QString firstTask;
    for (int row = 1; row <= last && firstTask.isEmpty(); ++row)
        firstTask = LineKey(sheet, row);
    QString current;
    for (int row = at.row; row >= 1 && current.isEmpty(); --row)
        current = LineKey(sheet, row);
    const QString next = current.isEmpty() ? QString() : tasks_->GetNextLeafTaskKey(current);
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
    Workbooks[2]->setRepaint(false);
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
    Workbooks[2]->setRepaint(true);
    view->setEnabled(enabled);
    if (enabled)
        Quietly([&] { view->setFocus(); });
}

void Poste::MinuteStepUp()
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (at.row >= 2 && GetVisibleRowByOffset(-1) != at.row) {
        sheet.setSelection(sheet::Range::cell(GetVisibleRowByOffset(-1), at.col));
        return;
    }
    QString start;
    for (int row = at.row; row <= LastMinuteContentRow() && start.isEmpty(); ++row)
        start = LineKey(sheet, row);
    if (start.isEmpty())
        return;
    const QString previous = tasks_->GetPreviousLeafTaskKey(start);
    if (previous.size() != NavTaskKeyLength)
        return;
    // The previous task's last line, below which the active row comes.
    int lastLine = 0;
    Quietly([&] {
        dao::Recordset& lines = Minute.MCloneRecordset;
        lines.Seek("<=", {previous, minute::LineNumberBound});
        if (!lines.NoMatch() && lines("TaskIndex").Value().toString() == previous)
            lastLine = lines("LineNumber").Value().toInt();
    });
    if (lastLine < 1)
        return;
    sheet::SheetView* view = views_[2];
    const bool enabled = view->isEnabled();
    view->setEnabled(false);
    Workbooks[2]->setRepaint(false);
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
    Workbooks[2]->setRepaint(true);
    view->setEnabled(enabled);
    if (enabled)
        Quietly([&] { view->setFocus(); });
}

void Poste::MinutePage(int direction, bool extend)
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int page = int(MinutePageShare * views_[2]->Height());
    const int last = LastMinuteContentRow();
    const QString startKey = LineKey(sheet, sheet.activeCell().row);
    struct Reach {
        int row;
        int height;  // of the shown rows passed
        bool inside; // the limit was passed before the sheet's end
    };
    const auto walk = [&](int from, int limit) {
        Reach reach{from, 0, false};
        for (int row = from; row >= 1 && row <= last; row += direction) {
            if (sheet.rowHidden(row) || sheet.rowHeight(row) == 0)
                continue;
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
        reach = walk(sheet.activeCell().row, page - reach.height);
    }
    sheet.setSelection(sheet::Range::cell(reach.row, col));
}

// ---------------------------------------------------------------- across tasks

void Poste::MoveWard(bool backward)
{
    if (startup::G().WindowsDisabled)
        return;
    const QTreeWidgetItem* item = catalog_->currentItem();
    int position = item ? tasks::NodePosition(item->data(0, Qt::UserRole).toString()) : 0;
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
    if (index < 0 || !node || !items_[std::size_t(index)]) {
        GiveFocusTOActiveControl();
        return;
    }
    catalog_->setCurrentItem(items_[std::size_t(index)]);
    if (TheWhereAmIString == QLatin1String("M"))
        minute_->SwitchMinuteTo(node->key, false);
    else
        MenuStrip(QStringLiteral("M"));
    GiveFocusTOActiveControl();
}

} // namespace estimatewindow
