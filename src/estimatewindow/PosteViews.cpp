// The estimate window's views, layout and busy state.
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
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
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// The line carried between the minute and the nomenclature becomes current, or the first
// row shown after it when grouping hides it; false when the view does not show the line.
bool ShowCarriedLine(sheet::SheetView& view, const nomview::RowLine& line, int column)
{
    // The line is looked up again by task key and line number because its row can differ once the
    // sheet has been refilled for the other view. An invalid line gives row 0 and so false.
    sheet::Sheet& sheet = view.sheet();
    int row = line.valid() ? SearchRowOfLine(sheet, line.taskKey, line.lineNumber) : 0;
    if (row < 1)
        return false;
    // With the line on row 5 and rows 5 to 7 hidden, row 8 is taken. The search stops at the last
    // row even if that one is hidden too.
    while (row < sheet.lastRow() && sheet.rowHidden(row))
        ++row;
    // A refused selection is ignored: the line was found, so the function still scrolls to the
    // active cell and returns true.
    Quietly([&] { sheet.setActiveCell(row, column); });
    view.ShowActiveCell();
    return true;
}

} // namespace

// ---------------------------------------------------------------- views

void Poste::SetNeedToSave()
{
    NeedToSave = true;
    NeedANomRefresh = true;
    NeedAStatisticRefresh = true;
    // Only an edit made in the environment view also marks the environment sheet as one to record.
    if (startup::GetWhereAmIString() == QLatin1String("E")) {
        UnloadIsOver = false;
        RecordEnvironSheet = true;
    }
}

// Chooses by what is visible, not by the view letter alone, so it gives the right control only
// after Form_Resize has hidden and shown the panels of the current view. The reorganise view hides
// the sheet, which leaves the tree to take the focus.
void Poste::GiveFocusTOActiveControl()
{
    if (panel2_->isVisible())
        views_[2]->setFocus();
    else if (panel3_->isVisible())
        views_[1]->setFocus();
    else if (startup::GetWhereAmIString() != QLatin1String("T"))
        views_[0]->setFocus();
    else
        catalog_->setFocus();
}

void Poste::EGiveFocusToGrid()
{
    views_[EnvironSheetIndex]->setFocus();
}

// The state is a plain flag, not a counter: with nested calls the first call with false ends the
// busy state for all of them.
void Poste::SetWindowBusy(bool busy)
{
    if (busy) {
        startup::EnableEstimateWindows(false);
        G().OperationRunning = true;
    } else {
        G().OperationRunning = false;
        // While no estimate is loaded the windows stay disabled, although the operation flag is
        // already cleared.
        if (EstimateLoaded)
            startup::EnableEstimateWindows(true);
    }
}

void Poste::SetUpViewControls()
{
    // The filter makes eventFilter see each mouse and key event of the strip first, and that is
    // where a click is turned into a view change.
    tabStrip_->installEventFilter(this);
    // A tab change made outside a tabSelecting_ section is undone at once by going back to the tab
    // of the current view.
    connect(tabStrip_, &QTabBar::currentChanged, this, [this] {
        if (!tabSelecting_)
            SelectViewTab();
    });
    // The tree and the task sheet scroll each other. Each connection sets off the other one, and
    // lineUpRunning_ in LineUpTreeAndTaskSheet breaks that circle.
    connect(catalog_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { LineUpTreeAndTaskSheet(true); });
    connect(views_[0], &sheet::SheetView::TopLeftChanged, this, [this] { LineUpTreeAndTaskSheet(false); });
    // GiveFocusToOtherWindow starts this timer; one second later Timer9_Timer takes the
    // stay-on-top flags away again.
    timer9_.setSingleShot(true);
    timer9_.setInterval(1000);
    connect(&timer9_, &QTimer::timeout, this, [this] { Timer9_Timer(); });
    if (G().DefaultSheetIcon)
        for (sheet::SheetView* view : views_)
            view->setMouseIcon(G().DefaultSheetIcon());
}

