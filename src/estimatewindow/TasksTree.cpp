// The estimate window's task tree and the task records behind it.
#include "estimatewindow/TasksPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/tasks/MinuteResults.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/SelectTree.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimatewindow/CellToolsService.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/SheetLayoutService.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <algorithm>

#include <QTreeWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>

#include <utility>
#include <vector>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// ---------------------------------------------------------------- tree

namespace {

// Answers the position held in the node's key, or -1 for a null item. The same number addresses
// the task's record through WPRPosOnScreen and its row on the task sheet, which is position + 3.
int ItemPosition(const QTreeWidgetItem* item)
{
    return item ? tasks::NodePosition(item->data(0, tasks::NodeKeyRole).toString()) : -1;
}

// Shows a branch opened or closed: the f-th node (the node itself after a full
// fill, f the position of the branch's first child) takes its open or closed
// image for when it is selected. Answers f, -1 for an item without children.
int ShowBranchImages(const std::vector<QTreeWidgetItem*>& items, QTreeWidgetItem* item, bool expand)
{
    // Positions run in display order, so a branch comes just before its first child. For a branch
    // at position 4 whose first child is 5, f is 5 and items[4] is the branch itself.
    const int f = item->childCount() > 0 ? ItemPosition(item->child(0)) : -1;
    if (f >= 1 && size_t(f) <= items.size() && items[size_t(f - 1)]) {
        QTreeWidgetItem* node = items[size_t(f - 1)];
        const int selected = node->data(0, tasks::SelectedImageRole).toInt();
        // The image numbers come in closed and open pairs, and an image outside them stays as it
        // is. The comparison uses the value read before the loop, so opening turns 1 into 2 once,
        // and a branch already showing 2 matches nothing.
        for (const auto& [closed, open] : {std::pair{1, 2}, std::pair{11, 12}, std::pair{15, 16}})
            if (selected == (expand ? closed : open))
                node->setData(0, tasks::SelectedImageRole, expand ? open : closed);
        tasks::ShowNodeImage(node);
    }
    // The clicked item is redrawn as well, because the node found through f is the same item only
    // when the list holds the full tree, and an f outside the list skips the block above.
    tasks::ShowNodeImage(item);
    return f;
}

} // namespace

// Stores the session, frame and widgets without connecting anything. ConnectCatalog must run
// before tree events are handled, since it creates the tip label that CatalogEvent and HideTreeTip
// use. As a QObject child of the frame, the part is deleted with it at the latest.
TasksPart::TasksPart(EstimateSession& session, WindowFrame& windowFrame, QWidget* frame,
                     const TasksWidgets& widgets)
    : QObject(frame), session_(session), windowFrame_(windowFrame), frame_(frame),
      catalog_(widgets.catalog), items_(widgets.items), views_(widgets.views), panel5_(widgets.panel5),
      panel2_(widgets.panel2), panel3_(widgets.panel3), frame1_(widgets.frame1), frame5_(widgets.frame5),
      frame4_(widgets.frame4), label2_(widgets.label2), label3_(widgets.label3)
{
}

// Chooses between two message forms. A failure that is not a database error and carries character
// 1 in its text is shown as it stands, with a critical icon. Any other failure gets the general
// wording with an error number.
TasksPart::FailureMessage TasksPart::TreeFillFailureMessage(const std::exception& error)
{
    const auto* daoError = dynamic_cast<const dao::Error*>(&error);
    // The root repair's text comes with the failure itself.
    if (!daoError && QString::fromStdString(error.what()).contains(QChar(1)))
        return {DescribeFailure(error), ui::vbCritical, Text(2440)};
    // An error that does not come from the database has no number and is shown as 0. The number is
    // padded to six digits, so 91 reads 000091.
    const int number = daoError ? daoError->Number() : 0;
    return {Text(6577) + CR + Text(4032) + CR + Text(4356) + CR + CR + Text(2538) + QLatin1Char(' ') +
                QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) + CR + DescribeFailure(error),
            ui::vbExclamation, QString()};
}

// Builds the tip label and wires the tree. Clicks, expansion and current item changes arrive as
// signals, while presses, moves, focus and leave events arrive through the event filter and
// CatalogEvent.
void TasksPart::ConnectCatalog()
{
    session_.mText2_ = new QLabel(frame_);
    session_.mText2_->setFrameShape(QFrame::Box);
    session_.mText2_->setWordWrap(true);
    session_.mText2_->setAutoFillBackground(true);
    session_.mText2_->setBackgroundRole(QPalette::ToolTipBase);
    session_.mText2_->setForegroundRole(QPalette::ToolTipText);
    // The tip must not take the keyboard focus from the tree or the sheet when it appears.
    session_.mText2_->setFocusPolicy(Qt::NoFocus);
    session_.mText2_->hide();
    // A single shot of 500 ms that Catalog_MouseMove starts again on each move over a node, so the
    // tip appears once the pointer has rested for half a second.
    mTimer1_.setSingleShot(true);
    mTimer1_.setInterval(500);
    connect(&mTimer1_, &QTimer::timeout, this, [this] { MTimer1_Timer(); });
    // Without tracking, Qt sends move events only while a button is held, and the tip would not
    // follow a free pointer.
    catalog_->viewport()->setMouseTracking(true);
    // The filter object is the frame and not this part, so the frame's eventFilter is what Qt
    // calls for these widgets.
    for (QObject* watched : CatalogEventSources())
        watched->installEventFilter(frame_);
    connect(catalog_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Catalog_NodeClick(item); });
    connect(catalog_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Catalog_Expand(item, true); });
    connect(catalog_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { Catalog_Expand(item, false); });
    // A change of current item made by program only redraws the two nodes. The task is read here
    // only after a key press, since mouse clicks arrive through itemClicked and would otherwise
    // read it twice.
    connect(catalog_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                tasks::ShowNodeImage(previous);
                tasks::ShowNodeImage(current);
                if (treeKeyPending_ && current) {
                    // Cleared before the read, because reading may change the current item again
                    // and would then start a second read from here.
                    treeKeyPending_ = false;
                    Catalog_NodeClick(current);
                }
            });
}

// Lists the objects whose events CatalogEvent tells apart by pointer. The tip label is among them,
// so it must exist before this is called. A widget added here also needs a branch in CatalogEvent.
std::vector<QObject*> TasksPart::CatalogEventSources() const
{
    std::vector<QObject*> sources = {catalog_, catalog_->viewport(), session_.mText2_, frame1_, frame5_};
    sources.insert(sources.end(), views_.begin(), views_.end());
    return sources;
}

