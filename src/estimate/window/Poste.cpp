/*
 * Runs one estimate window, in which a task tree, a task sheet and a bordereau sheet follow the
 * same current task. EmulateFormLoading opens the database, has the task table checked, fills the
 * tree, loads the workbook and decides whether the file must be reindexed before the window is
 * released to the user. From then on tree clicks go through ReadInformation and sheet selections
 * through ResetTreePosition, and both move TaskRecordset and the views to one position. Position p
 * sits on task sheet row p + 3, a rule that most row arithmetic here rests on. RunningRecall,
 * TreeSyncRunning and TreeRepositionRunning mark moves made by code, so that the signal handlers
 * do not take them for user actions.
 */
#include "estimate/window/Poste.h"

#include "database/Globals.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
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

namespace {

const QString CR = QStringLiteral("\r");
// The place of a letter in this string is the index of its tab, so the order must match the
// captions that SetWindowTexts adds. The letter B has index 2, and MenuStrip turns a letter back
// into a tab with indexOf.
const QString ViewLetters = QStringLiteral("ATBMNE");

void Pump()
{
    QCoreApplication::processEvents();
}

// Runs a step whose failure the caller ignores.
template <typename Step> void Quietly(Step&& step)
{
    // What the step had not yet done when it threw stays undone, so unrelated steps need a Quietly
    // of their own. An exception not derived from std::exception still reaches the caller.
    try {
        step();
    } catch (const std::exception&) {
    }
}

QFrame* Splitter(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Raised);
    frame->setCursor(Qt::SizeHorCursor);
    return frame;
}

} // namespace

// ---------------------------------------------------------------- load

Poste::Poste(QWidget* parent) : QWidget(parent)
{
    // With this attribute off, close() hides the window but leaves the object alive, so its
    // members can still be used after closeEvent.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    for (int i = 0; i < 3; ++i) {
        books_[size_t(i)] = std::make_unique<sheet::Workbook>();
        views_[size_t(i)] = new sheet::SheetView(books_[size_t(i)].get(), this);
        views_[size_t(i)]->setFrameShape(QFrame::NoFrame);
    }
    panel2_ = new QWidget(this);
    panel3_ = new QWidget(this);
    // The numbers cross: view 2 lives in panel2_ and view 1 in panel3_. GiveFocusTOActiveControl
    // relies on this pairing.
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
    catalog_->setStyleSheet(QStringLiteral("QTreeView::item { height: 16px; }"));
    QFont treeFont = catalog_->font();
    treeFont.setBold(false);
    catalog_->setFont(treeFont);
    frame1_ = Splitter(this);
    frame3_ = Splitter(this);
    frame5_ = Splitter(this);
    frame10_ = new QLabel(this);
    frame10_->hide();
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
    panel5_ = new QLabel(this);
    panel5_->setAlignment(Qt::AlignCenter);
    panel5_->setFrameShape(QFrame::Panel);
    panel5_->setFrameShadow(QFrame::Raised);
    panel5_->setAutoFillBackground(true);

    SetWindowTexts();
    ReadRowLevelFonts();

    // All three timers fire once per start. timer7_ carries out a close request after the close
    // event has returned, and timer8_ finishes the set-up one second after loading.
    timer7_.setSingleShot(true);
    timer7_.setInterval(100);
    timer8_.setSingleShot(true);
    timer8_.setInterval(1000);
    asianTimer_.setSingleShot(true);
    asianTimer_.setInterval(250);
    connect(&timer7_, &QTimer::timeout, this, [this] { Timer7_Timer(); });
    connect(&timer8_, &QTimer::timeout, this, [this] { Timer8_Timer(); });
    connect(&asianTimer_, &QTimer::timeout, this, [this] { AsianTimer_Timer(); });
    // The press arrives before the click, so ReadInformation, called from the click, finds the
    // flag set and knows that it must bring the task's row into view on the sheet.
    connect(catalog_, &QTreeWidget::itemPressed, this, [this] { TreeMouseDownFlag = true; });
    connect(catalog_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Catalog_NodeClick(item); });
    // Qt emits these two signals for setExpanded calls made by code as well, which is why
    // Catalog_Expand tests TreeSyncRunning before it touches the sheet.
    connect(catalog_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Catalog_Expand(item, true); });
    connect(catalog_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { Catalog_Expand(item, false); });
    connect(views_[0], &sheet::SheetView::SelChange, this, [this] { F1Book1_SelChange(); });
    // A click beside the tabs arrives with index -1 and is dropped. tabClickBusy_ stops a second
    // click from starting another view switch while MenuStrip is still at work, for instance
    // behind a message box.
    connect(tabStrip_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (QuotationID != G().CurrentQuotationID || tabClickBusy_ || index < 0)
            return;
        tabClickBusy_ = true;
        tabStrip_->setEnabled(false);
        MenuStrip(QString(ViewLetters[index]));
        tabStrip_->setEnabled(true);
        tabClickBusy_ = false;
    });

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
    LastSaveTime = QDateTime::currentDateTime();
    NeedEnvirRefresh = true;
    QuotationID = qint16(G().CurrentQuotationID);
    // The workspace name carries the slot number plus one, padded to three digits: slot 0 gives
    // "#Workspace001#". Each slot thus has a workspace, and so transactions, under its own name.
    MyWorkspace = dao::DBEngine::CreateWorkspace(
        QStringLiteral("#Workspace%1#").arg(G().CurrentQuotationID + 1, 3, 10, QLatin1Char('0')),
        QStringLiteral("admin"), QString());
    TheWhereAmIString = QStringLiteral("A");
    // Slot 0 uses DATS0000.TMP. A file left under that name is removed before this window starts;
    // with no temporary folder set, the name would point into the current directory, so nothing is
    // deleted then.
    const QString work = G().TempFolder + QStringLiteral("DATS%1.TMP").arg(QuotationID, 4, 10, QLatin1Char('0'));
    if (!G().TempFolder.isEmpty() && QFile::exists(work))
        QFile::remove(work);
    panel5_->setText(Text(1496));
    panel5_->show();
    panel5_->raise();
    tasks::BuildPstSheetTemplate(*books_[0]); // until the estimate's own workbook is built
    books_[0]->setPaletteColor(56, 0xC0C0C0);
    setMinimumSize(ui::TwipsToPixelsX(4500), ui::TwipsToPixelsY(2500));
    templatePath_ = G().ProgramFolder + tasks::TemplateFileName;
}

Poste::~Poste()
{
    // The estimate's database is closed before the workspace it was opened in. Two separate guards
    // make sure that a failure in the first step does not skip the second and that no
    // std::exception leaves the destructor.
    Quietly([&] { CloseWPRForQuit(); });
    Quietly([&] { MyWorkspace.Close(); });
}

// Reads one entry per level, Police0 upwards, each holding seven fields split by semicolons: name,
// size, bold, italic, underline, alignment and colour. "Arial;10;True;False;False;2;255" gives
// Arial 10 bold with alignment 2 and colour 255. A level with no entry keeps its present font,
// while a field missing from an entry reads as empty, zero or false.
void Poste::ReadRowLevelFonts()
{
    const QString file = G().UserSettingsFolder + QStringLiteral("TRV.INI");
    for (int level = 0; level < startup::LevelCount; ++level) {
        const QString value =
            startup::ReadIniValue(QStringLiteral("Police"), QStringLiteral("Police") + QString::number(level), file);
        if (value.isEmpty())
            continue;
        const QStringList f = value.split(QLatin1Char(';'));
        auto field = [&](int i) { return f.value(i).trimmed(); };
        auto on = [&](int i) { return field(i).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; };
        estimatefile::LevelFont& font = Options.LevelFonts[size_t(level)];
        font.FontName = field(0);
        font.FontSize = qint16(field(1).toInt());
        font.FontBold = on(2);
        font.FontItalic = on(3);
        font.FontUnderline = on(4);
        font.Alignment = qint16(field(5).toInt());
        font.ForeColor = field(6).toInt();
    }
}

// Attribute names are compared without regard to case and end in X. An unknown name or a level
// outside the range gives an invalid QVariant, which a caller can tell from a stored zero or
// false.
QVariant Poste::GetWhatFont(const QString& attribute, int level) const
{
    if (level < 0 || level >= startup::LevelCount)
        return {};
    const estimatefile::LevelFont& font = Options.LevelFonts[size_t(level)];
    const QString a = attribute.toUpper();
    if (a == QLatin1String("FONTNAMEX"))
        return font.FontName;
    if (a == QLatin1String("FONTSIZEX"))
        return font.FontSize;
    if (a == QLatin1String("FONTBOLDX"))
        return font.FontBold;
    if (a == QLatin1String("FONTITALICX"))
        return font.FontItalic;
    if (a == QLatin1String("FONTUNDERLINEX"))
        return font.FontUnderline;
    if (a == QLatin1String("ALIGNMENTX"))
        return font.Alignment;
    if (a == QLatin1String("FORECOLORX"))
        return font.ForeColor;
    return {};
}

