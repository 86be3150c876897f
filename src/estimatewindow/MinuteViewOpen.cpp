// The estimate window's minute as it opens and around a save: the cursor of
// an opened minute, the task's error flag and the save bracket.
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteViewSetup.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

using namespace detail;

int Poste::FirstShownMinuteColumn() const
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int last = std::max(sheet.lastCol(), minute::FirstFieldColumn);
    for (int col = minute::FirstFieldColumn; col <= last; ++col)
        if (!sheet.colHidden(col) && sheet.colWidth(col) > 0)
            return col;
    return last;
}

void Poste::PlaceMinuteCursorAtOpen()
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int column = Minute.ColumnAtClose >= minute::FirstFieldColumn && Minute.ColumnAtClose <= sheet.lastCol()
                           ? Minute.ColumnAtClose
                           : FirstShownMinuteColumn();
    int row = 1;
    while (row < sheet.lastRow() && sheet.text(row, minute::TaskKeyColumn).isEmpty())
        ++row;
    if (sheet.text(row, minute::TaskKeyColumn).isEmpty())
        row = 1;
    Quietly([&] {
        sheet.setTopLeft(1, sheet.leftCol());
        sheet.setSelection(sheet::Range::cell(row, column));
    });
    Quietly([&] { SeekMinuteLineOfRow(row); });
}

bool Poste::TaskDataIsWrong(const QString& key)
{
    bool wrong = false;
    Quietly([&] {
        dao::Recordset task = WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRDataIsWrong FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
        wrong = !task.EOF_() && task(0).Value().toBool();
    });
    return wrong;
}

void Poste::SaveRestoreSSHContext(bool saveContext)
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    if (saveContext) {
        const bool shown = panel2_->isVisible();
        Minute.SavedMinuteRow = shown ? sheet.activeCell().row : 1;
        Minute.SavedMinuteColumn = shown ? sheet.activeCell().col : minute::FirstFieldColumn;
        CloseTheTask(false, true);
        // The pending undo point is part of what is saved.
        CommitAndBeginTrans(-1, QString());
        minute::CloseMinuteForQuit(Minute);
        Minute.TableRecordset = {};
        Pump();
        return;
    }
    Quietly([&] { minute::OpenMinuteRecordsets(WPRObject, Minute); });
    if (TheWhereAmIString == QLatin1String("M")) {
        // The line shown on the kept row, else the open task's first line.
        bool found = false;
        Quietly([&] { found = SeekMinuteLineOfRow(Minute.SavedMinuteRow); });
        if (!found)
            Quietly([&] { Minute.MinuteRecordset.Seek("<=", {Minute.TaskCurrentlyOpen, 1}); });
        Quietly([&] { sheet.setActiveCell(sheet.activeCell().row, Minute.SavedMinuteColumn); });
        if (views_[2]->isEditing())
            views_[2]->abandonEdit();
        GiveFocusTOActiveControl();
    }
    Pump();
}

} // namespace estimatewindow