void TasksPart::CatalogEvent(QObject* watched, QEvent* event)
{
    // Leave events are tested first because both the viewport and the tip have branches of their
    // own below, which would take the event and not look at where the pointer went.
    if (event->type() == QEvent::Leave && (watched == catalog_->viewport() || watched == session_.mText2_)) {
        // The box may lie over the tree: passing between them keeps it.
        const QPoint pointer = QCursor::pos();
        const auto over = [&pointer](const QWidget* widget) {
            return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(pointer));
        };
        if (!over(catalog_->viewport()) && !over(session_.mText2_))
            HideTreeTip();
    } else if (watched == session_.mText2_) {
        if (event->type() == QEvent::MouseButtonPress)
            HideTreeTip();
    } else if (watched == catalog_->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress: Catalog_MouseDown(mouse->button(), mouse->position().toPoint()); break;
        case QEvent::MouseButtonRelease: Catalog_MouseUp(); break;
        case QEvent::MouseMove: Catalog_MouseMove(mouse->buttons(), mouse->position().toPoint()); break;
        default: break;
        }
    } else if (watched == catalog_) {
        if (event->type() == QEvent::FocusIn) {
            Catalog_GotFocus();
        } else if (event->type() == QEvent::KeyPress) {
            // A key that moves the selection reads the task like a click.
            treeKeyPending_ = true;
            // The filter sees the key before the tree does, so the tree moves its selection within
            // the same dispatch and finds the flag set. The zero timer then drops the flag, so a
            // key that moves nothing cannot make a later change by program read a task.
            QTimer::singleShot(0, this, [this] { treeKeyPending_ = false; });
        }
    } else if (watched == frame1_ || watched == frame5_) {
        if (event->type() == QEvent::MouseButtonDblClick)
            Frame3_DblClick();
    } else if (const auto view = std::find(views_.begin(), views_.end(), watched); view != views_.end()) {
        // The offset within views_ is the sheet number the format tools expect, so the order of
        // views_ matters: 0 is the estimate book, 1 the view used in \"E\" and 2 the minute view.
        if (event->type() == QEvent::FocusIn)
            FormatToolsOf(*session_.Window).F1Book1_GotFocus(int(view - views_.begin()));
        else if (event->type() == QEvent::FocusOut)
            FormatToolsOf(*session_.Window).F1Book1_LostFocus(int(view - views_.begin()));
    }
}

// Refills the tree through TaskRecordset and selects the first node. A failure is reported inside
// the block but only noted there, so the estimate is closed after KeepingPlace has finished with
// the recordset.
void TasksPart::ReloadingTree()
{
    bool failed = false;
    tasks::KeepingPlace(session_.TaskRecordset, [&] {
        try {
            // Filling follows the order of positions on screen, which is also the order that
            // items_ and the position arithmetic in this class depend on.
            session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            windowFrame_.FillTreeOrFail(false);
        } catch (const std::exception& error) {
            const FailureMessage message = TreeFillFailureMessage(error);
            ui::MsgBox(message.text, message.style, message.title);
            failed = true;
            return;
        }
        session_.AlreadyCollapsed = true;
        Quietly([&] { session_.TaskRecordset.MoveFirst(); });
        if (!items_.empty())
            catalog_->setCurrentItem(items_[0]);
    });
    // The records are untouched: the estimate closes with its save question.
    if (failed)
        windowFrame_.CloseByFileCommand();
}

// Like ReloadingTree, but fills from the clone recordset, opens every branch and keeps the tree
// hidden while it does so. On failure the tree is shown again before the message, and the estimate
// closes.
void TasksPart::TraceCatalog(int commentTree)
{
    catalog_->hide();
    try {
        tasks::KeepingPlace(session_.WPRCloneRecordset, [&] {
            session_.WPRCloneRecordset.setIndex(QStringLiteral("ScreenIndex"));
            windowFrame_.FillTreeOrFail(commentTree != 0);
        });
    } catch (const std::exception& error) {
        catalog_->show();
        ui::MsgBox(Text(6755) + CR + CR + DescribeFailure(error), ui::vbCritical, Text(2440));
        windowFrame_.CloseByFileCommand();
        return;
    }
    catalog_->expandAll();
    // Node images depend on whether a branch is open, so they are set in one pass after everything
    // has been expanded.
    tasks::ShowNodeImages(*catalog_);
    catalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Runs after KeepingPlace, so the clone ends on the first record, in step with the first node
    // selected below.
    Quietly([&] { session_.WPRCloneRecordset.MoveFirst(); });
    if (!items_.empty())
        catalog_->setCurrentItem(items_[0]);
    catalog_->show();
}

// Reads the task of the tree's current item. The item passed in is not used, so a caller acting on
// another node must make it current first. In the \"T\" view a click selects without reading.
void TasksPart::Catalog_NodeClick(QTreeWidgetItem*)
{
    if (session_.Window->TheWhereAmIString == QLatin1String("T"))
        return;
    // A cell being typed keeps its text before another task is read.
    for (sheet::SheetView* view : {views_[0], views_[2]})
        if (view->isEditing())
            view->finishEdit();
    // Comes after the edits are finished, since ReadInformation writes into the task's row and may
    // move the active cell.
    ReadInformation(0);
}

// The tree does not keep the focus in the sheet views: \"A\", \"B\" and \"M\" hand it to the
// window's active control and \"E\" to its own view. In \"T\" none of these applies and the tree
// keeps it.
void TasksPart::Catalog_GotFocus()
{
    session_.FormatTools.SheetHadFocusLast = false;
    const QString& view = session_.Window->TheWhereAmIString;
    if (view == QLatin1String("A") || view == QLatin1String("B") || view == QLatin1String("M"))
        session_.Window->GiveFocusTOActiveControl();
    else if (view == QLatin1String("E"))
        Quietly([&] { views_[1]->setFocus(); });
}

void TasksPart::Catalog_MouseUp()
{
    Catalog_GotFocus();
}

void TasksPart::Catalog_MouseDown(Qt::MouseButton button, const QPoint& at)
{
    // Tells the next ReadInformation that the task was picked with the mouse, so it also brings
    // the row into view. It has to be set before the right button branch below, which may read the
    // task at once.
    TreeMouseDownFlag = true;
    const QString& view = session_.Window->TheWhereAmIString;
    const bool reorganising = view == QLatin1String("T");
    const bool minute = view == QLatin1String("M");
    if (button == Qt::RightButton &&
        (reorganising || minute || view == QLatin1String("A") || view == QLatin1String("B"))) {
        // The menu acts on the task under the pointer, read as a click reads it.
        if (QTreeWidgetItem* node = catalog_->itemAt(at); node && node != catalog_->currentItem()) {
            // The item becomes current first because Catalog_NodeClick reads the current item. In
            // the \"T\" view that call returns at once, so only the selection moves.
            catalog_->setCurrentItem(node);
            Catalog_NodeClick(node);
        }
        // The sheet beside the tree waits while the menu is up (none in the reorganise view).
        sheet::SheetView* sheet = reorganising ? nullptr : views_[minute ? 2 : 0];
        if (sheet)
            sheet->setEnabled(false);
        // The tree is disabled too, so the task the menu was opened for stays the current one
        // while a command is chosen.
        catalog_->setEnabled(false);
        if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
            bar->popUpMenu(minute ? QStringLiteral("ID_PopUpEditCatalog") : QStringLiteral("ID_PopUpEditArborescence"),
                           catalog_->viewport()->mapToGlobal(at));
        // Pumped before enabling, so input delivered here still finds the tree and the sheet
        // disabled.
        Pump();
        catalog_->setEnabled(true);
        if (sheet)
            sheet->setEnabled(true);
    }
    // In the reorganise view the node is selected on the press itself, with either button, and no
    // task is read.
    if (reorganising)
        if (QTreeWidgetItem* node = catalog_->itemAt(at))
            catalog_->setCurrentItem(node);
}

