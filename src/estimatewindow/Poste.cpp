/*
 * Builds an estimate window, opens an estimate file into it, and saves and closes it. The
 * constructor makes three workbooks with a view each, then one part for each area of work, and
 * registers the parts under the interfaces other code finds them by; later parts take references
 * to earlier ones, so the order of creation matters. EmulateFormLoading then checks the task
 * records, fills the tree, loads the sheets and decides whether the file must be reindexed. Saving
 * and closing go through the file commands, and the flags Quitting and unloadAllowed_ decide
 * whether a close event really lets the window go.
 */
#include "estimatewindow/Poste.h"

#include "estimatewindow/CoverPanel.h"
#include "estimatewindow/NomenclatureReplacePart.h"
#include "estimatewindow/PosteSupport.h"

#include "database/Globals.h"
#include "discounts/ContextDiscounts.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/LoadedSpecialColumns.h"
#include "estimate/bordereau/VatRows.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/sheet/RowHeights.h"
#include "estimate/tasks/ProgressStatement.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/RecentFiles.h"
#include "estimatefile/SaveAs.h"
#include "exchange/excel/SheetExport.h"
#include "exchange/word/WordDocument.h"
#include "options/FormulaVariableNames.h"
#include "options/OptionForm.h"
#include "platform/sheet/LargeHeap.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/SpreadsheetServices.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

QFrame* Splitter(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Raised);
    frame->setCursor(Qt::SizeHorCursor);
    return frame;
}

// The task tree's rows: as high as their 16-pixel icons.
class TaskRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width stays the style's own; only the height is fixed. The tree is set to uniform
        // row heights, which fits since this answer is 16 for each row.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }
};

// A progress statement with unsaved changes whose measured quantities are shown is saved
// under its own name first; the warning names the column.
constexpr int UnsavedStatementTitle = 7834;
constexpr int UnsavedStatementText = 7832;
constexpr int MeasuredColumnTextBefore = 7833;
constexpr int MeasuredColumnTextAfter = 7835;

} // namespace

// ---------------------------------------------------------------- load

