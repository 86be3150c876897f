/*
 * Builds the main window with its toolbars, status bar, hidden buffer sheets and timers, and
 * installs the hooks through which other modules reach it. The constructor sets up the parts;
 * Form_Load then takes the instance lock, restores the saved state and starts the periodic checks.
 * Files from the command line and from the hand-over file both pass through RunCommandLineFile to
 * MnuFileItem_Click. Closing leads from closeEvent through Form_QueryUnload, with
 * CloseAllEstimates when an estimate is active, to file command 21, which ends the process.
 */
#include "mainwindow/MDITR.h"

#include "articles/ListArtMatrix.h"
#include "attachments/ConfigurationTools.h"
#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/bordereau/AnomalySearch.h"
#include "estimate/tasks/TaskBufferBook.h"
#include "estimatefile/DefaultFile.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/RecentFiles.h"
#include "estimatewindow/PosteManagement.h"
#include "groups/EditTheTree.h"
#include "groups/GroupDocumentTags.h"
#include "groups/ListGroupMatrix.h"
#include "mainwindow/About.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/DispatchContext.h"
#include "mainwindow/Globals.h"
#include "mainwindow/MainWindowStart.h"
#include "mainwindow/NameAWebBase.h"
#include "mainwindow/NewEstimate.h"
#include "mainwindow/OpenEstimate.h"
#include "mainwindow/ReleaseChecks.h"
#include "mainwindow/URLCalls.h"
#include "mainwindow/WhatsNew.h"
#include "nomenclature/NomenclatureSortKeys.h"
#include "platform/dao/Error.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/Presentation.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/ZipService.h"
#include "toolbars/Customize.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

namespace mainwindow {

using startup::Text;

namespace {

constexpr char ConfiguratorMarker[] = "{VAZ}";
// Where the window's place and size are kept between runs (TRV.INI).
constexpr char PlacementSection[] = "MainWindow";
constexpr char PlacementKey[] = "Geometry";
// The test uses "greater than", so a hand-over is still taken with 25 estimates open and refused
// from 26 on.
constexpr int MaxOpenEstimatesForHandOver = 25;
constexpr int StatusLinkText = 3091;

// A window inside the MDI area sits in a QMdiSubWindow, and closing or raising must act on that
// frame. Other windows are their own frame, and null stays null.
QWidget* FrameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window ? window->parentWidget() : nullptr))
        return sub;
    return window;
}

int EstimatesInUse()
{
    int count = 0;
    for (bool inUse : startup::G().Estimates.EstimateSlotInUse)
        count += inUse;
    return count;
}

// A tool the model does not know counts as disabled.
bool ToolEnabled(const toolbar::ToolBarModel& model, const char* id)
{
    const toolbar::Tool* tool = model.tool(QString::fromLatin1(id));
    return tool && tool->enabled();
}

// Adds to the entries already there; an unknown tool is passed over.
void FillCombo(toolbar::ToolBarModel& model, const char* id, const QStringList& entries)
{
    if (toolbar::Tool* tool = model.tool(QString::fromLatin1(id)))
        for (const QString& entry : entries)
            tool->addItem(entry);
}

QStringList Texts(std::initializer_list<int> numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << Text(n);
    return texts;
}

} // namespace