// Prepares the tip for the node under the pointer and starts the timer; MTimer1_Timer shows it.
// Nothing happens during a recall or in the reorganise view.
void TasksPart::Catalog_MouseMove(Qt::MouseButtons, const QPoint& at)
{
    if (session_.RunningRecall)
        return;
    if (session_.Window->TheWhereAmIString == QLatin1String("T"))
        return;
    // Node lines count 240 twips high; the tip stands at the top of the pointer's band.
    const int bandTop = ui::PixelsToTwipsY(at.y()) / 240 * 240 + ui::PixelsToTwipsY(catalog_->y());
    // The tip already stands at this line, so it is left alone and not restarted. Positions are
    // compared in pixels because the label stores its place that way.
    if (session_.mText2_->isVisible() && session_.mText2_->y() == ui::TwipsToPixelsY(bandTop)) {
        mTimer1_.stop();
        return;
    }
    // A negative top means that no tip is wanted. The early returns below leave it so, and a timer
    // still running from an earlier move then shows nothing.
    TreeTipTop = -1;
    const QTreeWidgetItem* node = catalog_->itemAt(at);
    if (!node) {
        HideTreeTip();
        return;
    }
    QVariant label;
    QVariant thirdLines;
    try {
        if (session_.WPRMouseRecordset.Index() != QLatin1String("ScreenIndex"))
            session_.WPRMouseRecordset.setIndex(QStringLiteral("ScreenIndex"));
        // WPRMouseRecordset has a cursor of its own, so hovering does not move the record of the
        // task being worked on.
        session_.WPRMouseRecordset.Seek(u">=", {ItemPosition(node), QString()});
        if (session_.WPRMouseRecordset.NoMatch())
            return;
        label = session_.WPRMouseRecordset("WPRLabel").Value();
        thirdLines = session_.WPRMouseRecordset("WPRThirdLines").Value();
    } catch (const dao::Error&) {
        return;
    }
    TreeTipText = label.toString() + QStringLiteral(" - ") + thirdLines.toString();
    // Set only once the text has been read, since MTimer1_Timer takes a top of zero or more as
    // permission to show the tip.
    TreeTipTop = bandTop;
    TreeTipLeft = ui::PixelsToTwipsX(at.x()) + 50;
    mTimer1_.start();
}

void TasksPart::MTimer1_Timer()
{
    mTimer1_.stop();
    if (TreeTipTop < 0)
        return;
    QString text = TreeTipText;
    // The carriage return and the line feed are each replaced, so a CR LF pair becomes two spaces
    // and the text flows as one paragraph.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    session_.mText2_->setText(text);
    // The width is fixed at 4000 twips and the label wraps. A text of 50 characters gets a height
    // of 250 and one of 51 gets 550.
    windowFrame_.Place(session_.mText2_, TreeTipLeft, TreeTipTop, 4000, text.size() > 50 ? 550 : 250);
    session_.mText2_->show();
    // The label shares the frame with other widgets and has to be brought in front of them.
    session_.mText2_->raise();
}

// Stops the timer as well as hiding the label, so a tip still waiting does not appear after the
// pointer has left.
void TasksPart::HideTreeTip()
{
    mTimer1_.stop();
    TreeTipTop = -1;
    session_.mText2_->hide();
    session_.mText2_->clear();
}

// Carries an opened or closed branch over to the task sheet. Images are updated in every case, but
// rows are touched only in the \"A\" view and outside a program's own synchronising.
void TasksPart::Catalog_Expand(QTreeWidgetItem* item, bool expand)
{
    // A leaf (expanded by expandAll) shows the same image either way.
    if (!item || item->childCount() == 0)
        return;
    const int f = ShowBranchImages(items_, item, expand);
    // Nodes expanded or collapsed by program leave the sheet to their caller.
    if (f < 0 || session_.TreeSyncRunning || session_.Window->TheWhereAmIString != QLatin1String("A") ||
        session_.OpeningTask)
        return;
    sheet::Sheet& tasksSheet = windowFrame_.EstimateBook().sheet(1);
    const bool treeShown = catalog_->isVisible();
    if (expand)
        catalog_->hide();
    // Puts the active cell on the first child's row: position f stands on row f + 3. The column is
    // kept, but is at least 1.
    Quietly([&] { tasksSheet.setActiveCell(f + 3, std::max(1, tasksSheet.activeCell().col)); });
    Pump();
    if (!expand)
        session_.NeedToSave = true;
    // Together f and l bound everything below the branch. For a branch at position 4 holding 5 to
    // 9, f is 5 and l is 9.
    const int l = session_.Tree.lastDescendant(ItemPosition(item));
    if (expand) {
        session_.NeedToSave = true;
        session_.AlreadyCollapsed = true;
        catalog_->setVisible(treeShown);
    }
    X_CollapseExpandSpreadSheet(f, l, expand ? -1 : 0);
}