Poste::Poste(QWidget* parent) : QWidget(parent)
{
    Window = this;
    // Closing only hides the window. Its deletion is left to the code that owns it, so members can
    // still be reached after closeEvent has accepted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    // Index 0 is the estimate's book with the task and bordereau sheets, 1 the environment, 2 the
    // minute and the nomenclature. views_ uses the same numbers, and so does F1Book1(index).
    for (int i = 0; i < 3; ++i) {
        Workbooks[size_t(i)] = std::make_unique<sheet::Workbook>();
        startup::ApplyProgramSeparators(*Workbooks[size_t(i)]);
        views_[size_t(i)] = new sheet::SheetView(Workbooks[size_t(i)].get(), this);
        views_[size_t(i)]->setFrameShape(QFrame::NoFrame);
    }
    connect(Workbooks[1].get(), &sheet::Workbook::currentSheetChanged, this, [this] { EnvironSheetChanged(); });
    panel2_ = new QWidget(this);
    panel3_ = new QWidget(this);
    // Each of these views fills a panel of its own, panel2_ for the minute and panel3_ for the
    // environment; views_[0] stays directly on the window.
    views_[2]->setParent(panel2_);
    views_[1]->setParent(panel3_);
    panel2_->hide();
    panel3_->hide();

    frame2_ = new QFrame(this);
    frame2_->setAutoFillBackground(true);
    label1_ = new QLabel(frame2_);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true); // a caption wider than the tree takes two lines
    catalog_ = new QTreeWidget(this);
    catalog_->setHeaderHidden(true);
    catalog_->setUniformRowHeights(true);
    catalog_->setIndentation(12);
    catalog_->setIconSize(QSize(16, 16));
    catalog_->setItemDelegate(new TaskRowDelegate(catalog_));
    QFont treeFont = catalog_->font();
    treeFont.setBold(false);
    catalog_->setFont(treeFont);
    frame1_ = Splitter(this);
    frame3_ = Splitter(this);
    frame5_ = Splitter(this);
    frame10_ = new QLabel(this);
    frame10_->hide();
    frame10_->installEventFilter(this);
    tabStrip_ = new QTabBar(this);
    tabStrip_->setShape(QTabBar::RoundedSouth);
    tabStrip_->setExpanding(false);
    frame4_ = new QFrame(this);
    frame4_->setFrameShape(QFrame::Panel);
    frame4_->setFrameShadow(QFrame::Raised);
    frame4_->setAutoFillBackground(true);
    label2_ = new QLabel(frame4_);
    label3_ = new QLabel(frame4_);
    label2_->setGeometry(8, 8, 304, 20);
    label3_->setGeometry(8, 32, 304, 20);
    frame4_->resize(320, 60);
    frame4_->hide();
    panel5_ = new CoverPanel(this);
    Parts.Add<WindowFrame>(*this);
    // Pricing comes first because the minute, statement and print parts take a reference to it.
    // One object is registered under many interfaces, so a lookup by any of them reaches the same
    // state.
    pricing_ = std::make_unique<PricingPart>(*this, *this, this, label2_, panel5_);
    Parts.Add<bordereau::PricingWindow>(*pricing_);
    Parts.Add<calc::CalcWindow>(*pricing_);
    Parts.Add<calc::CalcRuns>(*pricing_);
    Parts.Add<bordereau::PricingCommands>(*pricing_);
    Parts.Add<excel::MacroRecalculation>(*pricing_);
    Parts.Add<startup::PriceMarks>(*pricing_);
    Parts.Add<discounts::DiscountContextWindow>(*pricing_);
    Parts.Add<calc::ScenarioWindow>(*pricing_);
    Parts.Add<estimatefile::SharingWindow>(*pricing_);
    Parts.Add<sheetcommands::BordereauPriceCommands>(*pricing_);
    Parts.Add<environment::CoefficientFreezeCommands>(*pricing_);
    Parts.Add<minute::FixForcedPricesWindow>(*pricing_);
    Parts.Add<minute::FixForcedPricesCommands>(*pricing_);
    minute_ = std::make_unique<MinuteViewPart>(*this, *this, *pricing_, this, panel2_, panel5_);
    Parts.Add<environment::MinuteKindLists>(*minute_);
    Parts.Add<minute::MinuteWindow>(*minute_);
    Parts.Add<calc::MinuteSheetHost>(*minute_);
    Parts.Add<startup::MinuteUndo>(*minute_);
    Parts.Add<startup::MinuteSelection>(*minute_);
    Parts.Add<minute::MinuteCommands>(*minute_);
    Parts.Add<minute::MinuteStoreWindow>(*minute_);
    Parts.Add<minute::MinuteViewService>(*minute_);
    Parts.Add<excel::MacroMinute>(*minute_);
    bookmarks_ = std::make_unique<BookmarksPart>(*this, *minute_, this);
    Parts.Add<tasks::BookmarkCommands>(*bookmarks_);
    nomenclature_ = std::make_unique<NomenclaturePart>(*this, panel5_);
    Parts.Add<toolbars::NomenclatureRegrouping>(*nomenclature_);
    minuteTools_ = std::make_unique<MinuteToolsPart>(*this, *minute_, *minute_, *minute_, panel5_, this);
    Parts.Add<startup::MinuteArticleTarget>(*minuteTools_);
    Parts.Add<minute::MinuteToolCommands>(*minuteTools_);
    Parts.Add<minute::MinuteToolServices>(*minuteTools_);
    rowsImport_ = std::make_unique<RowsImportPart>(*this, this);
    Parts.Add<minute::MinuteImportCommands>(*rowsImport_);
    environment_ = std::make_unique<EnvironmentPart>(*this, *this, this, panel3_, panel5_);
    Parts.Add<environment::EnvironmentCommands>(*environment_);
    Parts.Add<environment::EnvironmentWindow>(*environment_);
    Parts.Add<environment::EnvironmentContent>(*environment_);
    Parts.Add<environment::EnvironmentControls>(*environment_);
    Parts.Add<excel::MacroEnvironment>(*environment_);
    statements_ = std::make_unique<StatementsPart>(*this, *this, *minute_, *environment_, *pricing_, items_);
    Parts.Add<tasks::StatementCommands>(*statements_);
    Parts.Add<minute::ProgressPercentageWindow>(*statements_);
    Parts.Add<minute::ProgressPercentageCommands>(*statements_);
    Parts.Add<estimatefile::SaveAsFollower>(*statements_);
    // The part receives the addresses of the timers and the widgets, all members or children of
    // this window. The timers are set up and connected further down, so none of them may be
    // started before that.
    sheetLayout_ = std::make_unique<SheetLayoutPart>(*this, this,
                                                     SheetLayoutControls{views_, catalog_, tabStrip_, label2_, label3_,
                                                                         panel5_, &timer8_, &asianTimer_, &TimerLink,
                                                                         &TimerGroupStructure});
    Parts.Add<sheetcommands::SheetCommands>(*sheetLayout_);
    Parts.Add<minute::MinuteFormatCommands>(*sheetLayout_);
    Parts.Add<bordereau::WorkbookCommands>(*sheetLayout_);
    Parts.Add<SheetBuildService>(*sheetLayout_);
    Parts.Add<FormatToolsService>(*sheetLayout_);
    Parts.Add<excel::WorkbookTrimming>(*sheetLayout_);
    Parts.Add<options::LevelStylesWindow>(*sheetLayout_);
    print_ = std::make_unique<PrintPart>(*this, *pricing_);
    Parts.Add<reports::ReportWindow>(*print_);
    toolState_ = std::make_unique<ToolStatePart>(*this);
    Parts.Add<toolbars::ToolStateWindow>(*toolState_);
    Parts.Add<CellToolsService>(*toolState_);
    scribe_ = std::make_unique<ScribePart>(*this);
    Parts.Add<scribe::ScribeCommands>(*scribe_);
    followUp_ = std::make_unique<FollowUpPart>(*this, *this, *print_);
    Parts.Add<followup::FollowUpWindow>(*followUp_);
    word_ = std::make_unique<WordDocumentPart>(*this);
    Parts.Add<word::WordDocumentWindow>(*word_);
    cadExport_ = std::make_unique<CadExportPart>(*this, [this] { GiveFocusTOActiveControl(); });
    Parts.Add<cad::CadCommands>(*cadExport_);
    arraysExport_ = std::make_unique<ArraysExportPart>(*this, [this] { GiveFocusTOActiveControl(); });
    Parts.Add<excel::ArraysCommands>(*arraysExport_);
    // tasks_ does not exist yet at this point. The function reads it when called, not now, so it
    // must not be called before the TasksPart is created below.
    lineAttachments_ = std::make_unique<LineAttachmentsPart>(
        *this, LineAttachmentsHost{[this] { return tasks_->SelectedNodeText(); }});
    Parts.Add<minute::LineAttachmentCommands>(*lineAttachments_);
    nomEdit_ = std::make_unique<NomenclatureEditPart>(*this, this);
    Parts.Add<nomview::NomenclatureCommands>(*nomEdit_);
    Parts.Add<nomview::NomenclatureEditing>(*nomEdit_);
    // No member holds this part: the window owns it as its Qt parent, and the route to the active
    // window finds it among the window's direct children.
    new NomenclatureReplacePart(*this, *nomEdit_, this);

    SetWindowTexts();
    sheetLayout_->ReadRowLevelFonts();

    // This timer puts a close asked through the close box off by 100 ms, so that the close event
    // has returned before the File close command runs.
    timer7_.setSingleShot(true);
    timer7_.setInterval(100);
    timer8_.setSingleShot(true);
    timer8_.setInterval(1000);
    asianTimer_.setSingleShot(true);
    asianTimer_.setInterval(250);
    connect(&timer7_, &QTimer::timeout, this, [this] { Timer7_Timer(); });
    connect(&timer8_, &QTimer::timeout, this, [this] { sheetLayout_->Timer8_Timer(); });
    connect(&asianTimer_, &QTimer::timeout, this, [this] { sheetLayout_->AsianTimer_Timer(); });
    // Created after the layout part and the widgets it is given, and before the mouse wiring and
    // the reorganise part, which takes a reference to it.
    tasks_ = std::make_unique<TasksPart>(
        *this, *this, this,
        TasksWidgets{catalog_, items_, views_, panel5_, panel2_, panel3_, frame1_, frame5_, frame4_, label2_, label3_});
    Parts.Add<tasks::TaskCommands>(*tasks_);
    Parts.Add<startup::TaskRecordsService>(*tasks_);
    Parts.Add<TaskTreeService>(*tasks_);
    Parts.Add<options::OptionsTaskRecords>(*tasks_);
    tasks_->ConnectCatalog();
    mouse_ = std::make_unique<MousePart>(*this, this,
                                         MouseControls{views_,
                                                       catalog_,
                                                       panel2_,
                                                       {frame1_, frame3_, frame5_},
                                                       {&TreeWidthTaskView, &TreeWidthMinute, &TreeWidthBordereau}});
    anomalies_ = std::make_unique<TaskAnomalyPart>(*this, this);
    Parts.Add<bordereau::AnomalyCommands>(*anomalies_);
    reorganise_ = std::make_unique<ReorganisePart>(*this, *tasks_, catalog_, panel5_);
    Parts.Add<tasks::ReorganiseCommands>(*reorganise_);
    Parts.Add<estimatefile::EstimateRepair>(*reorganise_);
    connect(views_[0], &sheet::SheetView::SelChange, this, [this] { tasks_->F1Book1_SelChange(); });
    // A line's text under edit goes back into its line once the user turns to anything else.
    for (sheet::SheetView* view : views_)
        connect(view, &sheet::SheetView::SelChange, this, [this] { lineAttachments_->RecordAndCloseMinuteWord(); });
    TimerLink.setSingleShot(true);
    TimerLink.setInterval(500);
    connect(&TimerLink, &QTimer::timeout, this, [this] { TimerLink_Timer(); });
    connect(views_[0], &sheet::SheetView::StartEdit, this,
            [this](QString& text, int& cancel) { sheetLayout_->F1Book1_StartEdit(text, cancel); });
    connect(views_[0], &sheet::SheetView::Modified, this, [this] { sheetLayout_->F1Book1_Modified(); });
    connect(views_[0], &sheet::SheetView::Click, this, [this](int row, int col) { pricing_->F1Book1_Click(row, col); });
    environment_->SetUpEnvironment();
    ConnectSheetKeys();
    minute_->ConnectMinuteSheet();
    bookmarks_->ConnectBookmarks();
    MinuteToolsPart::RouteArticleInsertionsToActiveWindow();
    NomenclatureReplacePart::RouteReplacementsToActiveWindow();
    SetUpViewControls();
    pricing_->SetUpPriceControls();
    ConnectCellEdits();
    minuteTools_->ConnectConfigTimer();

    // Defaults of the public state.
    Options.Scenario1 = Text(8064) + QStringLiteral(" 1");
    Options.Scenario2 = Text(8064) + QStringLiteral(" 2");
    Options.Scenario3 = Text(8064) + QStringLiteral(" 3");
    Options.Scenario4 = Text(8064) + QStringLiteral(" 4");
    Options.Scenario5 = Text(8064) + QStringLiteral(" 5");
    Options.Tab1Plural = Text(7704);
    Options.Tab2Plural = Text(7705);
    Options.Tab3Plural = Text(7706);
    Options.Tab1Singular = Text(7709);
    Options.Tab2Singular = Text(7710);
    Options.Tab3Singular = Text(7711);
    Options.TextForNewTask = QStringLiteral("A");
    Options.TextForNewSTask = QStringLiteral(".1");
    // The clock of CancelCheckRecord15mn starts with the window, so an estimate just opened is not
    // met with the question to save.
    LastSaveTime = QDateTime::currentDateTime();
    NeedEnvirRefresh = true;
    QuotationID = qint16(G().CurrentQuotationID);
    // The workspace name counts from 1 and is filled with zeros to three digits: estimate 0 gets
    // #Workspace001#, estimate 11 gets #Workspace012#. Each open window thus has its own
    // transactions.
    MyWorkspace = dao::DBEngine::CreateWorkspace(
        QStringLiteral("#Workspace%1#").arg(G().CurrentQuotationID + 1, 3, 10, QLatin1Char('0')),
        QStringLiteral("admin"), QString());
    TheWhereAmIString = QStringLiteral("A");
    // The folder and the name are joined as they are, so TempFolder must end with its separator.
    // Estimate 7 looks for DATS0007.TMP; a file left there by an earlier use of the same number is
    // removed.
    const QString work = G().TempFolder + QStringLiteral("DATS%1.TMP").arg(QuotationID, 4, 10, QLatin1Char('0'));
    if (!G().TempFolder.isEmpty() && QFile::exists(work))
        QFile::remove(work);
    panel5_->setText(Text(1496));
    panel5_->show();
    panel5_->raise();
    tasks::BuildPstSheetTemplate(*Workbooks[0]); // until the estimate's own workbook is built
    Workbooks[0]->setPaletteColor(56, SystemButtonFaceColour());
    G().SheetCursorMode = false;
    setMinimumSize(ui::TwipsToPixelsX(4500), ui::TwipsToPixelsY(2500));
}

