// The estimate window's environment view: its workbook's life cycle, tab bar and edits.
#include "estimatewindow/Poste.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/Iterate.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/Conversions.h"
#include "estimate/environment/EnvironmentClipboard.h"
#include "estimate/environment/EnvironmentImport.h"
#include "estimate/environment/EnvironmentLoad.h"
#include "estimate/environment/EnvironmentServices.h"
#include "estimate/environment/EstimateVariables.h"
#include "estimate/environment/GlobalEnvir.h"
#include "estimate/environment/KindLists.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/PageEdits.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/ScenarioNames.h"
#include "estimate/environment/SelectionState.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/environment/TypedEntries.h"
#include "estimate/minute/KindSheetRows.h"
#include "estimate/tasks/EstimateContent.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace estimatewindow {

using namespace detail;
using startup::Text;

// Builds the environment view's widgets and wires its signals. It connects to views_, Workbooks[1]
// and panel3_, so these must exist before the call. The cell box, waiting label, button panel,
// combos and refresh notice start hidden, and later methods place and show them when the
// selection, sheet or state calls for it.
void Poste::SetUpEnvironment()
{
    environTabs_ = new QTabBar(panel3_);
    environTabs_->setShape(QTabBar::RoundedSouth);
    environTabs_->setExpanding(false);
    environTabs_->setFocusPolicy(Qt::NoFocus);
    connect(environTabs_, &QTabBar::currentChanged, this, [this](int index) { EnvironTabs_Click(index); });
    // The four edit signals share environEdit_: StartEdit records the cell and its old entry,
    // EndEdit checks the typed text, and Modified or CancelEdit takes the record and empties it.
    // The cancel argument is a reference, and writing 1 to it refuses the edit.
    connect(views_[1], &sheet::SheetView::StartEdit, this,
            [this](QString&, int& cancel) { EnvironF1Book1_StartEdit(cancel); });
    connect(views_[1], &sheet::SheetView::EndEdit, this, [this](QString& text, int&) { EnvironF1Book1_EndEdit(text); });
    connect(views_[1], &sheet::SheetView::Modified, this, [this] { EnvironF1Book1_Modified(); });
    connect(views_[1], &sheet::SheetView::CancelEdit, this, [this] { EnvironF1Book1_CancelEdit(); });
    connect(views_[1], &sheet::SheetView::SelChange, this, [this] { EnvironSheet_SelChange(); });
    connect(views_[1], &sheet::SheetView::ObjClick, this, [this] { EnvironF1Book1_ObjClick(); });
    connect(views_[1], &sheet::SheetView::ObjLostFocus, this, [this] { EnvironF1Book1_ObjLostFocus(); });
    for (int index = EstimateSheetIndex; index <= MinuteSheetIndex; ++index)
        connect(views_[size_t(index)], &sheet::SheetView::RecalcDone, this,
                [this, index] { F1Book1_RecalcDone(index); });
    // Armed by the row writer, run once the writing is over: never inside a walk of the records.
    Timer14.setSingleShot(true);
    Timer14.setInterval(0);
    connect(&Timer14, &QTimer::timeout, this, [this] { Timer14_Timer(); });
    // Starting a timer that is already pending restarts it, so many rows written in one pass still
    // lead to a single Timer14_Timer once the event loop runs again.
    firstTaskRowWritten_ = [this] { Timer14.start(); };
    environCellBox_ = new QLabel(panel3_);
    environCellBox_->setFrameShape(QFrame::Panel);
    environCellBox_->setFrameShadow(QFrame::Sunken);
    environCellBox_->hide();
    eLabel1_ = new QLabel(Text(6525), panel3_);
    eLabel1_->setAlignment(Qt::AlignCenter);
    eLabel1_->hide();
    // The parent is the window, not panel3_, because PlaceKindRowButtons computes its position
    // from the window's own width and height.
    ssPanel6_ = new QFrame(this);
    ssPanel6_->setFrameShape(QFrame::Panel);
    ssPanel6_->setFrameShadow(QFrame::Raised);
    ssPanel6_->setAutoFillBackground(true);
    auto* buttons = new QVBoxLayout(ssPanel6_);
    // Text numbers in button order. The position also matters: index i goes to CommandX_Click,
    // which reads it as a row view or a column view.
    static constexpr std::array<int, 5> captions{4389, 4383, 6375, 4343, 6370};
    for (std::size_t i = 0; i < CommandX.size(); ++i) {
        CommandX[i] = new QPushButton(Text(captions[i]), ssPanel6_);
        CommandX[i]->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(CommandX[i]);
        connect(CommandX[i], &QPushButton::clicked, this, [this, i] { CommandX_Click(int(i)); });
    }
    ssPanel6_->hide();
    combo1_ = new QComboBox(panel3_);
    combo1_->hide();
    // Qt emits activated for a choice made by the user, not for setCurrentIndex called by code, so
    // filling or preselecting the combo stores nothing in the cell.
    connect(combo1_, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
    combo2_ = new QComboBox(panel3_);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->hide();
    connect(combo2_, &QComboBox::activated, this, [this](int index) { Combo2_Click(index); });
    SetUpEnvironRefreshNotice();
    // The tab bar follows the sheet shown, whoever changes it.
    connect(Workbooks[1].get(), &sheet::Workbook::currentSheetChanged, this, [this](int number) {
        PlaceKindRowButtons();
        // Skipped before the workbook is loaded and while SelChangeLocker is set, since bulk
        // operations may pass through sheets that are only half filled.
        if (Environment.DataSheetIsLoaded && !SelChangeLocker)
            PlaceListBreakdownCombo();
        for (int i = 0; i < environTabs_->count(); ++i)
            if (environment::TabSheetNumber(*environTabs_, i) == number && environTabs_->currentIndex() != i) {
                // Without the blocker, setCurrentIndex would emit currentChanged, and
                // EnvironTabs_Click would set the sheet again from inside its own change signal.
                const QSignalBlocker quiet(environTabs_);
                environTabs_->setCurrentIndex(i);
            }
    });
}

void Poste::SetUpEnvironRefreshNotice()
{
    refreshNotice_ = new QFrame(panel3_);
    refreshNotice_->setFrameShape(QFrame::Panel);
    refreshNotice_->setFrameShadow(QFrame::Raised);
    refreshNotice_->setAutoFillBackground(true);
    refreshNotice_->setCursor(Qt::PointingHandCursor);
    auto* picture = new QLabel(refreshNotice_);
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
    refreshLabel_ = new QLabel(Text(5640), refreshNotice_);
    refreshLabel_->setAlignment(Qt::AlignCenter);
    QPalette red = refreshLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    refreshLabel_->setPalette(red);
    auto* layout = new QHBoxLayout(refreshNotice_);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(picture);
    layout->addWidget(refreshLabel_, 1);
    // A click on the panel, its picture or its label.
    for (QWidget* part : std::initializer_list<QWidget*>{refreshNotice_, picture, refreshLabel_})
        part->installEventFilter(this);
    refreshNotice_->hide();
    blinker_.setInterval(800);
    connect(&blinker_, &QTimer::timeout, this, [this] { Blinker_Timer(); });
}

bool Poste::EnvironRefreshNoticeEvent(QObject* watched, QEvent* event)
{
    // The parent test catches the picture and the label, which are children of the notice. Other
    // events return false and go on to their normal handling, as does everything that arrives
    // before the notice is built.
    if (event->type() != QEvent::MouseButtonRelease || !refreshNotice_ ||
        (watched != refreshNotice_ && watched->parent() != refreshNotice_))
        return false;
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        RefreshNotice_Click();
    // A release of another button is reported as handled too, but starts nothing.
    return true;
}

// Asks the environment module whether a refresh is due, then shows or hides the notice to match.
// When none is due and another view is active, the blinker is left alone, because Blinker_Timer
// stops itself once the environment view is no longer visible.
void Poste::NeedAnEnvironRefresh(bool setMe)
{
    const QString view = startup::GetWhereAmIString();
    if (!environment::NeedAnEnvironRefresh(*this, setMe)) {
        if (view == QLatin1String("E")) {
            blinker_.stop();
            refreshNotice_->hide();
        }
        return;
    }
    blinker_.start();
    // In the middle of the cell box's band, clear of its text and of the cell combo.
    const int width = qMin(panel3_->width() / 2, ui::TwipsToPixelsX(3600));
    refreshNotice_->setGeometry((panel3_->width() - width) / 2, 0, width, environCellBox_->height());
    refreshNotice_->show();
    refreshNotice_->raise();
    // A value typed into a kind row is still being stored: no recalculation in its middle.
    const int current = EnvironWorkbook().currentSheet();
    // EndEdit raises kindRowEditPending_ and Modified clears it after the value is stored. In
    // between, the automatic recalculation below is held back, though the notice is already
    // showing.
    const bool kindRowEdit =
        kindRowEditPending_ && (current == environment::LabourSheet || current == environment::SupplySheet ||
                                current == environment::CurrencySheet);
    // Bit 0x80 starts the recalculation without waiting for a click, and passing false makes it
    // the partial one.
    if ((Options.FourthEnvirWord & 0x80) && !kindRowEdit)
        RecalculateForEnvironRefresh(false);
}

void Poste::Blinker_Timer()
{
    if (!views_[1]->isVisible()) {
        // View E shows the notice again when it comes back.
        blinker_.stop();
        refreshNotice_->hide();
        return;
    }
    // Only the label blinks and the picture stays. With an 800 ms interval, a full on and off
    // cycle takes 1.6 seconds.
    refreshLabel_->setVisible(!refreshLabel_->isVisible());
    // The timer can run while the notice is hidden, for instance after a return to this view.
    // Asking again either shows it or, in view E, stops the timer.
    if (!refreshNotice_->isVisible())
        NeedAnEnvironRefresh(NeedEnvirRefresh);
}

void Poste::RefreshNotice_Click()
{
    blinker_.stop();
    refreshNotice_->hide();
    // The masked bit converts to bool, so 0x800 set means a global calculation and 0 a partial
    // one.
    RecalculateForEnvironRefresh(Options.FourthEnvirWord & 0x800);
}

// True runs CalculGlobal, false CalculPartiel. If the window does not provide the calculation
// interface, the cast gives null and nothing is calculated.
void Poste::RecalculateForEnvironRefresh(bool global)
{
    // The window drives the calculation through its calculation face.
    if (auto* calcWindow = dynamic_cast<calc::CalcWindow*>(this))
        global ? calc::CalculGlobal(*calcWindow) : calc::CalculPartiel(*calcWindow);
}

void Poste::DefineIterations()
{
    startup::Globals& g = startup::G();
    // The dialog answers through the shared globals. Clearing the reply first keeps an answer left
    // by an earlier dialog from being taken for an acceptance, and an empty reply afterwards
    // leaves the iteration settings as they were.
    g.DialogReply.clear();
    calc::Iterate dialog(&EnvironWorkbook(), this);
    database::RunModal(dialog);
    if (!g.DialogReply.isEmpty()) {
        EnvironWorkbook().setIteration(true, int(g.DialogValue2), g.DialogValue3);
        MarkEnvironModified();
    }
    GiveFocusTOActiveControl();
}

void Poste::LoadEnvironment()
{
    // The waiting label stands in for the workbook while it is read and set up.
    views_[1]->hide();
    combo1_->hide();
    combo2_->hide();
    eLabel1_->setGeometry(views_[1]->geometry());
    eLabel1_->show();
    eLabel1_->raise();
    environment::ReadKindLists(*this);
    environment::EmulateEnvironForm_Load(*this, Environment);
    environment::EnvironForm_Activate(*this, Environment);
    // The tab bar and the variables come after the two load steps because they work on the
    // environment workbook that those steps prepare.
    environment::FillTheSheetBar(EnvironWorkbook(), Options, *environTabs_);
    LoadENVVar();
    SetCoeffsAreAutoSet();
    eLabel1_->hide();
    views_[1]->show();
}

// Publishes the estimate's variables to both workbooks, then sets the scenario name again. It runs
// after a load, after an import from another estimate, and from the variables dialog's callback.
void Poste::LoadENVVar()
{
    environment::PublishEstimateVariables(
        {&EnvironWorkbook(), &EstimateBook()}, std::size_t(QuotationID),
        {startup::GetEstimateFileName(QuotationID), Options.ThisEstimateIsASituation, true});
    UpdateScenarioDefinedName();
}

void Poste::UpdateScenarioDefinedName()
{
    environment::UpdateScenarioDefinedName(EnvironWorkbook(), Options.TheActiveScenario);
}

void Poste::ReplaceWholeContent(const QString& workbookFile, const dao::Database& source)
{
    // AP1:AT2 of the environment's first sheet belong to the target.
    constexpr int keptFirstCol = 42, keptLastCol = 46;
    sheet::Sheet& environ = EnvironWorkbook().sheet(1);
    // Two rows of five texts, indexed from zero: column 42 (AP) goes to 42 - 42 = 0 and column 46
    // (AT) to 46 - 42 = 4. The loop that writes them back must use the same offsets.
    std::array<std::array<QString, keptLastCol - keptFirstCol + 1>, 2> kept;
    for (int row = 1; row <= 2; ++row)
        for (int col = keptFirstCol; col <= keptLastCol; ++col)
            kept[std::size_t(row - 1)][std::size_t(col - keptFirstCol)] = environ.text(row, col);
    // The records first: a source that cannot be read leaves the estimate whole.
    tasks::ReplaceWholeContent(EstimateStore(), source);
    EstimateBook().read(workbookFile);
    ReloadingTree();
    for (int row = 1; row <= 2; ++row)
        for (int col = keptFirstCol; col <= keptLastCol; ++col)
            environ.setText(row, col, kept[std::size_t(row - 1)][std::size_t(col - keptFirstCol)]);
    // Must follow the read above, so that it works on the new content of the estimate workbook and
    // not on the content being replaced.
    environment::WriteActiveScenarioHeader(EstimateBook(), EnvironWorkbook(), Options.TheActiveScenario);
}

void Poste::ShowEstimateVariablesDialog()
{
    // The dialog gets the follow-up work as a callback: mark the estimate for saving, publish the
    // variables again, then flag the selling price, the task records and the workbooks for
    // recalculation, since their results may depend on the values changed.
    environment::GlobalEnvir dialog(QuotationID, [this] {
        SetNeedToSave();
        LoadENVVar();
        startup::SetGlobalPVIsWrong(*this, true);
        WriteRecalcInAllWPRRecords();
        estimatefile::MarkWorkbooksToBeCalculated(WPRObject);
    });
    RunModal(dialog);
}

void Poste::ImportCSVIntoEnviron()
{
    environment::ImportCSVIntoEnviron(*this, [this](QDialog& dialog) { RunModal(dialog); });
}

void Poste::LoadEnvironFromEstimate()
{
    startup::Globals& g = startup::G();
    sheet::Workbook& book = EnvironWorkbook();
    g.OperationRunning = true;
    startup::EnableEstimateWindows(false);
    book.setRepaint(false);
    // While this is set, EnvironF1Book1_SelChange returns at once, so selection moves made during
    // the load do not place combos or fill the cell box from unfinished data.
    SelChangeLocker = true;
    const environment::EnvironLoad loaded = environment::LoadEnvironFromEstimate(*this, Environment);
    book.setRepaint(true);
    SelChangeLocker = false;
    g.OperationRunning = false;
    startup::EnableEstimateWindows(true);
    // The outcome is examined only after repainting, the locks and the windows have been restored,
    // so neither early return leaves them switched off. A cancelled load changes no refresh state,
    // while a refused one still raises the refresh notice before returning.
    if (loaded == environment::EnvironLoad::Cancelled)
        return;
    NeedEnvirRefresh = true;
    NeedAnEnvironRefresh(true);
    if (loaded == environment::EnvironLoad::Refused)
        return;
    environment::FillTheSheetBar(book, Options, *environTabs_);
    // Called by hand because the lock suppressed this work during the load. It has to come after
    // SelChangeLocker is released, or it would return without doing anything.
    EnvironF1Book1_SelChange();
    SetCoeffsAreAutoSet();
    toolbars::UpdateMenusForCurrentView(0);
    LoadENVVar();
}

void Poste::EDeleteMnu_Click()
{
    environment::EC_Clear(*this);
    // Clearing can change the current cell without moving the selection, so the cell box and
    // combos are brought up to date explicitly.
    EnvironF1Book1_SelChange();
}

void Poste::ClearAllData()
{
    // Acts on the view shown: the environment in E, the bill in B, nothing elsewhere. For the
    // bill, the position of the active row inside or outside the free area is passed on, and the
    // estimate is marked for saving only when the clearing returns true.
    if (TheWhereAmIString == QLatin1String("E")) {
        environment::ClearAllEnviron(*this);
    } else if (TheWhereAmIString == QLatin1String("B")) {
        sheet::Workbook& book = EstimateBook();
        sheet::Sheet& bill = book.sheet(EstimateBordereauSheet);
        if (environment::ClearAllBordereau(bill, bordereau::InFreeArea(book, bill.activeCell().row)))
            SetNeedToSave();
    }
}

void Poste::ECutMnu_Click()
{
    SetNeedToSave();
    environment::EC_Cut(*this);
}

void Poste::ECopyMnu_Click()
{
    SetNeedToSave();
    environment::EC_Copy(*this);
}

void Poste::EPasteMnu_Click()
{
    environment::EC_Paste(*this, [this](QDialog& dialog) { RunModal(dialog); });
    EnvironF1Book1_SelChange();
}

void Poste::EInsertMnu_Click()
{
    environment::EInsertCells(*this);
}

void Poste::EKillMnu_Click()
{
    environment::EKillCells(*this);
}

void Poste::ImportFromExcel()
{
    sheet::Workbook& book = EnvironWorkbook();
    book.setRepaint(false);
    SelChangeLocker = true;
    environment::ImportFromExcel(*this, YPortMyFile);
    // The lock must be off before the call to EnvironF1Book1_SelChange below, which otherwise
    // returns at its first test and leaves the combos and cell box showing the state before the
    // import.
    SelChangeLocker = false;
    book.setRepaint(true);
    EnvironF1Book1_SelChange();
    toolbars::UpdateMenusForCurrentView(0);
    GiveFocusTOActiveControl();
}

void Poste::WriteVariableInEnv()
{
    environment::WriteVariableInEnv(*this, EstimateBook(), [this](QDialog& dialog) { RunModal(dialog); });
}

void Poste::EpasteNameMnu_Click()
{
    environment::EpasteNameMnu_Click(*this, EstimateBook(), [this](QDialog& dialog) { RunModal(dialog); });
}

void Poste::ESaveAS()
{
    EnvironFileItem(5);
}

void Poste::ErecordMnu_Click()
{
    EnvironFileItem(4);
}

void Poste::EnvironFileItem(qint16 index)
{
    // The windows stay disabled across both steps, the unload work and then the file command, so
    // the user cannot act on the estimate between them.
    startup::EnableEstimateWindows(false);
    EOverUnload();
    MnuFileItem_Click(index);
    startup::EnableEstimateWindows(true);
}

void Poste::SetSI(int whichBook)
{
    // Zero selects sheet 2 of the task workbook. Every other value selects the currency sheet of
    // the environment.
    if (whichBook == 0)
        environment::ReenterConditionalFormulas(TaskBook(), 2);
    else
        environment::ReenterConditionalFormulas(EnvironWorkbook(), environment::CurrencySheet);
}

void Poste::AssignGlobalVariablesFromEnvir()
{
    // The workbooks are marked for calculation only when the assignment returns true, which spares
    // a recalculation otherwise.
    if (environment::AssignVariablesFromCells(EnvironWorkbook(), EstimateBook(),
                                              {&EstimateBook(), &EnvironWorkbook(), &MinuteBook()},
                                              std::size_t(QuotationID)))
        estimatefile::MarkWorkbooksToBeCalculated(WPRObject);
}

void Poste::SetNamesFromBordereau()
{
    environment::SetNamesFromBordereau(EstimateBook(), EnvironWorkbook());
    // The names are set first, and the variables are then assigned from the cells, so both are
    // handled in one pass. Timer14_Timer relies on this pairing.
    AssignGlobalVariablesFromEnvir();
}

void Poste::EOverUnload()
{
    environment::EOverUnload(*this, Environment);
}

void Poste::ECboModeCheck()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    toolbar::Tool* mode = tools ? tools->tool(QStringLiteral("ID_Mode")) : nullptr;
    if (!mode || EnvironUpdateRunning)
        return;
    // Guards against re-entry: a mode change that leads back here while the first one is still
    // running returns at the test above.
    EnvironUpdateRunning = true;
    SetWindowBusy(true);
    environment::ECboModeCheck(*this, mode->listIndex());
    {
        // A refused change shows the mode in force again.
        const QSignalBlocker quiet(tools);
        // Options.PVMode is read after the change was attempted, so the same line serves an
        // accepted mode and a refused one. Signals are blocked because this is a correction of the
        // display, not a new choice.
        mode->setListIndex(Options.PVMode);
    }
    SetCoeffsAreAutoSet();
    SetWindowBusy(false);
    EnvironUpdateRunning = false;
    toolbars::UpdateMenusForCurrentView(0);
}