// Shows or hides the rows of a branch, given the positions of its first child and last descendant;
// expand is 0 to hide and anything else to show. New tasks, pasting and tree synchronising handle
// rows themselves, so the call is then ignored.
void TasksPart::X_CollapseExpandSpreadSheet(int firstLineCollapsed, int lastLineCollapsed, int expand)
{
    if (session_.NouvelleTache || session_.NouvelleSousTache || session_.PastingTasks || session_.TreeSyncRunning ||
        session_.Window->TheWhereAmIString != QLatin1String("A"))
        return;
    sheet::Sheet& tasksSheet = windowFrame_.EstimateBook().sheet(1);
    // Row first + 2 is the branch's own row. The active cell moves there first so that it does not
    // stay on a row about to be hidden.
    tasksSheet.setActiveCell(firstLineCollapsed + 2, std::max(1, tasksSheet.activeCell().col));
    Pump();
    if (expand == 0) {
        // For positions 5 to 9 this hides rows 8 to 12 and leaves the branch itself visible on row
        // 7.
        tasksSheet.setRowHidden(firstLineCollapsed + 3, lastLineCollapsed + 3, true);
    } else {
        // Walks the rows from the branch down and shows those whose parent node is open, so that
        // nested branches left closed stay closed on the sheet.
        for (int r = firstLineCollapsed + 2; r <= lastLineCollapsed + 3; ++r) {
            const int position = r - 3;
            const int index = session_.Tree.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size() || !items_[size_t(index)])
                continue;
            QTreeWidgetItem* item = items_[size_t(index)];
            const bool parentOpen = !item->parent() || item->parent()->isExpanded();
            if (parentOpen)
                tasksSheet.setRowHidden(r, r, false);
            // Jumps over the contents of a closed branch. If position 5 is closed and holds 6 and
            // 7, r goes from 8 to 10 and the loop continues with row 11; rows 9 and 10 stay
            // hidden.
            if (item->childCount() > 0 && !item->isExpanded())
                r = session_.Tree.lastDescendant(position) + 3;
        }
    }
    Pump();
    Pump();
    // Forgets the current row so that the selection change below counts as a move, even when the
    // active cell is still on the row it had before.
    session_.CurrentTaskSheetRow = 0;
    F1Book1_SelChange();
    ResetTreePosition(-1, 0);
    views_[0]->viewport()->update();
}

// Opens the whole tree and shows all task rows, with panel5_ as a notice meanwhile.
void TasksPart::DevelopTheTask()
{
    panel5_->setText(Text(2169));
    panel5_->show();
    panel5_->raise();
    panel5_->setFocus();
    Pump();
    // Opening branches normally marks the estimate as changed in Catalog_Expand, but that part is
    // skipped while TreeSyncRunning is set, so it is marked here.
    session_.Window->SetNeedToSave();
    // Refreshing the environment workbook belongs to the environment services.
    session_.TreeSyncRunning = true;
    Quietly([&] {
        for (size_t i = 0; i < items_.size(); ++i) {
            // Expansion ends at the first key starting with FF, so that node and those after it
            // keep their state. Tree.nodes and items_ are read with the same index and must stay
            // parallel.
            if (session_.Tree.nodes[i].key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            if (items_[i] && items_[i]->childCount() > 0)
                items_[i]->setExpanded(true);
        }
    });
    session_.TreeSyncRunning = false;
    const bool bookShown = views_[0]->isVisible();
    views_[0]->hide();
    sheet::Sheet& tasksSheet = windowFrame_.EstimateBook().sheet(1);
    // The lower bound of 3 keeps the range valid when the sheet has no rows past its headings.
    tasksSheet.setRowHidden(3, std::max(3, tasksSheet.lastRow()), false);
    views_[0]->setVisible(bookShown);
    panel5_->hide();
}

// Works in the opposite direction to Catalog_Expand: the hidden rows of the task sheet decide
// which branches are closed. Outside the \"A\" view it does nothing unless makeSheet1 is set, in
// which case it switches the book to sheet 1.
void TasksPart::SyncTreeWithHiddenRows(int makeSheet1, int expandAll)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const bool repainting = book.repaint();
    book.setRepaint(false);
    if (makeSheet1 == 0 && session_.Window->TheWhereAmIString != QLatin1String("A")) {
        book.setRepaint(repainting);
        return;
    }
    if (book.currentSheet() != 1)
        book.setCurrentSheet(1);
    book.setRepaint(repainting);
    const bool visible = catalog_->isVisible();
    catalog_->setUpdatesEnabled(false);
    // Branches closed below raise the collapse signal; the flag stops Catalog_Expand from hiding
    // rows on the very sheet being read.
    session_.TreeSyncRunning = true;
    const sheet::Sheet& tasksSheet = book.sheet(1);
    try {
        if (expandAll) {
            // One layout of the whole tree; the branches it opens show it as if opened one by one.
            std::vector<QTreeWidgetItem*> opened;
            for (auto item = items_.rbegin(); item != items_.rend(); ++item)
                if (*item && (*item)->childCount() > 0 && !(*item)->isExpanded())
                    opened.push_back(*item);
            catalog_->expandAll();
            for (QTreeWidgetItem* item : opened)
                ShowBranchImages(items_, item, true);
        }
        // Goes backwards so that children are seen before their parent. With hidden leaves on rows
        // 8 and 9 under a branch on row 7, the leaves set the mark and the branch closes. The mark
        // then takes the state of row 7, so a hidden branch closes its own parent in turn.
        bool hiddenBelow = false;
        for (int i = int(items_.size()) - 1; i >= 0; --i) {
            QTreeWidgetItem* item = items_[size_t(i)];
            if (!item)
                continue;
            const int row = session_.Tree.nodes.at(size_t(i)).position + 3;
            if (item->childCount() > 0) {
                if (hiddenBelow)
                    item->setExpanded(false);
                hiddenBelow = tasksSheet.rowHidden(row);
            } else if (tasksSheet.rowHidden(row)) {
                hiddenBelow = true;
            }
        }
    } catch (const std::exception& error) {
        ui::MsgBox(RepairFailureText(error), ui::vbOKOnly);
    }
    // Reset after the catch, so a failure while reading the rows does not leave the tree cut off
    // from the sheet.
    session_.TreeSyncRunning = false;
    catalog_->setUpdatesEnabled(true);
    // isVisible answers false for any child of a hidden frame, so when the frame is hidden the old
    // state is unknown and the tree is marked to show.
    catalog_->setVisible(visible || !frame_->isVisible());
    const bool running = session_.TreeRepositionRunning;
    // Lifted for this call, since ResetTreePosition returns at once while the flag is set; the
    // caller's value is put back afterwards.
    session_.TreeRepositionRunning = false;
    ResetTreePosition(-1, 0);
    session_.TreeRepositionRunning = running;
}