Poste::~Poste()
{
    // The workbooks go before the views and the tree: nothing may reach back into this window.
    for (sheet::SheetView* view : views_) {
        // The parts are destroyed as members after this body, while connections with this window
        // as receiver last until the QObject base goes. A signal sent in between would run a
        // lambda on a part that no longer exists.
        QObject::disconnect(view, nullptr, this, nullptr);
        QObject::disconnect(view, nullptr, environment_.get(), nullptr);
        view->viewport()->removeEventFilter(this);
    }
    QObject::disconnect(catalog_->verticalScrollBar(), nullptr, this, nullptr);
    tabStrip_->removeEventFilter(this);
    for (QObject* watched : tasks_->CatalogEventSources())
        watched->removeEventFilter(this);
    Quietly([&] { CloseWPRForQuit(); });
    Quietly([&] { MyWorkspace.Close(); });
}

estimatefile::EstimateWindowLink Poste::OptionsLink()
{
    // The link holds a pointer to the workbook and a function bound to this window, so it must not
    // be kept longer than the window lives.
    estimatefile::EstimateWindowLink link;
    link.Bordereau = &EstimateBook();
    link.SetNeedToSave = [this] { SetNeedToSave(); };
    // Works on the options it is handed rather than on this window's, and so captures nothing.
    link.GetDiscountContext = [](estimatefile::EstimateOptions& options) {
        discounts::CheckDiscountContext(options.StringDiscountContext, options.ContextDate);
    };
    return link;
}

void Poste::SetWindowTexts()
{
    frame10_->setText(Text(2305));
    panel5_->setText(Text(6153));
    label3_->setText(Text(5892));
    label2_->setText(Text(6529));
    label1_->setText(Text(1023));
    // The tab number picks the letter in ViewLetters, so the order of these texts and the order of
    // the letters must stay the same. A tab whose letter is not among the served ones is shown but
    // cannot be chosen.
    for (int n : {3033, 5791, 1274, 4673, 5024, 2428}) {
        const int tab = tabStrip_->addTab(Text(n));
        tabStrip_->setTabEnabled(tab, ServedViewLetters.contains(ViewLetters.at(tab)));
    }
}

sheet::SheetView* Poste::F1Book1(int index) const
{
    return index >= 0 && index < 3 ? views_[size_t(index)] : nullptr;
}

QWidget* Poste::SSPanel5() const
{
    return panel5_;
}

sheet::Workbook& Poste::EstimateBook() const
{
    return *Workbooks[0];
}

// ---------------------------------------------------------------- opening