// Answers from the view letter at the time of the call, so the answers change as soon as MenuStrip
// sets TheWhereAmIString. Some commands are offered in every view, and their cases return true
// without looking at it.
bool Poste::Offers(startup::WindowCommand command) const
{
    switch (command) {
    // The option tools do nothing in the reorganise view.
    case startup::WindowCommand::Options: return TheWhereAmIString != QLatin1String("T");
    case startup::WindowCommand::DevelopBranches:
    case startup::WindowCommand::Reindex:
    case startup::WindowCommand::Calculate: return true;
    // QString::contains is true for an empty string, so the emptiness test is what refuses the
    // command while no view is set. The cases that ask for a size of 1 get the same result.
    case startup::WindowCommand::Recalculate:
        return !TheWhereAmIString.isEmpty() && QStringLiteral("ABE").contains(TheWhereAmIString);
    // Asks whether the window serves the view at all, not whether it is the current one, as the
    // command is the way to get there. The nomenclature and environment commands do the same.
    case startup::WindowCommand::MinuteView: return ServedViewLetters.contains(QLatin1Char('M'));
    case startup::WindowCommand::MinuteUndo:
    case startup::WindowCommand::MinuteGroupLevel: return true;
    case startup::WindowCommand::MinutePresentation:
        return TheWhereAmIString == QLatin1String("M") || TheWhereAmIString == QLatin1String("N");
    case startup::WindowCommand::MinuteCarryOver:
    case startup::WindowCommand::ShowAllMinutes: return TheWhereAmIString == QLatin1String("M");
    case startup::WindowCommand::MinuteStatistics:
        return !TheWhereAmIString.isEmpty() && QStringLiteral("ABM").contains(TheWhereAmIString);
    case startup::WindowCommand::FontFormat: return QStringLiteral("BEM").contains(TheWhereAmIString);
    case startup::WindowCommand::Alignment: return QStringLiteral("BE").contains(TheWhereAmIString);
    case startup::WindowCommand::GridLines: return QStringLiteral("ABMN").contains(TheWhereAmIString);
    case startup::WindowCommand::NumberFormat:
    case startup::WindowCommand::FrozenAreas:
    case startup::WindowCommand::LevelFonts: return true;
    case startup::WindowCommand::RowHeights:
    case startup::WindowCommand::DepthStyles:
    case startup::WindowCommand::SpecialFormulas:
    case startup::WindowCommand::SpecialColumns: return TheWhereAmIString == QLatin1String("B");
    case startup::WindowCommand::FrozenPanes:
        return TheWhereAmIString == QLatin1String("B") || TheWhereAmIString == QLatin1String("M");
    case startup::WindowCommand::MinuteEdit:
    case startup::WindowCommand::MinutePrint: return TheWhereAmIString == QLatin1String("M");
    // The view tables show the bookmark tools in the minute view only, their enabled state untouched.
    case startup::WindowCommand::Bookmarks:
    case startup::WindowCommand::EstimateVariables: return true;
    case startup::WindowCommand::LoadParameters:
    case startup::WindowCommand::HatMinute:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABEM").contains(TheWhereAmIString);
    case startup::WindowCommand::EnvironImportCSV:
    case startup::WindowCommand::EnvironLoad:
    case startup::WindowCommand::EnvironEdit:
    case startup::WindowCommand::EnvironClear:
    case startup::WindowCommand::EnvironFormat: return TheWhereAmIString == QLatin1String("E");
    case startup::WindowCommand::CellFormat: return QStringLiteral("BE").contains(TheWhereAmIString);
    case startup::WindowCommand::ColumnWidths: return QStringLiteral("ABE").contains(TheWhereAmIString);
    case startup::WindowCommand::SheetGoTo:
        return !TheWhereAmIString.isEmpty() && QStringLiteral("BE").contains(TheWhereAmIString);
    case startup::WindowCommand::SheetDefineName:
        return !TheWhereAmIString.isEmpty() && QStringLiteral("ABE").contains(TheWhereAmIString);
    // The lock is looked up at each call, so the answer can change when another sheet of the
    // environment workbook becomes current.
    case startup::WindowCommand::EnvironStructure:
        return TheWhereAmIString == QLatin1String("E") && !environment::IsThatSheetLocked(*Workbooks[1], Options);
    case startup::WindowCommand::CellClear:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABME").contains(TheWhereAmIString);
    // Asks the environment case again for its part, so the sheet lock is tested in one place and
    // applies here too.
    case startup::WindowCommand::BordereauStructure:
        return TheWhereAmIString == QLatin1String("B") || Offers(startup::WindowCommand::EnvironStructure);
    case startup::WindowCommand::BordereauLines:
        return TheWhereAmIString == QLatin1String("B") || TheWhereAmIString == QLatin1String("M");
    case startup::WindowCommand::ManagementWindow:
    case startup::WindowCommand::RecordToManagement: return true;
    case startup::WindowCommand::ManagementDeclaration: return true;
    case startup::WindowCommand::SheetFind:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABMEN").contains(TheWhereAmIString);
    case startup::WindowCommand::SheetClipboard:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABMEN").contains(TheWhereAmIString);
    case startup::WindowCommand::NomenclatureView: return ServedViewLetters.contains(QLatin1Char('N'));
    case startup::WindowCommand::EnvironmentView: return ServedViewLetters.contains(QLatin1Char('E'));
    // In the reorganise view the delete tool marks tasks; the other structure commands are refused there.
    case startup::WindowCommand::TaskStructure: return QStringLiteral("ABT").contains(TheWhereAmIString);
    case startup::WindowCommand::PriceEntry:
    case startup::WindowCommand::ForcedPrices:
    case startup::WindowCommand::KillOptions:
    case startup::WindowCommand::TaskLinks:
    case startup::WindowCommand::TransferToMinutes:
        return TheWhereAmIString == QLatin1String("A") || TheWhereAmIString == QLatin1String("B");
    case startup::WindowCommand::Simulations:
    case startup::WindowCommand::Sharing: return TheWhereAmIString == QLatin1String("A");
    // The minute saves through its own File menu; the environment writes its workbook back first.
    case startup::WindowCommand::Save: return QStringLiteral("ATBME").contains(TheWhereAmIString);
    case startup::WindowCommand::SaveAs: return QStringLiteral("ABME").contains(TheWhereAmIString);
    case startup::WindowCommand::BordereauCoeffs:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABEM").contains(TheWhereAmIString);
    case startup::WindowCommand::FreezeCoeffs: return TheWhereAmIString == QLatin1String("E");
    case startup::WindowCommand::PriceUpdate:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABE").contains(TheWhereAmIString);
    case startup::WindowCommand::BordereauClear: return TheWhereAmIString == QLatin1String("B");
    case startup::WindowCommand::FixForcedPrices: return true;
    case startup::WindowCommand::ReachParent:
    case startup::WindowCommand::ProgressPercentage:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABM").contains(TheWhereAmIString);
    case startup::WindowCommand::ProgressStatements:
        return TheWhereAmIString.size() == 1 && QStringLiteral("ABMNE").contains(TheWhereAmIString);
    case startup::WindowCommand::WriteVariable:
        return TheWhereAmIString == QLatin1String("E") || TheWhereAmIString == QLatin1String("B");
    // A command without a case of its own is refused, so a new one stays unavailable in this
    // window until it is added above.
    default: return false;
    }
}

