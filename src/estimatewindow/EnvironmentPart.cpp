// The estimate window's environment view: its workbook's life cycle, tab bar and edits.
#include "estimatewindow/EnvironmentPart.h"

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
#include "estimate/environment/EnvironmentWindow.h"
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
#include "estimate/tasks/TaskStructure.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/SheetLayoutService.h"
#include "estimatewindow/TaskTreeService.h"
#include "exchange/excel/SheetExport.h"
#include "management/ManagementNames.h"
#include "options/FormulaVariableNames.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"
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

// Construction merely stores the pointers and references. The tab bar, combos, cell box and notice
// exist once SetUpEnvironment has run, so it must come before the methods that use them. The frame
// is the Qt parent and deletes this object with itself.
EnvironmentPart::EnvironmentPart(EstimateSession& session, WindowFrame& windowFrame,
                                 QWidget* frame, QWidget* panel, QLabel* cover)
    : QObject(frame), session_(session), windowFrame_(windowFrame), frame_(frame), panel_(panel),
      cover_(cover)
{
}

// Index 1 is the environment in both arrays: this view belongs with Workbooks[1], just as index 2
// belongs to the minute.
sheet::SheetView* EnvironmentPart::EnvironView() const
{
    return session_.Window->F1Book1(1);
}

// Meant to run once per object, with the views and Workbooks[1] already in place: a second run
// would build the widgets anew and connect the handlers twice, so that one edit would be handled
// two times.
void EnvironmentPart::SetUpEnvironment()
{
    environTabs_ = new QTabBar(panel_);
    environTabs_->setShape(QTabBar::RoundedSouth);
    environTabs_->setExpanding(false);
    environTabs_->setFocusPolicy(Qt::NoFocus);
    connect(environTabs_, &QTabBar::currentChanged, this, [this](int index) { EnvironTabs_Click(index); });
    // The edit signals form a chain around environEdit_: StartEdit records the cell and its former
    // entry, EndEdit checks the typed text, and Modified stores the entry or puts the former one
    // back. CancelEdit drops the record of an abandoned edit.
    connect(EnvironView(), &sheet::SheetView::StartEdit, this,
            [this](QString&, int& cancel) { EnvironF1Book1_StartEdit(cancel); });
    connect(EnvironView(), &sheet::SheetView::EndEdit, this,
            [this](QString& text, int&) { EnvironF1Book1_EndEdit(text); });
    connect(EnvironView(), &sheet::SheetView::Modified, this, [this] { EnvironF1Book1_Modified(); });
    connect(EnvironView(), &sheet::SheetView::CancelEdit, this, [this] { EnvironF1Book1_CancelEdit(); });
    connect(EnvironView(), &sheet::SheetView::SelChange, this, [this] { windowFrame_.EnvironSheet_SelChange(); });
    connect(EnvironView(), &sheet::SheetView::ObjClick, this, [this] { EnvironF1Book1_ObjClick(); });
    connect(EnvironView(), &sheet::SheetView::ObjLostFocus, this, [this] { EnvironF1Book1_ObjLostFocus(); });
    // The three views share one handler because a recalculation in any of them may change whether
    // the coefficients are automatic.
    for (int index = 0; index < 3; ++index)
        connect(session_.Window->F1Book1(index), &sheet::SheetView::RecalcDone, this,
                [this, index] { F1Book1_RecalcDone(index); });
    // Armed by the row writer, run once the writing is over: never inside a walk of the records.
    Timer14.setSingleShot(true);
    Timer14.setInterval(0);
    connect(&Timer14, &QTimer::timeout, this, [this] { Timer14_Timer(); });
    // Starting a running timer restarts it, so many rows written in one go lead to a single
    // Timer14_Timer once the event loop is reached again.
    session_.firstTaskRowWritten_ = [this] { Timer14.start(); };
    environCellBox_ = new QLabel(panel_);
    environCellBox_->setFrameShape(QFrame::Panel);
    environCellBox_->setFrameShadow(QFrame::Sunken);
    environCellBox_->hide();
    eLabel1_ = new QLabel(Text(6525), panel_);
    eLabel1_->setAlignment(Qt::AlignCenter);
    eLabel1_->hide();
    ssPanel6_ = new QFrame(frame_);
    ssPanel6_->setFrameShape(QFrame::Panel);
    ssPanel6_->setFrameShadow(QFrame::Raised);
    ssPanel6_->setAutoFillBackground(true);
    auto* buttons = new QVBoxLayout(ssPanel6_);
    // The order of the captions is part of the logic: a button's index is what CommandX_Click
    // reads as a row view or a column view. The array must also be as long as CommandX, since the
    // loop below indexes it by that size.
    static constexpr std::array<int, 5> captions{4389, 4383, 6375, 4343, 6370};
    for (std::size_t i = 0; i < CommandX.size(); ++i) {
        CommandX[i] = new QPushButton(Text(captions[i]), ssPanel6_);
        CommandX[i]->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(CommandX[i]);
        connect(CommandX[i], &QPushButton::clicked, this, [this, i] { CommandX_Click(int(i)); });
    }
    ssPanel6_->hide();
    session_.combo1_ = new QComboBox(panel_);
    session_.combo1_->hide();
    // The activated signal comes from a choice made by the user and not from setCurrentIndex, so
    // filling the combo or preselecting an entry doesn't store anything.
    connect(session_.combo1_, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
    combo2_ = new QComboBox(panel_);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->hide();
    connect(combo2_, &QComboBox::activated, this, [this](int index) { Combo2_Click(index); });
    SetUpEnvironRefreshNotice();
    // The tab bar follows the sheet shown, whoever changes it.
    connect(session_.Workbooks[1].get(), &sheet::Workbook::currentSheetChanged, this, [this](int number) {
        PlaceKindRowButtons();
        // While a workbook is being read or imported the lock is set, and the breakdown combo
        // would be built from half-written pages. The methods that hold the lock call
        // EnvironF1Book1_SelChange afterwards to catch up.
        if (session_.Environment.DataSheetIsLoaded && !session_.SelChangeLocker)
            PlaceListBreakdownCombo();
        for (int i = 0; i < environTabs_->count(); ++i)
            if (environment::TabSheetNumber(*environTabs_, i) == number && environTabs_->currentIndex() != i) {
                // Without the blocker, moving the tab would raise currentChanged and send
                // EnvironTabs_Click to set the sheet that is already being shown.
                const QSignalBlocker quiet(environTabs_);
                environTabs_->setCurrentIndex(i);
            }
    });
}

void EnvironmentPart::SetUpEnvironRefreshNotice()
{
    refreshNotice_ = new QFrame(panel_);
    refreshNotice_->setFrameShape(QFrame::Panel);
    refreshNotice_->setFrameShadow(QFrame::Raised);
    refreshNotice_->setAutoFillBackground(true);
    refreshNotice_->setCursor(Qt::PointingHandCursor);
    auto* picture = new QLabel(refreshNotice_);
    picture->setPixmap(frame_->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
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
        part->installEventFilter(frame_);
    refreshNotice_->hide();
    blinker_.setInterval(800);
    connect(&blinker_, &QTimer::timeout, this, [this] { Blinker_Timer(); });
}

// Accepts the notice itself and its direct children, which are its picture and label. A release of
// another button is swallowed too, but the left one alone starts the recalculation. The null test
// covers events that arrive before the notice is built.
bool EnvironmentPart::EnvironRefreshNoticeEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !refreshNotice_ ||
        (watched != refreshNotice_ && watched->parent() != refreshNotice_))
        return false;
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        RefreshNotice_Click();
    return true;
}