void Poste::CloseBecauseOf(const QString& message, int style, const QString& title)
{
    // Ends an opening that failed. The user reads the message first; Quitting is set before
    // anything closes so that closeEvent accepts. A window that holds its slot goes with the slot,
    // one that does not closes itself. Callers must return at once afterwards.
    ui::MsgBox(message, style, title);
    Quitting = true;
    Quietly([&] { CloseWPRForQuit(); });
    unloadAllowed_ = true;
    if (QuotationID >= 0 && QuotationID < G().Estimates.slotCount() &&
        G().Estimates.EstimateWindows[size_t(QuotationID)] == this)
        startup::ReleaseEstimateSlot(QuotationID);
    else
        close();
}

void Poste::FillTreeOrFail(bool annotated)
{
    // During the reindex at opening the tree has just been read, so a plain refill is skipped. An
    // annotated one is still done, and so is one with no items shown.
    if (treeReadAtOpen_ && !annotated && !items_.empty())
        return;
    // The new tree is read into a local first: when reading throws, Tree and items_ still hold
    // what they had.
    tasks::TaskTree filled;
    try {
        filled = tasks::FillTaskTree(TaskRecordset, annotated);
    } catch (const tasks::TreeFillError& error) {
        TreeFillFailed = true;
        // For this error the default root record is added, yet the opening still fails. A
        // runtime_error carries only text, so the number follows the message after a byte of value
        // 1, as in "message", 1, "32001".
        if (error.number() == 32001) {
            Quietly([&] { tasks::AddDefaultRootRecord(WPRObject); });
            throw std::runtime_error((Text(6753) + CR + Text(5711)).toStdString() + "\x01" +
                                     QString::number(error.number()).toStdString());
        }
        throw;
    }
    Tree = std::move(filled);
    // The earlier value is put back instead of false, so a call made from within another tree sync
    // does not end that sync's flag.
    const bool syncing = TreeSyncRunning;
    TreeSyncRunning = true;
    items_.clear(); // the view's items go with the old tree
    items_ = tasks::ShowTaskTree(*catalog_, Tree, annotated);
    TreeSyncRunning = syncing;
}

