/*
 * Runs the window that lists the groups of one base, as a flat list by name or by reference or as
 * a families tree, beside the composition of the current group. The constructor builds the
 * controls and reads the settings; a one-shot timer then opens the base, shows a first batch of
 * rows and reads the full list. Rows, marks and filter live in list_, which the table shows
 * through its model and to which tree nodes are matched by reference and name. A change of row
 * starts a short timer, after which the group on screen is recorded and the new one shown. Closing
 * records first, then releases the base, the workspace and the window slot.
 */
#include "groups/ListGroupMatrix.h"

#include "articles/IdleSchedule.h"
#include "database/DatabaseCreation.h"
#include "database/RightsFile.h"
#include "groups/GroupDocument.h"
#include "groups/GroupFamilies.h"
#include "groups/GroupListModel.h"
#include "groups/GroupRunPanel.h"
#include "groups/GroupWorkbook.h"
#include "platform/dao/Collation.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowSlots.h"
#include "transfer/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace groups {

using startup::Text;

namespace {

// Rows written by the first display of an opening window.
constexpr int FirstDisplayRowCount = 23;
// Shift applied to a window that would open level with another one. At 96 dots per inch, with 15
// twips to a pixel, it comes to between 16 and 17 pixels.
constexpr int CascadeStepTwips = 250;
// The failure of a rebuild of an older group table: its lead and its title.
constexpr int RebuildFailedText = 9585;
constexpr int RebuildTitleText = 9586;
const QColor MarkedNodeColour(208, 208, 208);

} // namespace

// Takes its slot, path number, base name and search request from globals, which therefore have to
// be set before the window is created. The base is not opened here: Timer4 does that once the
// event loop runs.
ListGroupMatrix::ListGroupMatrix(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    transfer::Globals& t = transfer::G();
    if (t.NextGroupWindowSlot >= 0)
        MyID = t.NextGroupWindowSlot;
    // The slot is used up at once, so that another window cannot take the same number.
    t.NextGroupWindowSlot = -1;
    // Kept within 1 to 10, since it selects the settings and history files: 0 becomes 1 and 14
    // becomes 10.
    MyPathNum = std::clamp(int(startup::G().DialogValue7), 1, 10);
    ZeFullBaseName = t.BaseFileToOpen.trimmed();
    PendingFindRequest = startup::G().DialogParam9;
    DeleteGroupCalcCaches(ZeFullBaseName);
    // The slot number in the name keeps the workspaces of windows with different slots apart.
    workspace_ = dao::DBEngine::CreateWorkspace(QStringLiteral("Groups%1").arg(MyID));
    BuildControls();
    const articles::IdleSchedule idle = articles::IdleScheduleFor(startup::G().BaseWindowRefreshInterval);
    Timer10->setInterval(idle.intervalMs);
    IdleTickLimit = idle.ticksToAct;
    LoadGroupWindowSettings();
    // The controls stay disabled until Timer4_Timer has opened the base and shown the first rows.
    EnableDisable(false);
    Label3->setText(Text(1493));
    setWindowTitle(BaseTitle());
    Timer4->start();
}

ListGroupMatrix::~ListGroupMatrix() = default;