MDITR::MDITR(QWidget* parent) : QMainWindow(parent)
{
    // Set first, so that MainWindow() already answers while the parts below are built.
    instance_ = this;
    MdiArea = new QMdiArea(this);
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &MDITR::MdiArea_SubWindowActivated);
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(startup::ProgramIcon()); // the estimate windows show it too
    resize(1024, 700);

    SSToolBarsMDITR = new toolbar::ToolBarModel(this);
    toolbars::BuildMainToolbars(*SSToolBarsMDITR);
    // The model is announced before the view is built on it; the destructor goes the other way
    // round.
    toolbars::SetMainToolBarModel(SSToolBarsMDITR);
    ToolBarView = new toolbar::ToolBarView(*SSToolBarsMDITR, *this);
    toolbars::SetMainToolBarView(ToolBarView);
    SSToolBarsMDITR->ToolClick = [this](const QString& id) { SSToolBarsMDITR_ToolClick(id); };
    SSToolBarsMDITR->ComboChange = [this](const QString& id) { DispatchComboChange(*this, id); };
    SSToolBarsMDITR->ComboDropDown = [this](const QString& id) { DispatchComboDropDown(*this, id); };
    toolbars::SetCommandAvailability(&CommandAvailable);
    InstallWebBaseNaming(this);
    SSToolBarsMDITR->ToolbarChange = &toolbars::HandleToolbarChange;
    SSToolBarsMDITR->CustomizeRequest = [this](bool& cancel) { SSToolBarsMDITR_CustomizeRequest(cancel); };

    StatusPanel1 = new QLabel(QStringLiteral(" "), this);
    statusBar()->addWidget(StatusPanel1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setMaximumWidth(200);
    ProgressBar1->setVisible(false);
    statusBar()->addPermanentWidget(ProgressBar1);
    StatusPanel7 = new QLabel(this);
    StatusPanel7->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches for the mouse button.
    StatusPanel7->installEventFilter(this);
    statusBar()->addPermanentWidget(StatusPanel7);

    // The window owns these hidden sheets. The first serves as the task buffer, the second becomes
    // the shared buffer workbook in PrepareBufferSheets.
    for (auto& book : F1BookBuffer) {
        book = new sheet::SheetView(this);
        book->setVisible(false);
    }
    tasks::SetTaskBufferBook(&F1BookBuffer[0]->workbook());
    CursorIcons = startup::MainCursorIcons();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &MDITR::Timer1_Timer);
    Timer1->start();
    // Not started here: Form_Load starts it as one of its last steps, so no handed-over file opens
    // during the start.
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, &MDITR::Timer2_Timer);
    // Used as a one-shot: its handler stops it at the first tick.
    StabiloTimer = new QTimer(this);
    StabiloTimer->setInterval(250);
    connect(StabiloTimer, &QTimer::timeout, this, &MDITR::StabiloTimer_Timer);
    WebChecks = new ReleaseChecks(*this);

    // These functions let the start-up module reach the window without knowing its class. They
    // capture `this`, so the destructor must clear them.
    startup::Globals& sg = startup::G();
    sg.MainWindow = this;
    sg.EnableToolbars = [](bool on) { toolbars::EnableToolbars(on ? -1 : 0); };
    sg.DefaultSheetIcon = [this] { return CursorIcons.defaulticon; };
    sg.StartStabiloTimer = [this] { StabiloTimer->start(); };
    sg.MainHelpMenu = [this](qint16 index) { MnuHelpItem_Click(index); };
    sg.ShowWhatsNewWindow = [this] {
        // Keeps a second request from opening another window while one is shown.
        if (startup::G().WhatsNewShown)
            return;
        whatsNew_ = new WhatsNew(this);
        whatsNew_->show();
    };
    sg.CloseWhatsNewWindow = [this] {
        if (whatsNew_)
            whatsNew_->close();
    };
    database::Globals& dg = database::G();
    dg.ReadOnlyModeActive = [this] { return ReadOnlyModeActive; };
    dg.SetStatusTimerRunning = [this](bool running) { running ? Timer1->start() : Timer1->stop(); };
    dg.ShowStatusText = [this](const QString& text) { SetStatusText(text); };
    transfer::G().CreateArticleWindow = [](QWidget* owner) -> QWidget* { return new articles::ListArtMatrix(owner); };
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
    transfer::G().EditArticleFamilies = groups::EditArticleFamilies;
    groups::InstallGroupInsertionHooks();
    transfer::G().OpenSupplierCatalogue = OpenSupplierCatalogue;
    estimatefile::DefaultFile::NumberingWindow() = [] {
        estimatewindow::ShowManagementNumbering(QApplication::activeWindow());
    };
    // The order counts: read the text, set the text, ask whether the status timer runs, switch it.
    estimatefile::StatusHooks() = {
        [this] { return StatusText(); }, [this](const QString& text) { SetStatusText(text); },
        [this] { return Timer1->isActive(); }, [this](bool on) { on ? Timer1->start() : Timer1->stop(); }};
    startup::SetZipProgressHandler([this](int percent) { ShowZipProgress(percent); }, [this] { EndZipProgress(); });
    // The desktop session is ending. Mode 2 passes the check for disabled windows and leads
    // straight to the exit step, without CloseAllEstimates.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        bool cancel = false;
        Form_QueryUnload(cancel, 2);
    });
}

