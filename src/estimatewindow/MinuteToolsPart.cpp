// The minute's tool-state timer, which sets the font and attachment tools for
// the current line, the return button that brings the user back from a
// picker list's jump to the environment, and the minute's display switches.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/calc/CalcWindow.h"
#include "estimatewindow/MinuteGroupTarget.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteToolStates.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/WindowFrame.h"
#include "estimatewindow/SheetLayoutService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// In milliseconds. The tick repeats until Timer1_Timer finds the minute ready and stops it.
constexpr int MinuteToolTimerInterval = 500;
// Rows whose key cell has this length are minute lines; the loops below pass over all others.
constexpr int TaskKeyTextLength = 16;
constexpr int GroupedDisplayFirstRow = 2; // the rebuild starts on the first line row
constexpr int ReturnButtonMargin = 4;
constexpr int ReturnToMinutePanelText = 5870;
constexpr int ReturnToNomenclaturePanelText = 5871;

// Carries computed states over to the bar. Position i in each list of states belongs to position i
// in the matching list of tool ids, so the two must keep the same order.
void ApplyMinuteToolStates(toolbar::ToolBarModel& bar, const minute::MinuteToolStates& states)
{
    for (std::size_t i = 0; i < states.FontChecked.size(); ++i)
        if (toolbar::Tool* tool = bar.tool(QLatin1String(minute::FontToolIds[i])))
            tool->setState(states.FontChecked[i] ? 1 : 0);
    for (std::size_t i = 0; i < states.Enabled.size(); ++i)
        if (states.Enabled[i])
            toolbars::EnableTool(bar, QLatin1String(minute::AttachmentToolIds[i]), *states.Enabled[i]);
    // The two array tools share one place: when this state is known, exactly one of them is shown.
    if (states.ArrayCalcShown) {
        toolbars::ShowTool(bar, QLatin1String(minute::AttachmentToolIds[minute::EditArrayTool]),
                           !*states.ArrayCalcShown);
        toolbars::ShowTool(bar, QLatin1String(minute::AttachmentToolIds[minute::EditArrayCalcTool]),
                           *states.ArrayCalcShown);
    }
    // Runs last so that it can still disable a tool which the loop above has just enabled.
    toolbars::DisableToolsWithoutCommand(bar);
}

// A kept position counts when it lies inside the sheet.
int KeptOr(int kept, int last, int current)
{
    // With 30 rows, a kept row 40 or 0 gives the current row, while 30 itself is still accepted.
    return kept >= 1 && kept <= last ? kept : current;
}

// The group-details tool pressed while the details are folded away.
void SetGroupedToolState(bool grouped)
{
    // Without a main bar or without this tool nothing happens, so callers need no check of their
    // own.
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
        if (toolbar::Tool* tool = bar->tool(QStringLiteral("ID_Masquerledetaildesgroupes")))
            tool->setState(grouped ? 1 : 0);
}

} // namespace

// The part becomes a child of frame, which deletes it. The session, host, undo and selection are
// held by reference and must outlive it, and session.Window must already be set because it is
// dereferenced here.
MinuteToolsPart::MinuteToolsPart(EstimateSession& session, calc::MinuteSheetHost& sheetHost,
                                 startup::MinuteUndo& undo, startup::MinuteSelection& selection, QLabel* coverPanel,
                                 QWidget* frame)
    : QObject(frame), session_(session), sheetHost_(sheetHost), undo_(undo), selection_(selection),
      window_(*session.Window), panel5_(coverPanel), frame_(frame)
{
}

// Defined in this file because destroying groupTarget_ needs the complete type, which
// MinuteGroupTarget.h provides.
MinuteToolsPart::~MinuteToolsPart() = default;

sheet::SheetView* MinuteToolsPart::View(int index) const
{
    return window_.F1Book1(index);
}

minute::MinuteViewService& MinuteToolsPart::MinuteView() const
{
    return minute::MinuteViewOf(window_);
}

// Needs a WindowFrame registered in the window, as the pointer found is dereferenced at once.
WindowFrame& MinuteToolsPart::Frame() const
{
    return *window_.Find<WindowFrame>();
}