// Runs the whole opening, in an order the steps depend on: database and task check, tree, sheets,
// rebuild decision, layout, environment, then the minute. Failures up to the tree end in
// CloseBecauseOf. A reindex can end with the window quitting, so Quitting is tested after each one
// and the rest is left undone.
void Poste::EmulateFormLoading()
{
    if (Quitting)
        return;
    sheet::PrepareHeapForLargeWorkbooks();
    const QString path = Files.Database();
    HasBeenCalcSinceLastLoad = false;
    // Taking over the options overwrites GlobalPVIsWrong. The earlier value is kept and joined by
    // OR, so a mark that was already set cannot be lost to a file that says its totals are right.
    const bool wrongBefore = GlobalPVIsWrong;
    TakeWindowValuesFromOptions();
    GlobalPVIsWrong = wrongBefore || Options.GlobalPVIsWrong;
    // Rounds to the nearest kilobyte, halves upwards: 1535 bytes give 1, 1536 give 2. A file that
    // does not exist has size 0 and gives 0.
    const qint64 kb = (QFileInfo(path).size() + 512) / 1024;
    tasks::TaskTableCheck check;
    try {
        open(MyWorkspace, path);
        // The rounding option is never left below 1. The same test returns after the rebuild
        // decision and after the tree sync, so the steps that follow start from at least 1
        // whatever the ones before did.
        if (Options.ArrondiWord < 1)
            Options.ArrondiWord = 1;
        layoutReady_ = true;
        check = tasks::CheckTaskTable(*this, kb);
    } catch (const tasks::RepairRefused&) {
        CloseBecauseOf(Text(5450), ui::vbInformation, QString());
        return;
    } catch (const dao::Error& error) {
        const TasksPart::FailureMessage message = TasksPart::TreeFillFailureMessage(error);
        CloseBecauseOf(message.text, message.style, message.title);
        return;
    }
    TaskRecordset.MoveFirst();
    UpdateCaption();
    try {
        FillTreeOrFail(false);
    } catch (const std::exception& error) {
        const TasksPart::FailureMessage message = TasksPart::TreeFillFailureMessage(error);
        CloseBecauseOf(message.text, message.style, message.title);
        return;
    }
    AlreadyCollapsed = true;
    TaskRecordset.MoveFirst();
    if (!items_.empty())
        catalog_->setCurrentItem(items_[0]);
    CurrentFillColorIndex = 15;
    CurrentTextColorIndex = 3;

    // First set-up of the views.
    database::Globals& dg = database::G();
    Workbooks[0]->setIteration(true, 100, 0.001);
    Form_Resize();
    const bool mustRebuild = estimatefile::LoadBordereauSheet(WPRObject, EstimateBook(), Options);
    // Renumbered positions count as damage. If the sheets are rebuilt anyway, the flag makes that
    // rebuild a change to save; if not, it leads into the branch for damaged files below.
    if (check.positionsRenumbered) {
        ErrorWhileLoadingIt = true;
        GlobalPVIsWrong = true;
        Quietly([&] { calc::MarkAllTasksForRecalc(*this, WPRObject); });
        ui::SetMousePointer(ui::MousePointer::Default);
    }
    const bool vatLinesChanged = CheckTVAAndEuro();
    ImplanteTVAAndEuro(true);
    sheetLayout_->ShowScenarioAndShareColumns();
    // The root's minute lines pass to the first task before any reindex, which
    // would drop them as the lines of a parent task.
    if (check.firstTaskCreated)
        Quietly([&] {
            WPRObject.Execute(QStringLiteral("UPDATE Minute SET TaskIndex = ? WHERE TaskIndex = ?"),
                              {tasks::FirstTaskKey, check.rootKey});
        });

    // Rebuild decision.
    bool rebuilt = false;
    // rebuildWanted only notes the wish: the reindex itself runs near the end, once fonts, widths
    // and layout are settled. rebuilt tells that one has already run here, so that it is not done
    // twice.
    bool rebuildWanted = false;
    bool reindexDeclined = false;
    if (mustRebuild) {
        // The reindex marks the minutes' workbooks to be calculated.
        // A file that keeps no sheets gets them from its records at every open:
        // that alone is no change; the rebuild of a damaged file is one.
        const bool changed = NeedToSave || ErrorWhileLoadingIt;
        {
            // Keeps FillTreeOrFail from reading again the tree shown a moment ago. The rollback
            // clears the flag even when the reindex throws.
            const QScopedValueRollback<bool> treeRead(treeReadAtOpen_, true);
            tasks_->ReindexCurrentFile(0, -1, -1);
        }
        // Puts back the state noted before the reindex, so a save mark set by the reindex alone
        // does not count.
        NeedToSave = changed;
        if (Quitting)
            return;
        rebuilt = true;
    } else if (ErrorWhileLoadingIt) {
        KeepAbnormalTillReindex = true;
        Quietly([&] { estimatefile::MarkWorkbooksToBeCalculated(WPRObject); });
        // A language conversion reindexes the file in any case, so the user is not asked here.
        if (!Options.MustChangeTheLang) {
            // A file flagged in error is rebuilt without a question; for others the user decides.
            // After a refusal the totals stay marked wrong, and reindexDeclined is kept in case
            // the task sheet turns out too short.
            if (dg.EstimateFileFlaggedInError || AskToReindexDamagedEstimate(vatLinesChanged)) {
                ReadLevelFontsFromSheet();
                rebuildWanted = true;
            } else {
                GlobalPVIsWrong = true;
                reindexDeclined = true;
            }
        }
    }

    // A file flagged in error gets the user area of its bordereau rows back; the VAT rate.
    if (dg.EstimateFileFlaggedInError)
        RepairFlaggedBordereau();
    // The flag belongs to the whole program, not to this window. Left set, it would make the next
    // estimate opened look damaged too.
    dg.EstimateFileFlaggedInError = false;
    Quietly([&] { EstimateBook().sheet(2).setNumber(2, 11, Options.TVADouble); });
    FindHighlighterMarks();

    // Language conversion, or a task sheet too short for the tasks.
    bool languageConverted = false;
    if (Options.MustChangeTheLang) {
        // Order matters here: the variable names are translated before the reindex works with
        // them, and MarkOptionsCaption needs the text that is cleared right after the reindex.
        Quietly([&] { options::TranslateFormulaVariableNames(*this, EstimateBook()); });
        KeepAbnormalTillReindex = false;
        ReadLevelFontsFromSheet();
        MarkOptionsCaption();
        tasks_->ReindexCurrentFile(-1, -1, -1);
        if (Quitting)
            return;
        Options.TheTempOptAndVarForReindex.clear();
        // Tasks start on row 3, so the last row less 2 is the number of task rows. With 12 tasks,
        // a last row of 14 is enough; with 13 there are only 11 rows and a rebuild is wanted. A
        // working copy taken up is rebuilt whatever its length.
        ConvertKindCaptions();
    } else if (!rebuilt && (WorkingCopyTakenUp || EstimateBook().sheet(1).lastRow() - 2 < TasksBeforeBufferCopies())) {
        // The user said no to the reindex, but the sheet cannot do without it, hence this notice
        // before it is done.
        if (reindexDeclined)
            ui::MsgBox(Text(769), ui::vbInformation, QString());
        ReadLevelFontsFromSheet();
        CheckTVAAndEuro();
        rebuildWanted = true;
    }

    // Second set-up.
    if (Options.ArrondiWord < 1)
        Options.ArrondiWord = 1;
    startup::SetGlobalPVIsWrong(*this, GlobalPVIsWrong);
    ReadLevelFontsFromSheet();
    RedispatchPV = true;
    // A converted estimate gets the default tree widths whatever it held. Others keep their own,
    // and only a width below 1 is replaced by the default of its view.
    if (dg.EstimateWasConverted) {
        Quietly([&] { EstimateBook().sheet(2).setNumber(1, 23, 0); });
        TreeWidthTaskView = 1800;
        TreeWidthBordereau = 2000;
        TreeWidthMinute = 1500;
    }
    if (TreeWidthTaskView < 1)
        TreeWidthTaskView = 1800;
    if (TreeWidthBordereau < 1)
        TreeWidthBordereau = 2000;
    if (TreeWidthMinute < 1)
        TreeWidthMinute = 1500;
    Form_Resize();
    if (dg.EstimateWasConverted)
        ResetAfterModeChange();
    if (Options.MustChangeTheLang) {
        // The request in the options ends here, but two later steps still depend on it: the last
        // reindex and the translation of the environment's formulas. The local flag carries it to
        // them.
        languageConverted = true;
        Options.MustChangeTheLang = false;
    }
    // Defined names of the file name and folder.
    Quietly([&] {
        const QString name = startup::GetEstimateFileName(QuotationID);
        const QFileInfo info(name);
        // A defined name takes a formula, so the text must bring its own quotation marks. For
        // /work/House.est the two names hold "House.est" and "/work/", the folder with its closing
        // slash.
        EstimateBook().defineName(Text(2427), QLatin1Char('"') + info.fileName() + QLatin1Char('"'));
        EstimateBook().defineName(Text(2426),
                                  QLatin1Char('"') + info.absolutePath() + QLatin1Char('/') + QLatin1Char('"'));
    });
    sheet::Sheet& taskSheet = EstimateBook().sheet(1);
    if (taskSheet.activeCell().col > 9)
        taskSheet.setActiveCell(taskSheet.activeCell().row, 9);
    tasks_->SyncTreeWithHiddenRows(-1, -1);
    if (Options.ArrondiWord < 1)
        Options.ArrondiWord = 1;
    FromTreeDisplayMinute = false;
    // The environment is refreshed on its next showing only when the totals are wrong; this
    // replaces the true set by the constructor.
    NeedEnvirRefresh = GlobalPVIsWrong;
    NeedAStatisticRefresh = true;
    taskSheet.setProtected(true);
    sheetLayout_->ColourParentRowsByDepth();
    if (dg.TextConversionDone) {
        SetNeedToSave();
        dg.TextConversionDone = false;
    }
    // A converted language is reindexed a second time here, now that its flag is cleared and the
    // layout is set. A rebuild that was only wished for gets its one run.
    if (languageConverted || (rebuildWanted && !rebuilt)) {
        tasks_->ReindexCurrentFile(-1, 0, -1);
        if (Quitting)
            return;
    }
    // What the interrupted run did is not in the user's file yet.
    if (WorkingCopyTakenUp)
        SetNeedToSave();
    environment_->LoadEnvironment();
    // The environment's formulas can be translated only now, since its workbook is filled by the
    // call just before.
    if (languageConverted)
        Quietly([&] { options::TranslateFormulaVariableNames(*this, EnvironWorkbook()); });
    minute_->MinuteEmulateFormLoading();
    timer8_.start();
    // Set only after the minute has been loaded: SaveRestoreContext reads this flag to know
    // whether there are minute recordsets to bring back.
    EstimateLoaded = true;
    SetWindowBusy(false);
    tabStrip_->setEnabled(true);
    catalog_->show();
    views_[0]->show();
    panel5_->hide();
    Form_Resize();
}

void Poste::ResetAfterModeChange()
{
    minute_->ResetAfterModeChange();
}