void Poste::SelectViewTab()
{
    // The tabs stand in the order of ViewLetters, so a letter's position is its tab index: in
    // "ATBMNE", M gives 3. A letter that is not in the string gives -1 and leaves the strip as it
    // is.
    const int tab = int(ViewLetters.indexOf(TheWhereAmIString));
    if (tab < 0 || tabStrip_->currentIndex() == tab)
        return;
    // The earlier value is put back instead of false, so that a call from inside another guarded
    // section does not end that section's guard.
    const bool selecting = tabSelecting_;
    tabSelecting_ = true;
    tabStrip_->setCurrentIndex(tab);
    tabSelecting_ = selecting;
}

// A result of true swallows the event. The environment's notice and the sheet wheel handling are
// asked first, before the tests on the watched widget.
bool Poste::eventFilter(QObject* watched, QEvent* event)
{
    if (environment_->EnvironRefreshNoticeEvent(watched, event) || SheetWheelEvent(watched, event))
        return true;
    // The handler only learns which button was pressed; the false result lets the check box
    // process the press itself.
    if (watched == minute_->SSCheck1 && event->type() == QEvent::MouseButtonPress) {
        minute_->SSCheck1_MouseDown(static_cast<QMouseEvent*>(event)->button() == Qt::RightButton ? RightMouseButton
                                                                                                  : LeftMouseButton);
        return false;
    }
    if (watched == frame10_ && event->type() == QEvent::MouseButtonRelease) {
        Frame10_Click();
        return true;
    }
    // What CatalogEvent returns is not used, so for these widgets the base class decides whether
    // the event goes on.
    if (watched != tabStrip_) {
        tasks_->CatalogEvent(watched, event);
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Only a left click on a tab asks for a view; the strip itself never changes its tab.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int tab = tabStrip_->tabAt(mouse->position().toPoint());
        // The click counts only on an enabled tab, with no earlier click still being handled and
        // with this window holding the current estimate. Any other press on the strip is swallowed
        // without effect.
        if (mouse->button() == Qt::LeftButton && tab >= 0 && tabStrip_->isTabEnabled(tab) && tabStrip_->isEnabled() &&
            !tabClickBusy_ && QuotationID == G().CurrentQuotationID) {
            const bool selecting = tabSelecting_;
            tabSelecting_ = true;
            // The strip moves first because TabStrip1_Click reads the wanted view from the current
            // tab. Without the guard the change signal would set the tab back before it is read.
            tabStrip_->setCurrentIndex(tab);
            tabSelecting_ = selecting;
            TabStrip1_Click(1);
            // MenuStrip may refuse the view, for lack of access for example. This puts the tab
            // back on the view really shown.
            SelectViewTab();
        }
        return true;
    }
    // Swallowed so that neither the wheel nor the arrow keys can move the strip to a tab whose
    // view is not shown.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu: return true;
    // The strip does not keep the focus; it is handed on to the control of the current view.
    case QEvent::FocusIn: TabStrip1_GotFocus(1); return false;
    default: return false;
    }
}