void EnvironmentPart::NeedAnEnvironRefresh(bool setMe)
{
    const QString view = startup::GetWhereAmIString();
    // The namespace function of the same name decides whether a refresh is due; this method turns
    // the answer into the notice. When none is due, the notice is taken down in view E and left as
    // it is in the other views.
    if (!environment::NeedAnEnvironRefresh(*this, setMe)) {
        if (view == QLatin1String("E")) {
            blinker_.stop();
            refreshNotice_->hide();
        }
        return;
    }
    blinker_.start();
    // In the middle of the cell box's band, clear of its text and of the cell combo.
    const int width = qMin(panel_->width() / 2, ui::TwipsToPixelsX(3600));
    refreshNotice_->setGeometry((panel_->width() - width) / 2, 0, width, environCellBox_->height());
    refreshNotice_->show();
    refreshNotice_->raise();
    // A value typed into a kind row is still being stored: no recalculation in its middle.
    const int current = EnvironWorkbook().currentSheet();
    const bool kindRowEdit =
        kindRowEditPending_ && (current == environment::LabourSheet || current == environment::SupplySheet ||
                                current == environment::CurrencySheet);
    // Bit 0x80 asks for recalculation without waiting for a click, and the partial one is used.
    // During a kind row edit the notice stays up instead, and the pending flag is cleared at the
    // end of EnvironF1Book1_Modified.
    if ((session_.Options.FourthEnvirWord & 0x80) && !kindRowEdit)
        RecalculateForEnvironRefresh(false);
}

void EnvironmentPart::Blinker_Timer()
{
    if (!EnvironView()->isVisible()) {
        // View E shows the notice again when it comes back.
        blinker_.stop();
        refreshNotice_->hide();
        return;
    }
    // The label blinks by being shown and hidden on alternate ticks of 800 ms, while the frame and
    // its picture stay. If the frame itself has gone although the timer runs, the request is made
    // again with the window's flag, which shows the notice or, in view E, stops the timer.
    refreshLabel_->setVisible(!refreshLabel_->isVisible());
    if (!refreshNotice_->isVisible())
        NeedAnEnvironRefresh(session_.Window->NeedEnvirRefresh);
}

void EnvironmentPart::RefreshNotice_Click()
{
    // The notice goes before the recalculation starts, so it can't be clicked again while that
    // runs, and a refresh found necessary during the calculation can still show it anew. Bit 0x800
    // chooses the global calculation over the partial one.
    blinker_.stop();
    refreshNotice_->hide();
    RecalculateForEnvironRefresh(session_.Options.FourthEnvirWord & 0x800);
}

void EnvironmentPart::RecalculateForEnvironRefresh(bool global)
{
    // The window drives the calculation through its calculation face.
    if (auto* calcWindow = session_.Window->Find<calc::CalcWindow>())
        global ? calc::CalculGlobal(*calcWindow) : calc::CalculPartiel(*calcWindow);
}

void EnvironmentPart::RunModal(QDialog& dialog)
{
    if (auto* calcWindow = session_.Window->Find<calc::CalcWindow>())
        calcWindow->RunModal(dialog);
}