// Takes the same names as GetWhatFont, and the two lists must stay in step. An unknown name or
// level is ignored without notice, and size and alignment are cut to 16 bits.
void Poste::WriteWhatFont(const QString& attribute, int level, const QVariant& value)
{
    if (level < 0 || level >= startup::LevelCount)
        return;
    estimatefile::LevelFont& font = Options.LevelFonts[size_t(level)];
    const QString a = attribute.toUpper();
    if (a == QLatin1String("FONTNAMEX"))
        font.FontName = value.toString();
    else if (a == QLatin1String("FONTSIZEX"))
        font.FontSize = qint16(value.toInt());
    else if (a == QLatin1String("FONTBOLDX"))
        font.FontBold = value.toBool();
    else if (a == QLatin1String("FONTITALICX"))
        font.FontItalic = value.toBool();
    else if (a == QLatin1String("FONTUNDERLINEX"))
        font.FontUnderline = value.toBool();
    else if (a == QLatin1String("ALIGNMENTX"))
        font.Alignment = qint16(value.toInt());
    else if (a == QLatin1String("FORECOLORX"))
        font.ForeColor = value.toInt();
}

// The link holds a pointer to this window's workbook and a callback that captures this, so it must
// not be kept longer than the window lives.
estimatefile::EstimateWindowLink Poste::OptionsLink()
{
    estimatefile::EstimateWindowLink link;
    link.Bordereau = &EstimateBook();
    link.SetNeedToSave = [this] { SetNeedToSave(); };
    return link;
}

void Poste::SetWindowTexts()
{
    frame10_->setText(Text(2305));
    panel5_->setText(Text(6153));
    label3_->setText(Text(5892));
    label2_->setText(Text(6529));
    label1_->setText(Text(1023));
    // The six captions are added in the order of ViewLetters, because the tab index is all that
    // the click handler has to find the view.
    for (int n : {3033, 5791, 1274, 4673, 5024, 2428})
        tabStrip_->addTab(Text(n));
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
    return *books_[0];
}

// ---------------------------------------------------------------- opening

void Poste::CloseBecauseOf(const QString& message, int style, const QString& title)
{
    // Ends a load or a tree refresh that cannot go on. Quitting is set before the database is
    // closed, so that Form_Resize and ReadInformation turn back at once instead of using closed
    // recordsets. Callers have to return straight after this call.
    ui::MsgBox(message, style, title);
    Quitting = true;
    Quietly([&] { CloseWPRForQuit(); });
    unloadAllowed_ = true;
    // A window that owns its slot is removed by releasing the slot. One that is not, or not yet,
    // in the table is closed directly, which closeEvent accepts because unloadAllowed_ is set.
    if (QuotationID >= 0 && QuotationID < G().Estimates.slotCount() &&
        G().Estimates.EstimateWindows[size_t(QuotationID)] == this)
        startup::ReleaseEstimateSlot(QuotationID);
    else
        close();
}

// Rebuilds tree_ from TaskRecordset, shows it in the widget and refreshes items_. It reports
// failure by throwing, after setting TreeFillFailed, and leaves it to the caller to close the
// window.
void Poste::FillTreeOrFail(bool annotated)
{
    try {
        tree_ = tasks::FillTaskTree(TaskRecordset, annotated);
    } catch (const tasks::TreeFillError& error) {
        TreeFillFailed = true;
        if (error.number() == 32001) {
            Quietly([&] { tasks::AddDefaultRootRecord(WPRObject); });
            // The exception text is the message, then character 1, then the error number. Callers
            // cut it at that character with section(QChar(1), 0, 0), so the user sees the message
            // without the number.
            throw std::runtime_error((Text(6753) + CR + Text(5711)).toStdString() + "\x01" +
                                     QString::number(error.number()).toStdString());
        }
        throw;
    }
    // Filling the widget can open and close nodes. The flag keeps those signals from hiding sheet
    // rows and gets its former value back, since this method may run inside another
    // synchronisation.
    const bool syncing = TreeSyncRunning;
    TreeSyncRunning = true;
    tasks::ShowTaskTree(*catalog_, tree_, annotated);
    TreeSyncRunning = syncing;
    // items_ runs parallel to tree_.nodes: items_[i] is the widget item of nodes[i]. The pointers
    // belong to the widget and go stale when the tree is filled again, so both are renewed
    // together here.
    items_.assign(size_t(tree_.count()), nullptr);
    for (int i = 0; i < tree_.count(); ++i)
        items_[size_t(i)] = tasks::FindTreeItem(*catalog_, tree_.nodes[size_t(i)].position);
}