bool Poste::AskToReindexDamagedEstimate(bool vatLinesChanged)
{
    // The longer text, which quotes ErrorMyTimeDev, is used when that string is not blank or when
    // the VAT lines were changed; the general one otherwise. Only a Yes leads to the reindex.
    QString message;
    if (!ErrorMyTimeDev.trimmed().isEmpty() || vatLinesChanged)
        message = Text(1341) + ErrorMyTimeDev + QStringLiteral("'.") + CR + CR + Text(1518) + CR + CR + Text(5376) +
                  CR + Text(2095);
    else
        message = Text(1340) + CR + CR + Text(5408) + CR + CR + Text(2095);
    return ui::MsgBox(message, ui::vbYesNo | ui::vbQuestion, QString()) == ui::vbYes;
}

void Poste::RepairFlaggedBordereau()
{
    // Columns 27 to 256 of row 4 serve as the pattern: they are pasted over the same columns of
    // each row from 5 to the last, and row 3 is emptied there. Row 4 must therefore be intact.
    // With no row after 4, only row 3 changes.
    sheet::Sheet& bordereau = EstimateBook().sheet(2);
    const bool recall = RunningRecall;
    RunningRecall = true;
    Quietly([&] {
        const sheet::Range userArea{4, 27, 4, 256};
        const sheet::ClipData row4 = sheet::CopyRange(bordereau, userArea);
        for (int row = 5; row <= bordereau.lastRow(); ++row)
            sheet::PasteRange(bordereau, row4, row, 27);
        bordereau.clear({3, 27, 3, 256});
    });
    RunningRecall = recall;
}

void Poste::FindHighlighterMarks()
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& taskSheet = book.sheet(1);
    const bool repaint = book.repaint();
    book.setRepaint(false);
    // One filled cell in column 2 is enough, so the search ends at the first. When
    // TaskSheetHasMarks is already true no row is read at all.
    for (int row = 3; row <= taskSheet.lastRow() && !TaskSheetHasMarks; ++row)
        TaskSheetHasMarks = taskSheet.format(row, 2).fill.pattern != 0;
    // The selection goes back to the first task row; painting is off until then, so the user sees
    // no jump.
    taskSheet.setSelection(sheet::Range::cell(3, 2));
    book.setRepaint(repaint);
}

void Poste::MarkOptionsCaption()
{
    // Looks in column 2 of the bordereau for the row whose text is the caption kept for the
    // reindex and gives it the present wording. Only the first match changes, and a blank caption
    // changes nothing.
    const QString caption = Options.TheTempOptAndVarForReindex.trimmed();
    if (caption.isEmpty())
        return;
    sheet::Sheet& bordereau = EstimateBook().sheet(2);
    for (int row = 3; row <= bordereau.lastRow(); ++row)
        if (bordereau.text(row, 2) == caption) {
            bordereau.setText(row, 2, Text(5139));
            return;
        }
}

void Poste::ConvertKindCaptions()
{
    const std::optional<QString> stored =
        estimatefile::ReadEstimateTextOption(WPRObject, QStringLiteral("TheString_7004"));
    const QString list = stored.value_or(startup::KindColumnCodes);
    // Nothing is to be translated when the stored list is the program's own one. An estimate that
    // stored none is read with the built-in list, and is then left alone if the program runs in
    // French.
    if (stored ? *stored == Text(7004) : Text(7002) == QLatin1String("French"))
        return;
    std::vector<std::pair<QString, QString>> spellings; // as the estimate spells it, as the program does
    for (const auto& [code, text] : bordereau::KindColumnCodeWords)
        spellings.emplace_back(startup::CVMULTILANG(QLatin1String(code), list), Text(text));
    sheet::Sheet& bordereau = EstimateBook().sheet(2);
    // Only columns with a row 2 text starting with "ID:" hold kinds, and only headings of exactly
    // five characters are compared. Other headings in this area are the user's and stay as they
    // are.
    for (int col = 27; col <= 255; ++col) {
        if (!bordereau.text(2, col).startsWith(QLatin1String("ID:")))
            continue;
        const QString heading = bordereau.text(1, col);
        if (heading.size() != 5)
            continue;
        for (const auto& [estimateWord, programWord] : spellings)
            if (heading == estimateWord) {
                bordereau.setText(1, col, programWord);
                // Stops at the first spelling that fits, so one heading is written at most once
                // even if two kinds are spelled alike.
                break;
            }
    }
}

int Poste::TasksBeforeBufferCopies()
{
    // Counts in screen order and stops at the first buffer key, so tasks placed after a buffer
    // copy are not counted: with keys task, task, buffer, task the answer is 2. The recordset is
    // shared, hence the walk inside KeepingPlace.
    int count = 0;
    Quietly([&] {
        tasks::KeepingPlace(WPRMouseRecordset, [&] {
            WPRMouseRecordset.setIndex(QStringLiteral("ScreenIndex"));
            for (WPRMouseRecordset.MoveFirst(); !WPRMouseRecordset.EOF_(); WPRMouseRecordset.MoveNext()) {
                if (tasks::IsBufferKey(WPRMouseRecordset("WPRIndex").Value().toString()))
                    break;
                ++count;
            }
        });
    });
    return count;
}

void Poste::ReadLevelFontsFromSheet()
{
    sheetcommands::ReadLevelFontsFromSheet(EstimateBook(), LevelStyles,
                                           {TreeWidthTaskView, TreeWidthBordereau, TreeWidthMinute});
    SetRowManual = sheetcommands::RowHeightsSetByHand(EstimateBook());
}

bool Poste::CheckTVAAndEuro()
{
    return bordereau::CheckTVAAndEuro(Options.TVAEuroString, Options.FreeBottomLines);
}

void Poste::ImplanteTVAAndEuro(bool justForData)
{
    bordereau::VatRowsState state{Options.TVAEuroString, Options.FreeBottomLines, MaxiTotalLine,
                                  RunningRecall,         Options.TVADouble,       Options.MasterMoney};
    Quietly([&] { bordereau::ImplanteTVAAndEuro(EstimateBook(), state, justForData); });
}

void Poste::UpdateCaption()
{
    // The caption is fitted to the window's present width, passed in hundreds of twips: 14,400
    // twips give 144, 14,450 give 145.
    setWindowTitle(
        startup::EstimateCaption(startup::GetEstimateFileName(QuotationID), int(std::lround(TwipsX(width()) / 100.0))));
}

// ---------------------------------------------------------------- activation