// Brings the tree, task record and sheet row to the same task. A forceChange of -1 seeks again
// even if the row has not changed. A passAway of -1 takes the position from the remembered rows
// and not from the active cell.
void TasksPart::ResetTreePosition(int forceChange, int passAway)
{
    if (session_.TreeRepositionRunning || !session_.isOpen())
        return;
    // Moving the current cell below can raise a selection change, which calls this method again;
    // the flag ends that inner call. Every early return must therefore clear it.
    session_.TreeRepositionRunning = true;
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const sheet::Sheet& tasksSheet = book.sheet(1);
    const sheet::Sheet& bordereau = book.sheet(2);
    const int bordereauColumn = book.current().activeCell().col < 3 ? 13 : 12;
    bool changed = false;
    // Finds the task a bordereau row belongs to: goes up to the nearest row with text in column 10
    // and takes the position from its column 11. Started on row 12 with text on row 9, it answers
    // column 11 of row 9; with none down to row 3, -1.
    auto fromBordereau = [&](int start) {
        for (int r = start; r >= 3; --r)
            if (!bordereau.text(r, 10).trimmed().isEmpty())
                return int(bordereau.number(r, 11));
        return -1;
    };
    if (passAway == -1) {
        if (book.currentSheet() == 2)
            session_.CurrentTaskPosition = std::max(0, fromBordereau(session_.CurrentBordereauRow));
        else
            session_.CurrentTaskPosition = session_.CurrentTaskSheetRow - 3;
    } else if (book.currentSheet() == 2 && book.current().activeCell().row != session_.CurrentBordereauRow) {
        // The new row is remembered even if no task is found above it. The change mark then stays
        // off, so the tree is not moved.
        session_.CurrentBordereauRow = book.current().activeCell().row;
        session_.CurrentTaskPosition = 0;
        const int position = fromBordereau(session_.CurrentBordereauRow);
        if (position >= 0) {
            session_.CurrentTaskPosition = position;
            session_.CurrentTaskSheetRow = position + 3;
            changed = true;
        }
    } else if (book.currentSheet() == 1 && tasksSheet.activeCell().row != session_.CurrentTaskSheetRow) {
        session_.CurrentTaskSheetRow = tasksSheet.activeCell().row;
        session_.CurrentBordereauRow = int(tasksSheet.number(session_.CurrentTaskSheetRow, bordereauColumn));
        // The position is read from column 11 of the row, while the bordereau row comes from
        // column 12 or 13 according to the active column.
        session_.CurrentTaskPosition = int(tasksSheet.number(session_.CurrentTaskSheetRow, 11));
        changed = true;
    }
    // Stays at -1 if the record cannot be read, which differs from any real position and so leads
    // to a seek.
    int recordPosition = -1;
    Quietly([&] { recordPosition = session_.TaskRecordset("WPRPosOnScreen").Value().toInt(); });
    if (forceChange == -1 || (changed && recordPosition != session_.CurrentTaskPosition)) {
        try {
            if (session_.TaskRecordset.Index() != QLatin1String("ScreenIndex"))
                session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            // A position past the last task finds nothing at or above it, so the second seek falls
            // back to the nearest record before it.
            session_.TaskRecordset.Seek(u">=", {session_.CurrentTaskPosition, QString()});
            if (session_.TaskRecordset.NoMatch())
                session_.TaskRecordset.Seek(u"<=", {session_.CurrentTaskPosition, QString()});
            // Read back from the record, because the seeks may have landed on a position other
            // than the one asked for.
            const int position = session_.TaskRecordset("WPRPosOnScreen").Value().toInt();
            const int index = session_.Tree.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size() || !items_[size_t(index)]) {
                session_.TreeRepositionRunning = false;
                return;
            }
            catalog_->setCurrentItem(items_[size_t(index)]);
            catalog_->scrollToItem(items_[size_t(index)]);
            ReadInformation(0);
            // The task sheet scrolls level with the tree: its top row is the first node shown.
            const int treeWidth = windowFrame_.TwipsX(catalog_->width());
            if (book.currentSheet() == 1 && catalog_->isVisible() && treeWidth > 50) {
                const QTreeWidgetItem* first = nullptr;
                for (int x = 1; x <= treeWidth && !first; x += 50)
                    first = catalog_->itemAt(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(10));
                if (!first) {
                    session_.TreeRepositionRunning = false;
                    return;
                }
                book.sheet(1).setTopLeft(ItemPosition(first) + 3, std::max(1, book.sheet(1).leftCol()));
            }
            if (book.currentSheet() == 1) {
                book.sheet(1).setActiveCell(session_.CurrentTaskPosition + 3, std::max(1, tasksSheet.activeCell().col));
                // Remembers the row just set, so that the next selection change on it does not
                // count as a move.
                session_.CurrentTaskSheetRow = session_.CurrentTaskPosition + 3;
            }
        } catch (const dao::Error&) {
        }
    }
    session_.TreeRepositionRunning = false;
}

// Lets the user choose a branch and keeps its key as the nomenclature filter. The key is stored
// even when the toolbar has no list to show the name in; cancelling changes nothing.
void TasksPart::ShowNomenclatureBranchChooser()
{
    if (!session_.isOpen())
        return;
    tasks::SelectTree dialog(session_.WPRCloneRecordset, windowFrame_.EstimateBook().sheet(1), false, frame_);
    database::RunModal(dialog);
    if (!dialog.Chosen())
        return;
    session_.TheNomTreeSelector = dialog.FilterKey();
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    toolbar::Tool* list = bar ? bar->tool(QStringLiteral("ID_SelectTheTree")) : nullptr;
    if (!list)
        return;
    // The list is rebuilt to hold just the chosen branch, so its only entry, index 0, is selected.
    list->clearItems();
    list->addItem(dialog.BranchName());
    list->setListIndex(0);
}

// Clears the filter key alone; the name in the toolbar list is not touched.
void TasksPart::ForgetNomenclatureBranch()
{
    session_.TheNomTreeSelector.clear();
}

// Switches the columns from 10 onwards on both sheets between shown and hidden. The state of the
// sheet on display decides for both, so they end alike. The user is asked only before showing
// them.
void TasksPart::Frame3_DblClick()
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const int shown = book.currentSheet();
    const bool technicalShown = !book.current().colHidden(10);
    if (!technicalShown && ui::MsgBox(Text(852), ui::vbYesNo | ui::vbQuestion, Text(2038)) != ui::vbYes)
        return;
    const bool bookShown = views_[0]->isVisible();
    views_[0]->hide();
    panel2_->hide();
    for (const int number : {shown, shown == 1 ? 2 : 1}) {
        sheet::Sheet& s = book.sheet(number);
        // The old state is passed as the new hidden state, which makes the switch: columns that
        // were shown become hidden.
        s.setColHidden(10, sheet::MaxCols, technicalShown);
        // The task sheet shows its headings with its technical columns.
        if (number == 1) {
            s.setShowRowHeaders(!technicalShown);
            s.setShowColHeaders(!technicalShown);
        }
    }
    book.setCurrentSheet(shown);
    views_[0]->setVisible(bookShown || !frame_->isVisible());
}