void Poste::PlaceEnvironCellCombo()
{
    const QStringList entries = environment::EnvironComboEntries(*this);
    // No combo for a cell without entries, nor for one locked by sharing: offering choices there
    // would invite a change that cannot be stored.
    if (entries.isEmpty() || environment::IsEnvironCellSharedLocked(EnvironWorkbook(), Options, true)) {
        combo1_->hide();
        return;
    }
    const QSignalBlocker filling(combo1_);
    combo1_->clear();
    combo1_->addItems(entries);
    const sheet::CellRef at = EnvironWorkbook().current().activeCell();
    // The cell text is trimmed before the search. With entries "A" and "B", the text " B " selects
    // index 1, while "C" gives -1, which leaves the combo with no current entry instead of
    // suggesting a wrong one.
    combo1_->setCurrentIndex(int(entries.indexOf(EnvironWorkbook().current().text(at.row, at.col).trimmed())));
    // Right-aligned in the panel, over the end of the cell box's band: a panel 800 pixels wide
    // puts the left edge at 650.
    combo1_->setGeometry(panel3_->width() - 150, 0, 150, environCellBox_->height());
    combo1_->show();
    combo1_->raise();
}

void Poste::Combo1_Click(int index)
{
    // The position is taken before storing, so the choice goes to the cell the combo was shown
    // for. The combo is disabled meanwhile, which keeps a second choice from arriving before the
    // first is finished.
    const sheet::CellRef at = EnvironWorkbook().current().activeCell();
    combo1_->setEnabled(false);
    environment::StoreEnvironChoice(*this, at.row, at.col, combo1_->itemText(index));
    combo1_->setEnabled(true);
    EnvironF1Book1_SelChange();
}