void EnvironmentPart::DefineIterations()
{
    startup::Globals& g = startup::G();
    // The dialog answers through the shared globals. Clearing DialogReply first makes a non-empty
    // reply mean that this dialog was confirmed; a reply left by an earlier one would otherwise
    // switch iteration on.
    g.DialogReply.clear();
    calc::Iterate dialog(&EnvironWorkbook(), frame_);
    database::RunModal(dialog);
    if (!g.DialogReply.isEmpty()) {
        EnvironWorkbook().setIteration(true, int(g.DialogValue2), g.DialogValue3);
        MarkEnvironModified();
    }
    session_.Window->GiveFocusTOActiveControl();
}

void EnvironmentPart::LoadEnvironment()
{
    // The waiting label stands in for the workbook while it is read and set up.
    EnvironView()->hide();
    session_.combo1_->hide();
    combo2_->hide();
    eLabel1_->setGeometry(EnvironView()->geometry());
    eLabel1_->show();
    eLabel1_->raise();
    // The order matters: the kind lists are read before the workbook is loaded and activated, the
    // tab bar is filled from the loaded sheets, and the variables are published into a workbook
    // that exists by then. The view is shown again at the very end.
    environment::ReadKindLists(*this);
    environment::EmulateEnvironForm_Load(*this, session_.Environment);
    environment::EnvironForm_Activate(*this, session_.Environment);
    environment::FillTheSheetBar(EnvironWorkbook(), session_.Options, *environTabs_);
    LoadENVVar();
    session_.Window->Find<calc::CalcRuns>()->SetCoeffsAreAutoSet();
    eLabel1_->hide();
    EnvironView()->show();
}

// Publishes into both the environment and the bill, directories included, then adds the management
// names and the active scenario's name. PublishVariablesInto is the narrower way in: one given
// workbook, without directories.
void EnvironmentPart::LoadENVVar()
{
    PublishVariablesIn({&EnvironWorkbook(), BillWorkbook()}, true);
    WriteManagementDataNames();
}

void EnvironmentPart::WriteManagementDataNames()
{
    management::WriteManagementDataNames({&EnvironWorkbook(), BillWorkbook()}, session_.WPRObject);
    UpdateScenarioDefinedName();
}

void EnvironmentPart::PublishVariablesInto(sheet::Workbook& book)
{
    PublishVariablesIn({&book}, false);
}

void EnvironmentPart::XportToExcel()
{
    if (auto* trimming = session_.Window->Find<excel::WorkbookTrimming>())
        excel::XportToExcel(*trimming, *EnvironView());
}

void EnvironmentPart::PublishVariablesIn(const std::vector<sheet::Workbook*>& books, bool withDirectories)
{
    // The slot number selects both the estimate's variables and its file name. It is converted to
    // an unsigned index, so the window must already have a valid, non-negative number.
    const int slot = session_.Window->QuotationID;
    environment::PublishEstimateVariables(
        books, std::size_t(slot),
        {startup::GetEstimateFileName(slot), session_.Options.ThisEstimateIsASituation, withDirectories});
}

void EnvironmentPart::UpdateScenarioDefinedName()
{
    environment::UpdateScenarioDefinedName(EnvironWorkbook(), session_.Options.TheActiveScenario);
}

void EnvironmentPart::ReplaceWholeContent(const QString& workbookFile, const dao::Database& source)
{
    // AP1:AT2 of the environment's first sheet belong to the target.
    constexpr int keptFirstCol = 42, keptLastCol = 46;
    sheet::Sheet& environ = EnvironWorkbook().sheet(1);
    std::array<std::array<QString, keptLastCol - keptFirstCol + 1>, 2> kept;
    for (int row = 1; row <= 2; ++row)
        for (int col = keptFirstCol; col <= keptLastCol; ++col)
            kept[std::size_t(row - 1)][std::size_t(col - keptFirstCol)] = environ.text(row, col);
    // The records first: a source that cannot be read leaves the estimate whole.
    TaskTreeService& tree = *session_.Window->Find<TaskTreeService>();
    tasks::ReplaceWholeContent(tree.EstimateStore(), source);
    // The bill's workbook is read after the records have been replaced, and the tree is reloaded
    // once both are in place, so that it is not built from new records beside the old sheet.
    BillWorkbook()->read(workbookFile);
    tree.ReloadingTree();
    for (int row = 1; row <= 2; ++row)
        for (int col = keptFirstCol; col <= keptLastCol; ++col)
            environ.setText(row, col, kept[std::size_t(row - 1)][std::size_t(col - keptFirstCol)]);
    environment::WriteActiveScenarioHeader(*BillWorkbook(), EnvironWorkbook(), session_.Options.TheActiveScenario);
}

void EnvironmentPart::ShowEstimateVariablesDialog()
{
    // The dialog runs this callback to put changed variables into force: they are published again,
    // the global price is flagged, and the task records and workbooks are marked for
    // recalculation. Dropping one of the marks could leave results computed with the former
    // values.
    environment::GlobalEnvir dialog(session_.Window->QuotationID, [this] {
        session_.Window->SetNeedToSave();
        LoadENVVar();
        startup::SetGlobalPVIsWrong(*session_.Window, true);
        session_.Window->FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
        estimatefile::MarkWorkbooksToBeCalculated(session_.WPRObject);
    });
    RunModal(dialog);
}