void ListGroupMatrix::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A main window always starts as a window of its own: it becomes a plain child here.
    frame_ = new QMainWindow(this);
    frame_->setWindowFlags(Qt::Widget);
    outer->addWidget(frame_);
    BuildToolbar();

    auto* central = new QWidget(frame_);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(4, 4, 4, 4);
    Label2 = new QPushButton(central);
    Label2->setFlat(true);
    Text1 = new QLineEdit(central);
    Text1->setObjectName(QStringLiteral("Text1"));
    Combo1 = new QComboBox(central);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setMinimumWidth(160);
    Label5 = new QPushButton(Text(2898), central);
    Label5->setFlat(true);
    Label5->setToolTip(Text(2898));
    Label3 = new QLabel(central);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Combo1, 0, 2);
    grid->addWidget(Label5, 0, 3);
    grid->addWidget(Label3, 0, 4);
    grid->setColumnStretch(1, 1);

    Splitter = new QSplitter(Qt::Horizontal, central);
    auto* left = new QWidget(Splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Command2 = new QPushButton(left);
    Command2->hide();
    // The view learns of changes in list_ through the model's reset() and rowChanged(); changing
    // list_ alone does not repaint the table.
    model_ = new GroupListModel(list_, this);
    F1BookGROUP = new QTableView(left);
    F1BookGROUP->setModel(model_);
    F1BookGROUP->setSelectionBehavior(QAbstractItemView::SelectRows);
    F1BookGROUP->setSelectionMode(QAbstractItemView::SingleSelection);
    F1BookGROUP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    F1BookGROUP->verticalHeader()->setDefaultSectionSize(20);
    F1BookGROUP->verticalHeader()->hide();
    F1BookGROUP->setDragEnabled(false);
    TreeView1 = new QTreeWidget(left);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(12);
    TreeView1->hide();
    leftLayout->addWidget(Command2);
    leftLayout->addWidget(F1BookGROUP);
    leftLayout->addWidget(TreeView1);
    Composition = new GroupComposition(*this, Splitter);
    F1BookComposition = Composition->F1BookGROUP1;
    connect(F1BookComposition, &sheet::SheetView::SelChange, this, &ListGroupMatrix::UpdateSheetFormatTools);
    connect(&F1BookComposition->workbook(), &sheet::Workbook::currentSheetChanged, this,
            &ListGroupMatrix::UpdateSheetFormatTools);
    grid->addWidget(Splitter, 1, 0, 1, 5);
    grid->setRowStretch(1, 1);

    Frame7 = new QWidget(central);
    auto* optionsLayout = new QHBoxLayout(Frame7);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    const std::array<int, 4> optionTexts = {3228, 3227, 7305, 7654};
    // The loop runs over SSCheck but also indexes optionTexts, so a further option needs an entry
    // in both.
    for (std::size_t i = 0; i < SSCheck.size(); ++i) {
        SSCheck[i] = new QCheckBox(Text(optionTexts[i]), Frame7);
        optionsLayout->addWidget(SSCheck[i]);
        // The clicked signal comes from the user alone. The setChecked calls that load the
        // settings do not emit it, so loading does not write the file back.
        connect(SSCheck[i], &QCheckBox::clicked, this, [this] {
            ReinitTimer10();
            SaveGroupWindowSettings();
        });
    }
    optionsLayout->addStretch();
    grid->addWidget(Frame7, 2, 0, 1, 5);
    frame_->setCentralWidget(central);

    SSPanel3 = new QLabel(this);
    SSPanel3->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold; padding: 2px"));
    SSPanel3->move(2, 2);
    SSPanel3->hide();
    RunPanel = new GroupRunPanel(this);

    Timer4 = new QTimer(this);
    Timer4->setSingleShot(true);
    Timer4->setInterval(50);
    connect(Timer4, &QTimer::timeout, this, &ListGroupMatrix::Timer4_Timer);
    Timer10 = new QTimer(this);
    connect(Timer10, &QTimer::timeout, this, &ListGroupMatrix::Timer10_Timer);
    // Each change of row restarts this timer, so moving quickly through the list loads just the
    // group where the selection comes to rest. With moves at 0, 100 and 200 ms the group is shown
    // once, at about 450 ms.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, [this] {
        ShowCurrentGroup();
        SetGroupToolStates(); // some tools follow the group shown
    });

    Timer7 = new QTimer(this);
    Timer7->setSingleShot(true);
    connect(Timer7, &QTimer::timeout, this, &ListGroupMatrix::Timer7_Timer);
    Timer8 = new QTimer(this);
    Timer8->setInterval(1000);
    connect(Timer8, &QTimer::timeout, this, &ListGroupMatrix::Timer8_Timer);

    connect(Label2, &QPushButton::clicked, this, &ListGroupMatrix::Label2_Click);
    connect(Label5, &QPushButton::clicked, this, &ListGroupMatrix::Label5_Click);
    connect(Command2, &QPushButton::clicked, this, [this] {
        ReinitTimer10();
        Label2_Click();
    });
    // The textEdited signal leaves out text set by the program, so only typing starts a search.
    connect(Text1, &QLineEdit::textEdited, this, &ListGroupMatrix::Text1_Change);
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Apply(); });
    model_->Edited = [this](int row, int column, const QString& typed) { EndListEdit(row, column, typed); };
    // The selection model is created by setModel, so this connection has to come after it; a later
    // setModel would leave it tied to the old one. The quantity panel is updated at once, while
    // the composition waits for Timer1.
    connect(F1BookGROUP->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ReinitTimer10();
        list_.endQuantityTyping();
        Timer1->start();
        ShowInsertQuantityPanel();
    });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TreeView1_Select(node); });
    // Item views receive keys themselves but mouse events through their viewport, which is why
    // both are watched for the table and the tree. For the editable combo box the keys go to its
    // inner line edit.
    Text1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
    F1BookGROUP->viewport()->installEventFilter(this);
    F1BookGROUP->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
}

// Settings and placement.

void ListGroupMatrix::LoadGroupWindowSettings()
{
    // The settings belong to a base and a path number together. Sizes and positions are stored in
    // twips, hence the conversions here and in SaveGroupWindowSettings.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const GroupWindowSettings s =
        ReadGroupSettings(GroupSettingsPath(ZeFullBaseName, MyPathNum), ui::PixelsToTwipsX(screen.width()),
                          ui::PixelsToTwipsY(screen.height()));
    ListOrder = s.listOrder;
    SharedModeEdit = s.mode;
    firstViewChoice_ = s.firstViewChoice;
    checkValues_ = s.options;
    for (std::size_t i = 0; i < SSCheck.size(); ++i)
        SSCheck[i]->setChecked(s.options[i]);
    splitter_ = s.splitter;
    browseSize_ = QSize(ui::TwipsToPixelsX(s.width), ui::TwipsToPixelsY(s.height));
    // Resized before placing, because PlaceWindow works with the actual width and height.
    resize(browseSize_);
    PlaceWindow(s);
}

void ListGroupMatrix::SaveGroupWindowSettings() const
{
    if (ZeFullBaseName.isEmpty())
        return;
    // While the window is reduced, the place it had at full size is saved, so that it does not
    // open small the next time.
    const QRect place = reduced_ ? largeGeometry_ : geometry();
    GroupWindowSettings s;
    s.listOrder = ListOrder;
    s.top = ui::PixelsToTwipsY(place.y());
    s.left = ui::PixelsToTwipsX(place.x());
    s.mode = SharedModeEdit;
    s.firstViewChoice = firstViewChoice_;
    // The tick of a disabled box may not be the user's choice, so the value that was loaded is
    // written back instead.
    for (std::size_t i = 0; i < SSCheck.size(); ++i)
        s.options[i] = SSCheck[i]->isEnabled() ? SSCheck[i]->isChecked() : checkValues_[i];
    s.width = ui::PixelsToTwipsX(BrowseSize().width());
    s.height = ui::PixelsToTwipsY(BrowseSize().height());
    const QList<int> sizes = Splitter->sizes();
    // A left pane of width 0 is collapsed or not laid out yet. The earlier position is then kept,
    // so that the list does not come back invisible.
    s.splitter = sizes.size() == 2 && sizes[0] > 0 ? ui::PixelsToTwipsX(sizes[0]) : splitter_;
    WriteGroupSettings(GroupSettingsPath(ZeFullBaseName, MyPathNum), s);
}

