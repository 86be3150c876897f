// The estimate window's bookmarks: the tools and the toolbar box wired to the
// bookmark procedures of the task folder.
#include "estimate/window/Poste.h"

#include "database/DirectoryFiles.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/window/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

namespace estimatewindow {

using namespace detail;

namespace {

constexpr int BookmarkReachDelayMs = 250;

// Null when there is no main toolbar; the callers hand the result on to the task procedures
// without testing it.
toolbar::Tool* BookmarkBox()
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    return bar ? bar->tool(QStringLiteral("ID_Bookmark")) : nullptr;
}

} // namespace

// Single shot, so one start gives one jump. It has to run before the first ReachBookmarkLater,
// whose start would otherwise have neither the delay nor a handler.
void Poste::ConnectBookmarks()
{
    Timer12.setSingleShot(true);
    Timer12.setInterval(BookmarkReachDelayMs);
    connect(&Timer12, &QTimer::timeout, this, [this] { Timer12_Timer(); });
}

void Poste::FillTheBookmarkBox()
{
    tasks::FillTheBookmarkBox(Options.Bookmarks, BookmarkBox());
}

void Poste::AddBookmark()
{
    tasks::AddBookmark(*this, BookmarkBox());
}

void Poste::RemoveZeBookmark()
{
    tasks::RemoveBookmark dialog(Options.Bookmarks, BookmarkBox(), this);
    database::RunModal(dialog);
    GiveFocusTOActiveControl();
}

// A new call overwrites the index and restarts the 250 ms: choices at 0 ms and 100 ms give one
// jump, to the second bookmark, at about 350 ms.
void Poste::ReachBookmarkLater(int index)
{
    TheBMKToReach = index;
    Timer12.start();
}

void Poste::Timer12_Timer()
{
    startup::EnableEstimateWindows(false);
    Timer12.stop();
    tasks::ReachBookmark(*this, TheBMKToReach, BookmarkBox());
    startup::EnableEstimateWindows(true);
    GiveFocusTOActiveControl();
}

// A column of 0 or less means the description has no place on the sheet, and the result is then an
// empty string.
QString Poste::BookmarkDescription() const
{
    const sheet::Sheet& sheet = books_[2]->sheet(1);
    const int column = Minute.Map.GetTheColFromField(minute::SlotDescription);
    return column > 0 ? sheet.text(sheet.activeCell().row, column) : QString();
}

// The task of the cursor's line is opened first; the key and line number returned are the pair
// ShowBookmarkedLine searches for.
std::pair<QString, int> Poste::OpenBookmarkedTask()
{
    OpenTaskOfCurrentLine();
    const sheet::Sheet& sheet = books_[2]->sheet(1);
    const int row = sheet.activeCell().row;
    return {sheet.text(row, minute::TaskKeyColumn), int(sheet.number(row, minute::LineNumberSheetColumn))};
}

void Poste::ShowBookmarkedLine(const QString& task, int line)
{
    sheet::Sheet& sheet = books_[2]->sheet(1);
    // The column and the horizontal scroll are kept because a bookmark names only a line: the jump
    // changes the row alone.
    const int column = sheet.activeCell().col;
    const int leftColumn = sheet.leftCol();
    views_[2]->setRepaint(false);
    int row = SearchRowOfLine(sheet, task, line);
    if (row == 0) {
        // The line belongs to a task the sheet does not show: the sheet shows it.
        calc::MinutePosition position = KeptMinutePosition();
        position.SelectLines = false;
        calc::RebindMinuteRestoringPosition(*this, position, task);
        row = SearchRowOfLine(sheet, task, line);
    }
    if (row > 0) {
        // Enabled before the selection moves, since the jump may come from Timer12_Timer, which
        // disables the windows.
        startup::EnableEstimateWindows(true);
        sheet.setSelection(sheet::Range::cell(row, column));
    }
    views_[2]->setRepaint(true);
    // The selection may have scrolled the sheet: its new top row stays, the left column goes back
    // to where the user had it.
    sheet.setTopLeft(sheet.topRow(), leftColumn);
    views_[2]->ShowActiveCell();
    OpenTaskOfCurrentLine();
}

} // namespace estimatewindow