// On the sheet of a list column, its breakdown choices with the stored one selected.
void Poste::PlaceListBreakdownCombo()
{
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    const auto& columns = startup::G().Estimates.ViewColumnDefs[std::size_t(QuotationID)];
    // Zero means the sheet belongs to no list column, so there is no breakdown to choose.
    if (environment::ListColumnOfSheet(columns, number) == 0 ||
        environment::IsEnvironCellSharedLocked(book, Options, true)) {
        combo2_->hide();
        return;
    }
    const QStringList choices = environment::BreakdownChoices(book, columns, number);
    sheet::Sheet& page = book.sheet(number);
    // The stored number is a zero-based index into the choices. With three choices, 2 is kept,
    // while 3 or -1 falls outside the range, shows the first choice and is replaced by 0 in the
    // sheet so that the two agree.
    int choice = int(std::lround(page.number(environment::ListDetailRow, 1)));
    if (choice < 0 || choice >= choices.size()) {
        choice = 0;
        Quietly([&] { page.setNumber(environment::ListDetailRow, 1, 0); });
    }
    const QSignalBlocker filling(combo2_);
    combo2_->clear();
    combo2_->addItems(choices);
    combo2_->setCurrentIndex(choice);
    constexpr int comboTop = 1560, comboWidth = 6600; // twips; at the left edge of B2
    const QRect b2 = views_[1]->layout().cellRect(2, 2, 2, 2);
    // The cell rectangle is relative to the view's viewport but the combo is a child of panel3_,
    // hence the mapping. Only the left edge is used; the top is fixed at 1560 twips, which is 104
    // pixels at 15 twips per pixel.
    const QPoint left = views_[1]->viewport()->mapTo(panel3_, b2.topLeft());
    combo2_->setGeometry(left.x(), ui::TwipsToPixelsY(comboTop), ui::TwipsToPixelsX(comboWidth), combo2_->sizeHint().height());
    combo2_->show();
    combo2_->raise();
}