// Loads the estimate in a fixed order: database and task check, tree, workbook, repairs, reindex
// decision, second set-up, release. Later stages use the results of earlier ones, such as items_
// and the row state of the sheet. After each step that can close the window, the method returns
// instead of touching closed data.
void Poste::EmulateFormLoading()
{
    if (Quitting)
        return;
    auto& g = G();
    const QString path = g.Estimates.EstimateFileNames.at(size_t(QuotationID));
    HasBeenCalcSinceLastLoad = false;
    // TakeWindowValuesFromOptions overwrites GlobalPVIsWrong, so the earlier value is kept and
    // joined in afterwards. A window already marked wrong stays marked, whatever the options say.
    const bool wrongBefore = GlobalPVIsWrong;
    TakeWindowValuesFromOptions();
    GlobalPVIsWrong = wrongBefore || Options.GlobalPVIsWrong;
    // Rounds the file size to the nearest kilobyte: 1535 bytes give 1 and 1536 give 2. A file that
    // cannot be found counts as 0.
    const qint64 kb = (QFileInfo(path).size() + 512) / 1024;
    tasks::TaskTableCheck check;
    try {
        open(MyWorkspace, path);
        if (Options.ArrondiWord < 1)
            Options.ArrondiWord = 1;
        // Until this is set, Form_Resize shows nothing but the notice panel. It is set once the
        // file is open, so the layout never runs for an estimate that failed to open.
        layoutReady_ = true;
        check = tasks::CheckTaskTable(*this, kb);
    } catch (const tasks::RepairRefused&) {
        CloseBecauseOf(Text(5450), ui::vbInformation, QString());
        return;
    } catch (const dao::Error& error) {
        CloseBecauseOf(Text(6577) + CR + Text(4032) + CR + Text(4356) + CR + CR + Text(2538) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + CR + error.Description(),
                       ui::vbExclamation, QString());
        return;
    }
    TaskRecordset.MoveFirst();
    UpdateCaption();
    try {
        FillTreeOrFail(false);
    } catch (const dao::Error& error) {
        CloseBecauseOf(Text(6577) + CR + Text(4032) + CR + Text(4356) + CR + CR + Text(2538) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + CR + error.Description(),
                       ui::vbExclamation, QString());
        return;
    } catch (const std::runtime_error& error) {
        const QString what = QString::fromStdString(error.what()).section(QChar(1), 0, 0);
        CloseBecauseOf(what, ui::vbCritical, Text(2440));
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
    books_[0]->setIteration(true, 100, 0.001);
    Form_Resize();
    const bool mustRebuild = estimatefile::LoadBordereauSheet(WPRObject, EstimateBook(), Options);
    // Renumbered positions mean that stored results can no longer be relied on. The tasks are
    // marked for recalculation, and ErrorWhileLoadingIt leads to the reindex question in the
    // decision below.
    if (check.positionsRenumbered) {
        ErrorWhileLoadingIt = true;
        GlobalPVIsWrong = true;
        Quietly([&] { calc::MarkAllTasksForRecalc(*this, WPRObject); });
        ui::SetMousePointer(ui::MousePointer::Default);
    }
    const bool vatLinesChanged = CheckTVAAndEuro();
    ImplanteTVAAndEuro(true);
    // The root's minute lines pass to the first task before any reindex, which
    // would drop them as the lines of a parent task.
    if (check.firstTaskCreated)
        Quietly([&] {
            WPRObject.Execute(QStringLiteral("UPDATE Minute SET TaskIndex = ? WHERE TaskIndex = ?"),
                              {tasks::FirstTaskKey, check.rootKey});
        });

    // Rebuild decision.
    bool rebuilt = false;
    // A reindex done at once sets rebuilt. One that is merely wanted waits for the end of the
    // method, after fonts, splitters and hidden rows have been read from the sheet. The two flags
    // keep the file from being reindexed a second time without need.
    bool rebuildWanted = false;
    bool reindexDeclined = false;
    if (mustRebuild) {
        Quietly([&] { minute::MarkWorkbooksToBeCalculated(WPRObject); });
        ReindexCurrentFile(0, -1, -1);
        if (Quitting)
            return;
        rebuilt = true;
    } else if (ErrorWhileLoadingIt) {
        KeepAbnormalTillReindex = true;
        Quietly([&] { minute::MarkWorkbooksToBeCalculated(WPRObject); });
        // A pending language change brings its own reindex further down, so the user is not asked
        // here.
        if (!Options.MustChangeTheLang) {
            // A file flagged in error is reindexed without a question. If the user declines for
            // any other file, the load goes on with GlobalPVIsWrong set.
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
    // The flag is global and belongs to the file just loaded. Left set, it would make the next
    // estimate go through the same repair.
    dg.EstimateFileFlaggedInError = false;
    Quietly([&] { EstimateBook().sheet(2).setNumber(2, 11, Options.TVADouble); });
    FindHighlighterMarks();

    // Language conversion, or a task sheet too short for the tasks.
    bool languageConverted = false;
    if (Options.MustChangeTheLang) {
        KeepAbnormalTillReindex = false;
        // The order matters: fonts are read before the reindex can replace the sheet, and
        // MarkOptionsCaption needs TheTempOptAndVarForReindex before it is cleared. The kind
        // captions are converted last, on the reindexed bordereau.
        ReadLevelFontsFromSheet();
        MarkOptionsCaption();
        ReindexCurrentFile(-1, -1, -1);
        if (Quitting)
            return;
        Options.TheTempOptAndVarForReindex.clear();
        ConvertKindCaptions();
    } else if (!rebuilt && EstimateBook().sheet(1).lastRow() - 2 < TasksBeforeBufferCopies()) {
        // Tasks start on row 3, so a sheet whose last row is 11 has room for 9 tasks. With 10
        // tasks counted it is too short and must be rebuilt, even if the user has just declined a
        // reindex; in that case a message comes first.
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
    if (dg.EstimateWasConverted) {
        Quietly([&] { EstimateBook().sheet(2).setNumber(1, 23, 0); });
        TaskViewSplitter = 1800;
        BordereauViewSplitter = 2000;
        MinuteViewSplitter = 1500;
    }
    // A width below 1 was not stored or is unusable, so each view falls back to its default.
    // Form_Resize reads these widths and therefore runs after the three checks.
    if (TaskViewSplitter < 1)
        TaskViewSplitter = 1800;
    if (BordereauViewSplitter < 1)
        BordereauViewSplitter = 2000;
    if (MinuteViewSplitter < 1)
        MinuteViewSplitter = 1500;
    Form_Resize();
    // The flag is cleared, but languageConverted remembers it for the closing reindex decision
    // below.
    if (Options.MustChangeTheLang) {
        languageConverted = true;
        Options.MustChangeTheLang = false;
    }
    // Defined names of the file name and folder.
    Quietly([&] {
        // The names are defined as quoted text constants, not as references. For /a/b/c.est the
        // first becomes "c.est" and the second "/a/b/", with the closing slash kept so that
        // formulas can join the two.
        const QString name = startup::GetEstimateFileName(QuotationID);
        const QFileInfo info(name);
        EstimateBook().defineName(Text(2427), QLatin1Char('"') + info.fileName() + QLatin1Char('"'));
        EstimateBook().defineName(Text(2426),
                                  QLatin1Char('"') + info.absolutePath() + QLatin1Char('/') + QLatin1Char('"'));
    });
    sheet::Sheet& taskSheet = EstimateBook().sheet(1);
    // Columns from 10 on hold the key, the position, the bordereau rows and the flags that this
    // class reads back, so the cursor is brought back to column 9 at most.
    if (taskSheet.activeCell().col > 9)
        taskSheet.setActiveCell(taskSheet.activeCell().row, 9);
    // The hidden rows saved in the sheet are the record of which tasks were collapsed. All nodes
    // are opened first and then closed to match those rows.
    SyncTreeWithHiddenRows(-1, -1);
    if (Options.ArrondiWord < 1)
        Options.ArrondiWord = 1;
    FromTreeDisplayMinute = false;
    NeedEnvirRefresh = GlobalPVIsWrong;
    NeedAStatisticRefresh = true;
    taskSheet.setProtected(true);
    ColourParentRowsByDepth();
    if (dg.TextConversionDone) {
        SetNeedToSave();
        dg.TextConversionDone = false;
    }
    // A converted estimate, or one whose rebuild was put off, is reindexed here. A file already
    // reindexed through mustRebuild is passed over unless its language was converted.
    if (languageConverted || (rebuildWanted && !rebuilt)) {
        ReindexCurrentFile(-1, 0, -1);
        if (Quitting)
            return;
    }
    timer8_.start();
    // This has to come before SetWindowBusy(false), which enables the estimate windows again only
    // when EstimateLoaded is true.
    EstimateLoaded = true;
    SetWindowBusy(false);
    tabStrip_->setEnabled(true);
    catalog_->show();
    views_[0]->show();
    panel5_->hide();
    Form_Resize();
}

// Returns true if the user agrees to a reindex. The longer message, which includes ErrorMyTimeDev,
// is used when that text is filled in or when the VAT lines have changed.
bool Poste::AskToReindexDamagedEstimate(bool vatLinesChanged)
{
    QString message;
    if (!ErrorMyTimeDev.trimmed().isEmpty() || vatLinesChanged)
        message = Text(1341) + ErrorMyTimeDev + QStringLiteral("'.") + CR + CR + Text(1518) + CR + CR + Text(5376) +
                  CR + Text(2095);
    else
        message = Text(1340) + CR + CR + Text(5408) + CR + CR + Text(2095);
    return ui::MsgBox(message, ui::vbYesNo | ui::vbQuestion, QString()) == ui::vbYes;
}

// Copies the user area of row 4, columns 27 to 256, over the same columns of each row from 5 to
// the last, and then empties it on row 3. Row 4 therefore has to hold the intact pattern.
// RunningRecall keeps the selection handler quiet meanwhile and gets its former value back.
void Poste::RepairFlaggedBordereau()
{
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

// Sets TaskSheetHasMarks as soon as one task row has a fill pattern in column 2; the loop stops
// there, as one mark is enough. The method does not clear the flag, so a value that is already
// true stays and the scan is skipped.
void Poste::FindHighlighterMarks()
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& taskSheet = book.sheet(1);
    const bool repaint = book.repaint();
    book.setRepaint(false);
    for (int row = 3; row <= taskSheet.lastRow() && !TaskSheetHasMarks; ++row)
        TaskSheetHasMarks = taskSheet.format(row, 2).fill.pattern != 0;
    taskSheet.setSelection(sheet::Range::cell(3, 2));
    book.setRepaint(repaint);
}

// Replaces the first bordereau caption equal to the stored one with text 5139. X_RecInWPRMemo
// looks for that same text and refuses to store rows that contain it. An empty stored caption
// changes nothing.
void Poste::MarkOptionsCaption()
{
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

// Rewrites the kind words in the bordereau headings from the spelling stored in the estimate to
// that of the program's present language. It covers columns 27 to 255 and touches just those whose
// second row starts with "ID:".
void Poste::ConvertKindCaptions()
{
    // The kind codes as this program spells them, with the text of each.
    static const std::pair<const char*, int> kinds[] = {
        {"FO-PR", 2915}, {"FO-PV", 2916}, {"MO-PR", 4722}, {"MO-PV", 4723}, {"MN-PR", 4711}, {"MN-PV", 4712},
        {"MO-HR", 4720}, {"FO-PF", 2913}, {"FO-QT", 2917}, {"MO-QT", 4724}, {"MO-PF", 4721}, {"FO-PP", 2914}};
    const std::optional<QString> stored =
        estimatefile::ReadEstimateTextOption(WPRObject, QStringLiteral("TheString_7004"));
    const QString list = stored.value_or(QStringLiteral("/FO-PR/FO-PV/FO-PF/FO-PP/MO-PF/FO-QT/MO-QT/MO-PR/MO-PV/MN-PR/"
                                                        "MN-PV/MO-HR/"));
    // Nothing needs converting if the stored list equals the program's own. An estimate without a
    // list is taken to use the default one above, which is treated as matching a program that runs
    // in French.
    if (stored ? *stored == Text(7004) : Text(7002) == QLatin1String("French"))
        return;
    std::vector<std::pair<QString, QString>> spellings; // as the estimate spells it, as the program does
    for (const auto& [code, text] : kinds)
        spellings.emplace_back(startup::CVMULTILANG(QLatin1String(code), list), Text(text));
    sheet::Sheet& bordereau = EstimateBook().sheet(2);
    for (int col = 27; col <= 255; ++col) {
        if (!bordereau.text(2, col).startsWith(QLatin1String("ID:")))
            continue;
        // The kind codes are five characters long, like FO-PR, so a heading of another length
        // cannot be one and is left as the user wrote it. The first matching spelling wins and
        // ends the search.
        const QString heading = bordereau.text(1, col);
        if (heading.size() != 5)
            continue;
        for (const auto& [estimateWord, programWord] : spellings)
            if (heading == estimateWord) {
                bordereau.setText(1, col, programWord);
                break;
            }
    }
}

// Counts the records in screen order up to the first buffer copy, so any task placed after a
// buffer key is not counted. KeepingPlace wraps the walk because it moves the shared recordset. If
// reading fails, the count reached so far is returned.
int Poste::TasksBeforeBufferCopies()
{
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
                                           {TaskViewSplitter, BordereauViewSplitter, MinuteViewSplitter});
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
    // Allows the path one character per 100 twips of window width, so a window 13500 twips wide
    // gets up to 135.
    setWindowTitle(startup::ShortenPathForCaption(startup::GetEstimateDisplayName(QuotationID),
                                                  int(std::lround(TwipsX(width()) / 100.0))));
}

// ---------------------------------------------------------------- tree

void Poste::ReloadingTree()
{
    // Refills the tree with plain labels; MenuStrip calls it when the view leaves T, where
    // TraceCatalog had filled the tree with annotated ones. A failure closes the window, so a
    // caller must be ready to find Quitting set.
    tasks::KeepingPlace(TaskRecordset, [&] {
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        try {
            FillTreeOrFail(false);
        } catch (const std::exception& error) {
            CloseBecauseOf(QString::fromStdString(error.what()).section(QChar(1), 0, 0), ui::vbCritical, Text(2440));
            return;
        }
        AlreadyCollapsed = true;
        if (!items_.empty())
            catalog_->setCurrentItem(items_[0]);
    });
}

void Poste::TraceCatalog(int commentTree)
{
    catalog_->hide();
    try {
        tasks::KeepingPlace(WPRCloneRecordset, [&] {
            WPRCloneRecordset.setIndex(QStringLiteral("ScreenIndex"));
            FillTreeOrFail(commentTree != 0);
        });
    } catch (const std::exception& error) {
        catalog_->show();
        CloseBecauseOf(Text(6755) + CR + CR + QString::fromStdString(error.what()).section(QChar(1), 0, 0),
                       ui::vbCritical, Text(2440));
        return;
    }
    // Opening all nodes sends an expand signal for each one. Catalog_Expand ignores them because
    // MenuStrip has already set TheWhereAmIString to T; otherwise each would change sheet rows and
    // mark the estimate as needing a save.
    catalog_->expandAll();
    catalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Quietly([&] { WPRCloneRecordset.MoveFirst(); });
    if (!items_.empty())
        catalog_->setCurrentItem(items_[0]);
    catalog_->show();
}

void Poste::Catalog_NodeClick(QTreeWidgetItem*)
{
    if (TheWhereAmIString == QLatin1String("T"))
        return;
    // An open cell edit is finished first, because ReadInformation moves the active cell and
    // writes into the task's row.
    if (views_[0]->isEditing())
        views_[0]->finishEdit();
    ReadInformation(0);
}

// Hides or shows the sheet rows below a node the user has closed or opened. The range runs from
// its first child to its last descendant: for a node at position 4 with descendants 5 to 9, f is 5
// and l is 9. Nodes opened or closed by code, or outside view A, leave the sheet alone.
void Poste::Catalog_Expand(QTreeWidgetItem* item, bool expand)
{
    if (!item || item->childCount() == 0)
        return;
    const int f = tasks::NodePosition(item->child(0)->data(0, Qt::UserRole).toString());
    if (TreeSyncRunning || TheWhereAmIString != QLatin1String("A") || OpeningTask)
        return;
    const int nodePosition = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    const int l = tree_.lastDescendant(nodePosition);
    SetNeedToSave();
    if (expand)
        AlreadyCollapsed = true;
    X_CollapseExpandSpreadSheet(f, l, expand ? -1 : 0);
}

// Takes positions, not rows. With 5 and 9 the active cell goes to row 7, the row of the parent at
// position 4, so that the cursor is not left in a row being hidden; a collapse then hides rows 8
// to 12.
void Poste::X_CollapseExpandSpreadSheet(int firstLineCollapsed, int lastLineCollapsed, int expand)
{
    if (NouvelleTache || NouvelleSousTache || PastingTasks || TreeSyncRunning ||
        TheWhereAmIString != QLatin1String("A"))
        return;
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    tasksSheet.setActiveCell(firstLineCollapsed + 2, tasksSheet.activeCell().col);
    if (expand == 0) {
        tasksSheet.setRowHidden(firstLineCollapsed + 3, lastLineCollapsed + 3, true);
    } else {
        // Opening a node must not reveal what lies under a child that is still closed. If the
        // child at position 5 is closed and its last descendant is 7, row 8 is shown, r jumps to
        // 10, and the loop goes on at row 11. Rows 9 and 10 stay hidden.
        for (int r = firstLineCollapsed + 2; r <= lastLineCollapsed + 3; ++r) {
            const int position = r - 3;
            const int index = tree_.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size())
                continue;
            QTreeWidgetItem* item = items_[size_t(index)];
            const bool parentOpen = !item->parent() || item->parent()->isExpanded();
            if (parentOpen)
                tasksSheet.setRowHidden(r, r, false);
            if (item->childCount() > 0 && !item->isExpanded())
                r = tree_.lastDescendant(position) + 3;
        }
    }
    // Row 0 matches no active cell, so ResetTreePosition sees a change and reads the position
    // anew.
    CurrentTaskSheetRow = 0;
    ResetTreePosition(-1, 0);
}

void Poste::DevelopTheTask()
{
    panel5_->setText(Text(2169));
    panel5_->show();
    Pump();
    SetNeedToSave();
    // With the flag set, the expand signals do not touch the sheet node by node; all rows are
    // shown in one step afterwards.
    TreeSyncRunning = true;
    for (QTreeWidgetItem* item : items_)
        if (item && item->childCount() > 0)
            item->setExpanded(true);
    TreeSyncRunning = false;
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    tasksSheet.setRowHidden(3, std::max(3, tasksSheet.lastRow()), false);
    panel5_->hide();
}

// Closes tree nodes to match the hidden rows of the task sheet. The matching pass closes nodes but
// opens none, so a node that is closed by mistake stays so unless expandAll is set. With
// makeSheet1 at 0 the method does nothing outside view A; otherwise it may switch the book to
// sheet 1.
void Poste::SyncTreeWithHiddenRows(int makeSheet1, int expandAll)
{
    sheet::Workbook& book = EstimateBook();
    if (makeSheet1 == 0 && TheWhereAmIString != QLatin1String("A"))
        return;
    if (book.currentSheet() != 1)
        book.setCurrentSheet(1);
    const bool visible = catalog_->isVisible();
    catalog_->setUpdatesEnabled(false);
    TreeSyncRunning = true;
    const sheet::Sheet& tasksSheet = book.sheet(1);
    if (expandAll)
        for (int i = int(items_.size()) - 1; i >= 0; --i)
            if (items_[size_t(i)] && items_[size_t(i)]->childCount() > 0 && !items_[size_t(i)]->isExpanded())
                items_[size_t(i)]->setExpanded(true);
    // The walk goes from the last node to the first, so children are seen before their parent. A
    // hidden leaf sets hiddenBelow, the next parent above it is closed, and that parent passes on
    // whether its own row is hidden. With row 7 visible and rows 8 and 9 hidden, the parent on row
    // 7 is closed and its own parent is not.
    bool hiddenBelow = false;
    for (int i = int(items_.size()) - 1; i >= 0; --i) {
        QTreeWidgetItem* item = items_[size_t(i)];
        if (!item)
            continue;
        const int row = tree_.nodes[size_t(i)].position + 3;
        if (item->childCount() > 0) {
            if (hiddenBelow)
                item->setExpanded(false);
            hiddenBelow = tasksSheet.rowHidden(row);
        } else if (tasksSheet.rowHidden(row)) {
            hiddenBelow = true;
        }
    }
    TreeSyncRunning = false;
    catalog_->setUpdatesEnabled(true);
    catalog_->setVisible(visible || !isVisible());
    // The flag is lifted for this one call, as ResetTreePosition would otherwise return at once
    // when this method runs inside a reposition. Its former value is put back afterwards.
    const bool running = TreeRepositionRunning;
    TreeRepositionRunning = false;
    ResetTreePosition(-1, 0);
    TreeRepositionRunning = running;
}

// Brings the record, the tree and the stored rows to one task. Normally the active cell decides,
// and nothing happens if its row has not changed. A forceChange of -1 repositions in any case, and
// a passAway of -1 takes the task from the stored rows instead of the active cell, which MenuStrip
// uses after a view switch.
void Poste::ResetTreePosition(int forceChange, int passAway)
{
    if (TreeRepositionRunning || !isOpen())
        return;
    TreeRepositionRunning = true;
    sheet::Workbook& book = EstimateBook();
    const sheet::Sheet& tasksSheet = book.sheet(1);
    const sheet::Sheet& bordereau = book.sheet(2);
    const int bordereauColumn = book.current().activeCell().col < 3 ? 13 : 12;
    bool changed = false;
    // A task can take several bordereau rows, of which the first has text in column 10. The search
    // goes up from the given row to that one and returns the task position in column 11, or -1 if
    // there is none down to row 3.
    auto fromBordereau = [&](int start) {
        for (int r = start; r >= 3; --r)
            if (!bordereau.text(r, 10).trimmed().isEmpty())
                return int(bordereau.number(r, 11));
        return -1;
    };
    if (passAway == -1) {
        if (book.currentSheet() == 2)
            CurrentTaskPosition = std::max(0, fromBordereau(CurrentBordereauRow));
        else
            CurrentTaskPosition = CurrentTaskSheetRow - 3;
    } else if (book.currentSheet() == 2 && book.current().activeCell().row != CurrentBordereauRow) {
        CurrentBordereauRow = book.current().activeCell().row;
        const int position = fromBordereau(CurrentBordereauRow);
        if (position >= 0) {
            CurrentTaskPosition = position;
            CurrentTaskSheetRow = position + 3;
            changed = true;
        }
    } else if (book.currentSheet() == 1 && tasksSheet.activeCell().row != CurrentTaskSheetRow) {
        CurrentTaskSheetRow = tasksSheet.activeCell().row;
        CurrentBordereauRow = int(tasksSheet.number(CurrentTaskSheetRow, bordereauColumn));
        CurrentTaskPosition = int(tasksSheet.number(CurrentTaskSheetRow, 11));
        changed = true;
    }
    int recordPosition = -1;
    // If the recordset has no readable record, recordPosition stays at -1, which differs from any
    // real position, so a changed selection still leads to a seek.
    Quietly([&] { recordPosition = TaskRecordset("WPRPosOnScreen").Value().toInt(); });
    if (forceChange == -1 || (changed && recordPosition != CurrentTaskPosition)) {
        try {
            if (TaskRecordset.Index() != QLatin1String("ScreenIndex"))
                TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            // Looks for the position itself or the next one after it. Past the last task that
            // finds nothing, and the second seek takes the nearest record before it.
            TaskRecordset.Seek(u">=", {CurrentTaskPosition, QString()});
            if (TaskRecordset.NoMatch())
                TaskRecordset.Seek(u"<=", {CurrentTaskPosition, QString()});
            const int position = TaskRecordset("WPRPosOnScreen").Value().toInt();
            const int index = tree_.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size() || !items_[size_t(index)]) {
                TreeRepositionRunning = false;
                return;
            }
            // setCurrentItem does not emit itemClicked, so the record has to be read by an
            // explicit call.
            catalog_->setCurrentItem(items_[size_t(index)]);
            catalog_->scrollToItem(items_[size_t(index)]);
            ReadInformation(0);
            // The task sheet scrolls level with the tree.
            if (book.currentSheet() == 1 && catalog_->isVisible() && TwipsX(catalog_->width()) > 50) {
                // itemAt(1, 1) is the topmost node in view. Its position plus 3 becomes the top
                // row of the sheet, which keeps the two lists side by side.
                if (QTreeWidgetItem* first = catalog_->itemAt(1, 1))
                    book.sheet(1).setTopLeft(tasks::NodePosition(first->data(0, Qt::UserRole).toString()) + 3,
                                             std::max(1, book.sheet(1).leftCol()));
            }
            if (book.currentSheet() == 1) {
                book.sheet(1).setActiveCell(CurrentTaskPosition + 3, std::max(1, tasksSheet.activeCell().col));
                CurrentTaskSheetRow = CurrentTaskPosition + 3;
            }
        } catch (const dao::Error&) {
        }
    }
    TreeRepositionRunning = false;
}

void Poste::F1Book1_SelChange()
{
    // Code that moves the active cell sets RunningRecall first; without this test such a move
    // would start another reposition.
    if (RunningRecall)
        return;
    ResetTreePosition(0, 0);
}

QString Poste::GetNextLeafTaskKey(const QString& key)
{
    return tasks::NextOrPreviousLeaf(WPRMouseRecordset, tree_, key, true);
}

QString Poste::GetPreviousLeafTaskKey(const QString& key)
{
    return tasks::NextOrPreviousLeaf(WPRMouseRecordset, tree_, key, false);
}

// ---------------------------------------------------------------- records

void Poste::ReadInformation(int mode)
{
    // Moves TaskRecordset to the task of the current tree node and copies that record's fields
    // into its row of the task sheet. It also stores the key as the selected task of this
    // estimate. MenusReady is false while the record and the sheet do not yet agree.
    if (Quitting || !isOpen())
        return;
    auto& g = G();
    g.MenusReady = false;
    QTreeWidgetItem* item = catalog_->currentItem();
    if (NoReadInformation || !item)
        return;
    const int p = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    try {
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        if (p == 0)
            TaskRecordset.MoveFirst();
        // If the exact position is missing, the mode decides which neighbour is taken. For p = 5,
        // mode -1 seeks the last record before 6, so 5 or an earlier one; the other modes take 5
        // or a later one.
        if (mode == -1)
            TaskRecordset.Seek(u"<", {p + 1, QString()});
        else
            TaskRecordset.Seek(u">=", {p, QString()});
        // Applies to mouse clicks in the tree while neither side panel is open. On the task sheet
        // the row is p + 3; on the bordereau it is looked up in column 13 of the task's row. The
        // stored row is updated too, so that ResetTreePosition does not see the move as a new
        // selection.
        if (TreeMouseDownFlag && !panel2_->isVisible() && !panel3_->isVisible()) {
            // Bring the task's row into view on the sheet shown.
            sheet::Workbook& book = EstimateBook();
            const int row = book.currentSheet() == 1 ? p + 3 : int(book.sheet(1).number(p + 3, 13));
            if (row >= 3) {
                const bool running = RunningRecall;
                RunningRecall = true;
                book.current().setActiveCell(row, std::max(1, book.current().activeCell().col));
                views_[0]->ShowActiveCell();
                RunningRecall = running;
                if (book.currentSheet() == 1)
                    CurrentTaskSheetRow = row;
                else
                    CurrentBordereauRow = row;
            }
        }
        TreeMouseDownFlag = false;
        // Kept before the possible MoveNext below, so it holds the task of the node itself, even
        // when the sheet row is filled from the following record during a new subtask.
        LastReadTaskKey = TaskRecordset("WPRIndex").Value().toString();
        if (NouvelleSousTache && catalog_->topLevelItemCount() > 0 && tree_.count() > p + 1)
            TaskRecordset.MoveNext();
        const QString key = TaskRecordset("WPRIndex").Value().toString();
        const int row = TaskRecordset("WPRPosOnScreen").Value().toInt() + 3;
        sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
        const bool running = RunningRecall;
        RunningRecall = true;
        tasksSheet.setText(row, 1, TaskRecordset("WPRLabel").Value().toString().trimmed());
        if (QuotationID >= 0 && size_t(QuotationID) < g.Estimates.SelectedTaskKeys.size())
            g.Estimates.SelectedTaskKeys[size_t(QuotationID)] = key;
        // A missing unit gets the default text, and a missing quantity counts as 1 rather than 0.
        const QVariant unit = TaskRecordset("WPRUnit").Value();
        tasksSheet.setText(row, 3, unit.isValid() ? unit.toString().trimmed() : Text(2411));
        const QVariant quantity = TaskRecordset("WPRQuantity").Value();
        tasksSheet.setNumber(row, 4, quantity.isValid() ? quantity.toDouble() : 1);
        // Flags go into the sheet as -1 or 0 whatever nonzero value the record has.
        // WriteRecalcInAllWPRRecords compares column 14 with exactly -1.
        tasksSheet.setNumber(row, 14, TaskRecordset("WPRByTotal").Value().toInt() != 0 ? -1 : 0);
        tasksSheet.setNumber(row, 15, TaskRecordset("WPRForcedMode").Value().toInt() != 0 ? -1 : 0);
        // The sheet flag is set for values 1 and 3, and not for the root. The tree picture below
        // goes by any value above 0, so a task with value 2 has the option picture but no sheet
        // flag.
        const int option = TaskRecordset("WPRIsAnOption").Value().toInt();
        if (key != tasks::RootKey)
            tasksSheet.setNumber(row, 16, (option == 1 || option == 3) ? -1 : 0);
        else
            tasksSheet.setNumber(row, 16, 0);
        RunningRecall = running;
        // Node image.
        if (item->childCount() == 0) {
            const int image = option > 0 ? 7 : 3;
            item->setData(0, Qt::UserRole + 1, image);
            item->setData(0, Qt::UserRole + 2, option > 0 ? 7 : 13);
        } else {
            item->setData(0, Qt::UserRole + 1, option > 0 ? 11 : 1);
            item->setData(0, Qt::UserRole + 3, option > 0 ? 12 : 2);
        }
    } catch (const std::exception&) {
        ui::MsgBox(Text(1229) + QStringLiteral("\r\n"), ui::vbCritical);
    }
    g.MenusReady = true;
}

void Poste::WriteInformation()
{
    // Creating the record of a new task belongs to the new-task commands.
    if (!NouvelleTache && !NouvelleSousTache)
        return;
}

// Marks all task records as needing calculation, then puts NA() into the result cells of the leaf
// tasks so that formulas depending on them show the error too. If the cell at row 3, column 6
// already reads #N/A, the sheet is taken as marked and left as it is.
void Poste::WriteRecalcInAllWPRRecords()
{
    Quietly([&] { WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1")); });
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    if (tasksSheet.text(3, 6) == QLatin1String("#N/A"))
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    for (int r = 3; r <= tree_.count() + 3; ++r) {
        // A row without a 16-character key holds no task; this also skips the extra row at the end
        // of the loop. Parent rows are passed over and keep their formulas. Column 14 decides
        // whether the entry goes into column 6 or column 5.
        if (tasksSheet.text(r, 10).size() != 16 || tree_.hasChildren(r - 3))
            continue;
        Quietly([&] { tasksSheet.setFormula(r, tasksSheet.number(r, 14) == -1 ? 6 : 5, QStringLiteral("NA()")); });
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Poste::WriteTaskDescription(const QString& text)
{
    tasks::WriteTaskDescription(WPRCloneRecordset, WPRObject, text);
    ReadInformation(0);
}

// Stores the row formats and the description of one bordereau task in its database record. The
// sheet shown, the active cell and the recordset's place are put back at the end. The bookmark
// argument is the task key and may be filled in here, so the caller's string can change.
void Poste::X_RecInWPRMemo(int row, QString& bookmark)
{
    sheet::Workbook& book = EstimateBook();
    const int shown = book.currentSheet();
    const sheet::CellRef active = book.current().activeCell();
    const bool running = RunningRecall;
    RunningRecall = true;
    const sheet::Sheet& bordereau = book.sheet(2);
    const sheet::Sheet& tasksSheet = book.sheet(1);
    QString keptIndex;
    QByteArray keptBookmark;
    bool moved = false;
    // The work sits in a lambda that is called at once, so that each early return still reaches
    // the code below that restores the sheet and the recordset.
    [&] {
        // This marker asks the method to find the key itself: it goes up to the nearest bordereau
        // row with a task row in column 12 and takes the key from column 10 of the task sheet.
        if (bookmark == QLatin1String("XXXCHECKXXX")) {
            for (int r = row; r > 2; --r)
                if (const int taskRow = int(bordereau.number(r, 12)); taskRow != 0) {
                    bookmark = tasksSheet.text(taskRow, 10).trimmed();
                    break;
                }
        }
        int e = 0;
        for (int r = row; r >= 3 && e == 0; --r)
            if (!bordereau.text(r, 10).isEmpty())
                e = r;
        // The task's last row is two above the first row of the next task. A task starting on row
        // 5 with the next on row 12 gives e = 5 and f = 10. If the next task starts on row 6, or
        // there is none, f is raised to e and one row is stored.
        int f = 0;
        const int last = bordereau.lastRow();
        for (int r = e + 1; r <= last && e > 0; ++r)
            if (!bordereau.text(r, 10).isEmpty()) {
                f = r - 2;
                break;
            }
        if (f < e)
            f = e;
        int position = 0;
        try {
            position = WPRCloneRecordset("WPRPosOnScreen").Value().toInt();
        } catch (const dao::Error&) {
        }
        // A block starting on row 3 or above is accepted only while the clone recordset stands on
        // position 0, so the top row's format is not stored in another task's record.
        if (e <= 3 && position != 0)
            return;
        if (e == 0 || f == 0) {
            ui::MsgBox(Text(3312), ui::vbCritical);
            return;
        }
        QString description;
        const QString formatString = tasks::RecordRowFormatString(bordereau, e, f, &description);
        // Rows containing either of these two texts are refused with a message. The first is the
        // caption that MarkOptionsCaption writes.
        if (formatString.contains(Text(5139), Qt::CaseInsensitive) ||
            formatString.contains(Text(6130), Qt::CaseInsensitive)) {
            ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
            return;
        }
        try {
            // On any other index, the place is remembered and the record is sought by its key.
            // With MasterIndex already set there is no seek, and the current record is edited, so
            // the caller must have moved to the right one.
            if (WPRCloneRecordset.Index() != QLatin1String("MasterIndex")) {
                keptIndex = WPRCloneRecordset.Index();
                keptBookmark = WPRCloneRecordset.Bookmark();
                moved = true;
                WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
                WPRCloneRecordset.Seek(u">=", {bookmark, 0});
                if (WPRCloneRecordset.NoMatch())
                    return;
            }
            WPRCloneRecordset.Edit();
            WPRCloneRecordset("WPRDataMemo").setValue(QString());
            tasks::StoreRowFormatString(WPRCloneRecordset, formatString);
            WPRCloneRecordset.Update();
            WriteTaskDescription(description);
        } catch (const dao::Error&) {
            // An edit broken off by an error would stay pending on the recordset, so it is
            // cancelled.
            if (WPRCloneRecordset.EditMode() != dao::dbEditNone)
                Quietly([&] { WPRCloneRecordset.CancelUpdate(); });
        }
    }();
    if (moved)
        Quietly([&] {
            // The index goes back first, because the bookmark then returns the recordset to its
            // former record; set the other way round, the change of index could move it away
            // again.
            WPRCloneRecordset.setIndex(keptIndex);
            WPRCloneRecordset.setBookmark(keptBookmark);
        });
    book.setCurrentSheet(shown);
    book.current().setActiveCell(active.row, active.col);
    RunningRecall = running;
    GiveFocusTOActiveControl();
}

// Walks the tasks in key order and stores each description again after reading the record's data
// memo. The key of each task becomes the selected key of this estimate as the loop passes it.
void Poste::ReplacePolice()
{
    tasks::KeepingPlace(WPRCloneRecordset, [&] {
        WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
        if (WPRCloneRecordset.RecordCount() == 0)
            return;
        auto& keys = G().Estimates.SelectedTaskKeys;
        for (WPRCloneRecordset.MoveFirst(); !WPRCloneRecordset.EOF_(); WPRCloneRecordset.MoveNext()) {
            const QString key = WPRCloneRecordset("WPRIndex").Value().toString();
            if (QuotationID >= 0 && size_t(QuotationID) < keys.size())
                keys[size_t(QuotationID)] = key;
            // Ends the walk at the first key that starts with FF; that record and those after it
            // in the index are left unchanged.
            if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            ReadDataMemo();
            // Each task keeps its own description.
            tasks::WriteTaskDescription(WPRCloneRecordset, WPRObject,
                                        WPRCloneRecordset("WPRThirdLines").Value().toString());
        }
    });
    // Reads the current node again, which also puts the selected key back to the task shown in the
    // tree after the loop has changed it.
    ReadInformation(0);
}

// ---------------------------------------------------------------- sheet

tasks::RebuildSettings Poste::Settings() const
{
    // The settings are a copy of the options as they are now, so a later change of an option needs
    // a new call to take effect in a rebuild.
    tasks::RebuildSettings s;
    s.FreeBottomLines = Options.FreeBottomLines;
    s.GenHeaderColor = Options.GenHeaderColor;
    s.ForcedCellsColor = Options.ForcedCellsColor;
    s.UnForcedCellsColor = Options.UnForcedCellsColor;
    s.MasterMoney = Options.MasterMoney;
    s.SetRowManual = SetRowManual;
    s.ChineseLanguage = G().ChineseLanguage;
    s.GrandTotalAlignment = LevelStyles.GrandTotal.alignment.horizontal;
    s.Row.EnvirWord = Options.EnvirWord;
    s.Row.EHPrintWord = Options.EHPrintWord;
    s.Row.SharedBordereauCoeff = Options.SharedBordereauCoeff;
    s.Row.ForcedCellsColor = Options.ForcedCellsColor;
    s.Row.UnForcedCellsColor = Options.UnForcedCellsColor;
    s.Row.RoundedQtyInBordereau = Options.RoundedQtyInBordereau;
    return s;
}

// Rebuilds the sheets of the estimate's workbook from the records and the tree. RunningRecall
// keeps the selection handler still while cells are written, and label3_ shows progress such as
// 0012 followed by the task label. The view is left hidden; Form_Resize shows it again outside
// view T.
void Poste::X_ScanDataFillSpreadSheet()
{
    InternalQTIsOk = false;
    SetNeedToSave();
    NeedEnvirRefresh = true;
    label2_->setText(Text(5780));
    label3_->clear();
    RunningRecall = true;
    views_[0]->hide();
    const tasks::RebuildResult result = tasks::X_ScanDataFillSpreadSheet(
        EstimateBook(), WPRCloneRecordset, tree_, Settings(), templatePath_,
        [this](int position, const QString& label) {
            label3_->setText(Text(6208) + QLatin1Char(' ') +
                             QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0')) + QStringLiteral("  (") +
                             label + QLatin1Char(')'));
        });
    // Once a rebuild has compacted format strings the flag stays set, even if a later rebuild
    // compacts none.
    formatStringsCompacted_ = formatStringsCompacted_ || result.formatsCompacted;
    if (result.formatsCompacted)
        SetNeedToSave();
    label2_->clear();
    label3_->clear();
    RunningRecall = false;
}

void Poste::WriteTaskRowFormulas(int& firstRow, int& lastRow)
{
    tasks::WriteTaskRowFormulas(EstimateBook().sheet(1), firstRow, lastRow);
}

// The sheet shown, its selection and the repaint state are saved first and put back afterwards,
// also when the colouring fails, so that the user sees no jump.
void Poste::ColourParentRowsByDepth()
{
    sheet::Workbook& book = EstimateBook();
    const int current = book.currentSheet();
    const QString selection = book.current().selectionText();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    Quietly([&] { tasks::ColourParentRowsByDepth(book.sheet(1), tree_); });
    book.setCurrentSheet(current);
    Quietly([&] { book.current().setSelectionText(selection); });
    book.setRepaint(repaint);
}

void Poste::WriteSubTotalCaptions()
{
    tasks::WriteSubTotalCaptions(EstimateBook(), tree_, G().ChineseLanguage);
}

void Poste::AsianTimer_Timer()
{
    asianTimer_.stop();
    if (G().ChineseLanguage)
        WriteSubTotalCaptions();
}

void Poste::Timer8_Timer()
{
    // Runs once, a second after the load: it reads the current task into its row, protects the
    // task sheet and gives the keyboard to the view in use.
    timer8_.stop();
    ReadInformation(0);
    EstimateBook().sheet(1).setProtected(true);
    GiveFocusTOActiveControl();
    tabStrip_->setEnabled(true);
}

// ---------------------------------------------------------------- views

void Poste::SetNeedToSave()
{
    NeedToSave = true;
    NeedANomRefresh = true;
    NeedAStatisticRefresh = true;
    // In view E a change concerns the environment sheet as well, so that sheet is marked to be
    // recorded.
    if (startup::GetWhereAmIString() == QLatin1String("E")) {
        UnloadIsOver = false;
        RecordEnvironSheet = true;
    }
}

void Poste::GiveFocusTOActiveControl()
{
    // An open side panel comes before the main view. In view T the sheet is hidden, so the tree
    // takes the focus instead.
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

// Ending the busy state enables the windows only once this estimate is loaded. A call with false
// during loading clears OperationRunning but leaves the windows disabled.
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

// Switches the window to the view of the given letter, with H treated as M. A refused switch puts
// the tab back on the current view where needed. A switch goes through fixed steps: reload the
// tree if leaving T, note the current rows, change the view letter, choose the sheet, lay out, and
// set the cursor.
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
    // View T shows annotated labels, so the plain tree is rebuilt on leaving it, before the
    // current node is used to find the task row.
    const QString old = TheWhereAmIString;
    if (old == QLatin1String("T"))
        ReloadingTree();
    RunningRecall = true;
    SetWindowBusy(true);
    sheet::Workbook& book = EstimateBook();
    int taskRow = 3;
    // The row is kept within the tasks that exist: 10 records allow rows 3 to 12. Without a
    // current node it stays at 3.
    if (QTreeWidgetItem* item = catalog_->currentItem())
        taskRow = std::clamp(tasks::NodePosition(item->data(0, Qt::UserRole).toString()) + 3, 3,
                             int(std::max<qint64>(1, TaskRecordset.RecordCount())) + 2);
    // Read before the sheet is switched, since it depends on the present active cell. With the
    // cursor beyond column 2 of the task sheet, column 12 gives the bordereau row, otherwise
    // column 13; ResetTreePosition chooses by the same rule.
    const int bordereauRow = int(book.sheet(1).number(
        taskRow, views_[0]->isVisible() && book.currentSheet() == 1 && book.current().activeCell().col > 2 ? 12 : 13));
    if (wanted == QLatin1String("T"))
        catalog_->hide();
    // The letter must change before the calls below: SyncTreeWithHiddenRows, Catalog_Expand and
    // Form_Resize all read it to decide what to do.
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
        CurrentTaskSheetRow = taskRow;
        ResetTreePosition(-1, -1);
    } else {
        // The first visit to the bordereau puts the cursor in column 2; later visits keep the
        // column the user left. A row below 3 means that the task has no bordereau row, and the
        // cursor stays where it is.
        if (bordereauRow >= 3)
            book.sheet(2).setActiveCell(bordereauRow, bordereauVisited_ ? book.sheet(2).activeCell().col : 2);
        bordereauVisited_ = true;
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

// Takes twips and sets pixels. A width or height that comes out negative, as in a window narrower
// than its tree, becomes 0.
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

// Lays out the window for the current view from its size and the three splitter widths, all in
// twips. It may be called at any time: with NoResize or Quitting set it does nothing, and before
// layoutReady_ it fills the window with the notice panel.
void Poste::Form_Resize()
{
    if (NoResize || Quitting)
        return;
    const int W = ui::PixelsToTwipsX(width());
    const int H = ui::PixelsToTwipsY(height());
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
    // The tree can take at most 3500 twips in any view. The cap is written back to the members, so
    // a wider stored value is lost here.
    TaskViewSplitter = std::min(TaskViewSplitter, 3500);
    BordereauViewSplitter = std::min(BordereauViewSplitter, 3500);
    MinuteViewSplitter = std::min(MinuteViewSplitter, 3500);
    // The strip takes the lowest 365 twips: at a height of 6000 it starts at 5635.
    const int tabTop = H - 730 - CH + 365;
    Place(tabStrip_, 0, tabTop, W - 120 - (FW - 80), H - tabTop);
    tabStrip_->show();
    if (!panel5_->isVisible())
        tabStrip_->raise();
    const QString view = startup::GetWhereAmIString() == QLatin1String("X") ? TheWhereAmIString : TheWhereAmIString;
    QPalette header = frame2_->palette();
    // The colour is stored with red in the lowest byte, so 0x0000FF is pure red, and it has to be
    // taken apart for QColor. The value 0 stands for no choice and gives the default grey.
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
        // With a tree of 400 twips or less, the splitter and the sheet start at the left edge and
        // cover it; a wider tree leaves the sheet to begin 60 twips beyond it.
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
        const int treeHeight = H - 875 - CH;
        Place(catalog_, 0, 515, tree + 40, treeHeight);
        Place(frame1_, tree + 30, -100, 50, H + 160 - CH);
        frame1_->show();
        frame5_->hide();
        const int left = tree + 60;
        Place(views_[0], left, 0, W - left - 50 - FW, treeHeight + 500);
    }
    // Centres the progress panel. Its pixel size goes through twips because Place expects twips.
    Place(frame4_, (W - TwipsX(frame4_->width())) / 2, (H - ui::PixelsToTwipsY(frame4_->height())) / 2,
          TwipsX(frame4_->width()), ui::PixelsToTwipsY(frame4_->height()));
    if (panel5_->isVisible())
        panel5_->raise();
}

// ---------------------------------------------------------------- activation

void Poste::Form_Activate()
{
    startup::Globals& g = G();
    if (g.WindowsDisabled)
        return;
    tabStrip_->setEnabled(true);
    if (g.HighlighterActive > 0)
        startup::ResetMarkerCursor();
    if (CurrentlyLinking)
        startup::AbandonTaskLink(*this);

    // The previous estimate's undo transaction stays within its own workspace.
    if (QuotationID != g.CurrentQuotationID) {
        // Done while CurrentQuotationID still names the previous estimate. Each of the two commits
        // has its own guard, so a failure of the first does not prevent the second.
        if (startup::EstimateWindowBase* previous = startup::ActiveEstimateWindow()) {
            Quietly([&] { previous->CommitAndBeginTrans(-1, QString()); });
            if (auto* other = dynamic_cast<Poste*>(previous))
                for (int i = 0; i < 2; ++i)
                    Quietly([&] { other->MyWorkspace.CommitTrans(); });
        }
    }
    // While an estimate is being opened the current number is left as it is, so activating a
    // window in between does not change it.
    if (!g.EstimateBeingOpened)
        g.CurrentQuotationID = QuotationID;
    if (Quitting || startup::GetEstimateFileName(QuotationID).trimmed().isEmpty())
        return;

    startup::EnableEstimateWindows(false);
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        // Bit 0x800 of EnvirWord refuses links. If it is set, both link commands for the whole
        // estimate are switched off. If it is clear, removing all links is switched on, and the
        // command for automatic links keeps the state it had.
        const bool linksRefused = (Options.EnvirWord & 0x800) != 0;
        const auto enable = [&](const char* id, bool on) {
            if (toolbar::Tool* tool = tools->tool(QString::fromLatin1(id)))
                tool->setEnabled(on);
        };
        if (linksRefused)
            enable("ID_CreateAutoLinks", false);
        enable("ID_RemoveAllLinks", !linksRefused);
        for (const char* id : {"ID_LinkThisTask", "ID_RemoveLink", "ID_DisplayLinks"})
            enable(id, false);
        if (toolbar::Tool* tool = tools->tool(QStringLiteral("ID_RecordManage")))
            tool->setVisible(startup::IsAutoRecordToManagement() && startup::GetRecordToManagementMode() == 0);
    }
    toolbars::UpdateMenusForCurrentView(0);
    toolbars::RebuildWindowListMenu();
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
    // Offers to save when the last save is some time ago. It returns true, meaning that the caller
    // should stop, in one case: the user agreed and the save failed.
    if (AvoidSavingRequest)
        return false;
    // The limit is 0.009 of a day, 777,600 milliseconds or just under 13 minutes. Answering no
    // does not move LastSaveTime, so the next call asks again.
    if (LastSaveTime.msecsTo(QDateTime::currentDateTime()) <= qint64(0.009 * 86400000.0))
        return false;
    if (ui::MsgBox(Text(6749) + CR + CR + Text(5908), ui::vbYesNo | ui::vbQuestion, Text(5908)) != ui::vbYes)
        return false;
    if (!SaveByFileCommand())
        return true;
    LastSaveTime = QDateTime::currentDateTime();
    return false;
}

// Closes for real once the close command or a failed load has allowed it. Otherwise the event is
// refused and timer7_ starts the close command, so that the command and its questions run after
// this event has ended. A window that is not the current estimate ignores the request.
void Poste::closeEvent(QCloseEvent* event)
{
    if (unloadAllowed_ || Quitting) {
        Quietly([&] { CloseWPRForQuit(); });
        Quietly([&] { MyWorkspace.Close(); });
        event->accept();
        return;
    }
    // The close box: the estimate closes a moment later through its File close command.
    event->ignore();
    if (QuotationID == G().CurrentQuotationID)
        timer7_.start();
}

// Ends open transactions and then runs file command 3, the close command. In view X nothing
// happens and the window stays open. In view E the minute step is left out.
void Poste::Timer7_Timer()
{
    timer7_.stop();
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("X"))
        return;
    if (view != QLatin1String("E"))
        CommitAndBeginTrans(-1, QString());
    for (int i = 0; i < 2; ++i)
        Quietly([&] { MyWorkspace.CommitTrans(); });
    qint16 index = 3;
    MnuFileItem_Click(index);
}

// Command 3 closes, 4 saves and 5 saves under a new name. An estimate still in the temporary
// folder has no lasting place yet, so 4 asks for a name as well.
void Poste::MnuFileItem_Click(qint16& index)
{
    switch (index) {
    case 3: CloseByFileCommand(); break;
    case 4:
        if (estimatefile::IsEstimateInTempFolder())
            SaveAsByFileCommand();
        else
            SaveByFileCommand();
        break;
    case 5: SaveAsByFileCommand(); break;
    default: break;
    }
}

// The slot is examined before CloseEstimate, which can empty it. Both running flags are cleared
// before the cancelled test, so a cancelled close leaves the program usable. A window without a
// slot still has to be closed here.
void Poste::CloseByFileCommand()
{
    startup::Globals& g = G();
    const bool registered = QuotationID >= 0 && QuotationID < g.Estimates.slotCount() &&
                            g.Estimates.EstimateWindows[size_t(QuotationID)] == this;
    g.FileCommandRunning = true;
    g.OperationRunning = true;
    bool cancelled = false;
    estimatefile::CloseEstimate(*this, cancelled);
    g.FileCommandRunning = false;
    g.OperationRunning = false;
    if (cancelled)
        return;
    unloadAllowed_ = true;
    // A registered window was unloaded with its slot.
    if (!registered)
        close();
}

// Returns false after telling the user if the save failed, and sets NeedToSave again so that the
// changes still count as unsaved. The cache folders are pruned only after a good save, so older
// copies remain as long as the new one is in doubt.
bool Poste::SaveByFileCommand()
{
    if (!estimatefile::SaveEstimatePlain(*this)) {
        ui::MsgBox(Text(4092), ui::vbCritical);
        NeedToSave = true;
        return false;
    }
    estimatefile::PruneCacheFolder(estimatefile::CacheFolderLastSave);
    estimatefile::PruneCacheFolder(estimatefile::CacheFolderRecovery);
    return true;
}

// Saves under a name chosen by the user; an empty name ends the command. Both the old path and the
// temporary-folder test are taken before the save, which can change the estimate's file name.
// failed starts as true, so a save that sets nothing counts as failed.
void Poste::SaveAsByFileCommand()
{
    QString chosen;
    QString unused;
    estimatefile::SaveAs(*this, chosen, unused, false);
    if (chosen.isEmpty())
        return;
    const bool inTemp = estimatefile::IsEstimateInTempFolder();
    const QString previous = G().Estimates.EstimateFileNames[size_t(QuotationID)];
    bool underNewName = true;
    bool failed = true;
    estimatefile::SaveEstimate(*this, underNewName, chosen, failed);
    if (failed) {
        if (G().DialogValue7 != -12345)
            ui::MsgBox(Text(4091), ui::vbCritical);
        return;
    }
    // The old temporary file is deleted only when a second, plain save has succeeded, so one
    // complete copy exists at each moment.
    if (inTemp && estimatefile::SaveEstimatePlain(*this))
        estimatefile::DeleteFileSilently(previous);
}

// Five values exist both in Options and as members of the window. This copies them to the members
// on loading and WindowOptions copies them back; a value added to one must be added to the other.
void Poste::TakeWindowValuesFromOptions()
{
    SharedLockEnvironString = Options.SharedLockEnvironString;
    GlobalPVIsWrong = Options.GlobalPVIsWrong;
    GestionEnvirWord = Options.GestionEnvirWord;
    TheEstimateManageDatabase = Options.TheEstimateManageDatabase;
    ManagementRecordMode = Options.ManagementRecordMode;
}

// The members are the ones in use while the window is open. Code that stores the options must take
// them through this method, since Options itself may hold old values of these five.
estimatefile::EstimateOptions& Poste::WindowOptions()
{
    Options.SharedLockEnvironString = SharedLockEnvironString;
    Options.GlobalPVIsWrong = GlobalPVIsWrong;
    Options.GestionEnvirWord = GestionEnvirWord;
    Options.TheEstimateManageDatabase = TheEstimateManageDatabase;
    Options.ManagementRecordMode = ManagementRecordMode;
    return Options;
}

// Carries pointers to the window's workbook and its RecordEnvironSheet flag, so the receiver can
// change that flag and must not outlive the window.
estimatefile::EnvironStoreWindow Poste::EnvironStore()
{
    return {QuotationID, &EstimateBook(), &RecordEnvironSheet, 0};
}

void Poste::SaveRestoreContext(bool close)
{
    SaveRestoreWPRContext(close ? -1 : 0, MyWorkspace, G().Estimates.EstimateFileNames[size_t(QuotationID)]);
}

void Poste::CloseDatabaseForQuit()
{
    Quietly([&] { CloseWPRForQuit(); });
}

// True only for a task with children whose node is closed. A position outside items_, a missing
// item or a leaf gives false.
bool Poste::IsTaskCollapsed(int position) const
{
    if (position < 0 || position >= int(items_.size()) || !items_[size_t(position)])
        return false;
    const QTreeWidgetItem* item = items_[size_t(position)];
    return item->childCount() > 0 && !item->isExpanded();
}

// Forgets the current task and closes the database and the task recordset. Row 0 matches no active
// cell, so the next reposition reads its place anew. Each close has its own guard, so the second
// is tried even if the first fails.
void Poste::ResetPosteAsUnload()
{
    LastReadTaskKey.clear();
    CurrentTaskSheetRow = CurrentBordereauRow = CurrentTaskPosition = 0;
    Quietly([&] { WPRObject.Close(); });
    Quietly([&] { TaskRecordset.Close(); });
}

} // namespace estimatewindow