void Poste::Form_Activate()
{
    startup::Globals& g = G();
    // The active window's views can be chosen once the windows take input again.
    tabStrip_->setEnabled(true);
    // While the windows are disabled an activation does no more than free the tab strip. The
    // switch of estimate below must not happen in the middle of an operation.
    if (g.WindowsDisabled)
        return;
    if (g.HighlighterActive > 0)
        startup::ResetMarkerCursor();
    if (CurrentlyLinking)
        startup::AbandonTaskLink(*this);

    // The previous estimate's undo point ends with its leaving.
    if (QuotationID != g.CurrentQuotationID) {
        // Has to come before CurrentQuotationID takes this window's number, because the previous
        // window is still found as the active one here. Its undo point is committed first, then
        // its workspace twice, for a transaction nested inside another.
        if (startup::EstimateWindowBase* previous = startup::ActiveEstimateWindow()) {
            if (auto* undo = previous->Find<startup::MinuteUndo>())
                Quietly([&] { undo->CommitAndBeginTrans(-1, QString()); });
            if (auto* other = dynamic_cast<Poste*>(previous))
                for (int i = 0; i < 2; ++i)
                    Quietly([&] { other->MyWorkspace.CommitTrans(); });
        }
    }
    // While an estimate is being opened the current number already belongs to the new one, and the
    // activation of another window must not take it back.
    if (!g.EstimateBeingOpened)
        g.CurrentQuotationID = QuotationID;
    if (Quitting || startup::GetEstimateFileName(QuotationID).trimmed().isEmpty())
        return;

    // Input stays off while menus and tools are changed over. The matching call at the end has to
    // be reached, so no return may be put between the two.
    startup::EnableEstimateWindows(false);
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        bordereau::SetLinkTools(*tools, Options.EnvirWord);
        // The tool for recording to management shows only when automatic recording is on and its
        // mode is 0.
        if (toolbar::Tool* tool = tools->tool(QStringLiteral("ID_RecordManage")))
            tool->setVisible(startup::IsAutoRecordToManagement() && startup::GetRecordToManagementMode() == 0);
    }
    toolbars::UpdateMenusForCurrentView(0);
    toolbars::RebuildWindowListMenu();
    toolbars::CheckWindowListEntry(QuotationID);
    // The strip belongs 365 twips above the lower edge: at a height of 9000 twips it sits at 8635.
    // The layout is done again only when it is elsewhere.
    if (tabStrip_->y() != ui::TwipsToPixelsY(ui::PixelsToTwipsY(height()) - 730 + 365))
        Form_Resize();
    g.MenusReady = true;
    startup::EnableEstimateWindows(true);
}

void Poste::Form_Deactivate()
{
    tabStrip_->setEnabled(false);
    catalog_->setEnabled(false);
    for (sheet::SheetView* view : views_)
        if (view)
            view->setEnabled(false);
}

// ---------------------------------------------------------------- close

bool Poste::CancelCheckRecord15mn()
{
    // True tells the caller to give up what it was about to do, and comes only when the user
    // agreed to save and the save failed. A refusal returns false and leaves LastSaveTime alone,
    // so the next call asks again.
    if (AvoidSavingRequest)
        return false;
    // 0.009 of a day is about 777,600 ms, just under 13 minutes; the name suggests a longer span
    // than the test uses.
    if (LastSaveTime.msecsTo(QDateTime::currentDateTime()) <= qint64(0.009 * 86400000.0))
        return false;
    if (ui::MsgBox(Text(6749) + CR + CR + Text(5908), ui::vbYesNo | ui::vbQuestion, Text(5908)) != ui::vbYes)
        return false;
    if (!SaveByFileCommand())
        return true;
    LastSaveTime = QDateTime::currentDateTime();
    return false;
}

void Poste::closeEvent(QCloseEvent* event)
{
    // Only a window cleared for unloading really closes. The Word document and the minute are shut
    // before the database and its workspace, since both may still need the records.
    if (unloadAllowed_ || Quitting) {
        G().SheetCursorMode = false;
        // The window is deleted later: none of its deferred work may run on closed records.
        for (QTimer* timer : findChildren<QTimer*>())
            timer->stop();
        word::CloseEstimateWordDocument(*word_);
        minute_->ResetMinuteAsUnload();
        Quietly([&] { CloseWPRForQuit(); });
        Quietly([&] { MyWorkspace.Close(); });
        event->accept();
        return;
    }
    // The close box: the estimate closes a moment later through its File close command.
    event->ignore();
    // Only the current estimate may start the delayed close, as the File commands act on that one.
    // A second click within the 100 ms just starts the wait afresh.
    if (QuotationID == G().CurrentQuotationID)
        timer7_.start();
}

void Poste::Timer7_Timer()
{
    timer7_.stop();
    // A close asked while a rebuild or a command runs waits for its end.
    if (G().OperationRunning) {
        // The timer fires once per start, so it is started again and the test repeats every 100 ms
        // until the operation has ended.
        timer7_.start();
        return;
    }
    // In view X the request is dropped, not delayed: the user has to ask for the close again.
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("X"))
        return;
    // A pending undo point of the minute is committed before the close, except in view E. The
    // workspace is then committed twice, so a nested transaction and the one around it both end.
    if (view != QLatin1String("E"))
        minute_->CommitAndBeginTrans(-1, QString());
    for (int i = 0; i < 2; ++i)
        Quietly([&] { MyWorkspace.CommitTrans(); });
    // 3 is the close command in MnuFileItem_Click, which takes its index by reference and so needs
    // a variable.
    qint16 index = 3;
    MnuFileItem_Click(index);
}

void Poste::MnuFileItem_Click(qint16& index)
{
    switch (index) {
    case 3: CloseByFileCommand(); break;
    case 4:
        // An estimate still in the temp folder has no place of its own yet, so a plain save turns
        // into Save as.
        if (estimatefile::IsEstimateInTempFolder())
            SaveAsByFileCommand();
        else
            SaveByFileCommand();
        break;
    case 5: SaveAsByFileCommand(); break;
    default: break;
    }
}

void Poste::CloseByFileCommand()
{
    startup::Globals& g = G();
    // Worked out before the close, because CloseEstimate gives up the slot; asked afterwards, the
    // answer would be false for each window.
    const bool registered = QuotationID >= 0 && QuotationID < g.Estimates.slotCount() &&
                            g.Estimates.EstimateWindows[size_t(QuotationID)] == this;
    bool cancelled = false;
    {
        // The busy mark lasts for this block only and is gone before the window itself is closed
        // below.
        const startup::FileCommandBusy busy;
        estimatefile::CloseEstimate(*this, cancelled);
    }
    if (cancelled)
        return;
    unloadAllowed_ = true;
    // A registered window was unloaded with its slot.
    if (!registered)
        close();
}

bool Poste::SaveByFileCommand()
{
    // After a failure the save mark is set again, so that the changes are not taken for saved. The
    // cache folders are pruned only after a save that worked.
    if (!estimatefile::SaveEstimatePlain(*this)) {
        ui::MsgBox(Text(4092), ui::vbCritical);
        NeedToSave = true;
        return false;
    }
    estimatefile::PruneCacheFolder(estimatefile::CacheFolderLastSave);
    estimatefile::PruneCacheFolder(estimatefile::CacheFolderRecovery);
    return true;
}

