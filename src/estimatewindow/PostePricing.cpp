// The estimate window's prices: the calculation commands, the deferred
// recalculation, the typed values, the price details box and the
// unit/total drag cursor.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/KBordereau.h"
#include "estimate/bordereau/OptionalTasks.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PriceLocks.h"
#include "estimate/bordereau/SpecialFormulas.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/bordereau/UnitTotalEntry.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatefile/EstimateFileTools.h"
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

namespace estimatewindow {

using startup::G;
using startup::Text;
namespace cols = bordereau::columns;

namespace {

constexpr int TaskSheet = 1;
constexpr int FirstTaskRow = 3;
constexpr int DepthColumnBase = 18; // column 18 + d: the row's price at depth d
constexpr int DetailsBoxWidth = 1700;
constexpr int DetailsBoxGap = 50, DetailsBoxMargin = 300;
constexpr int SpecialColumnRefusedText = 4371;
constexpr int SpecialMultiplyText = 6086, SpecialMultiplyTitle = 5575;
constexpr int TimerDetailsShow = 500, TimerDetailsHide = 1500, TimerDrag = 500, TimerReprice = 250;
constexpr int PricesToRecalculateText = 9941;

QString FormatPrice(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (!G().DecimalSeparator.isEmpty())
        text.replace(QLatin1Char('.'), G().DecimalSeparator);
    return text;
}

} // namespace

void Poste::SetUpPriceControls()
{
    text2_ = new QLabel(this);
    text2_->setAlignment(Qt::AlignCenter);
    text2_->setFrameShape(QFrame::Box);
    text2_->setAutoFillBackground(true);
    text2_->setFocusPolicy(Qt::NoFocus);
    text2_->setEnabled(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    text2_->setFont(font);
    text2_->setStyleSheet(QStringLiteral("color: black; background: white;"));
    text2_->hide();
    const std::pair<QTimer*, int> timers[] = {
        {&Timer2, TimerDrag},
        {&Timer3, TimerDetailsShow},
        {&Timer4, TimerDetailsHide},
        {&Timer15, TimerReprice},
        {&GlobalRepriceTimer, TimerReprice}};
    for (const auto& [timer, interval] : timers) {
        timer->setSingleShot(true);
        timer->setInterval(interval);
    }
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(&Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
    connect(&Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    connect(&Timer15, &QTimer::timeout, this, [this] { Timer15_Timer(); });
    connect(&GlobalRepriceTimer, &QTimer::timeout, this, [this] { GlobalRepriceTimer_Timer(); });
    connect(views_[0], &sheet::SheetView::EndEdit, this,
            [this](QString& text, int& cancel) { F1Book1_EndEdit(text, cancel); });
    auto cellAt = [this](int x, int y, int& row, int& col) { views_[0]->TwipsToRC(x, y, row, col); };
    connect(views_[0], &sheet::SheetView::MouseDown, this, [this, cellAt](int button, int, int x, int y) {
        int row = 0, col = 0;
        cellAt(x, y, row, col);
        F1Book1_MouseDown(row, col);
        PickSpecialColumn(button, y, col);
    });
    connect(views_[0], &sheet::SheetView::MouseUp, this, [this, cellAt](int, int, int x, int y) {
        int row = 0, col = 0;
        cellAt(x, y, row, col);
        F1Book1_MouseUp(row, col);
    });
}

sheet::Workbook* Poste::EnvironmentBook()
{
    return Workbooks[1].get();
}

bool Poste::HasSubTasks(int position) const
{
    return position >= 0 && position < int(items_.size()) && items_[std::size_t(position)]->childCount() > 0;
}

double Poste::RoundPricePerUnit(double price, bool nudged) const
{
    const minute::UnitPriceRounding rounding{Options.ArrondiWord, Options.AutoRounding,
                                           (Options.EnvirWord & 0x2000) != 0};
    return minute::RoundPricePerUnit(rounding, price, nudged);
}

int Poste::GetNbDecRoundedPriceInMinutes() const
{
    return minute::GetNbDecRoundedPriceInMinutes(Options.SharedRoundedMinute);
}

// ---------------------------------------------------------------- commands

void Poste::MnuCalcItem_Click(qint16 index)
{
    if (!views_[0]->isVisible()) {
        Calc(index);
        return;
    }
    const QString selection = views_[0]->Selection();
    Calc(index);
    try {
        views_[0]->setSelection(selection);
    } catch (const std::exception&) {
    }
}

void Poste::Calc(qint16 index)
{
    switch (CalcCommand(index)) {
    case CalcCommand::Sum: SumTaskPrices(); break;
    case CalcCommand::CostSum: RunDriver(&calc::CalculPr); break;
    case CalcCommand::GlobalSum: RunDriver(&calc::CalculGlobal); break;
    case CalcCommand::AutomaticChanges: {
        // The whole estimate: no scope handed over.
        startup::Globals& g = G();
        g.DialogParam3.clear();
        g.DialogParam4.clear();
        g.DialogParam5.clear();
        ModifAutomatique();
        return;
    }
    default: return;
    }
    GiveFocusTOActiveControl();
}

void Poste::RunDriver(void (*driver)(calc::CalcWindow&))
{
    PricingToRunFlags();
    driver(*this);
    // An interrupted pass leaves the flag set: later repricing would write rows only.
    RunFlags.MasterDoNotCalcTree = false;
    RunFlagsToPricing();
}

void Poste::CalculPartiel()
{
    RunDriver(&calc::CalculPartiel);
}

void Poste::SumTaskPrices()
{
    SetNeedToSave();
    if (TheWhereAmIString.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        NeedEnvirRefresh = true;
    PriceState.MasterDoNotCalcTree = false;
    bool unspread = false;
    bordereau::CalcAllAndUpdate(*this, unspread, false);
    PriceState.MasterDoNotCalcTree = false;
}

void Poste::Timer15_Timer()
{
    Timer15.stop();
    if (Quitting || !isOpen())
        return;
    // Never inside a rebuild or another long command that lets events run: later.
    if (DeferredWorkMustWait()) {
        Timer15.start();
        return;
    }
    if (items_.size() > 2) {
        bool unspread = false;
        bordereau::CalcAllAndUpdate(*this, unspread, false);
    } else {
        startup::SetGlobalPVIsWrong(*this, true);
    }
}

bool Poste::InConsultationMode() const
{
    const toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    const toolbar::Tool* mode = bar ? bar->tool(QStringLiteral("ID_Mode")) : nullptr;
    return mode && mode->text() == Text(1613);
}

void Poste::QuantityStored()
{
    if (!InConsultationMode() || GlobalPVIsWrong) {
        startup::SetGlobalPVIsWrong(*this, true);
        return;
    }
    NeedEnvirRefresh = true;
    NeedANomRefresh = true;
    Timer15.start();
}

void Poste::PricesMarkedWrong()
{
    // A recalculation that fails marks the prices itself and says why.
    if (Quitting || !isOpen() || RunFlags.FromCalculGlobal || RunFlags.FromCalculPR || PriceState.FromCalculGlobal ||
        PriceState.FromCalculPR)
        return;
    if (InConsultationMode())
        GlobalRepriceTimer.start();
    else
        estimatefile::ShowStatusNotice(Text(PricesToRecalculateText));
}

void Poste::GlobalRepriceTimer_Timer()
{
    GlobalRepriceTimer.stop();
    if (Quitting || !isOpen() || !GlobalPVIsWrong)
        return;
    if (DeferredWorkMustWait()) {
        GlobalRepriceTimer.start();
        return;
    }
    RecalculateAllPrices();
}

// ---------------------------------------------------------------- typed values

void Poste::F1Book1_EndEdit(QString& text, int& cancel)
{
    // The edit is over: the selection changes that storing the value causes are handled.
    Keys.EditInProgress = false;
    bordereau::StoreTypedTaskValue(*this, text, cancel, views_[0]->Row());
    if (cancel != 0)
        views_[0]->abandonEdit();
}

void Poste::ModeSelected(qint16 item)
{
    bordereau::ModeSelected(*this, item);
}

void Poste::MnuSubEditItem_Click(qint16 index)
{
    bordereau::RemoveAllForcedPrices(*this, index);
}

void Poste::FreezePrices(bool lockIncidencesOnly)
{
    bordereau::FreezePrices(*this, lockIncidencesOnly);
}

void Poste::MnuEditItemKillOptions_Click()
{
    bordereau::KillOptions(*this);
}

void Poste::ShowBordereauCellInfo()
{
    if (TheWhereAmIString != QLatin1String("B"))
        return;
    const sheet::Sheet& bordereau = EstimateBook().sheet(2);
    const sheet::CellRef active = bordereau.selection().active;
    const int grandTotal = int(bordereau.number(1, cols::ColM));
    const bool freeArea = active.col >= cols::ColAA || (grandTotal >= FirstTaskRow && active.row > grandTotal);
    const auto show = [this](const QString& text, const QColor& colour) {
        QPalette palette = frame10_->palette();
        palette.setColor(QPalette::WindowText, colour);
        frame10_->setPalette(palette);
        frame10_->setText(text);
        frame10_->show();
        if (!panel5_->isVisible())
            frame10_->raise();
    };
    if (!freeArea && bordereau.format(active.row, active.col).locked)
        show(Text(2305), Qt::red);
    else if (!freeArea && active.col != cols::ColB)
        show(bordereau.text(active.row, active.col), frame10_->palette().color(QPalette::Highlight));
    else
        frame10_->hide();
}

void Poste::Command2_Click()
{
    bordereau::ShowBordereauCoefficients(*this);
}

void Poste::MinutePricesUnfixed()
{
    calc::MarkAllTasksForRecalc(*this, WPRObject);
    startup::SetGlobalPVIsWrong(*this, true);
    RunFlags.SharedFlagForcedMinute = false;
}

void Poste::RebuildFromRecords()
{
    ReadInformation(0);
    ReloadingTree();
    ReindexCurrentFile(-1, 0, -1);
}

void Poste::SetTaskNodeText(int position, const QString& text)
{
    if (position >= 0 && position < int(items_.size()))
        items_[std::size_t(position)]->setText(0, text);
}

void Poste::RecalculateCosts()
{
    RunDriver(&calc::CalculPr);
}

void Poste::RecalculateAllPrices()
{
    RunDriver(&calc::CalculGlobal);
}

// ---------------------------------------------------------------- price details box

void Poste::Timer3_Timer()
{
    Timer3.stop();
    if (Quitting || !isOpen())
        return;
    // The records are being rewritten: the box comes once they are back.
    if (DeferredWorkMustWait()) {
        Timer3.start();
        return;
    }
    sheet::Workbook& book = EstimateBook();
    const int row = views_[0]->Row();
    const int col = views_[0]->Col();
    if (row < FirstTaskRow || row > book.current().lastRow()) {
        text2_->hide();
        return;
    }
    if (book.currentSheet() != TaskSheet)
        return;
    const sheet::Sheet& taskSheet = book.sheet(TaskSheet);
    const QString key = taskSheet.text(row, cols::ColJ);
    if (taskSheet.number(row, cols::ColO) == 0 || col < cols::ColE || col > cols::ColG ||
        taskSheet.text(row, cols::ColK).isEmpty() || key == QLatin1String("NODE") ||
        taskSheet.text(row, col).isEmpty()) {
        text2_->hide();
        return;
    }
    const bool notAvailable =
        taskSheet.text(row, DepthColumnBase + startup::GetTaskIndexDepth(key)) == QLatin1String("#N/A");
    QString value = QStringLiteral("#N/A");
    int caption = 3668;
    // The task cursor may be between two states (a reindex reopening it): no box then.
    const int failed = dao::ErrorNumberOf([&] {
        tasks::KeepingPlace(WPRCloneRecordset, [&] {
            WPRCloneRecordset.setIndex(QStringLiteral("ScreenIndex"));
            WPRCloneRecordset.Seek(u"=", {row - FirstTaskRow, key});
            if (WPRCloneRecordset.NoMatch())
                return;
            auto field = [&](const char* name) { return WPRCloneRecordset(QLatin1String(name)).Value().toDouble(); };
            if (col != cols::ColG) {
                caption = col == cols::ColE ? 5513 : 5511;
                if (!notAvailable)
                    value = FormatPrice(field(col == cols::ColE ? "WPRPricePerUnit" : "WPRTotalPrice"), 2);
            } else if (!notAvailable && !GlobalPVIsWrong) {
                const double selling = field("WPRForcedSellingPricePerUnit");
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
    views_[0]->RangeToTwips(row, col, row, col, x, y, width, height);
    const int viewLeft = ui::PixelsToTwipsX(views_[0]->x());
    const int viewTop = ui::PixelsToTwipsY(views_[0]->y());
    const int boxHeight = ui::PixelsToTwipsY(text2_->sizeHint().height());
    int top = viewTop + y + height - DetailsBoxGap;
    if (top + boxHeight > ui::PixelsToTwipsY(this->height()) - DetailsBoxMargin)
        top = viewTop + y + DetailsBoxGap - boxHeight;
    text2_->setGeometry(ui::TwipsToPixelsX(viewLeft + x + (width - DetailsBoxWidth) / 2), ui::TwipsToPixelsY(top),
                        ui::TwipsToPixelsX(DetailsBoxWidth), ui::TwipsToPixelsY(boxHeight));
    text2_->show();
    text2_->raise();
    Timer4.stop();
    Timer4.start();
}

void Poste::ShowPriceDetailsLater()
{
    const sheet::Workbook& book = EstimateBook();
    const int row = views_[0]->Row();
    const int col = views_[0]->Col();
    if (book.currentSheet() == TaskSheet && row >= FirstTaskRow && col >= cols::ColE && col <= cols::ColG &&
        book.sheet(TaskSheet).number(row, cols::ColO) != 0)
        Timer3.start();
}

void Poste::Timer4_Timer()
{
    Timer4.stop();
    text2_->hide();
}

// ---------------------------------------------------------------- unit/total drag cursor

void Poste::F1Book1_MouseDown(int row, int col)
{
    const toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    const toolbar::Tool* unitTotal = bar ? bar->tool(QStringLiteral("ID_Total_Unite")) : nullptr;
    if (!unitTotal || !unitTotal->enabled() || (col != cols::ColE && col != cols::ColF) || row < 1)
        return;
    const sheet::Color fill = EstimateBook().current().format(row, col).fill.foreground;
    if (fill == sheet::Color(Options.UnForcedCellsColor) || fill == sheet::Color(Options.ForcedCellsColor))
        Timer2.start();
}

void Poste::Timer2_Timer()
{
    views_[0]->setMouseIcon(QCursor(Qt::SizeHorCursor));
    views_[0]->setMousePointer(sheet::SheetView::CustomPointer);
    MovingFromTotal = true;
    Timer2.stop();
}

void Poste::F1Book1_MouseUp(int row, int col)
{
    Q_UNUSED(row);
    Timer2.stop();
    if (MovingFromTotal && views_[0]->MousePointer() == sheet::SheetView::CustomPointer) {
        views_[0]->setMousePointer(0);
        if (G().DefaultSheetIcon)
            views_[0]->setMouseIcon(G().DefaultSheetIcon());
        // Released over the unit price: unit entry; over the total: total entry.
        if (col == cols::ColE || col == cols::ColF)
            bordereau::ToggleUnitTotal(*this, col == cols::ColF);
    }
    MovingFromTotal = false;
    if (G().HighlighterActive >= 1) {
        if (G().DefaultSheetIcon)
            views_[0]->setMouseIcon(G().DefaultSheetIcon());
        if (G().StartStabiloTimer)
            G().StartStabiloTimer();
    }
}

void Poste::InsertSpecialFormulas(bool fromTheMainMenu)
{
    if (fromTheMainMenu)
        LastSpecialColumn = EstimateBook().current().activeCell().col;
    if (LastSpecialColumn < bordereau::FirstSpecialColumn) {
        ui::MsgBox(Text(SpecialColumnRefusedText), ui::vbExclamation, QString());
        LastSpecialColumn = 0;
        GiveFocusTOActiveControl();
        return;
    }
    RecallInternalQuantities(false, false);
    const int answer = ui::MsgBox(Text(SpecialMultiplyText), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2,
                                  Text(SpecialMultiplyTitle));
    if (answer == ui::vbCancel) {
        GiveFocusTOActiveControl();
        return;
    }
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    bordereau::WriteSpecialFormulas(EstimateBook(), LastSpecialColumn, answer == ui::vbYes,
                                    [this](int position) { return Tree.hasChildren(position); });
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    GiveFocusTOActiveControl();
}

} // namespace estimatewindow