void Poste::TabStrip1_Click(int index)
{
    if (index != 1 || QuotationID != G().CurrentQuotationID || tabClickBusy_)
        return;
    const int tab = tabStrip_->currentIndex();
    if (tab < 0 || tab >= int(ViewLetters.size()))
        return;
    // MenuStrip processes events on some paths, so a second click could arrive while the first is
    // still being handled. The flag and the disabled strip both keep it from starting a switch
    // inside the switch.
    tabClickBusy_ = true;
    tabStrip_->setEnabled(false);
    MenuStrip(QString(ViewLetters[tab]));
    tabStrip_->setEnabled(true);
    tabClickBusy_ = false;
}

void Poste::TabStrip1_GotFocus(int index)
{
    if (index == 1)
        GiveFocusTOActiveControl();
}

void Poste::LeaveReorganiseView()
{
    bool applied = false;
    // The call fills `applied` and returns the position of the task to select in the tree
    // afterwards.
    const int position = reorganise_->RetourNormal(applied);
    if (!applied)
        tasks_->TraceCatalog(0);
    // The window may have begun to quit during the calls above, and the tree is then left alone.
    if (Quitting)
        return;
    // items_ runs parallel to Tree, so an index in one serves in the other. A position that is not
    // found gives a negative index, and an entry may be null; in both cases the tree keeps its
    // current item.
    const int index = Tree.indexOf(position);
    if (index >= 0 && items_[size_t(index)])
        catalog_->setCurrentItem(items_[size_t(index)]);
}