void EnvironmentPart::ImportCSVIntoEnviron()
{
    environment::ImportCSVIntoEnviron(*this, [](QDialog& dialog) { database::RunModal(dialog); });
}

void EnvironmentPart::LoadEnvironFromEstimate()
{
    startup::Globals& g = startup::G();
    sheet::Workbook& book = EnvironWorkbook();
    // Windows, repainting and selection handling are all switched off while the workbook is
    // replaced, and switched on again before the outcome is looked at, so that the early returns
    // below can't leave the program locked.
    g.OperationRunning = true;
    startup::EnableEstimateWindows(false);
    book.setRepaint(false);
    session_.SelChangeLocker = true;
    const environment::EnvironLoad loaded = environment::LoadEnvironFromEstimate(*this, session_.Environment);
    book.setRepaint(true);
    session_.SelChangeLocker = false;
    g.OperationRunning = false;
    startup::EnableEstimateWindows(true);
    // There are three ways out. Cancelled leaves without any mark, Refused still asks for a
    // refresh but skips the rest, and otherwise the names, tabs, menus and variables are rebuilt
    // for the new content.
    if (loaded == environment::EnvironLoad::Cancelled)
        return;
    session_.Window->NeedEnvirRefresh = true;
    NeedAnEnvironRefresh(true);
    if (loaded == environment::EnvironLoad::Refused)
        return;
    // The formula variable names are translated before LoadENVVar publishes the variables, so the
    // names in the formulas and the names defined in the workbook can meet.
    options::TranslateFormulaVariableNames(*session_.Window, book);
    environment::FillTheSheetBar(book, session_.Options, *environTabs_);
    // Selection changes were ignored while SelChangeLocker was set, so the handler is called by
    // hand for the cell now active.
    EnvironF1Book1_SelChange();
    session_.Window->Find<calc::CalcRuns>()->SetCoeffsAreAutoSet();
    toolbars::UpdateMenusForCurrentView(0);
    LoadENVVar();
}

void EnvironmentPart::EDeleteMnu_Click()
{
    environment::EC_Clear(*this);
    EnvironF1Book1_SelChange();
}

// The view decides what is cleared: the environment in E, the bordereau sheet in B, nothing
// elsewhere. For the bordereau, the estimate is marked for saving when the clearing reports that
// it was done.
void EnvironmentPart::ClearAllData()
{
    if (session_.Window->TheWhereAmIString == QLatin1String("E")) {
        environment::ClearAllEnviron(*this);
    } else if (session_.Window->TheWhereAmIString == QLatin1String("B")) {
        sheet::Workbook& book = *BillWorkbook();
        sheet::Sheet& bill = book.sheet(EstimateBordereauSheet);
        if (environment::ClearAllBordereau(bill, bordereau::InFreeArea(book, bill.activeCell().row)))
            session_.Window->SetNeedToSave();
    }
}

void EnvironmentPart::ECutMnu_Click()
{
    session_.Window->SetNeedToSave();
    environment::EC_Cut(*this);
}

void EnvironmentPart::ECopyMnu_Click()
{
    session_.Window->SetNeedToSave();
    environment::EC_Copy(*this);
}

void EnvironmentPart::EPasteMnu_Click()
{
    environment::EC_Paste(*this, [this](QDialog& dialog) { RunModal(dialog); });
    EnvironF1Book1_SelChange();
}

void EnvironmentPart::EInsertMnu_Click()
{
    environment::EInsertCells(*this);
}

void EnvironmentPart::EKillMnu_Click()
{
    environment::EKillCells(*this);
}

void EnvironmentPart::ImportFromExcel()
{
    sheet::Workbook& book = EnvironWorkbook();
    book.setRepaint(false);
    session_.SelChangeLocker = true;
    environment::ImportFromExcel(*this, YPortMyFile);
    // The lock has to be lifted before EnvironF1Book1_SelChange below, which returns at once while
    // it is set.
    session_.SelChangeLocker = false;
    book.setRepaint(true);
    EnvironF1Book1_SelChange();
    toolbars::UpdateMenusForCurrentView(0);
    session_.Window->GiveFocusTOActiveControl();
}

void EnvironmentPart::WriteVariableInEnv()
{
    environment::WriteVariableInEnv(*this, *BillWorkbook(), [this](QDialog& dialog) { RunModal(dialog); });
}

void EnvironmentPart::EpasteNameMnu_Click()
{
    environment::EpasteNameMnu_Click(*this, *BillWorkbook(), [this](QDialog& dialog) { RunModal(dialog); });
}

void EnvironmentPart::ESaveAS()
{
    EnvironFileItem(5);
}

void EnvironmentPart::ErecordMnu_Click()
{
    EnvironFileItem(4);
}

// Shared by saving (item 4) and saving under another name (item 5). The environment's closing work
// runs before the File menu command, and the estimate windows stay disabled across both so that no
// input comes between them.
void EnvironmentPart::EnvironFileItem(qint16 index)
{
    startup::EnableEstimateWindows(false);
    EOverUnload();
    session_.Window->MnuFileItem_Click(index);
    startup::EnableEstimateWindows(true);
}