// Chooses the saved position, or the centre of the screen, then steps aside from other group
// windows in use. The window must have its final size by now.
void ListGroupMatrix::PlaceWindow(const GroupWindowSettings& s)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() are the last pixels inside, hence the + 1. On a screen 1920 wide
    // starting at 0, right() is 1919; a window 900 wide at x = 1020 ends at 1920 and still fits,
    // while x = 1021 does not.
    const auto offScreen = [&](QPoint p) {
        return p.x() < 0 || p.y() < 0 || p.x() + width() > screen.right() + 1 || p.y() + height() > screen.bottom() + 1;
    };
    const QPoint centred = screen.center() - QPoint(width() / 2, height() / 2);
    QPoint place(ui::TwipsToPixelsX(s.left), ui::TwipsToPixelsY(s.top));
    // A zero in either coordinate counts as no saved position.
    if (s.top == 0 || s.left == 0 || offScreen(place))
        place = centred;
    const startup::Globals& g = startup::G();
    // The two axes are compared separately, and against the place as already shifted. If the first
    // slot holds a window at the saved place and the second one exactly a step further, the new
    // window ends two steps away.
    for (std::size_t slot = 0; slot < g.GroupWindowInUse.size() && slot < g.GroupWindows.size(); ++slot) {
        const QWidget* other = g.GroupWindows[slot].data();
        if (!g.GroupWindowInUse[slot] || !other || other == this || int(slot) == MyID)
            continue;
        if (other->y() == place.y())
            place.ry() += ui::TwipsToPixelsY(CascadeStepTwips);
        if (other->x() == place.x())
            place.rx() += ui::TwipsToPixelsX(CascadeStepTwips);
    }
    // Shifting may have pushed the window over the edge; it is then centred, even if it covers
    // another one.
    move(offScreen(place) ? centred : place);
}

// Opening.

void ListGroupMatrix::Timer4_Timer()
{
    // Second half of the opening, run from the event loop. It either ends with an enabled window
    // and a full list, or sets the reply to CANCELED and closes the window.
    Timer4->stop();
    if (closing_)
        return;
    const bool opened = OpenBase();
    // The saved order may be the tree although this base has no families table; the list is then
    // shown by name.
    if (ListOrder == TreeOrder && !HasTreeTable)
        ListOrder = NameOrder;
    // The tree has no row order of its own: the list behind it is read by reference.
    const int order = ListOrder == NameOrder ? NameOrder : ReferenceOrder;
    // The first rows at once, the rest once the window is enabled.
    std::vector<GroupRecord> first;
    dao::Error failure(0, QString());
    // OpenBase tells the user about its own failures and leaves this error number at 0, so the
    // message below appears just for a failed reading of the groups.
    if (!opened || dao::ErrorNumberOf([&] { first = ReadGroups(base_, order, FirstDisplayRowCount); }, &failure) != 0) {
        if (failure.Number() != 0)
            ui::MsgBox(Text(3483) + QStringLiteral("\r\r") + ZeFullBaseName + QStringLiteral("\r\r") +
                           failure.Description(),
                       ui::vbCritical, Text(843));
        CloseBase();
        transfer::G().BaseFileToOpen.clear();
        startup::G().DialogReply = QStringLiteral("CANCELED");
        // Closed through the event loop, so that this handler has returned before the window goes
        // away.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    groupsAccessRight_ =
        database::GetDatabaseAccessRight(startup::GetFolderPart(ZeFullBaseName), QStringLiteral("GROUPS"));
    list_.setGroups(first, order);
    FirstDisplayRows = list_.count();
    model_->reset();
    ShowOrderLabel();
    SetCurrentRow(0);
    ArrangeGroupWindowMode();
    EnableDisable(true);
    // Lets the first rows be painted before the full reading, which can take longer.
    QCoreApplication::processEvents();
    FillInTheGroupBook();
    // Until this is set, ShowCurrentGroup shows an empty composition, so a row change during the
    // opening loads no group.
    OpeningDone = true;
    LoadGroupFilterHistory();
    if (ListOrder == TreeOrder)
        ShowTree();
    ViewWhat_Change();
    ServeOpeningRequests();
    // Serving the requests may have closed the window; the timers must not be started after that.
    if (closing_)
        return;
    Timer8->start();
    ReinitTimer10();
}

// Opens the base read-only and brings an older one up to date. False means the window has to
// close, which also covers a successful conversion or widening, since both leave the base closed.
bool ListGroupMatrix::OpenBase()
{
    if (dao::ErrorNumberOf([&] { base_ = OpenGroupBase(workspace_, ZeFullBaseName, false); }) != 0) {
        ui::MsgBox(Text(3483) + QStringLiteral("\r\r") + ZeFullBaseName, ui::vbCritical, Text(843));
        return false;
    }
    TheDatabaseIsOpenForWrite = false;
    // The engine format is checked first. When it was converted, the composition is not examined,
    // because base_ is closed by then.
    if (ConvertIfOlderEngine() || UpgradeCompositionIfNarrow())
        return false;
    HasTreeTable = HasFamiliesTable(base_);
    treeNeedsRebuild_ = HasTreeTable;
    return RebuildOldGroupsLayout();
}

// A group table of an older layout is rebuilt in a new base, which takes the base's name,
// the old one staying under a dated name. False when it could not be: the base is refused.
bool ListGroupMatrix::RebuildOldGroupsLayout()
{
    GroupsLayout layout = GroupsLayout::Current;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { layout = GroupsLayoutOf(base_); }, &failure) != 0) {
        ReportRebuildFailure(failure);
        return false;
    }
    if (layout == GroupsLayout::Current)
        return true;
    // The layout's number picks the message, so this array has to follow the order of
    // GroupsLayout.
    const int warnings[] = {0, 3772, 3770, 3768};
    ui::MsgBox(Text(warnings[int(layout)]), ui::vbExclamation);
    const QString folder = startup::GetFolderPart(ZeFullBaseName);
    const QDateTime now = QDateTime::currentDateTime();
    // Date and time are written with dots because Windows file names cannot hold colons: 14:05:09
    // becomes 14.05.09. The folder is joined to this name without a separator, so it has to end
    // with one.
    const QString dated = startup::GetFileNamePart(ZeFullBaseName) + QLatin1Char(' ') + Text(2253) + QLatin1Char(' ') +
                          now.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(' ') + Text(767) + QLatin1Char(' ') +
                          now.toString(QStringLiteral("hh.mm.ss")) + QStringLiteral(".GRP");
    // The rebuild works on the files by name and moves the base aside, so this window must not
    // keep it open.
    CloseBase();
    {
        ui::BusyCursor busy;
        if (dao::ErrorNumberOf([&] { RebuildGroupsLayout(ZeFullBaseName, folder + dated, layout); }, &failure) != 0) {
            ReportRebuildFailure(failure);
            return false;
        }
    }
    ui::MsgBox(Text(6727) + QLatin1Char(' ') + folder + dated, ui::vbExclamation);
    if (dao::ErrorNumberOf([&] { base_ = OpenGroupBase(workspace_, ZeFullBaseName, false); }) != 0) {
        ui::MsgBox(Text(3483) + QStringLiteral("\r\r") + ZeFullBaseName, ui::vbCritical, Text(843));
        return false;
    }
    // Read again from the rebuilt base, as the earlier answers came from the file it replaces.
    HasTreeTable = HasFamiliesTable(base_);
    treeNeedsRebuild_ = HasTreeTable;
    return true;
}