// Runs after each selection change in the estimate book. Moves made under RunningRecall stop after
// the text entry is refreshed, so the program can place the active cell without moving the tree or
// reading a task.
void TasksPart::F1Book1_SelChange()
{
    KeepFirstSelectedRange(windowFrame_.EstimateBook().current());
    if (!G().WindowsDisabled && !session_.Keys.EditInProgress)
        windowFrame_.SetTextEntryForSelection(EstimateSession::EstimateSheetIndex);
    if (session_.RunningRecall)
        return;
    // Comes before the tools and the tree are updated, so that both work from the corrected row.
    KeepActiveRowOnTasks();
    // The tools wait while the windows are busy, a cell is edited or the highlighter marks.
    if (!G().WindowsDisabled && !session_.Keys.EditInProgress && G().HighlighterActive <= 0) {
        session_.Window->Find<CellToolsService>()->SetLinkToolsForActiveCell();
        if (windowFrame_.EstimateBook().currentSheet() == EstimateTaskSheet) {
            if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
                toolbars::EnableTool(*bar, QStringLiteral("ID_Effacer"), true);
            sheet::Sheet& taskSheet = windowFrame_.EstimateBook().current();
            const sheet::Range area = taskSheet.selection().areas.front();
            // On the task sheet a selection of several cells is reduced to the active cell.
            if (area.row1 != area.row2 || area.col1 != area.col2)
                Quietly([&] {
                    taskSheet.setSelection(sheet::Range::cell(taskSheet.activeCell().row, taskSheet.activeCell().col));
                });
        }
        session_.Window->Find<CellToolsService>()->SetEstimateSheetCellTools();
    }
    // Without force, so the tree and the record move only if the active row is not the remembered
    // one.
    ResetTreePosition(0, 0);
    FormatToolsOf(*session_.Window).RefreshFormatTools();
    session_.Window->Find<bordereau::PricingWindow>()->ShowPriceDetailsLater();
}

// Brings the active cell back when it lies below the last task of the task sheet. An empty tree
// leaves it where it is.
void TasksPart::KeepActiveRowOnTasks()
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    sheet::Sheet& taskSheet = book.sheet(EstimateTaskSheet);
    int lastTaskRow = session_.Tree.count() + tasks::TaskSheetFirstRow - 1;
    if (book.currentSheet() != EstimateTaskSheet || session_.Tree.count() == 0 ||
        taskSheet.activeCell().row <= lastTaskRow)
        return;
    // Goes up past rows hidden by closed branches to the last visible task, and stops at the first
    // task row even if that one is hidden.
    while (lastTaskRow > tasks::TaskSheetFirstRow && taskSheet.rowHidden(lastTaskRow))
        --lastTaskRow;
    Quietly([&] { taskSheet.setActiveCell(lastTaskRow, taskSheet.activeCell().col); });
}

// Searches with WPRMouseRecordset, so the current task's record stays where it is. The tree tip
// shares that cursor but seeks afresh before it reads.
QString TasksPart::GetNextLeafTaskKey(const QString& key)
{
    return tasks::NextOrPreviousLeaf(session_.WPRMouseRecordset, session_.Tree, key, true);
}

QString TasksPart::GetPreviousLeafTaskKey(const QString& key)
{
    return tasks::NextOrPreviousLeaf(session_.WPRMouseRecordset, session_.Tree, key, false);
}

// ---------------------------------------------------------------- records

void TasksPart::SetTaskTools(const QVariant& byTotal, const QVariant& forced, int option, bool root)
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    if (!bar)
        return;
    // A tool missing from the bar is passed over, so a reduced toolbar needs no special case.
    auto set = [bar](const char* id, bool down) {
        if (toolbar::Tool* tool = bar->tool(QLatin1String(id)))
            tool->setState(down ? 1 : 0);
    };
    set("ID_Total_Unite", byTotal.toInt() != 0);
    set("ID_Force", forced.toInt() != 0);
    // The root leaves this tool as it was. For other tasks options 1 to 3 press it, whereas column
    // 16 written by ReadInformation marks only 1 and 3.
    if (!root)
        set("ID_Variante", option >= 1 && option <= 3);
}