// Hooks that captured this window are emptied here, since the modules holding them outlive it and
// would otherwise call into a destroyed object.
MDITR::~MDITR()
{
    // The area outlives this object's members while the base class deletes it.
    disconnect(MdiArea, nullptr, this, nullptr);
    toolbars::SetMainToolBarView(nullptr);
    delete ToolBarView; // the view goes before its model
    ToolBarView = nullptr;
    toolbars::SetMainToolBarModel(nullptr);
    toolbars::SetCommandAvailability(nullptr);
    // The buffer sheets are children of this window and are deleted with it, so the shared pointer
    // has to go first.
    startup::SetBufferWorkbook(nullptr);
    startup::Globals& sg = startup::G();
    sg.MainWindow = nullptr;
    sg.EnableToolbars = nullptr;
    sg.DefaultSheetIcon = nullptr;
    sg.StartStabiloTimer = nullptr;
    sg.MainHelpMenu = nullptr;
    sg.ShowWhatsNewWindow = nullptr;
    sg.CloseWhatsNewWindow = nullptr;
    database::Globals& dg = database::G();
    dg.ReadOnlyModeActive = nullptr;
    dg.SetStatusTimerRunning = nullptr;
    transfer::G().CreateArticleWindow = nullptr;
    transfer::G().CreateGroupWindow = nullptr;
    transfer::G().EditArticleFamilies = nullptr;
    transfer::G().LoadGroupCalc = nullptr;
    transfer::G().FillGroupDocumentTags = nullptr;
    transfer::G().OpenSupplierCatalogue = nullptr;
    dg.ShowStatusText = nullptr;
    estimatefile::StatusHooks() = {};
    startup::SetZipProgressHandler({});
}

MDITR* MDITR::Instance()
{
    return instance_;
}

// Brings the window to its working state. The order matters: the lock comes before the work
// folders, the toolbars before the combos that fill them, and the timers come last.
void MDITR::Form_Load()
{
    startup::Globals& sg = startup::G();
    DeleteHandOverFile();
    SetStatusText(QStringLiteral(" "));
    transfer::G().NomenclatureReplaceFields = transfer::NomenclatureReplaceFieldsAtStart;

    // Asked for before the work folder and the window slots are set up, so a second instance
    // passes its file on without touching them.
    if (!TakeInstanceLock())
        HandOverAndEnd(sg.CommandLineFile);

    startup::SetLocalWorkFolder();
    startup::DimensionWindowSlots();

    const ContrastColorPair colors = ContrastColors(startup::GetSystemColor(8));
    G().ProtectedCellColor = colors.protectedCell;
    G().LockedColumnColor = colors.lockedColumn;

    toolbars::SetToolCaptionsAndTips();
    StatusPanel7->setText(Text(StatusLinkText));
    bordereau::AnomalySearch().BordereauAnomalySearchFlags = bordereau::BordereauAnomalySearchFlagsAtStart;
    setWindowTitle(QApplication::applicationName());
    sg.WindowsDisabled = false;
    sg.WordVersionChecked = sg.WordVersionUnsupported = false;

    MigrateModelList();

    toolbars::LoadPersonalizedToolBars();
    // Reads what file command 21 stored. With no stored value the bytes are empty, restoreGeometry
    // refuses them and the size from the constructor stays.
    restoreGeometry(QByteArray::fromBase64(
        toolbars::ReadUserInterfaceValue(QLatin1String(PlacementSection), QLatin1String(PlacementKey)).toLatin1()));
    toolbars::UpdateMenusForCurrentView(0);
    // Must come before ReadSavedBufferSheet, so that the sheet is read with recalculation already
    // off.
    PrepareBufferSheets();
    FillToolbarCombos();

    RecoverCrashCopies();
    ProgressBar1->setVisible(false);
    estimatefile::ShowRecentFiles();

    attachments::AddConfigurationTools(*SSToolBarsMDITR);
    OpenBufferDatabaseWithRetries();
    ReadSavedBufferSheet(F1BookBuffer[0]->workbook());
    DeleteWorkFilesOfPreviousRun();

    if (!sg.CommandLineFile.isEmpty()) {
        // The window is drawn before the file opens; no fixed wait.
        QCoreApplication::processEvents();
        RunCommandLineFile(sg.CommandLineFile);
    }

    if (!sg.ProgramFolder.isEmpty())
        QFile::remove(sg.ProgramFolder + QStringLiteral("updatedocEE.inf"));
    startup::LoadMacroToolsMask();
    if (CountLaunch())
        for (const char* kind : {"stg", "sts", "tim"})
            database::RemoveOrphanBaseFiles(QString::fromLatin1(kind));
    SetMacroToolLabels();
    transfer::LoadBasePrefixes();
    toolbars::ShowRightMenus();

    Timer2->start();
    WebChecks->TimerStart->start();
}