// Works in a fixed order: refusals first, then the old view is left while TheWhereAmIString still
// names it, then the letter changes, and only then is the new view laid out and filled. The
// environment and the nomenclature finish through EndViewSwitch, the other views at the end of
// this method.
void Poste::MenuStrip(const QString& letter)
{
    QString wanted = letter.toUpper();
    // The hat minute is shown in the minute view.
    const bool hatRequested = wanted == QLatin1String("H");
    if (hatRequested)
        wanted = QStringLiteral("M");
    if (!startup::IsViewAccessAllowed(wanted)) {
        GiveFocusTOActiveControl();
        return;
    }
    // Tested before anything is left or changed, so a refusal only has to put the tab back.
    if (wanted == QLatin1String("T") && Options.LockTheStructure) {
        startup::ShowStructureLockedWarning();
        SelectViewTab();
        return;
    }
    G().SheetCursorMode = false;
    if (QuotationID != G().CurrentQuotationID)
        return;
    // Stands before the test for the same view, so asking for the view already shown also gives up
    // a link in progress.
    if (CurrentlyLinking || LastLinkValue != 0)
        startup::AbandonTaskLink(*this);
    if (wanted == TheWhereAmIString)
        return;
    TimerGroupStructure.stop();
    if (wanted.size() != 1 || !ServedViewLetters.contains(wanted)) {
        SelectViewTab();
        return;
    }
    // From here on the switch counts as running; the flag is cleared at the end of this method or
    // in EndViewSwitch.
    viewSwitchRunning_ = true;
    // The undo of a request run in this view does not reach over the change (the minute
    // view closes its own undo point as it is left).
    if (TheWhereAmIString != QLatin1String("M"))
        minute_->CommitAndBeginTrans(-1, QString());
    tasks_->HideTreeTip();
    // Both leaving steps run before the letter changes, since code they reach may still ask which
    // view is current.
    if (TheWhereAmIString == QLatin1String("T"))
        LeaveReorganiseView();
    if (TheWhereAmIString == QLatin1String("E"))
        LeaveEnvironmentView();
    if (Quitting)
        return;
    // Keeps LineUpTreeAndTaskSheet from scrolling the tree and the sheet against each other while
    // both are being changed.
    RunningRecall = true;
    // Reaching the task sheet or the bordereau shows nothing on the way (other views
    // show their progress): such a switch lets no event in before it ends, so only the
    // widgets it changed are painted, once, in the view reached, and the tools are not
    // greyed meanwhile.
    const bool quiet = wanted == QLatin1String("A") || wanted == QLatin1String("B");
    // Only the flag is set and the windows stay enabled. SetWindowBusy(false) at the end clears it
    // on this path as well.
    if (quiet)
        G().OperationRunning = true;
    else
        SetWindowBusy(true);
    sheet::Workbook& book = EstimateBook();
    // The first task stands on row 3, so position 4 gives row 7. The upper bound is the record
    // count plus 2: ten tasks fill rows 3 to 12. Counting at least one record keeps the bounds in
    // order when the table is empty, and the result is then 3.
    int taskRow = 3;
    if (QTreeWidgetItem* item = catalog_->currentItem())
        taskRow = std::clamp(tasks::NodePosition(item->data(0, Qt::UserRole).toString()) + 3, 3,
                             int(std::max<qint64>(1, TaskRecordset.RecordCount())) + 2);
    // The task's bordereau row comes from column 12 of the task sheet if that sheet is visible
    // with its active cell right of column 2, otherwise from column 13. It is read now because the
    // condition depends on the sheet and cell of the view being left.
    const int bordereauRow = int(book.sheet(1).number(
        taskRow, views_[0]->isVisible() && book.currentSheet() == 1 && book.current().activeCell().col > 2 ? 12 : 13));
    if (wanted == QLatin1String("T"))
        catalog_->hide();
    // The current line goes along between the minute and the nomenclature.
    nomview::RowLine carried;
    // The minute and the nomenclature show their lines in this same workbook. The active line must
    // therefore be noted before the leaving calls below, after which its row may no longer mean
    // the same line.
    const sheet::Sheet& lines = Workbooks[2]->sheet(1);
    if (TheWhereAmIString == QLatin1String("M")) {
        if (wanted == QLatin1String("N"))
            carried = nomview::LineOfRow(lines, lines.activeCell().row);
        minute_->LeaveMinuteView();
    }
    if (TheWhereAmIString == QLatin1String("N")) {
        if (wanted == QLatin1String("M")) {
            carried = nomview::LineOfRow(lines, lines.activeCell().row);
            // The minute opens on the task selected in the tree: the line's.
            if (carried.valid())
                nomEdit_->OpenTaskOfNomenclatureLine();
        }
        nomenclature_->LeaveNomenclatureView();
    }
    // From this line on Offers, Form_Resize and the toolbar update work for the new view.
    TheWhereAmIString = wanted;
    // The view's table reads the grid and panes of the estimate sheet it shows.
    if (wanted == QLatin1String("A")) {
        book.setCurrentSheet(1);
    } else if (wanted == QLatin1String("B")) {
        book.setCurrentSheet(2);
        sheet::Sheet& bordereau = book.sheet(2);
        // Column 23 of row 1 on the bordereau sheet keeps the grid setting: 0 hides the grid
        // lines, any other number shows them.
        bordereau.setShowGrid(bordereau.number(1, 23) != 0);
    }
    toolbars::UpdateMenusForCurrentView(0);
    if (!quiet)
        Pump();
    UpdateCaption();
    if (wanted == QLatin1String("E")) {
        EnterEnvironmentView();
        return;
    }
    if (wanted == QLatin1String("N")) {
        EnterNomenclatureView();
        // Coming from any view but the minute, the carried line is invalid. ShowCarriedLine then
        // returns false, and the nomenclature keeps the selection it was entered with.
        if (ShowCarriedLine(*views_[2], carried, nomenclature_->GetFirstVisibleNomColumn()))
            minute_->F1Book2_SelChange();
        return;
    }
    if (wanted == QLatin1String("A")) {
        tasks_->SyncTreeWithHiddenRows(0, 0);
    } else if (wanted == QLatin1String("T")) {
        panel5_->setText(Text(860));
        panel5_->show();
        panel5_->raise();
        // Paints the message at once, without waiting for the event loop, since the work that
        // follows would hold a normal paint back.
        panel5_->repaint();
        catalog_->show();
        Pump();
        book.setCurrentSheet(1);
        reorganise_->EnterView();
        tasks_->TraceCatalog(-1);
        // Events were processed above, so the window may have been asked to close in the meantime.
        if (Quitting)
            return;
    } else if (wanted == QLatin1String("M")) {
        // The task sheet stands behind the minute: its active row is the minute's task.
        book.setCurrentSheet(1);
    }
    // Comes after the letter and the current sheet are set, because the layout is chosen from the
    // letter, and before the cells are placed, so that scrolling to them uses the final sizes.
    Form_Resize();
    if (!quiet)
        Pump();
    RunningRecall = false;
    sheet::Sheet& shown = book.current();
    // A failure here ends only this block. The switch still runs to its end, which matters because
    // the busy state is lifted there.
    Quietly([&] {
        if (wanted == QLatin1String("B")) {
            // A row below 3 moves no cell, so the sheet keeps its own active row. The first visit
            // opens in column 2; later ones keep the column the user left.
            if (bordereauRow >= 3)
                shown.setActiveCell(bordereauRow, bordereauVisited_ ? shown.activeCell().col : 2);
            bordereauVisited_ = true;
            CurrentBordereauRow = bordereauRow;
        } else {
            // The column is kept when changing tasks, but it is never below 1.
            shown.setActiveCell(taskRow, std::max(1, shown.activeCell().col));
            CurrentTaskSheetRow = taskRow;
        }
        tasks_->ResetTreePosition(-1, -1);
    });
    catalog_->show();
    if (wanted == QLatin1String("M")) {
        minute_->EnterMinuteView(hatRequested);
        // The active column is kept unless it lies left of the first field column, which is then
        // used instead.
        if (ShowCarriedLine(*views_[2], carried,
                            std::max(minute::FirstFieldColumn, Workbooks[2]->sheet(1).activeCell().col)))
            minute_->F1Book2_SelChange();
    } else if (wanted == QLatin1String("T")) {
        views_[0]->hide();
    } else {
        // With both column options off, an active cell right of column 9 goes back to column 2 of
        // its row. This is done before ShowActiveCell, which would otherwise scroll to the old
        // place.
        if (shown.activeCell().col > 9 && !Options.TheSimColsAreShown && !Options.TheShareColsAreShown)
            shown.setActiveCell(shown.activeCell().row, 2);
        sheetLayout_->ShowScenarioAndShareColumns();
        views_[0]->ShowActiveCell();
    }
    if (wanted == QLatin1String("B"))
        environment_->ShowZoomInToolbar(shown.zoom());
    if (!CaptionPanelPinned)
        panel5_->hide();
    // Called once here, after the letter, the layout and the active cell are final, so that it
    // works from the finished state.
    tasks_->F1Book1_SelChange();
    SelectViewTab();
    sheetLayout_->RefreshFormatTools();
    // The windows are enabled before the focus is given, because a disabled widget cannot take it.
    SetWindowBusy(false);
    viewSwitchRunning_ = false;
    GiveFocusTOActiveControl();
}

