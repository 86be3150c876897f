// The estimate window's services on the lines of the open minute: its last
// line, the clone recordset, its totals, the block of lines around the active
// row and the first minute of the estimate.
#include "estimatewindow/MinuteViewPart.h"

#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <QTreeWidget>

namespace estimatewindow {

using startup::G;
using namespace detail;

void MinuteViewPart::SetLastLineInMinute()
{
    dao::Recordset& table = session_.Minute.TableRecordset;
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    QByteArray bookmark;
    qint32 last = 0;
    const int failure = dao::ErrorNumberOf([&] {
        bookmark = table.Bookmark();
        table.Seek("<=", {key, minute::LineNumberBound});
        last = table("LineNumber").Value().toInt();
    });
    if (failure != 0)
        return;
    session_.Minute.LastLineInMinute = last;
    Quietly([&] { table.setBookmark(bookmark); });
}

void MinuteViewPart::AssignCloneRecordset()
{
    Quietly([&] { session_.Minute.MCloneRecordset.setBookmark(session_.Minute.MinuteRecordset.Bookmark()); });
    Pump();
}

void MinuteViewPart::GetSummDataForWPR(double& total, bool& inError, QString& key) const
{
    total = session_.Minute.PxTotalFo + session_.Minute.PxTotalMo;
    inError = session_.Minute.MinuteInErrorCalc;
    key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
}

QString MinuteViewPart::GetFirstMinuteInDevis()
{
    // In screen order, the first task after the root whose next task is not one of its sub-tasks.
    for (int position = 1; session_.Tree.node(position); ++position) {
        if (session_.Tree.hasChildren(position))
            continue;
        const int index = session_.Tree.indexOf(position);
        if (index >= 0 && session_.items_[std::size_t(index)])
            Frame().Catalog()->setCurrentItem(session_.items_[std::size_t(index)]);
        Pump();
        return session_.Tree.node(position)->key;
    }
    return {};
}

void MinuteViewPart::SelectAllMinute()
{
    ResetMinuteSelection();
    session_.Minute.FirstSelLine = session_.Minute.LastSelLine = 0;
    if (!SetTheMinuteRecordset(false)) {
        AssignSelLines();
        GiveFocusTOActiveControl();
        return;
    }
    AssignSelLines();
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    const auto isGap = [&](int row) { return sheet.text(row, minute::TaskKeyColumn).trimmed().isEmpty(); };
    int first = at.row;
    while (first > 1 && !isGap(first - 1))
        --first;
    int last = at.row;
    while (last < sheet.rowCount() && !isGap(last + 1))
        ++last;
    sheet.setSelection(sheet::Range::rows(first, last));
    sheet.setActiveCell(at.row, at.col);
}

} // namespace estimatewindow