void MDITR::Form_Unload()
{
    CloseBufferDatabase();
}

void MDITR::PrepareBufferSheets()
{
    // Hidden work sheets need no drawing, and without automatic recalculation filling them cell by
    // cell stays quick.
    for (sheet::SheetView* book : F1BookBuffer) {
        book->setRepaint(false);
        book->workbook().setAutoRecalc(false);
    }
    startup::SetBufferWorkbook(F1BookBuffer[1]);
}

void MDITR::FillToolbarCombos()
{
    toolbar::ToolBarModel& model = *SSToolBarsMDITR;
    FillCombo(model, "ID_Font", QFontDatabase::families());
    QStringList zooms;
    // Gives 21 entries, from "50 %" to "150 %".
    for (int zoom = 50; zoom <= 150; zoom += 5)
        zooms << QString::number(zoom) + QStringLiteral(" %");
    FillCombo(model, "ID_Zoom", zooms);
    FillCombo(model, "ID_Mode", Texts({2433, 2429, 1613}));
    if (toolbar::Tool* colors = model.tool(QStringLiteral("ID_ColorInNoms"))) {
        // Emptied first because FillCombo only appends.
        colors->clearItems();
        FillCombo(model, "ID_ColorInNoms", Texts({6341, 3651, 6708, 1270, 5886, 5149, 4630}));
        colors->setListIndex(0);
    }
    FillCombo(model, "ID_GroupedStatus", Texts({4498, 3063, 6340}));
    FillCombo(model, "ID_DisplayWhat", Texts({8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152}));
    // No estimate yet: the sort keys list the fixed fields only.
    qint16 keyOne = 0;
    qint16 keyTwo = 0;
    nomenclature::FillNomenclatureSortKeys(model, -1, keyOne, keyTwo);
    FillCombo(model, "ID_SelectTheTree", {Text(2177)});
}

void MDITR::SetMacroToolLabels()
{
    const QStringList labels = ReadMacroToolLabels();
    // The label at index 0 belongs to ID_Macro1. An empty label leaves the tool's caption as it
    // is.
    for (int i = 0; i < labels.size(); ++i)
        if (!labels[i].isEmpty())
            if (toolbar::Tool* tool = SSToolBarsMDITR->tool(QStringLiteral("ID_Macro%1").arg(i + 1)))
                tool->setCaptionEverywhere(labels[i]);
}