void Poste::EnterEnvironmentView()
{
    // The environment is loaded only when its data sheet is not there yet; later visits use the
    // workbook already in memory.
    if (!Environment.DataSheetIsLoaded)
        environment_->LoadEnvironment();
    pricing_->SetActivatedTimePV();
    // No sheet has the number -1, so the sheet remembered from an earlier visit no longer matches
    // any.
    LastEnvironSheetShown = -1;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        if (toolbar::Tool* mode = tools->tool(QStringLiteral("ID_Mode"))) {
            // Setting the list index would otherwise send out the toolbar's signals as if the user
            // had chosen another mode.
            const QSignalBlocker quiet(tools);
            mode->setListIndex(Options.PVMode);
        }
    environment::FillTheSheetBar(EnvironWorkbook(), Options, *environment_->EnvironTabs());
    // The layout comes before the refresh, so the grid already has its place and size when it is
    // brought up to date.
    Form_Resize();
    environment_->NeedAnEnvironRefresh(NeedEnvirRefresh);
    RunningRecall = false;
    EndViewSwitch();
}

void Poste::EnterNomenclatureView()
{
    catalog_->show();
    // Form_Resize treats the nomenclature like the minute and lays out the panel that both share.
    // It must run first, since it begins by hiding the panels.
    Form_Resize();
    views_[2]->show();
    RunningRecall = false;
    nomenclature_->EnterNomenclatureView();
    minute_->ShowMinuteTotals();
    EndViewSwitch();
}

// The end of a view switch: the caption panel hidden, the view's tab, the windows and the focus back.
void Poste::EndViewSwitch()
{
    // A pinned caption panel outlives the switch.
    if (!CaptionPanelPinned)
        panel5_->hide();
    SelectViewTab();
    SetWindowBusy(false);
    viewSwitchRunning_ = false;
    GiveFocusTOActiveControl();
}

// The coefficients go into the tasks; a change since the view was entered makes the selling prices wrong.
void Poste::LeaveEnvironmentView()
{
    // The coefficients are written first, and the comparison that follows runs on the state after
    // that. It is skipped when the prices are already marked as wrong.
    pricing_->WriteCoeffsOnLeavingEnviron();
    if (!GlobalPVIsWrong && bordereau::ActivatedCoeffsChanged(*this))
        startup::SetGlobalPVIsWrong(*this, true);
}

void Poste::EnvironSheetChanged()
{
    if (Options.EnvironIsLocked && TheWhereAmIString == QLatin1String("E") &&
        QuotationID == startup::G().CurrentQuotationID)
        toolbars::UpdateFormatToolsForSheetLock(true);
}

void Poste::LineUpTreeAndTaskSheet(bool fromTree)
{
    // Not while the tree is being refilled or the sheet rebuilt: the items may be stale then.
    if (lineUpRunning_ || TreeSyncRunning || RunningRecall || TheWhereAmIString != QLatin1String("A") ||
        EstimateBook().currentSheet() != 1 || int(items_.size()) != Tree.count())
        return;
    // Scrolling one side makes it send its own signal, which comes back here and is stopped by
    // this flag.
    lineUpRunning_ = true;
    if (fromTree) {
        if (QTreeWidgetItem* top = catalog_->itemAt(0, 0)) {
            // Task position 10 stands on row 13, as two heading rows come first and positions
            // start at 0. The sheet is moved only when its top row differs, and its left column is
            // kept.
            const int row = tasks::NodePosition(top->data(0, Qt::UserRole).toString()) + 3;
            if (row != views_[0]->TopRow())
                EstimateBook().sheet(1).setTopLeft(row, views_[0]->LeftCol());
        }
    } else {
        // The same step backwards: top row 13 looks for position 10. When no item has that
        // position the tree does not scroll.
        const int index = Tree.indexOf(views_[0]->TopRow() - 3);
        if (index >= 0 && items_[size_t(index)])
            catalog_->scrollToItem(items_[size_t(index)], QAbstractItemView::PositionAtTop);
    }
    lineUpRunning_ = false;
}