void ListGroupMatrix::ReportRebuildFailure(const dao::Error& failure)
{
    ui::MsgBox(Text(RebuildFailedText) + QLatin1Char(' ') + ZeFullBaseName + QStringLiteral("\r\n\r\n") + Text(1087) +
                   QStringLiteral("\r\n\r\n") + failure.Description(),
               ui::vbCritical, Text(RebuildTitleText));
}

// True when the base was of the older engine format and was converted (or failed to
// be): the window closes and the user opens the converted base again.
bool ListGroupMatrix::ConvertIfOlderEngine()
{
    // The first digit decides: version 3.0 is accepted as it is, 2.0 is converted. Text that does
    // not start with a digit gives 0 and is converted too.
    const QString version = base_.Version();
    if (version.left(1).toInt() > 2)
        return false;
    ui::MsgBox(Text(3782) + QLatin1Char(' ') + version + QLatin1Char(' ') + Text(5969), ui::vbExclamation, Text(6700));
    CloseBase();
    if (database::ConvertToJet3(ZeFullBaseName))
        ui::MsgBox(Text(3750), ui::vbInformation);
    return true;
}

// True when the composition was widened (or failed to be): the window closes
// and the user opens the base again.
bool ListGroupMatrix::UpgradeCompositionIfNarrow()
{
    // A size of 0 leaves the base alone, as does one that already reaches WideDescriptionSize.
    const int size = CompositionDescriptionSize(base_);
    if (size == 0 || size >= WideDescriptionSize)
        return false;
    ui::MsgBox(Text(3797), ui::vbExclamation);
    // Closed first, because the widening takes the base by file name and also writes a backup
    // beside it.
    CloseBase();
    const QString backup = startup::GetFolderPart(ZeFullBaseName) + Text(984) + QLatin1Char(' ') +
                           startup::GetFileNamePart(ZeFullBaseName);
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { WidenComposition(ZeFullBaseName, backup); }, &failure) != 0) {
        ui::MsgBox(Text(3389) + QLatin1Char(' ') + ZeFullBaseName + QStringLiteral("\r\n\r\n") + Text(1087) +
                       QStringLiteral("\r\n\r\n") + failure.Description(),
                   ui::vbCritical, Text(1783));
        return true;
    }
    ui::MsgBox(Text(3751), ui::vbInformation);
    return true;
}

// Errors of Close are ignored, so this may be called when the base is closed already, as happens
// when an opening fails after a conversion. base_ ends up as an empty object and has to be opened
// again before use.
void ListGroupMatrix::CloseBase()
{
    dao::ErrorNumberOf([&] { base_.Close(); });
    base_ = dao::Database();
    TheDatabaseIsOpenForWrite = false;
}

// closeEvent refuses to close a busy window, so the flag is cleared first.
void ListGroupMatrix::CloseMe()
{
    WindowBusy = false;
    close();
}

void ListGroupMatrix::closeEvent(QCloseEvent* event)
{
    if (WindowBusy) {
        event->ignore();
        return;
    }
    // Recording writes to the base, so it comes before CloseBase. closing_ is set straight after
    // it and makes the timer handlers that test it return early.
    RecordTheCurrentGroupShown(true);
    closing_ = true;
    Timer10->stop();
    Timer4->stop();
    Timer1->stop();
    Timer7->stop();
    Timer8->stop();
    SaveGroupWindowSettings();
    CloseBase();
    // The workspace is closed after the database that was opened in it.
    dao::ErrorNumberOf([&] { workspace_.Close(); });
    DeleteGroupCalcCaches(ZeFullBaseName);
    if (MyID >= 0)
        startup::ReleaseGroupListSlot(MyID);
    // Without a slot number, a second close event cannot release the slot again, when another
    // window may have it.
    MyID = -1;
    event->accept();
}

// The list.

int ListGroupMatrix::CurrentRow() const
{
    return F1BookGROUP->currentIndex().isValid() ? F1BookGROUP->currentIndex().row() : -1;
}

// A row out of range is ignored, so callers may pass -1 for "not found" or 0 for an empty list. A
// real change of row starts Timer1 through the selection signal, which then shows the group.
void ListGroupMatrix::SetCurrentRow(int row)
{
    if (row < 0 || row >= list_.count())
        return;
    const QModelIndex index = model_->index(row, NameColumn);
    F1BookGROUP->setCurrentIndex(index);
    F1BookGROUP->scrollTo(index);
}