// Opens a handed-over file, or makes a configurator's new estimate.
void MDITR::RunCommandLineFile(const QString& commandLine)
{
    // Case does not matter for the marker, and what stands before it is ignored: "x {vaz} door"
    // gives the selection "door".
    const qsizetype marker = commandLine.indexOf(QLatin1String(ConfiguratorMarker), 0, Qt::CaseInsensitive);
    if (marker < 0) {
        // A path arrives in quotes when it holds spaces. The quotes turn into blanks and trimming
        // removes them at the ends, while blanks inside the path stay.
        FileToOpen = QString(commandLine).replace(QLatin1Char('"'), QLatin1Char(' ')).trimmed();
        ForConfigurationDirectCall = false;
        MnuFileItem_Click(11);
        return;
    }
    startup::G().ConfiguratorSelection =
        commandLine.mid(marker + qsizetype(qstrlen(ConfiguratorMarker))).trimmed().left(255);
    // The flag holds only during the new-estimate command, so that a later one started by the user
    // is not taken for a configurator's.
    ForConfigurationDirectCall = true;
    MnuFileItem_Click(1);
    ForConfigurationDirectCall = false;
}

bool MDITR::HandOverAccepted() const
{
    const toolbar::ToolBarModel& model = *SSToolBarsMDITR;
    // Opening must be possible by hand as well: windows enabled, the Open tool enabled, and at
    // least one of the three file menus enabled.
    return !startup::G().WindowsDisabled && ToolEnabled(model, "ID_Open") &&
           (ToolEnabled(model, "ID_Fichier") || ToolEnabled(model, "ID_FichierMinutes") ||
            ToolEnabled(model, "ID_Fichierenvironnement"));
}

void MDITR::StabiloTimer_Timer()
{
    StabiloTimer->stop();
    // The estimate may have been closed during the quarter second; then there is nothing to mark.
    if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow())
        CommandsOf<sheetcommands::SheetCommands>(window).ApplyHighlighterMark();
}

void MDITR::Timer2_Timer()
{
    // Message boxes and opening a file run the event loop, where a running timer would enter this
    // handler again. The guard restarts it on every way out.
    Timer2->stop();
    const auto restart = qScopeGuard([this] { Timer2->start(); });
    const QString settingsFile = startup::G().UserSettingsFolder + QLatin1String(HandOverFileName);
    // The mere presence of the file is the signal; without it the tick ends here.
    if (!QFile::exists(settingsFile))
        return;
    raise();
    activateWindow();

    if (EstimatesInUse() > MaxOpenEstimatesForHandOver) {
        ui::MsgBox(Text(3190) + QStringLiteral("\n\n") + Text(2799), ui::vbCritical, Text(6432));
        // The refused request is removed, or the next tick would show the message again.
        DeleteHandOverFile();
        return;
    }
    const HandOver handOver = ReadHandOverFile();
    if (handOver.unreadable) {
        ui::MsgBox(Text(3449) + QLatin1Char(' ') + settingsFile, ui::vbCritical, Text(4318));
        return;
    }
    if (!HandOverAccepted()) {
        ui::MsgBox(Text(3678) + QLatin1Char('\n') + Text(3354) + QLatin1Char(' ') + handOver.line + Text(560),
                   ui::vbCritical, Text(5189));
        return;
    }
    RunCommandLineFile(handOver.line);
}

void MDITR::SSToolBarsMDITR_ToolClick(const QString& id)
{
    const toolbar::Tool* tool = SSToolBarsMDITR->tool(id);
    // Copies the tool's data before the dispatch, so the command does not depend on the tool
    // object. An unknown id goes on with empty category and group.
    const ClickedTool clicked{id, tool ? tool->category() : QString(), tool ? tool->group() : QString()};
    try {
        DispatchToolClick(*this, clicked);
    } catch (const std::exception& error) {
        ui::MsgBox(dao::DescriptionOf(error), ui::vbCritical);
    }
}

