// The estimate window's bookmarks: the tools and the toolbar box wired to the
// bookmark procedures of the task folder.
#include "estimatewindow/BookmarksPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/nomenclature/NomenclatureEditing.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <algorithm>

namespace estimatewindow {

using namespace detail;

namespace {

constexpr int BookmarkReachDelayMs = 250;

toolbar::Tool* BookmarkBox()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    return bar ? bar->tool(QStringLiteral("ID_Bookmark")) : nullptr;
}

// A sheet scrolled so far down that its rows leave the view (`height` twips)
// partly empty: the top row goes back up until the rows down to the last fill it.
void FillViewDownToLastRow(sheet::Sheet& sheet, int height)
{
    // At least row 1 even when the sheet has no used row, and not beyond the rows the sheet has.
    const int last = std::min(sheet.rowCount(), std::max(1, sheet.lastRow()));
    const int zoom = std::max(1, sheet.zoom());
    // Row heights are in twips at 100 %, so they are scaled by the zoom before they are compared
    // with the view: 300 twips at 150 % take 450.
    const auto shownHeight = [&](int row) { return sheet.rowHeight(row) * zoom / 100; };
    int shown = 0;
    for (int row = sheet.topRow(); row <= last && shown < height; ++row)
        shown += shownHeight(row);
    if (shown >= height)
        return;
    // Adds rows upwards from the last one until they cover the height. With rows of 300 twips and
    // a height of 1000 the sum goes 300, 600, 900, 1200, so the top becomes last - 3. Row 1 ends
    // the climb when the whole sheet is shorter than the view.
    int top = last;
    for (int sum = shownHeight(last); top > 1 && sum < height;)
        sum += shownHeight(--top);
    sheet.setTopLeft(top, sheet.leftCol());
}

} // namespace

BookmarksPart::BookmarksPart(EstimateSession& session, calc::MinuteSheetHost& minuteSheet,
                             QWidget* frame)
    : QObject(frame), Timer12(this), session_(session), minuteSheet_(minuteSheet), frame_(frame)
{
}

// To be called once, before the first ReachBookmarkLater: the timer has no effect until it is
// connected here, and a second call would connect it twice.
void BookmarksPart::ConnectBookmarks()
{
    Timer12.setSingleShot(true);
    Timer12.setInterval(BookmarkReachDelayMs);
    connect(&Timer12, &QTimer::timeout, this, [this] { Timer12_Timer(); });
}

void BookmarksPart::FillTheBookmarkBox()
{
    tasks::FillTheBookmarkBox(session_.Options.Bookmarks, BookmarkBox());
}

void BookmarksPart::AddBookmark()
{
    tasks::AddBookmark(*this, BookmarkBox());
}

void BookmarksPart::RemoveZeBookmark()
{
    tasks::RemoveBookmark dialog(session_.Options.Bookmarks, BookmarkBox(), frame_);
    database::RunModal(dialog);
    session_.Window->GiveFocusTOActiveControl();
}

void BookmarksPart::ReachBookmarkLater(int index)
{
    // A second choice within the delay replaces the index and restarts the timer, so only the last
    // chosen entry is reached.
    TheBMKToReach = index;
    Timer12.start();
}

void BookmarksPart::Timer12_Timer()
{
    // The estimate windows stay disabled while the bookmark is being reached. ShowBookmarkedLine
    // enables them earlier when it finds the line, and the call below covers the cases where it
    // does not.
    startup::EnableEstimateWindows(false);
    Timer12.stop();
    tasks::ReachBookmark(*this, TheBMKToReach, BookmarkBox());
    startup::EnableEstimateWindows(true);
    session_.Window->GiveFocusTOActiveControl();
}






QString BookmarksPart::BookmarkDescription() const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int column = session_.Minute.Map.GetTheColFromField(minute::SlotDescription);
    // Empty when the minute sheet shows no description column.
    return column > 0 ? sheet.text(sheet.activeCell().row, column) : QString();
}

std::pair<QString, int> BookmarksPart::OpenBookmarkedTask()
{
    // The task is opened first, and the key and line number are read from the active row only
    // afterwards, since opening may change the sheet.
    nomview::OpenTaskOfCurrentLine(*session_.Window);
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    return {sheet.text(row, minute::TaskKeyColumn), int(sheet.number(row, minute::LineNumberSheetColumn))};
}

void BookmarksPart::ShowBookmarkedLine(const QString& task, int line)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int column = sheet.activeCell().col;
    const int leftColumn = sheet.leftCol();
    sheet::SheetView* view = session_.Window->F1Book1(2);
    // Painting is off while the sheet is searched, bound again and selected, so the steps in
    // between do not show.
    view->setRepaint(false);
    int row = SearchRowOfLine(sheet, task, line);
    const bool alreadyShown = row > 0;
    if (!alreadyShown) {
        // The line belongs to a task the sheet does not show: the sheet shows it.
        calc::MinutePosition position = minute::MinuteViewOf(*session_.Window).KeptMinutePosition();
        // The line to select is looked up after the rebind, so the kept position goes in without
        // its own line selection.
        position.SelectLines = false;
        calc::RebindMinuteRestoringPosition(minuteSheet_, position, task);
        // The rebind replaced the rows, so the earlier result no longer holds. The row can still
        // be 0 if the line no longer exists, and then the selection is left as it is.
        row = SearchRowOfLine(sheet, task, line);
    }
    if (row > 0) {
        startup::EnableEstimateWindows(true);
        sheet.setSelection(sheet::Range::cell(row, column));
    }
    view->setRepaint(true);
    // Puts back the left column read at the start, which the rebind or the new selection may have
    // moved.
    sheet.setTopLeft(sheet.topRow(), leftColumn);
    view->ShowActiveCell();
    // Last: scrolling the active cell into view may leave the rows short of the view's bottom.
    if (alreadyShown && row > 0)
        FillViewDownToLastRow(sheet, view->Height());
    nomview::OpenTaskOfCurrentLine(*session_.Window);
}

} // namespace estimatewindow