// Reads the task of the tree's current item into the task sheet, toolbar and node images. A mode
// of -1 seeks from above and looks one row further down when bringing the task into view; other
// modes seek from the position itself.
void TasksPart::ReadInformation(int mode)
{
    if (session_.Quitting || !session_.isOpen())
        return;
    auto& g = G();
    // No command starts while the task is read.
    const QPointer<toolbar::ToolBarModel> bar = toolbars::MainToolBarModel();
    const bool barEnabled = bar && bar->enabled();
    if (bar)
        bar->setEnabled(false);
    g.MenusReady = false;
    // Gives back the state found on entry, so a bar that was already disabled stays disabled.
    auto restoreBar = [&] {
        if (bar)
            bar->setEnabled(barEnabled);
    };
    QTreeWidgetItem* item = catalog_->currentItem();
    if (session_.NoReadInformation || !item) {
        restoreBar();
        return;
    }
    const int p = ItemPosition(item);
    const bool running = session_.RunningRecall;
    bool followInMinute = false;
    try {
        session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        if (p == 0)
            session_.TaskRecordset.MoveFirst();
        // For position 4 this asks for the last record below 5, while the other form asks for the
        // first one from 4 up. Both reach the same record when position 4 exists.
        if (mode == -1)
            session_.TaskRecordset.Seek(u"<", {p + 1, QString()});
        else
            session_.TaskRecordset.Seek(u">=", {p, QString()});
        // Only a mouse press scrolls the sheet to the task; a read after a key press leaves the
        // sheet's place alone.
        if (TreeMouseDownFlag)
            Quietly([&] {
                // Bring the task's row into view; the minute view follows the task once it is read.
                const bool minuteOrEnvironment = mode == -1 ? panel2_->isVisible() || panel3_->isVisible()
                                                            : views_[2]->isVisible() || views_[1]->isVisible();
                if (minuteOrEnvironment) {
                    followInMinute = mode == -1 ? panel2_->isVisible() : views_[2]->isVisible();
                    return;
                }
                sheet::Workbook& book = windowFrame_.EstimateBook();
                const int taskRow = p + (mode == -1 ? 4 : 3);
                // On the bordereau the task's row is not computed but taken from column 13 of its
                // task row. A value below 1 means there is no row to show.
                const int row = book.currentSheet() == 1 ? taskRow : int(book.sheet(1).number(taskRow, 13));
                if (row < 1)
                    return;
                // Keeps F1Book1_SelChange from answering this move by resetting the tree, which
                // would start another read inside this one.
                session_.RunningRecall = true;
                book.current().setActiveCell(row, std::max(1, book.current().activeCell().col));
                views_[0]->ShowActiveCell();
                session_.RunningRecall = running;
                if (book.currentSheet() == 1)
                    session_.CurrentTaskSheetRow = row;
                else
                    session_.CurrentBordereauRow = row;
                session_.Window->GiveFocusTOActiveControl();
            });
        // Restored here as well, in case the block above ended before its own reset.
        session_.RunningRecall = running;
        TreeMouseDownFlag = false;
        // Taken before the possible MoveNext, so while a new subtask is being made this names the
        // selected task and key names the record after it.
        session_.LastReadTaskKey = session_.TaskRecordset("WPRIndex").Value().toString();
        if (session_.NouvelleSousTache && session_.Tree.count() > p + 1)
            session_.TaskRecordset.MoveNext();
        const QString key = session_.TaskRecordset("WPRIndex").Value().toString();
        const int row = session_.TaskRecordset("WPRPosOnScreen").Value().toInt() + 3;
        sheet::Sheet& tasksSheet = windowFrame_.EstimateBook().sheet(1);
        session_.RunningRecall = true;
        tasksSheet.setText(row, 1, session_.TaskRecordset("WPRLabel").Value().toString().trimmed());
        if (session_.Window->QuotationID >= 0 &&
            size_t(session_.Window->QuotationID) < g.Estimates.SelectedTaskKeys.size())
            g.Estimates.SelectedTaskKeys[size_t(session_.Window->QuotationID)] = key;
        const QVariant unit = session_.TaskRecordset("WPRUnit").Value();
        // A task without a unit shows the standard text, and below a missing quantity counts as 1.
        // A stored zero stays 0.
        tasksSheet.setText(row, 3, unit.isValid() ? unit.toString().trimmed() : Text(2411));
        const QVariant quantity = session_.TaskRecordset("WPRQuantity").Value();
        tasksSheet.setNumber(row, 4, quantity.isValid() ? quantity.toDouble() : 1);
        const QVariant byTotal = session_.TaskRecordset("WPRByTotal").Value();
        const QVariant forced = session_.TaskRecordset("WPRForcedMode").Value();
        // Flags are written as -1 or 0, whatever nonzero value the record holds;
        // WriteRecalcInAllWPRRecords compares column 14 with exactly -1.
        tasksSheet.setNumber(row, 14, byTotal.toInt() != 0 ? -1 : 0);
        tasksSheet.setNumber(row, 15, forced.toInt() != 0 ? -1 : 0);
        const int option = session_.TaskRecordset("WPRIsAnOption").Value().toInt();
        const bool root = key == tasks::RootKey;
        tasksSheet.setNumber(row, 16, !root && (option == 1 || option == 3) ? -1 : 0);
        SetTaskTools(byTotal, forced, option, root);
        session_.RunningRecall = running;
        // The node's images follow the task's option mark.
        if (item->childCount() == 0) {
            // A leaf has one image for selected and one for not selected. A branch instead has
            // closed and open images, and its selected image is left to ShowBranchImages because
            // it depends on the branch being open.
            item->setData(0, tasks::ImageRole, option > 0 ? 7 : 3);
            item->setData(0, tasks::SelectedImageRole, option > 0 ? 7 : 13);
        } else {
            item->setData(0, tasks::ImageRole, option > 0 ? 11 : 1);
            item->setData(0, tasks::ExpandedImageRole, option > 0 ? 12 : 2);
        }
        tasks::ShowNodeImage(item);
    } catch (const std::exception&) {
        session_.RunningRecall = running;
        ui::MsgBox(Text(1229) + QStringLiteral("\r\n"), ui::vbCritical);
    }
    // The minute view follows only now, when the record is in place and the recall flag has been
    // restored.
    if (followInMinute)
        minute::MinuteViewOf(*session_.Window).FollowTreeInMinute();
    g.MenusReady = true;
    restoreBar();
}

void TasksPart::WriteInformation()
{
    // Creating the record of a new task belongs to the new-task commands.
    if (!session_.NouvelleTache && !session_.NouvelleSousTache)
        return;
}

// Stores a task's calculated results in its record, then refreshes its row and the rows sharing
// its price link. A database failure is reported and ends the call before the sheet is touched.
void TasksPart::WriteValidDataInWPR(const QString& taskToWriteIn, double& prTotalPassed, bool& dataIsWrong)
{
    if (!session_.isOpen())
        return;
    tasks::MinuteResultWrite result;
    if (dao::ErrorNumberOf([&] {
            result = tasks::WriteValidDataInWPR(
                session_.TaskRecordset, session_.WPRMouseRecordset, taskToWriteIn, prTotalPassed, dataIsWrong,
                {(session_.Options.EnvirWord & 0x800) != 0, session_.PriceState.MasterDoNotCalcTree});
        }) != 0) {
        ui::MsgBox(Text(6748), ui::vbCritical, QString());
        return;
    }
    if (!result.written)
        return;
    // A price failure does not stop the method: the user is warned and the row is still refreshed.
    // The label is preceded by dots when the task lies two or more levels deep.
    if (result.priceFailure != 0)
        ui::MsgBox(Text(4245) + QLatin1Char(' ') + (result.depth >= 2 ? QStringLiteral("...") : QString()) +
                       result.label + QLatin1Char(' ') + Text(2610) + CR + CR + Text(2538) + QLatin1Char(' ') +
                       QStringLiteral("%1").arg(result.priceFailure, 6, 10, QLatin1Char('0')),
                   ui::vbExclamation, QString());
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const bool running = session_.RunningRecall;
    // The cell changes below are the program's own and must not be handled as moves by the user.
    session_.RunningRecall = true;
    Quietly([&] {
        tasks::KeepingPlace(session_.TaskRecordset, [&] {
            int bordereauRow = 0;
            bordereau::X_PullBasicDataInSheet1(
                book, session_.TaskRecordset, [this](int position) { return session_.Tree.hasChildren(position); },
                result.row, false, bordereauRow, true, SheetBuildOf(*session_.Window).Settings().Row);
        });
    });
    sheet::Sheet& tasksSheet = book.sheet(1);
    // Column 47 holds the link number, and zero or less means the task is not linked. If rows 5
    // and 12 both hold 7, pricing either one writes the same unit price in column 5 of both, and
    // then in the records of link 7.
    const int link = int(tasksSheet.number(result.row, 47));
    if (link > 0) {
        for (int r = 3; r <= session_.Tree.count() + 3; ++r)
            if (int(tasksSheet.number(r, 47)) == link)
                tasksSheet.setNumber(r, 5, result.pricePerUnit);
        tasks::WriteLinkPrice(session_.WPRObject, link, result.pricePerUnit);
    }
    session_.RunningRecall = running;
}