void MDITR::MdiArea_SubWindowActivated(QMdiSubWindow* window)
{
    // While the estimate windows take no input (an open or a command runs), the focus that the
    // system moves does not change the estimate on screen: the current estimate stays in front.
    const startup::Globals& g = startup::G();
    // Applies only while the current frame is still among the area's children; otherwise the
    // change is accepted as usual.
    if (QMdiSubWindow* current =
            qobject_cast<QMdiSubWindow*>(FrameOf(dynamic_cast<QWidget*>(startup::ActiveEstimateWindow())));
        current && window != current && (g.WindowsDisabled || g.EstimateBeingOpened) &&
        MdiArea->subWindowList().contains(current)) {
        MdiArea->setActiveSubWindow(current);
        current->setFocus();
        return;
    }
    const auto estimateOf = [](QMdiSubWindow* child) {
        return child ? dynamic_cast<startup::EstimateWindowBase*>(child->widget()) : nullptr;
    };
    // The window being left is told before the new one is activated. When the same window is
    // activated again, it gets Form_Activate only.
    if (startup::EstimateWindowBase* previous = estimateOf(activeChild_); previous && activeChild_ != window)
        previous->Form_Deactivate();
    // Null is stored too, when no child is active any more.
    activeChild_ = window;
    if (startup::EstimateWindowBase* estimate = estimateOf(window))
        estimate->Form_Activate();
}

void MDITR::SetStatusText(const QString& text)
{
    StatusPanel1->setText(text);
}

QString MDITR::StatusText() const
{
    return StatusPanel1->text();
}

void MDITR::Timer1_Timer()
{
    // With a tick each second the text is cleared on the fourth. The count does not restart with a
    // new text, so a late one may stand for a shorter time.
    if (++StatusTickCount > 3) {
        // A standing notice keeps its text, but the count starts again all the same.
        if (!estimatefile::StatusNoticeShown())
            SetStatusText(QStringLiteral(" "));
        StatusTickCount = 0;
    }
    const int value = ProgressBar1->value();
    // The bar creeps on by 1 each second until it has passed the target: with a target of 40 it
    // stops at 41, and at 96 in any case.
    if (value <= 95 && value <= startup::G().ProgressTarget)
        ProgressBar1->setValue(value + 1);
}

void MDITR::ShowZipProgress(int percent)
{
    if (ProgressBar1->isHidden()) {
        // Remembers that the zip run showed the bar, so that EndZipProgress does not hide one that
        // another task had put up.
        zipShowsProgress_ = true;
        ProgressBar1->show();
        statusBar()->layout()->activate(); // placed now: the run holds the event loop
    }
    // Each value repaints the bar at once: a few a second show the run as well as every percent.
    if (ProgressBar1->value() == percent ||
        (percent < 100 && zipProgressShown_.isValid() && zipProgressShown_.elapsed() < 50))
        return;
    ProgressBar1->setValue(percent);
    zipProgressShown_.start();
}

void MDITR::EndZipProgress()
{
    if (!zipShowsProgress_)
        return;
    zipShowsProgress_ = false;
    // Without this, the first value of the next run could be skipped as too soon.
    zipProgressShown_.invalidate();
    ProgressBar1->hide();
}

void MDITR::SSToolBarsMDITR_CustomizeRequest(bool& cancel)
{
    // The splash is closed first, so that it does not cover the customization window.
    if (startup::G().SplashShown)
        ManageUnloadPres();
    // Stops the toolbar's own handling of the request, as the customization runs in the window
    // below.
    cancel = true;
    toolbars::RunCustomization(this, &database::RunModal);
}

void MDITR::ManageUnloadPres()
{
    if (startup::Presentation* splash = startup::Presentation::Loaded())
        splash->close();
    ui::SetMousePointer(ui::MousePointer::Default);
    unsetCursor();
    // The hook is tested as well, since it is empty when no main window has installed it.
    if (startup::WhatsNewIsDue() && startup::G().ShowWhatsNewWindow)
        startup::G().ShowWhatsNewWindow();
}

void MDITR::MnuHelpItem_Click(qint16 index)
{
    if (index == 1)
        OpenEnterpriseHelp();
    else if (index == 3)
        ShowAboutBox();
}

void MDITR::ShowAboutBox()
{
    About box(this);
    database::RunModal(box);
}

void MDITR::CallTheUpdateWebPage()
{
    // LockingDisplay 1 leads to the beta page, other values to the regular one.
    OpenDocument(
        MakerUpgradePage(startup::G().LockingDisplay == 1 ? QStringLiteral("upgradebeta") : QStringLiteral("upgrade")));
    // The process ends at once: open estimates are not closed and the window's place is not
    // stored, so callers must have dealt with the estimates before.
    ui::EndProcess(0);
}