void Poste::Combo2_Click(int index)
{
    const QCursor before = views_[1]->cursor();
    views_[1]->setCursor(Qt::WaitCursor);
    environment::ChooseListBreakdown(*this, index);
    views_[1]->setCursor(before);
    GiveFocusTOActiveControl();
}

// Brings everything that depends on the current cell up to date: kind buttons, both combos, print
// tools and cell box. Methods that change cells or hold SelChangeLocker call it themselves once
// they have finished.
void Poste::EnvironF1Book1_SelChange()
{
    if (SelChangeLocker || !Environment.DataSheetIsLoaded)
        return;
    PlaceKindRowButtons();
    PlaceEnvironCellCombo();
    PlaceListBreakdownCombo();
    sheet::Workbook& book = EnvironWorkbook();
    SetEnvironPrintTools();
    QPalette palette = environCellBox_->palette();
    // Each case that shows the box sets the text colour itself. The palette is copied from the
    // label, so a case that left it out would inherit the red of an earlier notice.
    switch (environment::EnvironCellBox(book, Options.PVMode)) {
    case environment::CellBox::Hidden: environCellBox_->hide(); return;
    case environment::CellBox::Value: {
        const sheet::CellRef at = book.current().activeCell();
        environCellBox_->setText(book.current().text(at.row, at.col));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        break;
    }
    case environment::CellBox::Auto:
        environCellBox_->setText(QStringLiteral("Auto"));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        break;
    case environment::CellBox::Notice:
        environCellBox_->setText(Text(2305));
        palette.setColor(QPalette::WindowText, Qt::red);
        break;
    }
    environCellBox_->setPalette(palette);
    environCellBox_->show();
}