// Reads the whole list again, drops the filter and returns to the same group if it still exists.
// Bases holding double quotes are repaired on the way and read a second time.
void ListGroupMatrix::FillInTheGroupBook()
{
    ReinitTimer10();
    const int order = ListOrder == NameOrder ? NameOrder : ReferenceOrder;
    const int current = CurrentRow();
    // Copied, because setGroups replaces the rows. The group is later looked up by name and
    // reference, since its row number may have changed.
    const GroupRecord kept = current >= 0 ? list_.row(current).group : GroupRecord();
    std::vector<GroupRecord> groups;
    // One group more than the limit is asked for: getting it proves that the list is too long,
    // without counting the table. The surplus is cut off below and the user is told. A failed
    // reading gives an empty list.
    if (dao::ErrorNumberOf([&] { groups = ReadGroups(base_, order, MaxListedGroups + 1); }) != 0)
        groups.clear();
    if (std::any_of(groups.begin(), groups.end(), HasDoubleQuote)) {
        // False means that the base could not be opened again as needed, so there is nothing left
        // to list.
        if (!RepairDoubleQuotes())
            return;
        if (dao::ErrorNumberOf([&] { groups = ReadGroups(base_, order, MaxListedGroups + 1); }) != 0)
            groups.clear();
    }
    if (int(groups.size()) > MaxListedGroups) {
        groups.resize(MaxListedGroups);
        ui::MsgBox(Text(3805), ui::vbCritical, Text(6433));
    }
    list_.setGroups(groups, order);
    EmptyDatabase = groups.empty();
    EnableContent();
    ThePattern.clear();
    model_->reset();
    // Hidden rows belong to the view and go by row number, so those of the former filter must not
    // stay on the new rows.
    for (int row = 0; row < list_.count(); ++row)
        F1BookGROUP->setRowHidden(row, false);
    F1BookGROUP->resizeColumnToContents(NameColumn);
    F1BookGROUP->setColumnWidth(NameColumn, std::min(F1BookGROUP->columnWidth(NameColumn), 420));
    ShowCount(list_.count());
    const int row = current >= 0 ? list_.find(kept.name, kept.reference) : -1;
    SetCurrentRow(row >= 0 ? row : 0);
    // The groups may differ from those in the tree, so the tree is built afresh the next time it
    // is needed.
    treeNeedsRebuild_ = HasTreeTable;
}

// Double quotes found in the groups are told of and become apostrophes in the base; a base
// that cannot be written closes the window.
bool ListGroupMatrix::RepairDoubleQuotes()
{
    ui::MsgBox(Text(7987) + QStringLiteral("\r\n\r\n") + Text(7988), ui::vbCritical);
    // The window normally reads through a read-only opening; the base is opened for writing just
    // for the replacement, then closed and opened read-only again.
    if (!ReopenGroupDatabase(true)) {
        EnableDisable(true);
        CloseMe();
        return false;
    }
    ReplaceDoubleQuotes(base_);
    CloseBase();
    if (OpenReadOnlyOrClose())
        return true;
    EnableDisable(true);
    return false;
}

void ListGroupMatrix::ShowCount(int count)
{
    ShownGroupCount = count;
    Label3->setText(Text(4519) + QString::number(count) + QLatin1Char(' ') + Text(count > 1 ? 3068 : 3059));
}

void ListGroupMatrix::ShowOrderLabel()
{
    const int text = ListOrder == NameOrder ? 4444 : ListOrder == ReferenceOrder ? 5724 : 479;
    Label2->setText(Text(text));
    Command2->setText(Text(text));
}

void ListGroupMatrix::Label2_Click()
{
    ReinitTimer10();
    if (ConfirmDiscardMarkedGroups(false))
        ReloadGroupListAndTree();
    GiveFocusToSSSheet();
}

void ListGroupMatrix::ReloadGroupListAndTree()
{
    // Moves on to the next order: name, reference, tree, then name again. Without a families table
    // the tree is left out, and reference leads straight back to name.
    const int current = CurrentRow();
    const GroupRecord kept = current >= 0 ? list_.row(current).group : GroupRecord();
    list_.clearMarks();
    // Setting the index from the program does not emit activated, so no filter is applied here.
    Combo1->setCurrentIndex(0);
    if (ListOrder == ReferenceOrder && HasTreeTable) {
        ListOrder = TreeOrder;
        ShowOrderLabel();
        ShowTree();
        return;
    }
    // Coming from the tree this gives the name order, as does coming from the reference order
    // without a tree.
    ListOrder = ListOrder == NameOrder ? ReferenceOrder : NameOrder;
    SSActiveToolBars1->tool(QStringLiteral("ID_Tree"))->setState(0);
    ShowOrderLabel();
    TreeView1->hide();
    Command2->hide();
    F1BookGROUP->show();
    FillInTheGroupBook();
    const int row = list_.find(kept.name, kept.reference);
    SetCurrentRow(row >= 0 ? row : 0);
}

void ListGroupMatrix::ShowCurrentGroup()
{
    if (closing_)
        return;
    // The method can also be called directly; a pending tick would then show the same group a
    // second time.
    Timer1->stop();
    if (!LeaveRetrievedWorkbook(true))
        return;
    // The group on screen is recorded before the composition is given another one, otherwise its
    // edits would be lost.
    RecordTheCurrentGroupShown(true);
    const int row = CurrentRow();
    // Index 0 empties the composition. It is used when there is no row, no open base, no group at
    // all, or when the opening is still under way.
    Composition->ShowGroup(row < 0 || Disconnected || !OpeningDone || EmptyDatabase ? 0 : list_.row(row).group.index);
}

