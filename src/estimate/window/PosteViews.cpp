// The estimate window's views, layout and busy state.
#include "estimate/window/Poste.h"

#include "database/Globals.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimate/window/PosteSupport.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "platform/sheet/Clipboard.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// ---------------------------------------------------------------- views

void Poste::SetNeedToSave()
{
    NeedToSave = true;
    NeedANomRefresh = true;
    NeedAStatisticRefresh = true;
    // In view E the change also concerns the environment sheet, so it is flagged for recording and
    // the unload is marked as not finished.
    if (startup::GetWhereAmIString() == QLatin1String("E")) {
        UnloadIsOver = false;
        RecordEnvironSheet = true;
    }
}

void Poste::GiveFocusTOActiveControl()
{
    // An open panel gets the focus ahead of the main sheet. In view T that sheet is hidden, so the
    // focus goes to the tree.
    if (panel2_->isVisible())
        views_[2]->setFocus();
    else if (panel3_->isVisible())
        views_[1]->setFocus();
    else if (startup::GetWhereAmIString() != QLatin1String("T"))
        views_[0]->setFocus();
    else
        catalog_->setFocus();
}

void Poste::CommitAndBeginTrans(qint16, const QString&)
{
    // No minute transaction is kept open by this window yet.
}

// Busy is a plain flag and not a count, so the first call with false ends it even after two calls
// with true. The windows are enabled again only if the estimate has been loaded.
void Poste::SetWindowBusy(bool busy)
{
    if (busy) {
        startup::EnableEstimateWindows(false);
        G().OperationRunning = true;
    } else {
        G().OperationRunning = false;
        if (EstimateLoaded)
            startup::EnableEstimateWindows(true);
    }
}

// Switches the window to the view named by the letter. Refusals come first and change no view;
// after that the order matters, because the tree, layout and position steps read the view letter
// and remembered rows set before them.
void Poste::MenuStrip(const QString& letter)
{
    QString wanted = letter.toUpper();
    if (wanted == QLatin1String("H"))
        wanted = QStringLiteral("M");
    if (!startup::IsViewAccessAllowed(wanted)) {
        GiveFocusTOActiveControl();
        return;
    }
    if (wanted == QLatin1String("T") && Options.LockTheStructure) {
        startup::ShowStructureLockedWarning();
        // Puts the tab back on the view still shown. Tab order follows ViewLetters, so A is 0, T
        // is 1 and B is 2.
        tabStrip_->setCurrentIndex(int(ViewLetters.indexOf(TheWhereAmIString)));
        return;
    }
    CurrentlyLinking = false;
    LastLinkValue = 0;
    if (QuotationID != G().CurrentQuotationID || wanted == TheWhereAmIString)
        return;
    // Only the task, reorganise and bordereau views are served by this window for now.
    if (wanted != QLatin1String("A") && wanted != QLatin1String("B") && wanted != QLatin1String("T")) {
        tabStrip_->setCurrentIndex(int(ViewLetters.indexOf(TheWhereAmIString)));
        return;
    }
    viewSwitchRunning_ = true;
    const QString old = TheWhereAmIString;
    // On leaving view T the tree is rebuilt while the old letter still stands, so the current node
    // read below belongs to the new tree.
    if (old == QLatin1String("T"))
        ReloadingTree();
    RunningRecall = true;
    SetWindowBusy(true);
    sheet::Workbook& book = EstimateBook();
    int taskRow = 3;
    if (QTreeWidgetItem* item = catalog_->currentItem())
        taskRow = std::clamp(tasks::NodePosition(item->data(0, Qt::UserRole).toString()) + 3, 3,
                             int(std::max<qint64>(1, TaskRecordset.RecordCount())) + 2);
    // Must be read before the sheet changes, because the column depends on the sheet and active
    // cell the user is leaving. It is the same choice of 12 or 13 as in ResetTreePosition.
    const int bordereauRow = int(book.sheet(1).number(
        taskRow, views_[0]->isVisible() && book.currentSheet() == 1 && book.current().activeCell().col > 2 ? 12 : 13));
    if (wanted == QLatin1String("T"))
        catalog_->hide();
    // Set ahead of the steps below: SyncTreeWithHiddenRows returns unless the letter is A, and
    // Form_Resize lays the window out by it.
    TheWhereAmIString = wanted;
    tabStrip_->setCurrentIndex(int(ViewLetters.indexOf(wanted)));
    UpdateCaption();
    if (wanted == QLatin1String("A")) {
        book.setCurrentSheet(1);
        SyncTreeWithHiddenRows(0, 0);
    } else if (wanted == QLatin1String("T")) {
        panel5_->setText(Text(860));
        catalog_->show();
        book.setCurrentSheet(1);
        TraceCatalog(-1);
    } else {
        book.setCurrentSheet(2);
    }
    Form_Resize();
    RunningRecall = false;
    if (wanted == QLatin1String("A") || wanted == QLatin1String("T")) {
        book.sheet(1).setActiveCell(taskRow, std::max(1, book.sheet(1).activeCell().col));
        // The call below passes -1 for passAway and so works from this remembered row, not from
        // the active cell.
        CurrentTaskSheetRow = taskRow;
        ResetTreePosition(-1, -1);
    } else {
        // A row below 3 means the task has no bordereau row, so the active cell stays where it is.
        // The first visit starts in column 2 and later ones keep the column.
        if (bordereauRow >= 3)
            book.sheet(2).setActiveCell(bordereauRow, bordereauVisited_ ? book.sheet(2).activeCell().col : 2);
        bordereauVisited_ = true;
        // Stored even when below 3; ResetTreePosition then finds no keyed row and settles on
        // position 0.
        CurrentBordereauRow = bordereauRow;
        ResetTreePosition(-1, -1);
    }
    catalog_->show();
    if (wanted == QLatin1String("T"))
        views_[0]->hide();
    panel5_->hide();
    SetWindowBusy(false);
    viewSwitchRunning_ = false;
    GiveFocusTOActiveControl();
}