// Marks all records as needing calculation, then puts an NA error in the price cells of the leaf
// tasks so that sheet formulas depending on them show it too.
void TasksPart::WriteRecalcInAllWPRRecords()
{
    Quietly([&] { session_.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1")); });
    sheet::Sheet& tasksSheet = windowFrame_.EstimateBook().sheet(1);
    // The first task row already shows the error, so the sheet has been marked before and the pass
    // is skipped. The records have been marked again by then.
    if (tasksSheet.text(3, 6) == QLatin1String("#N/A"))
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    for (int r = 3; r <= session_.Tree.count() + 3; ++r) {
        // Only leaves with a 16 character key in column 10 are marked; branches and rows without
        // such a key keep their formulas.
        if (tasksSheet.text(r, 10).size() != 16 || session_.Tree.hasChildren(r - 3))
            continue;
        // A task priced by total, with -1 in column 14, gets the error in column 6; the others get
        // it in column 5, their unit price.
        Quietly([&] { tasksSheet.setFormula(r, tasksSheet.number(r, 14) == -1 ? 6 : 5, QStringLiteral("NA()")); });
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

// Writes through the clone recordset, which the caller must have placed on the right task, then
// reads the current task again so that the sheet shows the new text.
void TasksPart::WriteTaskDescription(const QString& text)
{
    tasks::WriteTaskDescription(session_.WPRCloneRecordset, session_.WPRObject, text);
    ReadInformation(0);
}

// Saves the row formats and description of one task from the bordereau into its record. The body
// is a lambda so that each early return still reaches the code that restores the recordset, sheet,
// active cell and focus.
void TasksPart::X_RecInWPRMemo(int row, QString& bookmark)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const int shown = book.currentSheet();
    const sheet::CellRef active = book.current().activeCell();
    const bool running = session_.RunningRecall;
    session_.RunningRecall = true;
    const sheet::Sheet& bordereau = book.sheet(2);
    const sheet::Sheet& tasksSheet = book.sheet(1);
    QString keptIndex;
    QByteArray keptBookmark;
    bool moved = false;
    [&] {
        // This marker asks for the key to be found from the row: the nearest nonzero column 12 at
        // or above it names the task row, whose column 10 holds the key. The caller's string is
        // overwritten with the result.
        if (bookmark == QLatin1String("XXXCHECKXXX")) {
            for (int r = row; r > 2; --r)
                if (const int taskRow = int(bordereau.number(r, 12)); taskRow != 0) {
                    bookmark = tasksSheet.text(taskRow, 10).trimmed();
                    break;
                }
        }
        // Finds the task's first row, e, as the nearest one at or above the given row with text in
        // column 10.
        int e = 0;
        for (int r = row; r >= 3 && e == 0; --r)
            if (!bordereau.text(r, 10).isEmpty())
                e = r;
        int f = 0;
        const int last = bordereau.lastRow();
        for (int r = e + 1; r <= last && e > 0; ++r)
            if (!bordereau.text(r, 10).isEmpty()) {
                // The task ends two rows before the next one starts. With tasks starting on rows
                // 10 and 20, e is 10 and f is 18.
                f = r - 2;
                break;
            }
        // Covers the last task, which has no following start and leaves f at 0, and a start
        // directly below: rows 10 and 11 give 9, raised to 10.
        if (f < e)
            f = e;
        int position = 0;
        try {
            position = session_.WPRCloneRecordset("WPRPosOnScreen").Value().toInt();
        } catch (const dao::Error&) {
        }
        // Leaves without a message when no start was found below row 3 but the clone is on another
        // task than the first; the message further down is thus reached only from position 0.
        if (e <= 3 && position != 0)
            return;
        if (e == 0 || f == 0) {
            ui::MsgBox(Text(3312), ui::vbCritical);
            return;
        }
        QString description;
        const QString formatString = tasks::RecordRowFormatString(bordereau, e, f, &description);
        if (formatString.contains(Text(5139), Qt::CaseInsensitive) ||
            formatString.contains(Text(6130), Qt::CaseInsensitive)) {
            ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
            return;
        }
        try {
            // With another index active, the place is saved and the record looked up by key. If
            // MasterIndex is already set, the clone is taken to be on the right record and is
            // neither moved nor restored.
            if (session_.WPRCloneRecordset.Index() != QLatin1String("MasterIndex")) {
                keptIndex = session_.WPRCloneRecordset.Index();
                keptBookmark = session_.WPRCloneRecordset.Bookmark();
                moved = true;
                session_.WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
                session_.WPRCloneRecordset.Seek(u">=", {bookmark, 0});
                if (session_.WPRCloneRecordset.NoMatch())
                    return;
            }
            session_.WPRCloneRecordset.Edit();
            // The memo is emptied within the same edit before the new format string is stored, so
            // nothing of the old one remains.
            session_.WPRCloneRecordset("WPRDataMemo").setValue(QString());
            tasks::StoreRowFormatString(session_.WPRCloneRecordset, formatString);
            session_.WPRCloneRecordset.Update();
            // Called after Update, when the format edit is closed, because it starts a write of
            // its own through the same recordset.
            WriteTaskDescription(description);
        } catch (const dao::Error&) {
            // An error between Edit and Update leaves the record open for editing, and it has to
            // be released before the index and place are put back.
            if (session_.WPRCloneRecordset.EditMode() != dao::dbEditNone)
                Quietly([&] { session_.WPRCloneRecordset.CancelUpdate(); });
        }
    }();
    if (moved)
        Quietly([&] {
            // The index goes first: changing it moves the current record, so a bookmark set
            // earlier would be lost.
            session_.WPRCloneRecordset.setIndex(keptIndex);
            session_.WPRCloneRecordset.setBookmark(keptBookmark);
        });
    // The sheet and cell are put back while RunningRecall is still set, so this does not count as
    // a selection by the user.
    book.setCurrentSheet(shown);
    book.current().setActiveCell(active.row, active.col);
    session_.RunningRecall = running;
    session_.Window->GiveFocusTOActiveControl();
}

// Writes each task's description again through WriteTaskDescription, in key order, up to the first
// key starting with FF. KeepingPlace surrounds the loop because it moves the clone through the
// records.
void TasksPart::ReplacePolice()
{
    tasks::KeepingPlace(session_.WPRCloneRecordset, [&] {
        session_.WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
        // MoveFirst raises an error on an empty recordset, so that case leaves early.
        if (session_.WPRCloneRecordset.RecordCount() == 0)
            return;
        auto& keys = G().Estimates.SelectedTaskKeys;
        for (session_.WPRCloneRecordset.MoveFirst(); !session_.WPRCloneRecordset.EOF_();
             session_.WPRCloneRecordset.MoveNext()) {
            const QString key = session_.WPRCloneRecordset("WPRIndex").Value().toString();
            // The task being rewritten is made the selected one for this estimate during its turn.
            // The final ReadInformation puts the key of the tree's current task back.
            if (session_.Window->QuotationID >= 0 && size_t(session_.Window->QuotationID) < keys.size())
                keys[size_t(session_.Window->QuotationID)] = key;
            if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            // Each task keeps its own description.
            tasks::WriteTaskDescription(session_.WPRCloneRecordset, session_.WPRObject,
                                        session_.WPRCloneRecordset("WPRThirdLines").Value().toString());
        }
    });
    ReadInformation(0);
}

} // namespace estimatewindow