void MDITR::CallTheUpdateBetaWebPage()
{
    OpenDocument(MakerUpgradePage(QStringLiteral("upgradebeta")));
    ui::EndProcess(0);
}

void MDITR::CallTheInfoWebPage()
{
    OpenDocument(MakerUpgradePage(QStringLiteral("info")));
}

void MDITR::CallTheInfoBetaWebPage()
{
    OpenDocument(MakerUpgradePage(QStringLiteral("infobeta")));
}

void MDITR::StatusBar_PanelClick(int panel)
{
    if (panel == 7)
        OpenDocument(Text(StatusLinkText));
}

bool MDITR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StatusPanel7 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        StatusBar_PanelClick(7);
        // True marks the release as handled, so the label does not get it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Kind 1 cascades, 2 stacks, 3 sets side by side, and other values line up the minimized windows
// along the lower edge.
void MDITR::ArrangeEstimateWindows(qint16 kind)
{
    switch (kind) {
    case 1: MdiArea->cascadeSubWindows(); return;
    case 2:
    case 3: {
        QList<QMdiSubWindow*> windows;
        for (QMdiSubWindow* window : MdiArea->subWindowList())
            if (window->isVisible() && !window->isMinimized())
                windows << window;
        if (windows.isEmpty())
            return;
        const QRect area = MdiArea->viewport()->rect();
        const int n = int(windows.size());
        for (int i = 0; i < n; ++i) {
            // A maximized window must be restored before it can take a place of its own.
            windows[i]->showNormal();
            if (kind == 2) // one above the other
                windows[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
            else // side by side
                windows[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
        return;
    }
    default: {
        const QRect area = MdiArea->viewport()->rect();
        int x = 0;
        for (QMdiSubWindow* window : MdiArea->subWindowList()) {
            if (!window->isMinimized())
                continue;
            window->move(x, area.height() - window->height());
            x += window->width();
        }
    }
    }
}

// Mode 0 is a close from the window system, 1 a close by the program and 2 the end of the session.
// Only mode 0 with an active estimate takes the path through CloseAllEstimates.
void MDITR::Form_QueryUnload(bool& cancel, int unloadMode)
{
    G().CloseAllCancelled = false;
    startup::Globals& sg = startup::G();
    // While a command or an open runs, the user's close is refused.
    if (sg.WindowsDisabled && unloadMode == 0) {
        cancel = true;
        return;
    }
    // Article and group windows close before the estimates. The slot is read again in each round,
    // as the events processed in between may have changed it.
    for (auto* windows : {&sg.ArticleWindows, &sg.GroupWindows})
        for (std::size_t i = 0; i < windows->size(); ++i)
            if (QWidget* window = (*windows)[i]) {
                FrameOf(window)->close();
                QCoreApplication::processEvents();
            }
    startup::EstimateWindowBase* current = startup::ActiveEstimateWindow();
    if (unloadMode != 0 || !current) {
        ForConfigurationDirectCall = false;
        MnuFileItem_Click(21);
        cancel = true; // the exit step came back: the release notice goes on
        return;
    }
    // A failed commit must not keep the program from closing, so the error is dropped.
    try {
        CommandsOf<startup::MinuteUndo>(current).CommitAndBeginTrans(-1, QString());
    } catch (const std::exception&) {
    }
    // The close event itself is refused: CloseAllEstimates ends the process when no estimate is
    // left, and otherwise the window has to stay.
    cancel = true;
    CloseAllEstimates();
}

void MDITR::CloseAllEstimates()
{
    G().CloseAllCancelled = false;
    startup::Globals& sg = startup::G();
    const int current = sg.CurrentQuotationID;
    // Looks the window up afresh on each call, since closing may have destroyed it. A slot out of
    // range or not in use gives null.
    auto windowOf = [&sg](int slot) -> startup::EstimateWindowBase* {
        const auto& e = sg.Estimates;
        if (slot < 0 || slot >= e.slotCount() || !e.EstimateSlotInUse[std::size_t(slot)])
            return nullptr;
        return dynamic_cast<startup::EstimateWindowBase*>(e.EstimateWindows[std::size_t(slot)].data());
    };
    auto close = [](startup::EstimateWindowBase& window) {
        qint16 index = 3;
        window.MnuFileItem_Click(index);
    };
    // The current estimate goes first. If closing it throws, one more try follows and the run then
    // stops, leaving the other estimates open.
    if (startup::EstimateWindowBase* window = windowOf(current)) {
        try {
            close(*window);
        } catch (const std::exception&) {
            try {
                if ((window = windowOf(current)))
                    close(*window);
            } catch (const std::exception&) {
            }
            return;
        }
    }
    for (int slot = 0; slot < sg.Estimates.slotCount(); ++slot) {
        if (slot == current)
            continue;
        startup::EstimateWindowBase* window = windowOf(slot);
        if (!window)
            continue;
        // The slot becomes the current estimate and its window the active one before the close
        // command runs, so both agree on which estimate is meant.
        sg.CurrentQuotationID = slot;
        if (auto* widget = dynamic_cast<QWidget*>(window)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(widget)))
                MdiArea->setActiveSubWindow(sub);
            widget->setFocus();
            FrameOf(widget)->raise();
        }
        QCoreApplication::processEvents();
        // Processing events may have closed the window, so the earlier pointer must not be used.
        if ((window = windowOf(slot))) {
            try {
                close(*window);
            } catch (const std::exception&) {
            }
        }
    }
    // A close that was declined or failed leaves its estimate open; the program then keeps running
    // and the flag tells the caller.
    if (startup::AnyEstimateOpen()) {
        G().CloseAllCancelled = true;
        return;
    }
    ForConfigurationDirectCall = false;
    DeleteTempEstimateFiles();
    MnuFileItem_Click(21);
}

// Chooses the way out by the current view: M and N commit their changes first, A, B, T and E close
// directly, and X goes to the exit step without closing estimates. In other views nothing happens.
void MDITR::QuitAnyway()
{
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("M") || view == QLatin1String("N")) {
        CommandsOf<startup::MinuteUndo>(startup::ActiveEstimateWindow()).CommitAndBeginTrans(-1, QString());
        CloseAllEstimates();
    } else if (view == QLatin1String("A") || view == QLatin1String("B") || view == QLatin1String("T") ||
               view == QLatin1String("E")) {
        CloseAllEstimates();
    } else if (view == QLatin1String("X")) {
        ForConfigurationDirectCall = false;
        DeleteTempEstimateFiles();
        MnuFileItem_Click(21);
    }
}