// At the window's lower right on the kind pages, hidden elsewhere.
void Poste::PlaceKindRowButtons()
{
    const int number = EnvironWorkbook().currentSheet();
    const bool kindPage =
        views_[1]->isVisible() && (number == environment::LabourSheet || number == environment::SupplySheet ||
                                   number == environment::CurrencySheet);
    if (!kindPage) {
        ssPanel6_->hide();
        return;
    }
    // The size is settled first because the position is computed from it. At 15 twips per pixel,
    // the panel ends about 33 pixels from the window's right edge and 67 from its bottom.
    ssPanel6_->adjustSize();
    ssPanel6_->move(width() - ssPanel6_->width() - ui::TwipsToPixelsX(500),
                    height() - ssPanel6_->height() - ui::TwipsToPixelsY(1000));
    ssPanel6_->show();
    ssPanel6_->raise();
}

void Poste::CommandX_Click(int index)
{
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& s = book.current();
    // The row views and column views share one numbering: indexes up to All are row views and the
    // ones above are column views. Reordering the buttons or either enumeration breaks this test.
    const bool extended = environment::OptionColumnsShown(Options);
    if (index <= int(minute::KindRowView::All))
        minute::ShowKindRows(s, number, minute::KindRowView(index), extended);
    else
        minute::ShowKindColumns(s, number, minute::KindColumnView(index), Options.PVMode, extended);
    // A hidden current column gives way to column A.
    if (s.colHidden(s.activeCell().col)) {
        // The row and the vertical scroll position are kept; only the column moves, to A, and the
        // view scrolls back to it.
        s.setActiveCell(s.activeCell().row, 1);
        s.setTopLeft(s.topRow(), 1);
    }
    // A hidden current row gives way to the first kind row shown.
    if (s.rowHidden(s.activeCell().row))
        for (int row = environment::FirstKindRow; row <= environment::LastKindRow; ++row)
            if (!s.rowHidden(row)) {
                // The selection goes to column 2 of the first visible row between FirstKindRow and
                // LastKindRow. If all of them are hidden, it stays where it is.
                s.setSelection(sheet::Range::cell(row, 2));
                break;
            }
    // Hiding rows or columns alters the sheet itself, so a change of view counts as an edit to be
    // saved.
    MarkEnvironModified();
    GiveFocusTOActiveControl();
}