// Brings the window to the front by making it stay on top for a moment; Timer9_Timer ends that
// state and then sets the focus.
void Poste::GiveFocusToOtherWindow()
{
    const auto onTop = [](QWidget* window, bool on) {
        if (!window)
            return;
        // Changing a window flag hides the widget in Qt, so one that was visible has to be shown
        // again. A hidden one stays hidden.
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            window->show();
    };
    onTop(G().MainWindow, true);
    // When this widget lives inside the main window, both are the same top-level window and the
    // flag is set just once.
    if (window() != G().MainWindow)
        onTop(window(), true);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->raise();
    Pump();
    timer9_.start();
}

void Poste::Timer9_Timer()
{
    timer9_.stop();
    // The same window can stand in this list twice. The flag test then skips it the second time,
    // as the first pass has removed the flag; a missing main window is skipped too.
    for (QWidget* window : {static_cast<QWidget*>(G().MainWindow), window()}) {
        if (!window || !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (shown)
            window->show();
    }
    Pump();
    GiveFocusTOActiveControl();
}

void Poste::Frame10_Click()
{
    // Only a computed cell's content (in the highlight colour) is explained; a locked-cell notice is not.
    if (frame10_->palette().color(QPalette::WindowText) != frame10_->palette().color(QPalette::Highlight))
        return;
    ui::MsgBox(Text(5893) + QLatin1Char('\r') + Text(5163), ui::vbInformation, QString());
    GiveFocusTOActiveControl();
}

// Focus loss ends an active highlighter by putting the cursor back, so the marker does not stay on
// outside this window.
void Poste::Form_LostFocus()
{
    if (G().HighlighterActive > 0)
        startup::ResetMarkerCursor();
}

void Poste::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Form_LostFocus();
}

int Poste::TwipsX(int pixels) const
{
    return ui::PixelsToTwipsX(pixels);
}

// Takes twips and sets pixels. Widths come from subtractions and can fall below zero in a narrow
// window: W 3000 with a tree of 3500 gives 3000 - 3560 - 50 = -610, which becomes 0.
void Poste::Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), std::max(0, ui::TwipsToPixelsX(width)),
                        std::max(0, ui::TwipsToPixelsY(height)));
}