// Re-enters the conditional formulas of one sheet: the second sheet of the first workbook for 0,
// the currency sheet of the environment for any other number.
void EnvironmentPart::SetSI(int whichBook)
{
    if (whichBook == 0)
        environment::ReenterConditionalFormulas(*session_.Workbooks[0], 2);
    else
        environment::ReenterConditionalFormulas(EnvironWorkbook(), environment::CurrencySheet);
}

void EnvironmentPart::AssignGlobalVariablesFromEnvir()
{
    // The variables are read from the cells of the environment and the bill and passed on to the
    // three workbooks. The recalculation marks are written when the call returns true, so a run
    // that reports nothing costs no recalculation.
    if (environment::AssignVariablesFromCells(EnvironWorkbook(), *BillWorkbook(),
                                              {BillWorkbook(), &EnvironWorkbook(), session_.Workbooks[2].get()},
                                              std::size_t(session_.Window->QuotationID)))
        estimatefile::MarkWorkbooksToBeCalculated(session_.WPRObject);
}

void EnvironmentPart::SetNamesFromBordereau()
{
    // The names come first because the assignment that follows reads both workbooks, and should
    // find them with the bordereau's current names.
    environment::SetNamesFromBordereau(*BillWorkbook(), EnvironWorkbook());
    AssignGlobalVariablesFromEnvir();
}

void EnvironmentPart::EOverUnload()
{
    environment::EOverUnload(*this, session_.Environment);
}

void EnvironmentPart::ECboModeCheck()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    toolbar::Tool* mode = tools ? tools->tool(QStringLiteral("ID_Mode")) : nullptr;
    // EnvironUpdateRunning keeps the mode change from being entered a second time while it runs,
    // for example through an event of the toolbar. A toolbar that is absent or lacks the tool ends
    // the call here as well.
    if (!mode || session_.EnvironUpdateRunning)
        return;
    session_.EnvironUpdateRunning = true;
    windowFrame_.SetWindowBusy(true);
    environment::ECboModeCheck(*this, mode->listIndex());
    {
        // A refused change shows the mode in force again.
        const QSignalBlocker quiet(tools);
        mode->setListIndex(session_.Options.PVMode);
    }
    // The automatic state of the coefficients is worked out for the mode now in force before the
    // menus are updated, so that they don't show the state of the former mode.
    session_.Window->Find<calc::CalcRuns>()->SetCoeffsAreAutoSet();
    windowFrame_.SetWindowBusy(false);
    session_.EnvironUpdateRunning = false;
    toolbars::UpdateMenusForCurrentView(0);
}

void EnvironmentPart::PlaceEnvironCellCombo()
{
    const QStringList entries = environment::EnvironComboEntries(*this);
    if (entries.isEmpty() || environment::IsEnvironCellSharedLocked(EnvironWorkbook(), session_.Options, true)) {
        session_.combo1_->hide();
        return;
    }
    // Clearing and filling change the combo's current entry, and the blocker keeps those changes
    // from reaching any listener.
    const QSignalBlocker filling(session_.combo1_);
    session_.combo1_->clear();
    session_.combo1_->addItems(entries);
    const sheet::CellRef at = EnvironWorkbook().current().activeCell();
    // The cell's trimmed text selects its entry. A text that isn't in the list gives -1, which
    // leaves the combo without a selection instead of suggesting a value the cell doesn't hold.
    session_.combo1_->setCurrentIndex(int(entries.indexOf(EnvironWorkbook().current().text(at.row, at.col).trimmed())));
    session_.combo1_->setGeometry(panel_->width() - 150, 0, 150, environCellBox_->height());
    session_.combo1_->show();
    session_.combo1_->raise();
}

void EnvironmentPart::Combo1_Click(int index)
{
    const sheet::CellRef at = EnvironWorkbook().current().activeCell();
    // The combo is disabled while the choice is stored, so a second choice can't start in the
    // middle. The closing EnvironF1Book1_SelChange then rebuilds the combo and cell box from the
    // stored value.
    session_.combo1_->setEnabled(false);
    environment::StoreEnvironChoice(*this, at.row, at.col, session_.combo1_->itemText(index));
    session_.combo1_->setEnabled(true);
    EnvironF1Book1_SelChange();
}

// On the sheet of a list column, its breakdown choices with the stored one selected.
void EnvironmentPart::PlaceListBreakdownCombo()
{
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    const auto& columns = startup::G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    if (environment::ListColumnOfSheet(columns, number) == 0 ||
        environment::IsEnvironCellSharedLocked(book, session_.Options, true)) {
        combo2_->hide();
        return;
    }
    const QStringList choices = environment::BreakdownChoices(book, columns, number);
    sheet::Sheet& page = book.sheet(number);
    // The choice is stored as a number in the first column of the page's detail row. With four
    // choices, 0 to 3 are valid; a stored 7 is replaced by 0, both in the combo and on the page,
    // so the two agree.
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
    // The left edge comes from cell B2, whose place is given in viewport coordinates and has to be
    // mapped to the panel, the combo's parent. The top is a fixed 1560 twips, or 104 pixels at 96
    // to the inch, and doesn't follow the cell.
    const QRect b2 = EnvironView()->layout().cellRect(2, 2, 2, 2);
    const QPoint left = EnvironView()->viewport()->mapTo(panel_, b2.topLeft());
    combo2_->setGeometry(left.x(), ui::TwipsToPixelsY(comboTop), ui::TwipsToPixelsX(comboWidth),
                         combo2_->sizeHint().height());
    combo2_->show();
    combo2_->raise();
}