bool Poste::EnvironWorkbookShown()
{
    return views_[1]->isVisible();
}

void Poste::GoDirectlyToEnviron(qint16 page)
{
    // An edit still open in any view is dropped first, so that its text cannot land after the
    // sheet has changed.
    for (sheet::SheetView* view : views_)
        view->abandonEdit();
    if (page == 2 && (Options.SecondEnvirWord & 0x4)) {
        ui::MsgBox(Text(3872), ui::vbExclamation, Text(2833));
        return;
    }
    // Indexed by page: 0 is supply, 1 labour, 2 currency, each with the number of its title text.
    // A page outside 0 to 2 still opens the environment, on whichever sheet is current.
    static constexpr std::array<std::pair<int, int>, 3> pages{
        {{environment::SupplySheet, 2300}, {environment::LabourSheet, 2301}, {environment::CurrencySheet, 2299}}};
    if (!Environment.DataSheetIsLoaded)
        LoadEnvironment();
    if (page >= 0 && page <= 2) {
        // The sheet has to be current before CommandX_Click runs, because that method works on the
        // workbook's current sheet.
        EnvironWorkbook().setCurrentSheet(pages[size_t(page)].first);
        CommandX_Click(int(minute::KindColumnView::Narrow));
        panel5_->setText(Text(pages[size_t(page)].second));
    }
    // The panel with the page title covers the window while MenuStrip switches to view E, and is
    // hidden again once the switch is done.
    panel5_->show();
    panel5_->raise();
    MenuStrip(QStringLiteral("E"));
    panel5_->hide();
    GiveFocusTOActiveControl();
}