int Poste::TwipsX(int pixels) const
{
    return ui::PixelsToTwipsX(pixels);
}

void Poste::Place(QWidget* widget, int left, int top, int width, int height)
{
    // Takes twips and turns them into pixels. Sizes are held at 0 or more, since a small window
    // makes the layout's subtractions go negative.
    widget->setGeometry(ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), std::max(0, ui::TwipsToPixelsX(width)),
                        std::max(0, ui::TwipsToPixelsY(height)));
}

void Poste::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Poste::Form_Resize()
{
    if (NoResize || Quitting)
        return;
    const int W = ui::PixelsToTwipsX(width());
    const int H = ui::PixelsToTwipsY(height());
    // Until the layout is ready, panel5 alone covers the window and the other widgets are not
    // placed.
    if (!layoutReady_) {
        Place(panel5_, 0, 0, W, H);
        panel5_->show();
        panel5_->raise();
        return;
    }
    // Inside a frame of its own the caption and border are outside this widget.
    const int CH = 0;
    const int FW = 0;
    label1_->move(0, 0);
    Place(panel5_, 0, 0, W, H + 400);
    // The limit is written back to the splitter fields, so a wider saved position is lost after
    // the first layout.
    TaskViewSplitter = std::min(TaskViewSplitter, 3500);
    BordereauViewSplitter = std::min(BordereauViewSplitter, 3500);
    MinuteViewSplitter = std::min(MinuteViewSplitter, 3500);
    // With H at 6000 the strip starts at 5635 and takes the last 365 twips.
    const int tabTop = H - 730 - CH + 365;
    Place(tabStrip_, 0, tabTop, W - 120 - (FW - 80), H - tabTop);
    tabStrip_->show();
    // In view T the tree reaches the window's bottom edge, so the strip has to lie on top of it.
    // While panel5 covers the window the strip stays below.
    if (!panel5_->isVisible())
        tabStrip_->raise();
    const QString view = startup::GetWhereAmIString() == QLatin1String("X") ? TheWhereAmIString : TheWhereAmIString;
    QPalette header = frame2_->palette();
    // A header colour of 0 counts as not set and gives grey. The stored colour has red in its low
    // byte, the reverse of QRgb, so the bytes are taken apart by hand.
    const QRgb bgr = Options.GenHeaderColor ? Options.GenHeaderColor : 0xC0C0C0;
    header.setColor(QPalette::Window, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    frame2_->setPalette(header);
    if (view == QLatin1String("T")) {
        panel2_->hide();
        panel3_->hide();
        frame3_->hide();
        views_[0]->hide();
        frame10_->hide();
        frame1_->hide();
        frame5_->hide();
        Place(frame2_, 0, -100, W - 20 - FW, 600);
        frame2_->show();
        Place(label1_, 0, 100, W - 20 - FW - 100, 400);
        Place(catalog_, 0, 515, W - 20 - FW, H - 855 - CH + 340);
        return;
    }
    panel2_->hide();
    panel3_->hide();
    frame3_->hide();
    views_[0]->show();
    frame10_->hide();
    if (view == QLatin1String("B")) {
        frame2_->hide();
        const int tree = BordereauViewSplitter;
        Place(catalog_, 0, 0, tree + 40, H - 365 - CH);
        // At 400 twips or less the tree counts as folded away and the sheet starts at the left
        // edge. With a splitter at 2000 the tree is 2040 wide, the bar stands at 2030 and the
        // sheet starts at 2060.
        const int splitterLeft = tree <= 400 ? 0 : tree + 30;
        Place(frame5_, splitterLeft, -100, 50, H + 160 - CH);
        frame5_->show();
        frame1_->hide();
        const int left = tree <= 400 ? 0 : tree + 60;
        Place(views_[0], left, 0, W - left - 50 - FW, H - 365 - CH - 10);
    } else {
        const int tree = TaskViewSplitter;
        Place(frame2_, 0, -100, tree + 40, 600);
        frame2_->show();
        Place(label1_, 0, 100, tree + 40, 400);
        // The tree starts at 515, below the header, while the sheet starts at 0 and is 500 higher.
        // With H at 6000 they end at 5640 and 5625, close to the top of the tab strip.
        const int treeHeight = H - 875 - CH;
        Place(catalog_, 0, 515, tree + 40, treeHeight);
        Place(frame1_, tree + 30, -100, 50, H + 160 - CH);
        frame1_->show();
        frame5_->hide();
        const int left = tree + 60;
        Place(views_[0], left, 0, W - left - 50 - FW, treeHeight + 500);
    }
    // Centres the frame and keeps its size.
    Place(frame4_, (W - TwipsX(frame4_->width())) / 2, (H - ui::PixelsToTwipsY(frame4_->height())) / 2,
          TwipsX(frame4_->width()), ui::PixelsToTwipsY(frame4_->height()));
    if (panel5_->isVisible())
        panel5_->raise();
}

} // namespace estimatewindow