void EnvironmentPart::Combo2_Click(int index)
{
    const QCursor before = EnvironView()->cursor();
    EnvironView()->setCursor(Qt::WaitCursor);
    environment::ChooseListBreakdown(*this, index);
    EnvironView()->setCursor(before);
    session_.Window->GiveFocusTOActiveControl();
}

void EnvironmentPart::EnvironF1Book1_SelChange()
{
    // Bulk operations set the lock so that their many selection moves are not answered one by one,
    // and then call this method once themselves. Before the workbook is loaded there is no cell to
    // describe.
    if (session_.SelChangeLocker || !session_.Environment.DataSheetIsLoaded)
        return;
    PlaceKindRowButtons();
    PlaceEnvironCellCombo();
    PlaceListBreakdownCombo();
    sheet::Workbook& book = EnvironWorkbook();
    FormatToolsOf(*session_.Window).SetEnvironPrintTools();
    QPalette palette = environCellBox_->palette();
    const environment::CellBox box = environment::EnvironCellBox(book, session_.Options.PVMode);
    switch (box) {
    // Leaves at once, since a hidden box needs neither a text nor a colour. The other cases fall
    // out of the switch to the common lines that set the palette and show the box.
    case environment::CellBox::Hidden: environCellBox_->hide(); return;
    case environment::CellBox::Value: {
        const sheet::CellRef at = book.current().activeCell();
        environCellBox_->setText(book.current().text(at.row, at.col));
        // Values and "Auto" take the highlight colour, while the notices further down are red, so
        // the user can tell a cell's content from a remark about it.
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
    case environment::CellBox::PriceFromSellingPrice:
    case environment::CellBox::PriceFromKinds:
        environCellBox_->setText(Text(box == environment::CellBox::PriceFromKinds ? 6338 : 6337));
        palette.setColor(QPalette::WindowText, Qt::red);
        break;
    }
    environCellBox_->setPalette(palette);
    environCellBox_->show();
}

// At the window's lower right on the kind pages, hidden elsewhere.
void EnvironmentPart::PlaceKindRowButtons()
{
    const int number = EnvironWorkbook().currentSheet();
    const bool kindPage =
        EnvironView()->isVisible() && (number == environment::LabourSheet || number == environment::SupplySheet ||
                                       number == environment::CurrencySheet);
    if (!kindPage) {
        ssPanel6_->hide();
        return;
    }
    // The panel's size is settled before the move, because its position is counted back from the
    // lower right corner by its own width and height.
    ssPanel6_->adjustSize();
    ssPanel6_->move(frame_->width() - ssPanel6_->width() - ui::TwipsToPixelsX(500),
                    frame_->height() - ssPanel6_->height() - ui::TwipsToPixelsY(1000));
    ssPanel6_->show();
    ssPanel6_->raise();
}

void EnvironmentPart::CommandX_Click(int index)
{
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& s = book.current();
    const bool extended = environment::OptionColumnsShown(session_.Options);
    // Row views and column views share one run of numbers: an index up to KindRowView::All is a
    // row view, anything above it a column view. A value added to either enumeration moves this
    // border and the order of the buttons.
    if (index <= int(minute::KindRowView::All))
        minute::ShowKindRows(s, number, minute::KindRowView(index), extended);
    else
        minute::ShowKindColumns(s, number, minute::KindColumnView(index), session_.Options.PVMode, extended);
    // A hidden current column gives way to column A.
    if (s.colHidden(s.activeCell().col)) {
        s.setActiveCell(s.activeCell().row, 1);
        s.setTopLeft(s.topRow(), 1);
    }
    // A hidden current row gives way to the first kind row shown.
    if (s.rowHidden(s.activeCell().row))
        for (int row = environment::FirstKindRow; row <= environment::LastKindRow; ++row)
            if (!s.rowHidden(row)) {
                // The search ends at the first visible kind row. If the whole range is hidden, the
                // selection stays where it was.
                s.setSelection(sheet::Range::cell(row, 2));
                break;
            }
    MarkEnvironModified();
    session_.Window->GiveFocusTOActiveControl();
}

bool EnvironmentPart::EnvironWorkbookShown()
{
    return EnvironView()->isVisible();
}

void EnvironmentPart::GoDirectlyToEnviron(qint16 page)
{
    // Edits open in any of the three views are abandoned before the sheet and the view change, so
    // a half-typed entry can't end up being stored after the switch.
    for (int index = 0; index < 3; ++index)
        session_.Window->F1Book1(index)->abandonEdit();
    // Bit 0x4 closes the currency page (page 2) to this command. The user gets a message, and the
    // test comes before any loading, so a refusal costs nothing more than the open edits.
    if (page == 2 && (session_.Options.SecondEnvirWord & 0x4)) {
        ui::MsgBox(Text(3872), ui::vbExclamation, Text(2833));
        return;
    }
    // The page number is an index here: 0 supplies, 1 labour, 2 currencies, each with the caption
    // for the cover. A number outside 0 to 2 skips the table, and the environment opens on its
    // current sheet.
    static constexpr std::array<std::pair<int, int>, 3> pages{
        {{environment::SupplySheet, 2300}, {environment::LabourSheet, 2301}, {environment::CurrencySheet, 2299}}};
    if (!session_.Environment.DataSheetIsLoaded)
        LoadEnvironment();
    if (page >= 0 && page <= 2) {
        EnvironWorkbook().setCurrentSheet(pages[size_t(page)].first);
        // Called as if the button had been pressed, so the page opens in its narrow column view
        // and a hidden active cell is moved to a visible one.
        CommandX_Click(int(minute::KindColumnView::Narrow));
        cover_->setText(Text(pages[size_t(page)].second));
    }
    // The cover hides the change to view E while MenuStrip carries it out, and comes off before
    // the focus is given to the sheet.
    cover_->show();
    cover_->raise();
    session_.Window->MenuStrip(QStringLiteral("E"));
    cover_->hide();
    session_.Window->GiveFocusTOActiveControl();
}

void EnvironmentPart::RepairEnvironFromMaster()
{
    if (!session_.Environment.DataSheetIsLoaded)
        return;
    // The master workbook lives just for this call. What the repair needs has to be copied into
    // the environment before the method returns.
    sheet::Workbook master;
    environment::ReadMasterWorkbook(master);
    environment::RepairEnvironFromMaster(EnvironWorkbook(), master);
    MarkEnvironModified();
    session_.Window->NeedEnvirRefresh = true;
}

void EnvironmentPart::EnvironF1Book1_ObjClick()
{
    // A control of the sheet may have changed a value without any cell edit, so the variables
    // count as not assigned and a check is asked for. EnvironF1Book1_ObjLostFocus reuses this and
    // also marks the estimate for saving.
    session_.Window->CannotCallRGenWithoutChecking = true;
    session_.GlobalVarsWereAssigned = false;
}

// A check box or list box of the workbook was left: its value may have changed.
void EnvironmentPart::EnvironF1Book1_ObjLostFocus()
{
    EnvironF1Book1_ObjClick();
    session_.Window->SetNeedToSave();
}

// Returns true when the key was used up, in which case keyAscii is set to 0 and
// EnvironSheetKeyPress stops. On false the key goes on to the ordinary typing checks, even in a
// combo cell.
bool EnvironmentPart::ChooseInEnvironCombo(int& keyAscii)
{
    const sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.sheet(book.currentSheet()).activeCell();
    const bool comboCell =
        (book.currentSheet() == environment::LabourSheet &&
         (at.col == environment::UnitNameCol || at.col == environment::RateCurrencyCol)) ||
        (book.currentSheet() == environment::CurrencySheet && at.row == 4 && at.col == environment::CurrencyCodeCol);
    if (!comboCell || !session_.combo1_->isVisible())
        return false;
    Quietly([&] { EnvironView()->setEnableProtection(true); });
    int entry = -1;
    // A space keeps the current entry. A letter takes the first entry that begins with its
    // capital: typing e finds "EUR", but an entry spelt with a small first letter isn't matched.
    if (keyAscii == ' ')
        entry = session_.combo1_->currentIndex();
    for (int i = 0; entry < 0 && i < session_.combo1_->count(); ++i)
        if (session_.combo1_->itemText(i).startsWith(QChar(keyAscii).toUpper()))
            entry = i;
    if (entry < 0)
        return false;
    // This moves the selection without storing anything, because setCurrentIndex doesn't raise
    // activated. The combo gets the focus, and Combo1_Click stores the value when the user
    // confirms a choice.
    session_.combo1_->setCurrentIndex(entry);
    keyAscii = 0;
    session_.combo1_->setFocus();
    return true;
}

void EnvironmentPart::EnvironSheetKeyPress(int& keyAscii)
{
    if (ChooseInEnvironCombo(keyAscii))
        return;
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    const sheet::CellRef at = book.current().activeCell();
    // A key on a cell that can't be edited is swallowed here, before any balancing row is forced
    // for typing that could never take place.
    if (!book.current().canEdit(at.row, at.col)) {
        keyAscii = 0;
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    const bool balancing = environment::IsBalancingCoefficientCell(number, at.row, at.col);
    if (session_.Options.PVMode == environment::Dispatch) {
        // The typed coefficient forces its row; the others balance the selling price.
        environEdit_.BalanceTyping = balancing;
        if (!balancing)
            return;
        environment::ForceBalancingRow(book, number == environment::LabourSheet, at.row);
        // The active cell is set again after the row has been forced, so that the typing goes into
        // the coefficient the user chose.
        book.sheet(number).setActiveCell(at.row, at.col);
        startup::SetGlobalPVIsWrong(*session_.Window, true);
    } else if (session_.Options.PVMode == environment::CoefficientPerKind && balancing) {
        startup::SetGlobalPVIsWrong(*session_.Window, true);
    }
}

void EnvironmentPart::EnvironF1Book1_CancelEdit()
{
    // The record is taken and emptied in one step, so it can't be applied to a later edit. Nothing
    // needs undoing unless a balancing coefficient was being typed in Dispatch mode.
    const EnvironEdit edit = std::exchange(environEdit_, {});
    if (!edit.BalanceTyping || session_.Options.PVMode != environment::Dispatch)
        return;
    // The row forced for the abandoned typing gets its automatic formulas back.
    sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.current().activeCell();
    // The column to the right is tested as well, which still recognises the coefficient when the
    // active cell stands one column before it.
    if (environment::IsBalancingCoefficientCell(book.currentSheet(), at.row, at.col) ||
        environment::IsBalancingCoefficientCell(book.currentSheet(), at.row, at.col + 1))
        environment::EC_Clear(*this);
}

void EnvironmentPart::SetCoeffFormulasForMode()
{
    environment::SetCoeffFormulasForMode(EnvironWorkbook(), session_.Options.PVMode);
}

void EnvironmentPart::Timer14_Timer()
{
    Timer14.stop();
    // Names and variables live in the environment workbook: nothing to do before it is loaded.
    if (session_.Quitting || !session_.isOpen() || !session_.Environment.DataSheetIsLoaded)
        return;
    // When the deferred work has to wait, the timer is started again, so the request is tried at a
    // later turn of the event loop. A closed or unloaded estimate, in contrast, drops it above.
    if (SheetBuildOf(*session_.Window).DeferredWorkMustWait()) {
        Timer14.start();
        return;
    }
    Quietly([&] { SetNamesFromBordereau(); });
}

void EnvironmentPart::F1Book1_RecalcDone(int)
{
    if (session_.Window->TheWhereAmIString != QLatin1String("E") ||
        session_.Options.PVMode != environment::CoefficientPerKind)
        return;
    // The former value is compared with the new one so that the menus are updated when the state
    // changes, and not after every recalculation.
    const bool before = session_.Options.CoeffsAreAutoSet;
    session_.Window->Find<calc::CalcRuns>()->SetCoeffsAreAutoSet();
    if (session_.Options.CoeffsAreAutoSet != before)
        toolbars::UpdateMenusForCurrentView(0);
}

// The changes to the environment workbook meet here. The three flags belong together: a path that
// sets the save mark alone would leave UnloadIsOver and RecordEnvironSheet as they stood before
// the change.
void EnvironmentPart::MarkEnvironModified()
{
    session_.Window->SetNeedToSave();
    session_.UnloadIsOver = false;
    session_.RecordEnvironSheet = true;
}

void EnvironmentPart::EnvironTabs_Click(int index)
{
    // Tab positions and sheet numbers are different counts, so the position is translated first.
    // The range test also covers the index -1 that a tab bar reports when it has no tabs left.
    const int number = environment::TabSheetNumber(*environTabs_, index);
    if (number >= 1 && number <= EnvironWorkbook().sheetCount())
        EnvironWorkbook().setCurrentSheet(number);
}

void EnvironmentPart::EnvironF1Book1_StartEdit(int& cancel)
{
    sheet::Workbook& book = EnvironWorkbook();
    // Either lock refuses the edit before anything is recorded. The former record stays in place
    // then, but no typing follows that could use it.
    if (environment::IsThatSheetLocked(book, session_.Options) ||
        environment::IsEnvironCellSharedLocked(book, session_.Options, false)) {
        cancel = 1;
        return;
    }
    const sheet::CellRef at = book.current().activeCell();
    // Sheet, row, column and former entry are fixed now because the active cell may have moved by
    // the time the entry is stored. The old BalanceTyping is read before the record is
    // overwritten, so the flag set at the key press survives.
    environEdit_ = {book.currentSheet(), at.row, at.col, book.current().entryText(at.row, at.col),
                    environEdit_.BalanceTyping};
}

void EnvironmentPart::EnvironF1Book1_EndEdit(QString& text)
{
    session_.GlobalVarsWereAssigned = false;
    sheet::Workbook& book = EnvironWorkbook();
    const sheet::CellRef at = book.current().activeCell();
    // Raised before the entry is checked, so that a refresh asked for from here on doesn't
    // recalculate while the value is still on its way. It falls when the entry is refused, or at
    // the end of EnvironF1Book1_Modified.
    kindRowEditPending_ =
        (book.currentSheet() == environment::LabourSheet || book.currentSheet() == environment::SupplySheet) &&
        at.row >= environment::FirstKindRow && at.row <= environment::LastKindRow;
    if (!environment::CheckTypedEnvironEntry(*this, book.currentSheet(), at.row, at.col, text)) {
        kindRowEditPending_ = false;
        // Sheet 0 marks the record as empty, so EnvironF1Book1_Modified won't store the refused
        // text. BalanceTyping is kept, which lets a cancel that follows still give the forced row
        // its formulas back.
        environEdit_ = {0, 0, 0, QString(), environEdit_.BalanceTyping};
        EnvironView()->abandonEdit();
        session_.Window->GiveFocusTOActiveControl();
    }
}

void EnvironmentPart::EnvironF1Book1_Modified()
{
    // Storing the entry may write further cells and raise Modified again. As the record is emptied
    // first, such a nested call finds sheet 0 and marks the workbook without storing a second
    // time.
    const EnvironEdit edit = std::exchange(environEdit_, {});
    session_.Window->CannotCallRGenWithoutChecking = true;
    MarkEnvironModified();
    // Sheet 0 means the change didn't come from a typed entry, so there is nothing to store. When
    // the storing is refused, the former entry goes back into the recorded cell, which needn't be
    // the active one any more.
    if (edit.sheet != 0 && !environment::StoreEnvironEntry(*this, edit.sheet, edit.row, edit.col))
        Quietly([&] { EnvironWorkbook().sheet(edit.sheet).setEntry(edit.row, edit.col, edit.previous); });
    kindRowEditPending_ = false;
}

} // namespace estimatewindow