void Poste::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Lays out the view named by TheWhereAmIString, and so runs on view switches as well as on
// resizing. Sizes are in twips, except in the direct setGeometry calls, which take pixels. A
// letter without a branch of its own gets the task sheet's layout.
void Poste::Form_Resize()
{
    if (NoResize || Quitting)
        return;
    const int W = ui::PixelsToTwipsX(width());
    const int H = ui::PixelsToTwipsY(height());
    // Until the controls are ready, the caption panel alone covers the window and nothing else is
    // placed.
    if (!layoutReady_) {
        Place(panel5_, 0, 0, W, H);
        panel5_->show();
        panel5_->raise();
        panel5_->repaint();
        return;
    }
    // A minimised window has no useful size, and placing the controls by it would squeeze them to
    // nothing.
    if (isMinimized())
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->isMinimized())
        return;
    // Inside a frame of its own the caption and border are outside this widget.
    const int CH = 0;
    const int FW = 0;
    label1_->move(0, 0);
    Place(panel5_, 0, 0, W, H + 400);
    // The cap is written back to the members, so a wider tree is reduced for good and not just for
    // this pass.
    TreeWidthTaskView = std::min(TreeWidthTaskView, 3500);
    TreeWidthBordereau = std::min(TreeWidthBordereau, 3500);
    TreeWidthMinute = std::min(TreeWidthMinute, 3500);
    // The strip takes the lowest 365 twips: H 9000 gives a top of 8635. The heights in the
    // branches below leave that strip free.
    const int tabTop = H - 730 - CH + 365;
    Place(tabStrip_, 0, tabTop, W - 120 - (FW - 80), H - tabTop);
    tabStrip_->show();
    if (!panel5_->isVisible())
        tabStrip_->raise();
    QPalette header = frame2_->palette();
    // A header colour of 0 means none is set, and the system's button face is used. Red is in the
    // low byte, so 0x0000FF gives 255, 0, 0.
    const sheet::Color bgr = Options.GenHeaderColor ? sheet::Color(Options.GenHeaderColor) : SystemButtonFaceColour();
    header.setColor(QPalette::Window, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    frame2_->setPalette(header);
    const int boxWidth = TwipsX(frame4_->width());
    const int boxHeight = ui::PixelsToTwipsY(frame4_->height());
    Place(frame4_, W / 2 - boxWidth / 2, H / 2 - boxHeight / 2, boxWidth, boxHeight);
    // Everything that belongs to a single view is hidden first, and each branch shows only its own
    // parts. The focus choice in GiveFocusTOActiveControl relies on this.
    panel2_->hide();
    panel3_->hide();
    environment_->SSPanel6()->hide();
    frame3_->hide();
    frame10_->hide();
    const QString& view = TheWhereAmIString;
    if (view == QLatin1String("E")) {
        // The environment workbook over the whole window, its tab bar under it.
        for (QWidget* widget : std::initializer_list<QWidget*>{views_[0], catalog_, frame1_, frame2_, frame5_})
            widget->hide();
        // With H 9000 the panel is 8635 high. The cell box takes 0 to 300, the grid 300 to 8305
        // and the tab bar the last 330. The children are placed after the panel because they read
        // its width in pixels.
        const int height = H - 365 - CH;
        Place(panel3_, 0, 0, W - 20 - FW, height);
        const int tabs = 330;
        const int box = 300;
        environment_->EnvironCellBox()->setGeometry(0, 0, panel3_->width(), ui::TwipsToPixelsY(box));
        environment_->EnvironTabs()->setGeometry(0, ui::TwipsToPixelsY(height - tabs), panel3_->width(),
                                                 ui::TwipsToPixelsY(tabs));
        views_[1]->setGeometry(0, ui::TwipsToPixelsY(box), panel3_->width(), ui::TwipsToPixelsY(height - tabs - box));
        // The label covers exactly the area of the grid and has to follow each change of it.
        environment_->ELabel1()->setGeometry(views_[1]->geometry());
        panel3_->show();
        environment_->PlaceKindRowButtons();
    } else if (view == QLatin1String("T")) {
        views_[0]->hide();
        frame1_->hide();
        frame5_->hide();
        Place(frame2_, 0, -100, W - 20 - FW, 600);
        frame2_->show();
        Place(label1_, 0, 100, W - 20 - FW - 100, 400);
        Place(catalog_, 0, 515, W - 20 - FW, H - 855 - CH);
    } else if (view == QLatin1String("M") || view == QLatin1String("N")) {
        views_[0]->hide();
        frame1_->hide();
        frame5_->hide();
        // The minute and the nomenclature share one tree width, so dragging it in one view also
        // changes the other.
        const int tree = TreeWidthMinute;
        Place(frame2_, 0, -100, tree + 40, 600);
        frame2_->show();
        Place(label1_, 0, 100, tree + 40, 400);
        const int treeHeight = H - 875 - CH;
        Place(catalog_, 0, 515, tree + 40, treeHeight);
        Place(frame3_, tree + 30, -100, 50, H + 160 - CH);
        frame3_->show();
        const int left = tree + 60;
        // The panel starts 60 twips right of the tree's width and leaves 50 free at the right
        // edge. It is 500 higher than the tree, which begins lower, under its header.
        minute_->LayOutMinutePanel(left, W - left - 50 - FW, treeHeight + 500);
    } else if (view == QLatin1String("B")) {
        views_[0]->show();
        frame2_->hide();
        const int tree = TreeWidthBordereau;
        const int treeHeight = H - 365 - CH;
        Place(catalog_, 0, 0, tree + 40, treeHeight);
        // A tree of 400 or less counts as closed: splitter and sheet then start at the left edge.
        // At 400 the sheet begins at 0, at 401 it begins at 461.
        const int splitterLeft = tree <= 400 ? 0 : tree + 30;
        Place(frame5_, splitterLeft, -100, 50, H + 160 - CH);
        frame5_->show();
        frame1_->hide();
        const int left = tree <= 400 ? 0 : tree + 60;
        Place(views_[0], left, 0, W - left - 50 - FW, treeHeight - 10);
    } else {
        views_[0]->show();
        const int tree = TreeWidthTaskView;
        Place(frame2_, 0, -100, tree + 40, 600);
        frame2_->show();
        Place(label1_, 0, 100, tree + 40, 400);
        const int treeHeight = H - 875 - CH;
        Place(catalog_, 0, 515, tree + 40, treeHeight);
        Place(frame1_, tree + 30, -100, 50, H + 160 - CH);
        frame1_->show();
        frame5_->hide();
        const int left = tree + 60;
        Place(views_[0], left, 0, W - left - 50 - FW, treeHeight + 500);
    }
    // Done last, because the controls shown above could otherwise cover the message panel while it
    // is still needed.
    if (panel5_->isVisible())
        panel5_->raise();
}

} // namespace estimatewindow