// To be called once, when the views exist: a second call would connect the timers twice and make
// another button. Neither timer is started here.
void MinuteToolsPart::SetUpMinuteTools()
{
    session_.Timer1.setInterval(MinuteToolTimerInterval);
    connect(&session_.Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    session_.TimerGroupStructure.setSingleShot(true);
    connect(&session_.TimerGroupStructure, &QTimer::timeout, this,
            [this] { FormatToolsOf(window_).TimerGroupStructure_Timer(); });
    // The button is a child of the first view, which owns it. Its text is more than a label, since
    // CommandX5_Click reads the destination from it.
    CommandX5 = new QPushButton(Text(ReturnToMinuteText), View(1));
    CommandX5->hide();
    connect(CommandX5, &QPushButton::clicked, this, [this] { CommandX5_Click(); });
}

// Sets the tools for the current line in a single pass, then stays stopped until the timer is
// started again. Ticks that come too early return without stopping it and so serve as a wait.
void MinuteToolsPart::Timer1_Timer()
{
    if (session_.Quitting) {
        session_.Timer1.stop();
        return;
    }
    // Until the estimate is loaded and the minute shown the timer stays armed.
    if (!session_.EstimateLoaded || window_.TheWhereAmIString != QLatin1String("M"))
        return;
    // Stopped before the work begins, so one start gives one update, even when there is no main
    // bar.
    session_.Timer1.stop();
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    if (!bar)
        return;
    minute::MinuteLineFacts line;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // On a row without a minute line the facts keep their defaults, and the tool states are still
    // computed from them, so the tools do not go on showing the previous line.
    line.HasLine = MinuteView().SeekMinuteLineOfRow(sheet.activeCell().row);
    if (line.HasLine) {
        Quietly([&] {
            line.FreeField = session_.Minute.MinuteRecordset("FreeField").Value().toString();
            line.DataTextBytes = session_.Minute.MinuteRecordset("DataTextString").Value().toByteArray().size();
        });
        // Refreshes the first and last selected line, which the next statement compares; without
        // it the comparison would use an older selection.
        MinuteView().AssignSelLines();
        line.SeveralRowsSelected = session_.Minute.FirstSelLine != session_.Minute.LastSelLine;
        line.GroupChangeIsLocked = session_.Options.GroupChangeIsLocked;
    }
    // Painting is held back until every tool has its state, and MenusReady stays false for the
    // same stretch.
    bar->setRedraw(false);
    G().MenusReady = false;
    ApplyMinuteToolStates(*bar, minute::ToolStatesOfMinuteLine(line));
    // While an operation runs the bar is left with redraw off, although MenusReady goes back to
    // true either way.
    if (!G().OperationRunning)
        bar->setRedraw(true);
    G().MenusReady = true;
}

// The size is adjusted first because the position depends on it: in a view 800 wide, a button 120
// wide goes to 676. It is computed at each call, so the button does not follow a later resize by
// itself.
void MinuteToolsPart::ShowReturnButton()
{
    CommandX5->adjustSize();
    CommandX5->move(View(1)->width() - CommandX5->width() - ReturnButtonMargin, ReturnButtonMargin);
    CommandX5->show();
    CommandX5->raise();
}

// Goes back to the view named by the button's text, so the text must be set before the button is
// shown. The panel covers the window during the change of view and is hidden once the position is
// restored.
void MinuteToolsPart::CommandX5_Click()
{
    CommandX5->hide();
    const bool toNomenclature = CommandX5->text() == Text(ReturnToNomenclatureText);
    panel5_->setText(Text(toNomenclature ? ReturnToNomenclaturePanelText : ReturnToMinutePanelText));
    panel5_->show();
    window_.MenuStrip(toNomenclature ? QStringLiteral("N") : QStringLiteral("M"));
    // The kept position means rows of the task open at the jump. If another task is open in the
    // minute by now, the cursor stays where the view put it.
    if (toNomenclature || session_.TaskCurrentlyOpen == Jump.TaskOpenAtJump) {
        Quietly([&] {
            sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
            const bool repaint = View(2)->Repaint();
            View(2)->setRepaint(false);
            const auto& [top, left, row, col] = Jump.ReturnPosition;
            // Each of the four values is checked on its own against the sheet as it is now, since
            // it may have fewer rows or columns than at the jump.
            sheet.setTopLeft(KeptOr(top, sheet.lastRow(), sheet.topRow()),
                             KeptOr(left, sheet.lastCol(), sheet.leftCol()));
            sheet.setActiveCell(KeptOr(row, sheet.lastRow(), sheet.activeCell().row),
                                KeptOr(col, sheet.lastCol(), sheet.activeCell().col));
            View(2)->setRepaint(repaint);
            // Called directly so that what depends on the selection follows the restored cell,
            // after repainting is back to its earlier state.
            MinuteView().F1Book2_SelChange();
        });
    }
    panel5_->hide();
    window_.GiveFocusTOActiveControl();
}

void MinuteToolsPart::ShowFullBordereauLine(bool full)
{
    // Set before the recalculation, which has to see the new value.
    session_.Minute.DisplayFullBord = full;
    window_.Find<calc::CalcWindow>()->MinuteRecalcTask(false, false);
    window_.GiveFocusTOActiveControl();
}

// The setting is stored in every view, but the sheet is rebuilt only when the minute is the one
// displayed.
void MinuteToolsPart::HideLinesWithoutQuantity(bool hide)
{
    session_.Minute.HideNonQtyRows = hide;
    if (window_.TheWhereAmIString != QLatin1String("M"))
        return; // the minute is laid out with it when shown
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Read before the sheet is bound again, which may move the cursor, and raised to 1 if no valid
    // column was active.
    const int column = std::max(1, sheet.activeCell().col);
    MinuteView().BindToODBC(false);
    toolbars::UpdateMenusForCurrentView(-1);
    // The first line shown, with the two rows above it.
    int row = 1;
    for (int r = 1; r <= sheet.lastRow(); ++r)
        if (sheet.text(r, minute::TaskKeyColumn).size() == TaskKeyTextLength) {
            // A first line in row 5 puts the cursor in row 3; in row 1 or 2 there is no room for
            // two rows above, and row 1 is used. Row 1 also serves when no line is shown at all.
            row = r > 2 ? r - 2 : 1;
            break;
        }
    sheet.setActiveCell(row, column);
}

// Rebuilds the sheet folded or unfolded and keeps the user on the same line. As row numbers change
// in between, the line is remembered by its key and number, and looked up again afterwards.
void MinuteToolsPart::ShowTheRowsGrouped(bool grouped)
{
    // Kinds shown as columns keep every group's rows in view: the tool goes back up.
    if (grouped && session_.Minute.Map.ThereAreRowInColsShown) {
        ui::MsgBox(Text(2065) + QStringLiteral("\r\n\r\n") + Text(1897), ui::vbExclamation);
        session_.Options.TheRowsAreShownGrouped = false;
        SetGroupedToolState(false);
        return;
    }
    // An edit in progress is dropped, because its cell may hold another line after the rebuild.
    if (View(2)->isEditing())
        View(2)->abandonEdit();
    // Paired with the call near the end of the method; a return added in between would leave the
    // window busy.
    Frame().SetWindowBusy(true);
    session_.Options.TheRowsAreShownGrouped = grouped;
    const sheet::Sheet& before = session_.Workbooks[2]->sheet(1);
    const int column = before.activeCell().col;
    const int left = before.leftCol();
    // The line under the cursor: the nearest line row upwards, else downwards.
    int lineRow = before.activeCell().row;
    // On a heading in row 7 with a line in row 6, this gives 6. Only when it runs out at row 0
    // does the next loop search downwards, and that one ends at its first hit.
    while (lineRow >= 1 && before.text(lineRow, minute::TaskKeyColumn).size() != TaskKeyTextLength)
        --lineRow;
    for (int row = before.activeCell().row; lineRow < 1 && row <= before.lastRow(); ++row)
        if (before.text(row, minute::TaskKeyColumn).size() == TaskKeyTextLength)
            lineRow = row;
    const QString key = lineRow >= 1 ? before.text(lineRow, minute::TaskKeyColumn) : QString();
    const double line = lineRow >= 1 ? before.number(lineRow, minute::LineNumberSheetColumn) : 0;
    // A provisional place near the top for the rebuild; the loop below then moves the cursor to
    // the remembered line.
    calc::MinutePosition position{GroupedDisplayFirstRow, column, 1, left};
    session_.Minute.ODBCIsBinded = false; // the rows are laid out again, folded or not
    calc::RebindMinuteRestoringPosition(sheetHost_, position, key);
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        // Both values must match, because the key belongs to the task and its lines differ only by
        // number.
        if (sheet.text(row, minute::TaskKeyColumn) != key || sheet.number(row, minute::LineNumberSheetColumn) != line)
            continue;
        int shown = row;
        // A line folded away cannot hold the cursor, so the nearest visible row above is taken:
        // with rows 5 and 6 hidden, row 6 gives row 4. If everything up to row 1 is hidden, the
        // next loop goes down instead.
        while (shown > 1 && sheet.rowHidden(shown))
            --shown;
        while (sheet.rowHidden(shown) && shown < sheet.lastRow())
            ++shown;
        sheet.setActiveCell(shown, std::max(1, column));
        View(2)->ShowActiveCell();
        break;
    }
    // Set from here as well, so the tool shows the right state when the change did not come from
    // pressing it.
    SetGroupedToolState(grouped);
    Frame().SetWindowBusy(false);
    window_.GiveFocusTOActiveControl();
}

} // namespace estimatewindow