bool Poste::UnsavedStatementRefusesSaveAs()
{
    // Three things must hold together: the estimate is a progress statement, it has unsaved
    // changes, and the measured column is shown. A negative field number means the column is not
    // shown.
    if (!Options.ThisEstimateIsASituation || !NeedToSave ||
        minute::ShownUserColumnField(QuotationID, tasks::FirstTermCaption) < 0)
        return false;
    ui::MsgBox(Text(UnsavedStatementText) + QStringLiteral("\n\n") + Text(MeasuredColumnTextBefore) + QLatin1Char(' ') +
                   Text(tasks::FirstTermCaption) + QLatin1Char(' ') + Text(MeasuredColumnTextAfter),
               ui::vbExclamation, Text(UnsavedStatementTitle));
    G().DialogValue7 = 0;
    NeedToSave = true;
    return true;
}

void Poste::SaveAsByFileCommand()
{
    // Tested before the guard below exists, so a refusal leaves the recent list untouched.
    if (UnsavedStatementRefusesSaveAs())
        return;
    // Whatever the outcome, the recent list names the file the estimate now has.
    const auto recent = qScopeGuard([] {
        estimatefile::AddRecentFile();
        estimatefile::ShowRecentFiles();
    });
    QString chosen;
    QString unused;
    // A new version is offered only for an estimate that is no progress statement. An empty chosen
    // name means there is nothing to save to, and the command ends.
    estimatefile::SaveAs(*this, chosen, unused, SaveAsNewVersion && !Options.ThisEstimateIsASituation);
    if (chosen.isEmpty())
        return;
    // Both are read before the save, which can give the estimate another file. They are needed at
    // the end to remove the temporary one.
    const bool inTemp = estimatefile::IsEstimateInTempFolder();
    const QString previous = Files.Database();
    // The next progress statement: the current one is saved first, kept out of management.
    const bool nextStatement = G().DialogParam14 == startup::NextStatementRequest;
    if (nextStatement) {
        // Both flags are raised in one go: the first marks the statement as changed, the second
        // keeps it out of management. The second stays up through the save under the new name and
        // is lowered right after it, before the result is looked at.
        NeedToSave = Options.DoNotRecordToManagement = true;
        SaveByFileCommand();
    }
    bool underNewName = true;
    // Starts as true, so the save counts as failed unless SaveEstimate reports otherwise.
    bool failed = true;
    estimatefile::SaveEstimate(*this, underNewName, chosen, failed);
    if (nextStatement)
        Options.DoNotRecordToManagement = false;
    if (failed) {
        // With this value in DialogValue7 the failure is not announced, but the estimate is still
        // marked as unsaved.
        if (G().DialogValue7 != -12345)
            ui::MsgBox(Text(4091), ui::vbCritical);
        NeedToSave = true;
        return;
    }
    if (nextStatement && Options.ThisEstimateIsASituation)
        statements_->StartNextStatementPeriod();
    // An estimate that came from the temp folder is saved once more in its new place. The old file
    // is deleted only if that save worked, so one good copy remains at any time.
    if (inTemp && estimatefile::SaveEstimatePlain(*this))
        estimatefile::DeleteFileSilently(previous);
}

void Poste::TakeWindowValuesFromOptions()
{
    // These five values live twice, in the window and in Options. This copies them from the
    // options to the window, and WindowOptions copies them back; a value added to one list must be
    // added to the other.
    SharedLockEnvironString = Options.SharedLockEnvironString;
    GlobalPVIsWrong = Options.GlobalPVIsWrong;
    GestionEnvirWord = Options.GestionEnvirWord;
    TheEstimateManageDatabase = Options.TheEstimateManageDatabase;
    ManagementRecordMode = Options.ManagementRecordMode;
}

estimatefile::EstimateOptions& Poste::WindowOptions()
{
    // The window's values are the current ones, so code that stores the options should get them
    // from here. Reading Options directly can give values from the time of opening.
    Options.SharedLockEnvironString = SharedLockEnvironString;
    Options.GlobalPVIsWrong = GlobalPVIsWrong;
    Options.GestionEnvirWord = GestionEnvirWord;
    Options.TheEstimateManageDatabase = TheEstimateManageDatabase;
    Options.ManagementRecordMode = ManagementRecordMode;
    return Options;
}

void Poste::RepaintSheets()
{
    for (sheet::SheetView* view : views_)
        view->viewport()->update();
}

void Poste::OptionMenu()
{
    // A cell still under edit is given up in all three views before the form opens, as the form
    // can change the sheets beneath it.
    for (sheet::SheetView* view : views_)
        Quietly([&] { view->CancelEdit(); });
    startup::EnableEstimateWindows(false);
    options::ShowOptionForm(this, this);
    startup::EnableEstimateWindows(true);
    Form_Resize();
    GiveFocusTOActiveControl();
}

estimatefile::EnvironStoreWindow Poste::EnvironStore()
{
    environment_->EOverUnload(); // the working file holds the workbook the store takes
    return {QuotationID, &EstimateBook(), &RecordEnvironSheet, qint16(Environment.CurrentTabVCI)};
}

void Poste::SaveRestoreContext(bool close)
{
    // The minute's totals and the pending undo point are written before the save; its
    // recordsets follow the database closed and opened again.
    if (close)
        minute_->SaveRestoreSSHContext(true);
    SaveRestoreWPRContext(close ? -1 : 0, MyWorkspace, Files.Database());
    // An estimate still being opened has no minute to bring back: its recordsets come with the
    // minute's own loading at the end of EmulateFormLoading.
    if (!close && EstimateLoaded)
        minute_->SaveRestoreSSHContext(false);
}

void Poste::CloseDatabaseForQuit()
{
    // The undo point is committed while the minute's recordsets are still open; they are then
    // closed and released, and the database goes last.
    minute_->CommitAndBeginTrans(-1, QString());
    minute::CloseMinuteForQuit(Minute);
    Minute.TableRecordset = {};
    Quietly([&] { CloseWPRForQuit(); });
}

bool Poste::IsTaskCollapsed(int position) const
{
    // A position outside the tree, or one without an item, counts as not collapsed, and so does a
    // task without children.
    if (position < 0 || position >= int(items_.size()) || !items_[size_t(position)])
        return false;
    const QTreeWidgetItem* item = items_[size_t(position)];
    return item->childCount() > 0 && !item->isExpanded();
}

void Poste::ResetPosteAsUnload()
{
    // The remembered key and rows are cleared along with the records, so that nothing read later
    // is taken for the place in a closed file.
    LastReadTaskKey.clear();
    CurrentTaskSheetRow = CurrentBordereauRow = CurrentTaskPosition = 0;
    Quietly([&] { WPRObject.Close(); });
    Quietly([&] { TaskRecordset.Close(); });
}

} // namespace estimatewindow