void Poste::RepairEnvironFromMaster()
{
    if (!Environment.DataSheetIsLoaded)
        return;
    sheet::Workbook master;
    environment::ReadMasterWorkbook(master);
    environment::RepairEnvironFromMaster(EnvironWorkbook(), master);
    MarkEnvironModified();
    NeedEnvirRefresh = true;
}

void Poste::EnvironF1Book1_ObjClick()
{
    // A control's new value can feed the variables, so those already assigned count as out of date
    // and have to be assigned again.
    CannotCallRGenWithoutChecking = true;
    GlobalVarsWereAssigned = false;
}

// A check box or list box of the workbook was left: its value may have changed.
void Poste::EnvironF1Book1_ObjLostFocus()
{
    EnvironF1Book1_ObjClick();
    SetNeedToSave();
}

// Lets a key choose from the combo instead of opening an edit in the cell. It returns true when an
// entry was chosen and clears the key, so that the caller stops and the character is not typed as
// well.
bool Poste::ChooseInEnvironCombo(int& keyAscii)
{
    const sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.sheet(book.currentSheet()).activeCell();
    const bool comboCell =
        (book.currentSheet() == environment::LabourSheet &&
         (at.col == environment::UnitNameCol || at.col == environment::RateCurrencyCol)) ||
        (book.currentSheet() == environment::CurrencySheet && at.row == 4 && at.col == environment::CurrencyCodeCol);
    if (!comboCell || !combo1_->isVisible())
        return false;
    Quietly([&] { views_[1]->setEnableProtection(true); });
    // -1 means nothing found yet. A space keeps the entry already selected; another key takes the
    // first entry beginning with its capital. For "USD", "EUR", "ETB" and the key e, index 0
    // fails, index 1 matches, and the loop ends there.
    int entry = -1;
    if (keyAscii == ' ')
        entry = combo1_->currentIndex();
    for (int i = 0; entry < 0 && i < combo1_->count(); ++i)
        if (combo1_->itemText(i).startsWith(QChar(keyAscii).toUpper()))
            entry = i;
    if (entry < 0)
        return false;
    // This only preselects the entry and hands the focus to the combo. The cell changes when the
    // user confirms, which reaches Combo1_Click.
    combo1_->setCurrentIndex(entry);
    keyAscii = 0;
    combo1_->setFocus();
    return true;
}

void Poste::EnvironSheetKeyPress(int& keyAscii)
{
    if (ChooseInEnvironCombo(keyAscii))
        return;
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    const sheet::CellRef at = book.current().activeCell();
    // The key is cleared for a cell that cannot be edited, so no edit starts from it.
    if (!book.current().canEdit(at.row, at.col)) {
        keyAscii = 0;
        GiveFocusTOActiveControl();
        return;
    }
    const bool balancing = environment::IsBalancingCoefficientCell(number, at.row, at.col);
    if (Options.PVMode == environment::Dispatch) {
        // The typed coefficient forces its row; the others balance the selling price.
        environEdit_.BalanceTyping = balancing;
        if (!balancing)
            return;
        environment::ForceBalancingRow(book, number == environment::LabourSheet, at.row);
        // Puts the active cell back on the one being typed into, in case forcing the row moved it;
        // StartEdit and EndEdit both take their position from the active cell.
        book.sheet(number).setActiveCell(at.row, at.col);
        startup::SetGlobalPVIsWrong(*this, true);
    } else if (Options.PVMode == environment::CoefficientPerKind && balancing) {
        startup::SetGlobalPVIsWrong(*this, true);
    }
}