// The result is that of the composition; a document that cannot be stored is told to the user but
// does not stop the composition from being recorded. While disconnected nothing can be written,
// and the answer is false.
bool ListGroupMatrix::RecordTheCurrentGroupShown(bool fromGroupRecording)
{
    if (Disconnected)
        return false;
    // An edited document goes back into its group; its copy stays open for more editing.
    if (const QString failure = StoreGroupWordDocument(*this); !failure.isEmpty())
        ui::MsgBox(startup::Text(2523) + QStringLiteral("\n\n") + failure, ui::vbCritical, startup::Text(2506));
    return Composition->RecordTheCurrentGroupShown(fromGroupRecording);
}

void ListGroupMatrix::RefreshTheScreen()
{
    if (Disconnected) {
        // The base is closed at the moment, so the wish is kept until the window connects again.
        refreshOnReconnect_ = true;
        return;
    }
    ReinitTimer10();
    // Read again through a new read-only opening (ReopenGroupDatabase(false) answers false whatever it did).
    CloseBase();
    if (!OpenReadOnlyOrClose())
        return;
    FillInTheGroupBook();
}

// Search and filter.

void ListGroupMatrix::Text1_Change()
{
    ReinitTimer10();
    const QString text = Text1->text().trimmed();
    // In the tree the first node, from top to bottom, whose reference is equal to or after the
    // typed text is selected. An empty text selects the first node. In the list, list_ does the
    // search.
    if (ListOrder == TreeOrder) {
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
            if (dao::CompareText(SplitNodeText((*it)->text(0)).reference, text) >= 0 || text.isEmpty()) {
                TreeView1->setCurrentItem(*it);
                return;
            }
        return;
    }
    SetCurrentRow(list_.searchRow(text));
}

void ListGroupMatrix::Combo1_Apply()
{
    if (filterComboUpdating_)
        return;
    // The flag stops this method from being entered again while it changes the combo box itself.
    filterComboUpdating_ = true;
    ApplyGroupFilterPattern(Combo1->currentText());
    if (!ThePattern.isEmpty())
        SaveGroupFilterHistory(ThePattern);
    // Shows what is really in force: a pattern that found nothing has been dropped, and text 6346,
    // which stands for no filter, takes its place.
    Combo1->setCurrentText(ThePattern.isEmpty() ? Text(6346) : ThePattern);
    filterComboUpdating_ = false;
}

// Filters by hiding rows of the table. The tree cannot be filtered, and an empty pattern changes
// nothing; removing the filter takes text 6346 or 6347, or a pattern without a match.
void ListGroupMatrix::ApplyGroupFilterPattern(QString pattern)
{
    ReinitTimer10();
    if (ListOrder == TreeOrder || pattern.trimmed().isEmpty())
        return;
    const auto removeFilter = [this] {
        ThePattern.clear();
        list_.clearFilter();
        for (int row = 0; row < list_.count(); ++row)
            F1BookGROUP->setRowHidden(row, false);
        ShowCount(list_.count());
        SetCurrentRow(0);
    };
    if (dao::CompareText(pattern.trimmed(), Text(6347).trimmed()) == 0 ||
        dao::CompareText(pattern.trimmed(), Text(6346).trimmed()) == 0) {
        removeFilter();
        return;
    }
    // The same pattern again would give the same rows, so the query is spared.
    if (dao::CompareText(pattern.trimmed(), ThePattern.trimmed()) == 0)
        return;
    GroupKeys keys;
    // An error in the query leaves keys empty and so ends like a pattern without a match: the user
    // is told and the filter is removed.
    dao::ErrorNumberOf([&] { keys = MatchingGroupKeys(base_, list_.order(), pattern.trimmed()); });
    if (keys.isEmpty()) {
        ui::MsgBox(Text(1157) + QLatin1Char(' ') + pattern.trimmed() + QLatin1Char(' ') +
                       Text(list_.order() == NameOrder ? 5387 : 5388),
                   ui::vbExclamation, Text(5262));
        removeFilter();
        return;
    }
    ThePattern = pattern.trimmed();
    // Filtered rows stay in list_ and are merely flagged, so a row number means the same group in
    // the table and in list_ with or without a filter.
    const int found = list_.filter(keys);
    for (int row = 0; row < list_.count(); ++row)
        F1BookGROUP->setRowHidden(row, list_.row(row).hidden);
    SetCurrentRow(list_.firstVisibleRow());
    ShownGroupCount = found;
    Label3->setText(Text(4519) + QString::number(found) + QLatin1Char(' ') + Text(found > 1 ? 3068 : 3059) +
                    QLatin1Char(' ') + Text(660) + QLatin1Char(' ') + ThePattern + QLatin1Char(']'));
}

void ListGroupMatrix::LoadGroupFilterHistory()
{
    filterComboUpdating_ = true;
    FilterHistory = ReadFilterHistory(FilterHistoryPath(ZeFullBaseName, MyPathNum), Text(6346));
    Combo1->clear();
    Combo1->addItem(Text(6346));
    // One place fewer than FilterHistorySize, because text 6346 already fills the first entry.
    for (qsizetype i = 0; i < FilterHistory.size() && i < FilterHistorySize - 1; ++i)
        Combo1->addItem(FilterHistory.at(i));
    Combo1->setCurrentIndex(0);
    filterComboUpdating_ = false;
}

void ListGroupMatrix::SaveGroupFilterHistory(const QString& pattern)
{
    // The history in memory keeps the pattern too, so that the next one does not drop it from the file.
    if (WriteFilterHistory(FilterHistoryPath(ZeFullBaseName, MyPathNum), FilterHistory, pattern)) {
        Combo1->addItem(pattern);
        FilterHistory.prepend(pattern);
    }
}

