// The estimate window's prices: the calculation commands, the deferred
// recalculation, the typed values, the price details box and the
// unit/total drag cursor.
#include "estimatewindow/PricingPart.h"

#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/SheetLayoutService.h"
#include "estimatewindow/WindowFrame.h"

#include "estimate/bordereau/CellClear.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/KBordereau.h"
#include "estimate/bordereau/OptionalTasks.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PriceLocks.h"
#include "estimate/bordereau/SpecialFormulas.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/bordereau/UnitTotalEntry.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/sheet/FreeArea.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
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

#include <QLabel>
#include <QTreeWidgetItem>

namespace estimatewindow {

using startup::G;
using startup::Text;
namespace cols = bordereau::columns;

namespace {

constexpr int TaskSheet = 1;
// Also the offset between sheet rows and record positions: Timer3_Timer seeks row 3 as position 0
// and row 10 as position 7.
constexpr int FirstTaskRow = 3;
constexpr int DepthColumnBase = 18; // column 18 + d: the row's price at depth d
// Width, gap and margin are in twips, as are the cell coordinates; Timer3_Timer converts to pixels
// only when it places the box.
constexpr int DetailsBoxWidth = 1700;
constexpr int DetailsBoxGap = 50, DetailsBoxMargin = 300;
constexpr int SpecialColumnRefusedText = 4371;
constexpr int SpecialMultiplyText = 6086, SpecialMultiplyTitle = 5575;
constexpr int TimerDetailsShow = 500, TimerDetailsHide = 1500, TimerDrag = 500, TimerReprice = 250;
constexpr int PricesToRecalculateText = 9941;

// QString::number writes a point whatever the locale, so the configured separator is put in
// afterwards: 12.5 with 2 decimals gives "12.50", or "12,50" when the separator is a comma. An
// empty separator keeps the point.
QString FormatPrice(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (!G().DecimalSeparator.isEmpty())
        text.replace(QLatin1Char('.'), G().DecimalSeparator);
    return text;
}

} // namespace

// Only stores its collaborators and makes `frame` the QObject parent, which therefore deletes this
// object. Until SetUpPriceControls runs, text2_ is null and the timers have neither handlers nor
// intervals.
PricingPart::PricingPart(EstimateSession& session, WindowFrame& window, QWidget* frame,
                         QLabel* progressText, QWidget* coverPanel)
    : QObject(frame), session_(session), window_(window), frame_(frame), progressText_(progressText),
      coverPanel_(coverPanel)
{
}

PricingPart::~PricingPart() = default;

// Looked up at each call and dereferenced at once, so the service must be registered with the
// window before anything here needs the tree. The environment, minute store and sharing lookups
// below have the same precondition.
TaskTreeService& PricingPart::Tree() const
{
    return *session_.Window->Find<TaskTreeService>();
}

sheet::SheetView* PricingPart::EstimateView() const
{
    return session_.Window->F1Book1(0);
}

environment::EnvironmentWindow& PricingPart::Environment() const
{
    return *session_.Window->Find<environment::EnvironmentWindow>();
}

minute::MinuteStoreWindow& PricingPart::MinuteStore() const
{
    return *session_.Window->Find<minute::MinuteStoreWindow>();
}

estimatefile::EstimateFileWindow& PricingPart::SharingFile()
{
    return *session_.Window->Find<estimatefile::EstimateFileWindow>();
}

sheet::Workbook& PricingPart::EstimateBook() const
{
    return window_.EstimateBook();
}

bool PricingPart::SaveByFileCommand()
{
    return window_.SaveByFileCommand();
}

void PricingPart::StartAsianTimer()
{
    window_.StartAsianTimer();
}

void PricingPart::RecordToManagementIfAutomatic()
{
    window_.RecordToManagementIfAutomatic();
}

// Creates the details box and ties the timers and the sheet's edit and mouse signals to their
// handlers. Call it once, when the estimate view exists: a second call would connect every handler
// again, and each typed value would be stored twice.
void PricingPart::SetUpPriceControls()
{
    text2_ = new QLabel(frame_);
    text2_->setAlignment(Qt::AlignCenter);
    text2_->setFrameShape(QFrame::Box);
    text2_->setAutoFillBackground(true);
    // The box pops up while the user works in the sheet, so it must not take the keyboard focus.
    text2_->setFocusPolicy(Qt::NoFocus);
    text2_->setEnabled(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    text2_->setFont(font);
    // The explicit colour keeps the text black; a disabled label would otherwise be drawn in the
    // greyed palette.
    text2_->setStyleSheet(QStringLiteral("color: black; background: white;"));
    text2_->hide();
    const std::pair<QTimer*, int> timers[] = {
        {&Timer2, TimerDrag},
        {&Timer3, TimerDetailsShow},
        {&Timer4, TimerDetailsHide},
        {&Timer15, TimerReprice},
        {&GlobalRepriceTimer, TimerReprice}};
    // Starting a running timer restarts its interval, so a burst of edits ends in one pass:
    // quantities stored at 0 and 200 ms reprice once, at about 450 ms.
    for (const auto& [timer, interval] : timers) {
        timer->setSingleShot(true);
        timer->setInterval(interval);
    }
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(&Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
    connect(&Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    connect(&Timer15, &QTimer::timeout, this, [this] { Timer15_Timer(); });
    connect(&GlobalRepriceTimer, &QTimer::timeout, this, [this] { GlobalRepriceTimer_Timer(); });
    // Both arguments are references, so the changed text or the refusal written by the handler is
    // visible to the view once the signal returns.
    connect(EstimateView(), &sheet::SheetView::EndEdit, frame_,
            [this](QString& text, int& cancel) { F1Book1_EndEdit(text, cancel); });
    auto cellAt = [this](int x, int y, int& row, int& col) { EstimateView()->TwipsToRC(x, y, row, col); };
    // The drag check runs for any mouse button; the button and the raw vertical position matter
    // only to PickSpecialColumn, which runs after it.
    connect(EstimateView(), &sheet::SheetView::MouseDown, frame_, [this, cellAt](int button, int, int x, int y) {
        int row = 0, col = 0;
        cellAt(x, y, row, col);
        F1Book1_MouseDown(row, col);
        SheetBuildOf(*session_.Window).PickSpecialColumn(button, y, col);
    });
    connect(EstimateView(), &sheet::SheetView::MouseUp, frame_, [this, cellAt](int, int, int x, int y) {
        int row = 0, col = 0;
        cellAt(x, y, row, col);
        F1Book1_MouseUp(row, col);
    });
}

// The session keeps ownership. The result is null while this slot holds no workbook, so callers
// must test it.
sheet::Workbook* PricingPart::EnvironmentBook()
{
    return session_.Workbooks[1].get();
}

// `position` is a zero-based index into the session's items; one outside the list answers false
// instead of failing.
bool PricingPart::HasSubTasks(int position) const
{
    const auto& items = session_.items_;
    return position >= 0 && position < int(items.size()) && items[std::size_t(position)]->childCount() > 0;
}

// The rounding rule is gathered from the options at each call, so a changed option applies from
// the next price on.
double PricingPart::RoundPricePerUnit(double price, bool nudged) const
{
    const minute::UnitPriceRounding rounding{session_.Options.ArrondiWord, session_.Options.AutoRounding,
                                           (session_.Options.EnvirWord & 0x2000) != 0};
    return minute::RoundPricePerUnit(rounding, price, nudged);
}

int PricingPart::GetNbDecRoundedPriceInMinutes() const
{
    return minute::GetNbDecRoundedPriceInMinutes(session_.Options.SharedRoundedMinute);
}

// ---------------------------------------------------------------- commands

void PricingPart::MnuCalcItem_Click(qint16 index)
{
    // A hidden sheet has no selection worth keeping, so the command runs directly. Otherwise the
    // selection is saved as text before Calc, which may move it, and set again afterwards.
    if (!EstimateView()->isVisible()) {
        Calc(index);
        return;
    }
    const QString selection = EstimateView()->Selection();
    Calc(index);
    // Putting the selection back is best effort: if the view rejects the saved range, the
    // exception is dropped, because the calculation itself is already done.
    try {
        EstimateView()->setSelection(selection);
    } catch (const std::exception&) {
    }
}

// Sum works on the session's price state directly, while the two driver commands go through
// RunDriver; all three then give the focus back. The automatic changes and unknown indexes return
// before that focus call.
void PricingPart::Calc(qint16 index)
{
    switch (bordereau::CalcCommand(index)) {
    case bordereau::CalcCommand::Sum: SumTaskPrices(); break;
    case bordereau::CalcCommand::CostSum: RunDriver(&calc::CalculPr); break;
    case bordereau::CalcCommand::GlobalSum: RunDriver(&calc::CalculGlobal); break;
    case bordereau::CalcCommand::AutomaticChanges: {
        // The whole estimate: no scope handed over.
        startup::Globals& g = G();
        g.DialogParam3.clear();
        g.DialogParam4.clear();
        g.DialogParam5.clear();
        minute::MinuteViewOf(*session_.Window).ModifAutomatique();
        return;
    }
    default: return;
    }
    session_.Window->GiveFocusTOActiveControl();
}

// The drivers work on RunFlags while the price chain works on the session's PriceState, so the
// flags are copied in before the run and out after it. A driver called without this wrapper would
// start from stale flags.
void PricingPart::RunDriver(void (*driver)(calc::CalcWindow&))
{
    PricingToRunFlags();
    driver(*this);
    // An interrupted pass leaves the flag set: later repricing would write rows only.
    RunFlags.MasterDoNotCalcTree = false;
    // Copied back last, after the reset above, so that the session does not get the interrupted
    // pass's flag.
    RunFlagsToPricing();
}

void PricingPart::CalculPartiel()
{
    RunDriver(&calc::CalculPartiel);
}

void PricingPart::SumTaskPrices()
{
    session_.Window->SetNeedToSave();
    // In view E the environment is what the user is looking at; from the other views it is only
    // marked for a refresh.
    if (session_.Window->TheWhereAmIString.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        session_.Window->NeedEnvirRefresh = true;
    // Cleared before the pass so that a flag left by earlier work cannot limit it to the rows, and
    // again afterwards so that this pass leaves none behind.
    session_.PriceState.MasterDoNotCalcTree = false;
    bool unspread = false;
    bordereau::CalcAllAndUpdate(*session_.Window, unspread, false);
    session_.PriceState.MasterDoNotCalcTree = false;
}

void PricingPart::Timer15_Timer()
{
    // The estimate may have been closed during the 250 ms wait, hence the session tests before any
    // work.
    Timer15.stop();
    if (session_.Quitting || !session_.isOpen())
        return;
    // Never inside a rebuild or another long command that lets events run: later.
    if (SheetBuildOf(*session_.Window).DeferredWorkMustWait()) {
        Timer15.start();
        return;
    }
    // With two items or fewer no pass is run and the prices are only marked wrong; from three
    // items on, the tree is recalculated.
    if (session_.items_.size() > 2) {
        bool unspread = false;
        bordereau::CalcAllAndUpdate(*session_.Window, unspread, false);
    } else {
        startup::SetGlobalPVIsWrong(*session_.Window, true);
    }
}

bool PricingPart::InConsultationMode() const
{
    // The mode is recognised by the tool's displayed caption, so that caption must come from the
    // same language table as Text(1613). Without a toolbar or the tool, the answer is false.
    const toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    const toolbar::Tool* mode = bar ? bar->tool(QStringLiteral("ID_Mode")) : nullptr;
    return mode && mode->text() == Text(1613);
}

void PricingPart::QuantityStored()
{
    // A pending wrong mark wins even in consultation mode: the short pass of Timer15 is started
    // only when the selling prices were right before this quantity.
    if (!InConsultationMode() || session_.Window->GlobalPVIsWrong) {
        startup::SetGlobalPVIsWrong(*session_.Window, true);
        return;
    }
    session_.Window->NeedEnvirRefresh = true;
    session_.NeedANomRefresh = true;
    Timer15.start();
}

// Both sets of flags are tested because RunDriver brings RunFlags and PriceState into step only
// around a run; while a driver works, the two can differ.
void PricingPart::PricesMarkedWrong()
{
    // A recalculation that fails marks the prices itself and says why.
    if (session_.Quitting || !session_.isOpen() || RunFlags.FromCalculGlobal || RunFlags.FromCalculPR ||
        session_.PriceState.FromCalculGlobal || session_.PriceState.FromCalculPR)
        return;
    if (InConsultationMode())
        GlobalRepriceTimer.start();
    else
        estimatefile::ShowStatusNotice(Text(PricesToRecalculateText));
}

// Tests GlobalPVIsWrong again on firing, since another recalculation may have mended the prices
// during the wait; then nothing is left to do. While other work is under way it rearms itself and
// tries again 250 ms later.
void PricingPart::GlobalRepriceTimer_Timer()
{
    GlobalRepriceTimer.stop();
    if (session_.Quitting || !session_.isOpen() || !session_.Window->GlobalPVIsWrong)
        return;
    if (SheetBuildOf(*session_.Window).DeferredWorkMustWait()) {
        GlobalRepriceTimer.start();
        return;
    }
    RecalculateAllPrices();
}

// ---------------------------------------------------------------- typed values

void PricingPart::F1Book1_EndEdit(QString& text, int& cancel)
{
    // The edit is over: the selection changes that storing the value causes are handled.
    session_.Keys.EditInProgress = false;
    // The row is the view's current one at the end of the edit. A nonzero `cancel` coming back
    // means the value was refused, and the edit is then abandoned.
    bordereau::StoreTypedTaskValue(*session_.Window, text, cancel, EstimateView()->Row());
    if (cancel != 0)
        EstimateView()->abandonEdit();
}

void PricingPart::ModeSelected(qint16 item)
{
    bordereau::ModeSelected(*session_.Window, item);
}

void PricingPart::MnuSubEditItem_Click(qint16 index)
{
    bordereau::RemoveAllForcedPrices(*session_.Window, index);
}

void PricingPart::FreezePrices(bool lockIncidencesOnly)
{
    bordereau::FreezePrices(*session_.Window, lockIncidencesOnly);
}

void PricingPart::MnuEditItemKillOptions_Click()
{
    bordereau::KillOptions(*session_.Window);
}

void PricingPart::C_Clear()
{
    bordereau::C_Clear(*session_.Window, {session_.MaxiTotalLine, session_.Options.FreeBottomLines});
}

void PricingPart::DeleteMnu_Click()
{
    C_Clear();
    session_.Window->SetNeedToSave();
    session_.Window->GiveFocusTOActiveControl();
}

// Shows in Frame10 a red notice for a locked cell, or the cell's own text in the highlight colour.
// Column B, when unlocked, and the free area hide the frame; in views other than B the frame is
// left as it is.
void PricingPart::ShowBordereauCellInfo()
{
    if (session_.Window->TheWhereAmIString != QLatin1String("B"))
        return;
    const sheet::Sheet& bordereau = window_.EstimateBook().sheet(2);
    const sheet::CellRef active = bordereau.selection().active;
    // The grand total's row number is read from row 1, column M. With 40 there, row 41 is free
    // area and row 40 is not. A value below 3 names no task row, so then only the columns from AA
    // on count as free.
    const int grandTotal = int(bordereau.number(1, cols::ColM));
    const bool freeArea = active.col >= cols::ColAA || (grandTotal >= FirstTaskRow && active.row > grandTotal);
    QLabel* frame10 = window_.Frame10();
    const auto show = [this, frame10](const QString& text, const QColor& colour) {
        QPalette palette = frame10->palette();
        palette.setColor(QPalette::WindowText, colour);
        frame10->setPalette(palette);
        frame10->setText(text);
        frame10->show();
        // While the cover panel is up the frame stays beneath it; raising it would put the text
        // over the panel.
        if (!coverPanel_->isVisible())
            frame10->raise();
    };
    if (!freeArea && bordereau.format(active.row, active.col).locked)
        show(Text(2305), Qt::red);
    else if (!freeArea && active.col != cols::ColB)
        show(bordereau.text(active.row, active.col), frame10->palette().color(QPalette::Highlight));
    else
        frame10->hide();
}

void PricingPart::Command2_Click()
{
    bordereau::ShowBordereauCoefficients(*session_.Window);
}

// Recalculates nothing itself: it marks the tasks and the selling prices, and leaves the work to a
// later recalculation.
void PricingPart::MinutePricesUnfixed()
{
    calc::MarkAllTasksForRecalc(*session_.Window, session_.WPRObject);
    startup::SetGlobalPVIsWrong(*session_.Window, true);
    RunFlags.SharedFlagForcedMinute = false;
}

// The order counts: the records are read, the tree is reloaded, and the reindex comes last so that
// it runs on the reloaded tree.
void PricingPart::RebuildFromRecords()
{
    Tree().ReadInformation(0);
    Tree().ReloadingTree();
    session_.Window->FindOrDefault<startup::TaskRecordsService>().ReindexCurrentFile(-1, 0, -1);
}

// Positions outside the item list are ignored, so a caller may pass one that no longer has a node.
void PricingPart::SetTaskNodeText(int position, const QString& text)
{
    if (position >= 0 && position < int(session_.items_.size()))
        session_.items_[std::size_t(position)]->setText(0, text);
}

void PricingPart::RecalculateCosts()
{
    RunDriver(&calc::CalculPr);
}

// The same driver as the GlobalSum command, but without its focus call, so that
// GlobalRepriceTimer_Timer can run it without moving the user's focus.
void PricingPart::RecalculateAllPrices()
{
    RunDriver(&calc::CalculGlobal);
}

// ---------------------------------------------------------------- price details box

void PricingPart::Timer3_Timer()
{
    // Everything is read afresh from the view, because the selection may have moved since the
    // timer was started. The box appears only if the current cell still qualifies.
    Timer3.stop();
    if (session_.Quitting || !session_.isOpen())
        return;
    // The records are being rewritten: the box comes once they are back.
    if (SheetBuildOf(*session_.Window).DeferredWorkMustWait()) {
        Timer3.start();
        return;
    }
    sheet::Workbook& book = window_.EstimateBook();
    const int row = EstimateView()->Row();
    const int col = EstimateView()->Col();
    if (row < FirstTaskRow || row > book.current().lastRow()) {
        text2_->hide();
        return;
    }
    // On another sheet the box is left alone; if it is showing, Timer4 hides it.
    if (book.currentSheet() != TaskSheet)
        return;
    const sheet::Sheet& taskSheet = book.sheet(TaskSheet);
    const QString key = taskSheet.text(row, cols::ColJ);
    // A box needs a nonzero column O, a filled column K, a key other than NODE and a filled cell
    // in columns E to G. Anything else also removes a box left from the previous cell.
    if (taskSheet.number(row, cols::ColO) == 0 || col < cols::ColE || col > cols::ColG ||
        taskSheet.text(row, cols::ColK).isEmpty() || key == QLatin1String("NODE") ||
        taskSheet.text(row, col).isEmpty()) {
        text2_->hide();
        return;
    }
    // The price column depends on the task's depth: at depth 2 it is column 18 + 2 = 20. #N/A
    // there keeps the box from showing a figure from the record.
    const bool notAvailable =
        taskSheet.text(row, DepthColumnBase + startup::GetTaskIndexDepth(key)) == QLatin1String("#N/A");
    // These defaults stand when no record matches or the price is not available. The caption is
    // the one for column G; E and F replace it below.
    QString value = QStringLiteral("#N/A");
    int caption = 3668;
    // The task cursor may be between two states (a reindex reopening it): no box then.
    const int failed = dao::ErrorNumberOf([&] {
        // The seek changes the index and the current record of a recordset that the rest of the
        // session shares, so it runs inside KeepingPlace.
        tasks::KeepingPlace(session_.WPRCloneRecordset, [&] {
            session_.WPRCloneRecordset.setIndex(QStringLiteral("ScreenIndex"));
            // Position and key must both match, so a record that has moved to another row is not
            // taken for this one.
            session_.WPRCloneRecordset.Seek(u"=", {row - FirstTaskRow, key});
            if (session_.WPRCloneRecordset.NoMatch())
                return;
            auto field = [&](const char* name) {
                return session_.WPRCloneRecordset(QLatin1String(name)).Value().toDouble();
            };
            // Column E shows the price per unit and column F the total, both with 2 decimals.
            // Column G shows the coefficient with 6, and only while the selling prices are not
            // marked wrong.
            if (col != cols::ColG) {
                caption = col == cols::ColE ? 5513 : 5511;
                if (!notAvailable)
                    value = FormatPrice(field(col == cols::ColE ? "WPRPricePerUnit" : "WPRTotalPrice"), 2);
            } else if (!notAvailable && !session_.Window->GlobalPVIsWrong) {
                const double selling = field("WPRForcedSellingPricePerUnit");
                // A zero coefficient with a forced selling price is worked out as the margin in
                // percent of that price: selling at 200 with a cost of 150 gives 50 / 2 = 25.
                // Testing `selling` also avoids a division by zero; when both are zero, 0 is
                // shown.
                const double coefficient = field("WPRCoeff") == 0 && selling != 0
                                               ? (selling - field("WPRPricePerUnit")) / (selling / 100)
                                               : field("WPRCoeff");
                value = FormatPrice(coefficient, 6);
            }
        });
    });
    if (failed != 0) {
        text2_->hide();
        return;
    }
    text2_->setText(Text(caption) + QStringLiteral("\n") + value);
    // Centred on the cell, hanging below it unless it would reach the window's bottom.
    int x = 0, y = 0, width = 0, height = 0;
    // The cell's position is relative to the view, so the view's own offset is added before the
    // box is placed in the frame.
    EstimateView()->RangeToTwips(row, col, row, col, x, y, width, height);
    const int viewLeft = ui::PixelsToTwipsX(EstimateView()->x());
    const int viewTop = ui::PixelsToTwipsY(EstimateView()->y());
    const int boxHeight = ui::PixelsToTwipsY(text2_->sizeHint().height());
    int top = viewTop + y + height - DetailsBoxGap;
    // Example: a cell from 6000 to 6300 puts the top at 6250. A box 600 high would end at 6850,
    // past the limit of 6700 in a frame 7000 high, so it goes above: top 5450, bottom 6050,
    // overlapping the cell by 50.
    if (top + boxHeight > ui::PixelsToTwipsY(frame_->height()) - DetailsBoxMargin)
        top = viewTop + y + DetailsBoxGap - boxHeight;
    // A cell narrower than the box gives a negative offset: with a width of 1100, (1100 - 1700) /
    // 2 = -300, so the box starts 300 twips left of the cell.
    text2_->setGeometry(ui::TwipsToPixelsX(viewLeft + x + (width - DetailsBoxWidth) / 2), ui::TwipsToPixelsY(top),
                        ui::TwipsToPixelsX(DetailsBoxWidth), ui::TwipsToPixelsY(boxHeight));
    text2_->show();
    text2_->raise();
    // Restarted so that a box already on screen gets its full 1500 ms for the new cell.
    Timer4.stop();
    Timer4.start();
}

// A cheap first test that spares most selection changes a timer; Timer3_Timer makes the full test
// 500 ms later.
void PricingPart::ShowPriceDetailsLater()
{
    const sheet::Workbook& book = window_.EstimateBook();
    const int row = EstimateView()->Row();
    const int col = EstimateView()->Col();
    if (book.currentSheet() == TaskSheet && row >= FirstTaskRow && col >= cols::ColE && col <= cols::ColG &&
        book.sheet(TaskSheet).number(row, cols::ColO) != 0)
        Timer3.start();
}

void PricingPart::Timer4_Timer()
{
    Timer4.stop();
    text2_->hide();
}

// ---------------------------------------------------------------- unit/total drag cursor

void PricingPart::F1Book1_MouseDown(int row, int col)
{
    // A press only arms the drag: Timer2 must run out before the cursor changes, so an ordinary
    // click toggles nothing. The unit/total tool must be enabled and the press must fall in column
    // E or F.
    const toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    const toolbar::Tool* unitTotal = bar ? bar->tool(QStringLiteral("ID_Total_Unite")) : nullptr;
    if (!unitTotal || !unitTotal->enabled() || (col != cols::ColE && col != cols::ColF) || row < 1)
        return;
    // Whether a cell can be dragged is decided by its fill, which must be one of the two option
    // colours for forced and unforced prices. Repainting such a cell in another colour disables
    // the drag there.
    const sheet::Color fill = window_.EstimateBook().current().format(row, col).fill.foreground;
    const estimatefile::EstimateOptions& options = session_.Options;
    if (fill == sheet::Color(options.UnForcedCellsColor) || fill == sheet::Color(options.ForcedCellsColor))
        Timer2.start();
}

// The drag has begun: the cursor and MovingFromTotal are set together, and F1Book1_MouseUp
// requires both before it switches the entry mode.
void PricingPart::Timer2_Timer()
{
    EstimateView()->setMouseIcon(QCursor(Qt::SizeHorCursor));
    EstimateView()->setMousePointer(sheet::SheetView::CustomPointer);
    session_.Window->MovingFromTotal = true;
    Timer2.stop();
}

void PricingPart::F1Book1_MouseUp(int row, int col)
{
    Q_UNUSED(row);
    // Stopped first, so that a button released within 500 ms cannot start a drag afterwards.
    Timer2.stop();
    if (session_.Window->MovingFromTotal && EstimateView()->MousePointer() == sheet::SheetView::CustomPointer) {
        EstimateView()->setMousePointer(0);
        if (G().DefaultSheetIcon)
            EstimateView()->setMouseIcon(G().DefaultSheetIcon());
        // Released over the unit price: unit entry; over the total: total entry.
        if (col == cols::ColE || col == cols::ColF)
            bordereau::ToggleUnitTotal(*session_.Window, col == cols::ColF);
    }
    // Cleared on each release, including one outside columns E and F, so that the next click does
    // not count as the end of this drag.
    session_.Window->MovingFromTotal = false;
    // The highlighter shares the sheet's mouse icon with the drag, so the default icon is put back
    // and its timer started again. Both callbacks are optional and are tested before use.
    if (G().HighlighterActive >= 1) {
        if (G().DefaultSheetIcon)
            EstimateView()->setMouseIcon(G().DefaultSheetIcon());
        if (G().StartStabiloTimer)
            G().StartStabiloTimer();
    }
}

void PricingPart::InsertSpecialFormulas(bool fromTheMainMenu)
{
    // From the main menu the active cell's column is taken and remembered; otherwise the column
    // remembered earlier is used again.
    if (fromTheMainMenu)
        LastSpecialColumn = window_.EstimateBook().current().activeCell().col;
    // Covers both an ordinary column and the 0 that means none was chosen; the reset keeps a
    // refused column from being reused.
    if (LastSpecialColumn < bordereau::FirstSpecialColumn) {
        ui::MsgBox(Text(SpecialColumnRefusedText), ui::vbExclamation, QString());
        LastSpecialColumn = 0;
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // Done before the question, so the internal quantities are recalled even if the user then
    // cancels.
    RecallInternalQuantities(false, false);
    // The second button, No, is the default, so pressing Enter writes the formulas without the
    // multiplication. Cancel writes nothing but keeps the remembered column.
    const int answer = ui::MsgBox(Text(SpecialMultiplyText), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2,
                                  Text(SpecialMultiplyTitle));
    if (answer == ui::vbCancel) {
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // The early returns all come before this point, so none of them has to enable the windows
    // again or restore the pointer.
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // The callback tells the writer, by task position, which tasks have children in the tree.
    bordereau::WriteSpecialFormulas(window_.EstimateBook(), LastSpecialColumn, answer == ui::vbYes,
                                    [this](int position) { return session_.Tree.hasChildren(position); });
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    session_.Window->GiveFocusTOActiveControl();
}

} // namespace estimatewindow
