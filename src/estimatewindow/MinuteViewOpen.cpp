// The estimate window's minute as it opens and around a save: the cursor of
// an opened minute, the task's error flag and the save bracket.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteViewSetup.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

using namespace detail;

int MinuteViewPart::FirstShownMinuteColumn() const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // The larger of the two bounds lets the loop run at least once, so the result is never left of
    // FirstFieldColumn.
    const int last = std::max(sheet.lastCol(), minute::FirstFieldColumn);
    for (int col = minute::FirstFieldColumn; col <= last; ++col)
        if (!sheet.colHidden(col) && sheet.colWidth(col) > 0)
            return col;
    return last;
}

void MinuteViewPart::PlaceMinuteCursorAtOpen()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // The column of the last close counts only while it lies between FirstFieldColumn and this
    // sheet's last column; a column beyond a now narrower sheet gives way to the first shown one.
    const int column =
        session_.Minute.ColumnAtClose >= minute::FirstFieldColumn && session_.Minute.ColumnAtClose <= sheet.lastCol()
            ? session_.Minute.ColumnAtClose
            : FirstShownMinuteColumn();
    int row = 1;
    while (row < sheet.lastRow() && sheet.text(row, minute::TaskKeyColumn).isEmpty())
        ++row;
    // The loop stops on the last row without having tested it, so it is tested here; a sheet with
    // no task key at all falls back to row 1.
    if (sheet.text(row, minute::TaskKeyColumn).isEmpty())
        row = 1;
    Quietly([&] {
        sheet.setTopLeft(1, sheet.leftCol());
        sheet.setSelection(sheet::Range::cell(row, column));
    });
    // The minute recordset follows the cursor, so the current record is the line of the chosen
    // row.
    Quietly([&] { SeekMinuteLineOfRow(row); });
}

bool MinuteViewPart::TaskDataIsWrong(const QString& key)
{
    bool wrong = false;
    Quietly([&] {
        dao::Recordset task = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRDataIsWrong FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
        // A key without a record answers false; EOF is tested first because no field can be read
        // without a current record.
        wrong = !task.EOF_() && task(0).Value().toBool();
    });
    return wrong;
}

void MinuteViewPart::SaveRestoreSSHContext(bool saveContext)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (view_->isEditing())
        view_->abandonEdit();
    if (saveContext) {
        // A hidden panel has no cursor worth keeping: row 1 and the first field column stand in
        // for it.
        const bool shown = panel_->isVisible();
        session_.Minute.SavedMinuteRow = shown ? sheet.activeCell().row : 1;
        session_.Minute.SavedMinuteColumn = shown ? sheet.activeCell().col : minute::FirstFieldColumn;
        // The totals are written while the recordsets are still open. Passing false keeps the open
        // task, which the restoring call needs for its fallback seek.
        CloseTheTask(false, true);
        // The pending undo point is part of what is saved.
        CommitAndBeginTrans(-1, QString());
        minute::CloseMinuteForQuit(session_.Minute);
        session_.Minute.TableRecordset = {};
        Pump();
        return;
    }
    // The recordsets are reopened in whichever view is shown; the line and column are put back in
    // view M only.
    Quietly([&] { minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute); });
    if (session_.Window->TheWhereAmIString == QLatin1String("M")) {
        // The line shown on the kept row, else the open task's first line.
        bool found = false;
        Quietly([&] { found = SeekMinuteLineOfRow(session_.Minute.SavedMinuteRow); });
        if (!found)
            Quietly([&] { session_.Minute.MinuteRecordset.Seek("<=", {session_.Minute.TaskCurrentlyOpen, 1}); });
        Quietly([&] { sheet.setActiveCell(sheet.activeCell().row, session_.Minute.SavedMinuteColumn); });
        if (view_->isEditing())
            view_->abandonEdit();
        GiveFocusTOActiveControl();
    }
    Pump();
}

} // namespace estimatewindow