// Watches the search box, the filter box, the table and the tree in one place. Besides serving
// shortcuts, marks and drags, each press, key and wheel turn restarts the idle count, and wakes a
// reduced or disconnected window.
bool ListGroupMatrix::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel) {
        // If the window cannot be connected again, the event is swallowed, so that no control
        // works on a closed base.
        if ((reduced_ || Disconnected) && !ReconnectAfterIdle(false))
            return true;
        ReinitTimer10();
    }
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        if (watched == Text1)
            Text1_KeyDown(key, handled);
        else if (watched == F1BookGROUP && ListOrder != TreeOrder && ListKeyDown(key))
            handled = true;
        else if (watched == Combo1->lineEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Combo1_Apply();
            handled = true;
        } else if ((watched == F1BookGROUP || watched == TreeView1) && key->key() == Qt::Key_Space &&
                   SharedModeEdit != EditMode) {
            if (ListOrder == TreeOrder)
                TreeView1_Mark(TreeView1->currentItem());
            else if (CurrentRow() >= 0)
                ToggleListRowMark(CurrentRow());
            handled = true;
        }
        // Keys end here: those not handled go on to the control that was to receive them.
        return handled;
    }
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
        SharedModeEdit != EditMode) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == F1BookGROUP->viewport()) {
            const int row = F1BookGROUP->rowAt(at.y());
            if (row >= 0) {
                SetCurrentRow(row);
                ToggleListRowMark(row);
            }
            // Swallowed below the last row too, so the table itself never acts on a right click in
            // browse mode.
            return true;
        }
        if (watched == TreeView1->viewport()) {
            if (QTreeWidgetItem* node = TreeView1->itemAt(at)) {
                TreeView1->setCurrentItem(node);
                TreeView1_Mark(node);
            }
            return true;
        }
    }
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        SharedModeEdit != EditMode) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A long press starts on a real row or on a tree node without children; -1 stands for the
        // tree, where no row number is known.
        if (watched == F1BookGROUP->viewport() && F1BookGROUP->rowAt(at.y()) >= 0)
            ArmLongPress(F1BookGROUP->rowAt(at.y()), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        else if (watched == TreeView1->viewport() && TreeView1->itemAt(at) && TreeView1->itemAt(at)->childCount() == 0)
            ArmLongPress(-1, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    if (type == QEvent::MouseButtonRelease)
        Timer7->stop();
    if (type == QEvent::MouseMove)
        CancelLongPress(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // A drag needs the button really held (not only told by the event).
    if (type == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
        (QGuiApplication::mouseButtons() & Qt::LeftButton) && SharedModeEdit != EditMode && !Timer7->isActive()) {
        // Reached when Timer7 is not running. While it runs, the press may still become a long
        // press, so no drag is started.
        if (watched == F1BookGROUP->viewport() && CurrentRow() >= 0) {
            StartDrag(startup::DragSourceKind::GroupList);
            return true;
        }
        if (watched == TreeView1->viewport() && TreeView1->currentItem() &&
            TreeView1->currentItem()->childCount() == 0) {
            StartDrag(startup::DragSourceKind::GroupTree);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListGroupMatrix::Text1_KeyDown(QKeyEvent* event, bool& handled)
{
    const int key = event->key();
    // Ctrl with a digit, comma or period types a quantity for the current row while the focus
    // stays in the search box, where plain digits are search text.
    if (event->modifiers() == Qt::ControlModifier && SharedModeEdit != EditMode) {
        const QString text = event->text();
        // Built from the key code, because with Ctrl held the event's text is not the plain digit.
        // Ctrl+7 gives 7, and Ctrl+Period gives a comma. Other combinations give a null character
        // and are left to the edit box, so copy and paste still work.
        const QChar typed = key >= Qt::Key_0 && key <= Qt::Key_9            ? QChar(u'0' + (key - Qt::Key_0))
                            : key == Qt::Key_Comma || key == Qt::Key_Period ? QChar(u',')
                                                                            : QChar();
        if (typed.isNull())
            return;
        // Set before the row is checked, so the key is swallowed even where there is no row to
        // take it, as in the tree.
        handled = true;
        const int row = ListOrder == TreeOrder ? -1 : CurrentRow();
        if (row < 0)
            return;
        const QString separator =
            startup::G().DecimalSeparator.isEmpty() ? QStringLiteral(",") : startup::G().DecimalSeparator;
        list_.typeQuantity(row, typed, separator);
        model_->rowChanged(row);
        ShowInsertQuantityPanel();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Down || key == Qt::Key_PageDown) {
        // Page Up and Page Down move by one row as well. The step is sent to the list or tree and
        // passes through eventFilter again, since both are watched.
        const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
        QKeyEvent step(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(ListOrder == TreeOrder ? static_cast<QWidget*>(TreeView1) : F1BookGROUP, &step);
        handled = true;
    }
}

// Marks.

void ListGroupMatrix::ToggleListRowMark(int row)
{
    if (row < 0 || row >= list_.count())
        return;
    // The mark lives in list_, so the model has to be told which row to repaint, and the panel
    // follows in case it is the current one.
    list_.toggleMark(row);
    model_->rowChanged(row);
    ShowInsertQuantityPanel();
}

void ListGroupMatrix::CancelGroupMarks()
{
    const int current = CurrentRow();
    list_.clearMarks();
    model_->reset();
    SetCurrentRow(current);
    // A model reset makes the view forget its current row and its hidden rows. Both are put back
    // from list_, so the filter stays in force when the marks are cancelled.
    for (int row = 0; row < list_.count(); ++row)
        F1BookGROUP->setRowHidden(row, list_.row(row).hidden);
    // The tree keeps its mark colours in its own nodes, apart from list_, so they are cleared one
    // by one.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        (*it)->setBackground(0, QBrush());
    ShowInsertQuantityPanel();
}

bool ListGroupMatrix::ConfirmDiscardMarkedGroups(bool importing)
{
    // Without marks there is nothing to lose, and the answer is yes without a question. The
    // importing argument changes the wording alone.
    if (list_.markedCount() == 0)
        return true;
    return ui::MsgBox(Text(importing ? 3687 : 3908) + QStringLiteral("\r\r") + Text(importing ? 2101 : 2102),
                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(5306)) == ui::vbYes;
}

void ListGroupMatrix::ShowInsertQuantityPanel()
{
    SSActiveToolBars1->tool(QStringLiteral("ID_CancelSelection"))->setEnabled(list_.markedCount() > 0);
    const int row = CurrentRow();
    // In edit mode groups are not marked for insertion, so the panel stays hidden there.
    const QString quantity = row >= 0 && SharedModeEdit != EditMode ? list_.row(row).quantity.trimmed() : QString();
    SSPanel3->setText(quantity);
    SSPanel3->adjustSize();
    SSPanel3->setVisible(!quantity.isEmpty());
    // The panel is a sibling of the main frame, not part of its layout, and has to be lifted above
    // it to be seen.
    SSPanel3->raise();
}

// Families tree.

void ListGroupMatrix::ShowTree()
{
    // ListOrder must already be TreeOrder here; otherwise BuildFamiliesTree would just note that a
    // rebuild is due and leave the tree as it was.
    BuildFamiliesTree();
    F1BookGROUP->hide();
    TreeView1->show();
    Command2->show();
    SSActiveToolBars1->tool(QStringLiteral("ID_Tree"))->setState(1);
    SelectNodeOfRow(CurrentRow());
}

void ListGroupMatrix::BuildFamiliesTree()
{
    if (ListOrder != TreeOrder) {
        treeNeedsRebuild_ = true;
        return;
    }
    // A tree that still matches the base is kept, along with its open branches and mark colours.
    if (!treeNeedsRebuild_ && TreeView1->topLevelItemCount() > 0)
        return;
    articles::FamiliesTree tree;
    if (dao::ErrorNumberOf([&] { tree = BuildGroupFamiliesTree(base_); }) != 0 || tree.nodes.empty()) {
        // After an error or an empty result the old nodes stay, and the flag is cleared so that
        // the reading is not repeated until the list is filled again.
        treeNeedsRebuild_ = false;
        return;
    }
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(tree.nodes.size());
    // A parent has to come before its children in tree.nodes, because its item is looked up by
    // position. A node with parent -1 goes to the top level; one with parent 0 hangs under the
    // first item made.
    for (const articles::FamilyNode& node : tree.nodes) {
        QTreeWidgetItem* item =
            node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[std::size_t(node.parent)]);
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, node.key);
        // This flag tells a group from a family; selecting and marking test it and ignore
        // families.
        item->setData(0, Qt::UserRole + 1, node.leaf);
        item->setIcon(0, style()->standardIcon(node.leaf ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        items.push_back(item);
    }
    TreeView1->setUpdatesEnabled(true);
    treeNeedsRebuild_ = false;
}

void ListGroupMatrix::SelectNodeOfRow(int row)
{
    if (TreeView1->topLevelItemCount() == 0)
        return;
    // The first top node is selected when the group is not in the tree or no row is current.
    QTreeWidgetItem* wanted = TreeView1->topLevelItem(0);
    if (row >= 0) {
        const GroupRecord& g = list_.row(row).group;
        // Has to be written just as the nodes are: a group with reference A12 and name Door is
        // looked for as "[A12] Door". Case and accents are left to the comparison used by the
        // base.
        const QString text = QLatin1Char('[') + g.reference.trimmed() + QStringLiteral("] ") + g.name.trimmed();
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toBool() && dao::CompareText((*it)->text(0).trimmed(), text) == 0) {
                wanted = *it;
                break;
            }
    }
    TreeView1->setCurrentItem(wanted);
}

// Carries a choice in the tree over to the hidden table, whose row change then shows the group. A
// node without a matching row is ignored here, whereas SelectRowOfNode beeps.
void ListGroupMatrix::TreeView1_Select(QTreeWidgetItem* node)
{
    if (!node || !node->data(0, Qt::UserRole + 1).toBool())
        return;
    const NodeKeys keys = SplitNodeText(node->text(0));
    const int row = list_.find(keys.name, keys.reference);
    if (row >= 0)
        SetCurrentRow(row);
}

int ListGroupMatrix::SelectRowOfNode(const QTreeWidgetItem* node)
{
    const NodeKeys keys = SplitNodeText(node->text(0));
    const int row = list_.find(keys.name, keys.reference);
    if (row < 0)
        ui::Beep();
    else
        SetCurrentRow(row);
    return row;
}

void ListGroupMatrix::TreeView1_Mark(QTreeWidgetItem* node)
{
    if (!node || !node->data(0, Qt::UserRole + 1).toBool())
        return;
    const int row = SelectRowOfNode(node);
    if (row < 0)
        return;
    ToggleListRowMark(row);
    // Read after the toggle, so the colour follows the new state: no quantity means no mark.
    node->setBackground(0, list_.row(row).quantity.isEmpty() ? QBrush() : QBrush(MarkedNodeColour));
}

void ListGroupMatrix::GiveFocusToSSSheet()
{
    if (ListOrder == TreeOrder)
        TreeView1->setFocus();
    else
        F1BookGROUP->setFocus();
}

void ListGroupMatrix::StartDrag(startup::DragSourceKind kind)
{
    auto* drag = new QDrag(this);
    // Carries the kind of source and this window's slot number, not the groups themselves, so a
    // receiver has to find the window through its slot while it is still open.
    drag->setMimeData(startup::MakeWindowDragData({kind, MyID}));
    // Returns when the drag is over; Qt then deletes the QDrag object itself.
    drag->exec(Qt::CopyAction);
}

} // namespace groups