// Sorts the command numbers: 0 and 1 make an estimate, 2, 11 to 19 and 100 open one, 21 ends the
// program, and the others go to EndFileCommand.
void MDITR::MnuFileItem_Click(qint16 index)
{
    if (index == 0 || index == 1) {
        NewEstimate(*this);
        return;
    }
    if (index == 2 || (index >= 11 && index <= 19) || index == 100) {
        OpenEstimateFile(*this, index);
        return;
    }
    if (index != 21) {
        EndFileCommand(*this);
        return;
    }
    SetStatusText(Text(2791));
    QCoreApplication::processEvents();
    // The caller still has work to do after the estimates are closed, so this step returns with
    // the windows enabled instead of ending the process.
    if (G().ClosingForUpdate) {
        startup::EnableEstimateWindows(true);
        return;
    }
    // Stored as base64 text, since the geometry is binary and the settings hold text. It has to
    // happen before the process ends.
    toolbars::WriteUserInterfaceValue(QLatin1String(PlacementSection), QLatin1String(PlacementKey),
                                      QString::fromLatin1(saveGeometry().toBase64()));
    ui::WaitSeconds(0.25f);
    ui::EndProcess(0);
}

void MDITR::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    // A spontaneous event comes from the window system, as when the user clicks the close button;
    // a call of close() is not spontaneous.
    Form_QueryUnload(cancel, event->spontaneous() ? 0 : 1);
    if (cancel) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

} // namespace mainwindow