void Poste::EnvironF1Book1_CancelEdit()
{
    // Taking the record and emptying it in one step keeps a later Modified from storing an entry
    // for an edit that was given up.
    const EnvironEdit edit = std::exchange(environEdit_, {});
    if (!edit.BalanceTyping || Options.PVMode != environment::Dispatch)
        return;
    // The row forced for the abandoned typing gets its automatic formulas back.
    sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.current().activeCell();
    // Accepts the balancing cell itself or the cell just left of it: if the balancing column is c,
    // an active column of c or c - 1 passes. Elsewhere nothing is cleared, which protects
    // unrelated cells.
    if (environment::IsBalancingCoefficientCell(book.currentSheet(), at.row, at.col) ||
        environment::IsBalancingCoefficientCell(book.currentSheet(), at.row, at.col + 1))
        environment::EC_Clear(*this);
}

void Poste::SetCoeffFormulasForMode()
{
    environment::SetCoeffFormulasForMode(EnvironWorkbook(), Options.PVMode);
}

void Poste::Timer14_Timer()
{
    Timer14.stop();
    // Names and variables live in the environment workbook: nothing to do before it is loaded.
    if (Quitting || !isOpen() || !Environment.DataSheetIsLoaded)
        return;
    if (DeferredWorkMustWait()) {
        // With a zero interval, this tries again on the next turn of the event loop until the work
        // may run. The tests above come first, so the retries end when the window closes or the
        // application quits.
        Timer14.start();
        return;
    }
    Quietly([&] { SetNamesFromBordereau(); });
}

void Poste::F1Book1_RecalcDone(int)
{
    if (TheWhereAmIString != QLatin1String("E") || Options.PVMode != environment::CoefficientPerKind)
        return;
    // Compared before and after, because recalculations can be frequent and the menus need
    // rebuilding only when the flag really changed.
    const bool before = Options.CoeffsAreAutoSet;
    SetCoeffsAreAutoSet();
    if (Options.CoeffsAreAutoSet != before)
        toolbars::UpdateMenusForCurrentView(0);
}

void Poste::MarkEnvironModified()
{
    // The common mark for a change to the environment workbook: beyond the estimate's save flag,
    // it resets UnloadIsOver and requests the recording of the environment sheet, so that neither
    // keeps a value from before the change.
    SetNeedToSave();
    UnloadIsOver = false;
    RecordEnvironSheet = true;
}

void Poste::EnvironTabs_Click(int index)
{
    const int number = environment::TabSheetNumber(*environTabs_, index);
    // The range test ignores a tab with no matching sheet. Setting the sheet triggers
    // currentSheetChanged, whose handler finds this tab already current and goes no further.
    if (number >= 1 && number <= EnvironWorkbook().sheetCount())
        EnvironWorkbook().setCurrentSheet(number);
}

void Poste::EnvironF1Book1_StartEdit(int& cancel)
{
    sheet::Workbook& book = EnvironWorkbook();
    if (environment::IsThatSheetLocked(book, Options) || environment::IsEnvironCellSharedLocked(book, Options, false)) {
        cancel = 1;
        return;
    }
    const sheet::CellRef at = book.current().activeCell();
    // Keeps the position and the previous entry so that Modified can put it back if the new one is
    // refused. BalanceTyping comes from the key press and must survive this assignment.
    environEdit_ = {book.currentSheet(), at.row, at.col, book.current().entryText(at.row, at.col),
                    environEdit_.BalanceTyping};
}

void Poste::EnvironF1Book1_EndEdit(QString& text)
{
    GlobalVarsWereAssigned = false;
    sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.current().activeCell();
    // Set before the check and the storing that follows, so that a refresh requested meanwhile
    // does not recalculate over a half-stored kind row.
    kindRowEditPending_ =
        (book.currentSheet() == environment::LabourSheet || book.currentSheet() == environment::SupplySheet) &&
        at.row >= environment::FirstKindRow && at.row <= environment::LastKindRow;
    if (!environment::CheckTypedEnvironEntry(*this, book.currentSheet(), at.row, at.col, text)) {
        kindRowEditPending_ = false;
        // Sheet 0 tells Modified that there is nothing to store. BalanceTyping is kept, so a
        // cancel that follows can still undo the row forced for this typing; hence the reset comes
        // before the edit is abandoned.
        environEdit_ = {0, 0, 0, QString(), environEdit_.BalanceTyping};
        views_[1]->abandonEdit();
        GiveFocusTOActiveControl();
    }
}

void Poste::EnvironF1Book1_Modified()
{
    // Emptied before storing: if the storing itself modifies cells, a nested call finds sheet 0
    // and does not store again.
    const EnvironEdit edit = std::exchange(environEdit_, {});
    CannotCallRGenWithoutChecking = true;
    MarkEnvironModified();
    // A refused entry is replaced by the one recorded in StartEdit: if the cell held 45 and the
    // typed 60 is refused, 45 is written back to the recorded sheet, row and column, wherever the
    // active cell is by then.
    if (edit.sheet != 0 && !environment::StoreEnvironEntry(*this, edit.sheet, edit.row, edit.col))
        Quietly([&] { EnvironWorkbook().sheet(edit.sheet).setEntry(edit.row, edit.col, edit.previous); });
    // Cleared last, once the value is stored or put back, which lets automatic recalculation run
    // again.
    kindRowEditPending_ = false;
}

} // namespace estimatewindow
