// The minute's current line following the cursor of the minute sheet.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// Keeps the open task in step with the cursor of the minute sheet, and the estimate sheet in step
// with the open task. A cursor move is turned into a task key and line number, which are looked up
// in the minute's recordset; a task other than the open one is then switched to. The estimate side
// finds the task's row by its key and selects the matching row of whichever sheet is showing. Both
// methods work only while the window's location string is "M".
constexpr int FollowedTaskFirstRow = 3;

// The task-sheet row of a task, by its key in column J; 0 when a row without a key comes first.
int TaskSheetRowOfKey(const sheet::Sheet& tasks, const QString& key)
{
    for (int row = FollowedTaskFirstRow; row <= sheet::MaxRows; ++row) {
        const QString text = tasks.text(row, bordereau::columns::ColJ);
        if (text == key)
            return row;
        if (text.trimmed().isEmpty())
            return 0;
    }
    return 0;
}

} // namespace

void MinuteViewPart::FollowMinuteSelection()
{
    // Stopping the timer first means one run per start, even when a check below returns early.
    mTimer2_.stop();
    if (session_.Window->TheWhereAmIString != QLatin1String("M"))
        return;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (at.row < 2)
        return;
    // A row closed by a thin border (a total row) stands for the line above it.
    const bool closing = sheet.format(at.row, at.col).borders.bottom.style == sheet::LineStyle::Thin;
    // With the cursor on a thin-bordered row 12, the key and line number are read from row 11.
    const int lineRow = closing ? at.row - 1 : at.row;
    QString key = sheet.text(lineRow, minute::TaskKeyColumn);
    const double line = sheet.number(lineRow, minute::LineNumberSheetColumn);
    // Between two tasks: the header line of the task below.
    for (int row = at.row + 1; key.isEmpty() && row <= sheet.lastRow(); ++row)
        key = sheet.text(row, minute::TaskKeyColumn);
    // A key of the wrong length or a number outside 0 up to the bound cannot name a minute line,
    // so the cursor is ignored without a message.
    if (key.size() != minute::TaskKeyLength || line < 0 || line >= minute::LineNumberBound)
        return;
    QByteArray bookmark;
    // The position is kept because a Seek without a match loses the current record; it is put back
    // below.
    Quietly([&] { bookmark = session_.Minute.MinuteRecordset.Bookmark(); });
    bool found = false;
    Quietly([&] {
        session_.Minute.MinuteRecordset.Seek("=", {key, int(line)});
        found = !session_.Minute.MinuteRecordset.NoMatch();
    });
    if (!found) {
        ui::MsgBox(Text(3468) + CR + CR + Text(2566), ui::vbCritical, QString());
        Quietly([&] { session_.Minute.MinuteRecordset.setBookmark(bookmark); });
        return;
    }
    const QString openKey = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    // Moving from one line to another of the same open task changes neither comparison, so the
    // switch is skipped.
    if (key != session_.Minute.LastFollowedTaskKey || key != openKey) {
        SwitchOpenTaskTo(key);
        ShowOpenTaskOnEstimateSheet();
    }
    session_.Minute.LastFollowedTaskKey = key;
}

void MinuteViewPart::ShowOpenTaskOnEstimateSheet()
{
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    if (session_.Window->TheWhereAmIString != QLatin1String("M") || key == minute::HatMinuteKey)
        return;
    sheet::Workbook& book = Frame().EstimateBook();
    const sheet::Sheet& tasks = book.sheet(EstimateTaskSheet);
    const int taskRow = TaskSheetRowOfKey(tasks, key);
    if (taskRow == 0) {
        ui::MsgBox(Text(993), ui::vbCritical);
        return;
    }
    // The task sheet uses the found row itself; another current sheet uses the row number held in
    // column L of that row. If task row 8 holds 41 there, row 41 is selected, and a value below 1
    // selects nothing.
    const int row = book.currentSheet() == EstimateTaskSheet
                        ? taskRow
                        : int(tasks.number(taskRow, bordereau::columns::ColL)); // its bordereau row
    if (row < 1)
        return;
    // The earlier repaint state is restored, not simply turned on, so a caller that had it off
    // keeps it off.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    sheet::Sheet& shown = book.current();
    shown.setSelection(sheet::Range::cell(row, shown.activeCell().col));
    book.setRepaint(repaint);
}

} // namespace estimatewindow
