/*
 * Runs the modal window in which the user picks a data file or a supplier configuration from one
 * of ten numbered directories. The constructor builds the widgets and calls Form_Load, which
 * starts a short timer; the first list is filled when it fires, and the buttons work only from
 * then on. Changing the kind, the directory or the sort order leads back to FillDataFileList,
 * which rebuilds all rows. Input and result travel through global fields: callers set the kind
 * filter, DialogParam8 and DialogParam13 before construction and read DialogReply, DialogParam1
 * and DialogParam2 afterwards. Both accepting and rejecting end in done(), which remembers the
 * window's place.
 */
#include "database/GetDataF.h"

#include "database/DatabasesRights.h"
#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "database/Informations.h"
#include "database/LabelEdit.h"
#include "platform/shell/Folders.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/SetDirectories.h"
#include "startup/TextFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace database {

namespace {

using startup::Text;

// Keeps the row's icon number as data, so that RowIcon can tell the kind of a row without looking
// at its text.
constexpr int ChooserIconRole = Qt::UserRole;
// Holds the last use in milliseconds, since the localized date text in the same column does not
// sort by time.
constexpr int LastUseRole = Qt::UserRole + 1;
// Names up to this length open directly; a longer one makes ButtonOpen_Click ask first.
constexpr int LongestFileName = 34;

// The kinds of the kind list, in list and cycle order.
struct KindEntry {
    int text;
    const char* kind;
    // Tells the two "ANY" entries apart, so a kind is identified by the code and this flag
    // together.
    bool byLastUse;
};
// Form_Load fills the list from this table and KindButton_Click steps through it, so its order is
// visible to the user in both places.
constexpr KindEntry KindEntries[] = {{6369, "ANY", false}, {1255, "GRP", false}, {1243, "XDB", false},
                                     {1246, "TRB", false}, {1247, "VDB", false}, {1244, "IDB", false},
                                     {1245, "HDB", false}, {1690, "CNF", false}, {7244, "ANY", true}};

// Window caption and kind button text of a kind given by the caller.
struct KindCaption {
    const char* kind;
    int caption;
    int button;
};
// Also serves as the list of kinds a caller may ask for: Form_Load turns a kind that is not here,
// such as "IDB" or "HDB", into "ANY".
constexpr KindCaption KindCaptions[] = {
    {"TRB", 1241, 1246}, {"XDB", 1241, 1243}, {"VDB", 1241, 1247}, {"GRP", 1254, 1255}, {"CNF", 1690, 1690}};

// Where the window was at its last unload while the program runs.
struct Place {
    // False until a window has been closed once, so the first one is centred.
    bool taken = false;
    int top = 0;
    int height = 0;
    int left = 0;
};
Place& RememberedPlace()
{
    // Static, so the place outlives each window but not the program run.
    static Place place;
    return place;
}

// The mere existence of this file means "sort by last use" for that directory number; its content
// is not read here.
QString DateSortMarkerPath(int directory)
{
    return startup::G().UserSettingsFolder + TwoDigits(directory) + QStringLiteral(" - datetimesorting.tmp");
}

void DeleteWebUpdateLock()
{
    QFile::remove(shell::WithSeparator(startup::G().TempFolder) + QStringLiteral("TRCLNET.TMP"));
}

// Expects an upper-case name and checks for exactly four characters between the brackets.
// "ABC[1234].TRB" has 13 characters, so position 13 - 10 = 3 must hold the opening bracket. The
// size test demands at least one character before it.
bool IsDatedCopyName(const QString& upperName)
{
    return upperName.size() > 10 && upperName.endsWith(QStringLiteral("].TRB")) &&
           upperName[upperName.size() - 10] == u'[';
}

// The list: a label edit asks the window first (before-edit event).
class ChooserList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Returns false to refuse the edit; when it is not set, edits run as in a plain tree.
    std::function<bool()> beforeEdit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (index.column() != 0 || !beforeEdit || state() == EditingState)
            return QTreeWidget::edit(index, trigger, event);
        // Qt calls edit() for triggers that are not enabled too. Testing the trigger first keeps
        // the before-edit handler from running on an ordinary click.
        if ((editTriggers() & trigger) == 0 || !beforeEdit())
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }
};

} // namespace

// Gives 0 for no row, the same number that means "not listed" while the list is filled.
int GetDataF::RowIcon(const QTreeWidgetItem* item)
{
    return item ? item->data(ColName, ChooserIconRole).toInt() : 0;
}

GetDataF::GetDataF(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* list = new ChooserList(this);
    // Adapts the handler's cancel argument to a yes or no: a value other than 0 refuses the edit.
    list->beforeEdit = [this] {
        int cancel = 0;
        ListView1_BeforeLabelEdit(cancel);
        return cancel == 0;
    };
    ListView1 = list;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Name, date, file name and last use. The last two stay hidden and only carry data for the
    // handlers and the sort.
    ListView1->setColumnCount(4);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setItemDelegate(new LabelEditDelegate(
        [this](int& cancel, QString& newString) { ListView1_AfterLabelEdit(cancel, newString); }, this));
    // The filter sees Enter and the left and right arrows before the tree does, which would
    // otherwise use them for its own navigation.
    ListView1->installEventFilter(this);

    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // In a QDialog a focused auto-default button takes over the Enter key; switching this off
        // leaves ButtonOpen as the only default.
        b->setAutoDefault(false);
        return b;
    };
    ButtonOpen = button("ButtonOpen");
    ButtonDirectories = button("ButtonDirectories");
    ButtonDelete = button("ButtonDelete");
    ButtonRights = button("ButtonRights");
    ButtonNew = button("ButtonNew");
    ButtonInformation = button("ButtonInformation");
    ButtonCancel = button("ButtonCancel");
    ButtonOpen->setDefault(true);

    KindList = new QComboBox(this);
    KindList->setObjectName(QStringLiteral("KindList"));
    KindButton = new QPushButton(this);
    KindButton->setObjectName(QStringLiteral("KindButton"));
    ArrowPrevious = new QToolButton(this);
    ArrowPrevious->setArrowType(Qt::LeftArrow);
    ArrowNext = new QToolButton(this);
    ArrowNext->setArrowType(Qt::RightArrow);
    DirectoryLabel = new QLabel(this);
    QFont bold = DirectoryLabel->font();
    bold.setBold(true);
    DirectoryLabel->setFont(bold);
    DirectoryIcon = new QLabel(this);
    DirectoryKindLabel = new QLabel(this);
    DirectoryKindLabel->setStyleSheet(QStringLiteral("color: red"));
    // QLabel has no click signal, so eventFilter handles the mouse release on these three.
    for (QLabel* label : {DirectoryLabel, DirectoryIcon, DirectoryKindLabel})
        label->installEventFilter(this);
    Timer1 = new QTimer(this);
    // Fires once after 100 ms, which lets the window appear before the directory is tested and
    // read.
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    QStyle* look = style();
    // AddRow uses the icon constants as indexes into this list, so the order must follow them;
    // entry 0 is empty because 0 means no icon.
    ImageList1 = {QIcon(),
                  look->standardIcon(QStyle::SP_FileIcon),
                  look->standardIcon(QStyle::SP_FileDialogDetailedView),
                  look->standardIcon(QStyle::SP_FileDialogInfoView),
                  look->standardIcon(QStyle::SP_FileLinkIcon),
                  look->standardIcon(QStyle::SP_DirIcon),
                  look->standardIcon(QStyle::SP_FileDialogContentsView),
                  look->standardIcon(QStyle::SP_BrowserReload)};

    auto* top = new QHBoxLayout;
    top->addWidget(ArrowPrevious);
    top->addWidget(DirectoryIcon);
    top->addWidget(DirectoryLabel, 1);
    top->addWidget(DirectoryKindLabel);
    top->addWidget(ArrowNext);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(KindButton, 1);
    kinds->addWidget(KindList);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {ButtonOpen, ButtonDirectories, ButtonDelete, ButtonRights, ButtonNew, ButtonInformation, ButtonCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(kinds);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(Timer1, &QTimer::timeout, this, &GetDataF::Timer1_Timer);
    connect(ButtonOpen, &QPushButton::clicked, this, &GetDataF::ButtonOpen_Click);
    connect(ButtonDirectories, &QPushButton::clicked, this, &GetDataF::ButtonDirectories_Click);
    connect(ButtonDelete, &QPushButton::clicked, this, &GetDataF::ButtonDelete_Click);
    connect(ButtonRights, &QPushButton::clicked, this, &GetDataF::ButtonRights_Click);
    connect(ButtonNew, &QPushButton::clicked, this, &GetDataF::ButtonNew_Click);
    connect(ButtonInformation, &QPushButton::clicked, this, &GetDataF::ButtonInformation_Click);
    connect(ButtonCancel, &QPushButton::clicked, this, &GetDataF::ButtonCancel_Click);
    // The activated signal comes from user choices only, so filling the list in Form_Load does not
    // start a kind change.
    connect(KindList, &QComboBox::activated, this, &GetDataF::KindList_Click);
    connect(KindButton, &QPushButton::clicked, this, &GetDataF::KindButton_Click);
    connect(ArrowPrevious, &QToolButton::clicked, this, &GetDataF::ArrowPrevious_Click);
    connect(ArrowNext, &QToolButton::clicked, this, &GetDataF::ArrowNext_Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &GetDataF::ListView1_DblClick);
    // Has to come last, because it writes to nearly all the widgets created above.
    Form_Load();
}

GetDataF::~GetDataF() = default;

// Sets the texts, takes over the caller's wishes from the global fields and clears the reply
// fields, so that a window closed without a choice leaves an empty reply. The file list itself is
// not filled here but when Timer1 fires.
void GetDataF::Form_Load()
{
    startup::Globals& s = startup::G();
    Globals& g = G();
    ButtonOpen->setText(Text(346));
    ButtonDirectories->setText(Text(176));
    ButtonDelete->setText(Text(208));
    ButtonRights->setText(Text(1888));
    ButtonNew->setText(Text(330));
    ButtonInformation->setText(Text(288));
    ButtonCancel->setText(Text(143));
    KindButton->setText(Text(4977));
    for (const KindEntry& entry : KindEntries)
        KindList->addItem(Text(entry.text));
    // Nothing can be opened or deleted until there is a list; EnableButtons switches them on after
    // the first fill.
    for (QPushButton* b :
         {ButtonOpen, ButtonDirectories, ButtonDelete, ButtonRights, ButtonNew, ButtonInformation, ButtonCancel})
        b->setEnabled(false);

    // The kind asked for; the sort by last use as the current directory keeps it.
    kind_ = g.DataFileKindFilter;
    const bool known = std::any_of(std::begin(KindCaptions), std::end(KindCaptions),
                                   [this](const KindCaption& k) { return kind_ == QLatin1String(k.kind); });
    if (!known)
        kind_ = QStringLiteral("ANY");
    // Written back so that the global filter agrees with the window after an unknown kind was
    // replaced.
    g.DataFileKindFilter = kind_;
    if (kind_ == u"ANY")
        byLastUse_ = QFileInfo::exists(DateSortMarkerPath(s.CurrentDatabaseDirectory));
    ApplyKindCaptions();

    const Place& place = RememberedPlace();
    // Without a primary screen the empty rectangle fails the test below, and the window is
    // centred.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
    // The remembered place is used only if the window still fits the screen. With 1040 usable rows
    // and a height of 420, a top from 1 to 620 is accepted.
    if (place.taken && place.top > 0 && screen.height() - place.height >= place.top &&
        screen.width() - width() > place.left)
        setGeometry(place.left, place.top, width(), place.height);
    else
        CenterOnScreen(*this);

    preselectedName_.clear();
    if (!startup::G().DialogParam8.isEmpty()) {
        // The first two characters are the directory number and the name starts at the fifth: "03
        // Steel.TRB" selects directory 3 and "Steel.TRB". A number outside 1 to 10 leaves both the
        // directory and the preselection alone.
        const int number = (startup::G().DialogParam8.left(2) + QStringLiteral("00")).left(2).toInt();
        if (number >= 1 && number <= 10) {
            s.CurrentDatabaseDirectory = number;
            startup::SaveMainSettings();
            preselectedName_ = startup::G().DialogParam8.mid(4, 127).trimmed();
        }
    }
    ShowDirectory();
    s.DialogReply.clear();
    startup::G().DialogParam1.clear();
    if (startup::G().DialogParam13 == u"LOCK") {
        ButtonNew->setEnabled(false);
        ButtonRights->setEnabled(false);
    }
    Timer1->start();
}

// A kind fixed by the caller also locks the kind list and button; only a window opened for "ANY"
// lets the user switch.
void GetDataF::ApplyKindCaptions()
{
    const bool any = kind_ == u"ANY";
    if (any) {
        setWindowTitle(Text(1248));
        KindButton->setText(Text(byLastUse_ ? 7244 : 6369));
    } else {
        for (const KindCaption& k : KindCaptions) {
            if (kind_ == QLatin1String(k.kind)) {
                setWindowTitle(Text(k.caption));
                KindButton->setText(Text(k.button));
            }
        }
    }
    KindList->setEnabled(any);
    KindButton->setEnabled(any);
}

void GetDataF::ShowDirectory()
{
    const int n = startup::G().CurrentDatabaseDirectory;
    DirectoryLabel->setText(TwoDigits(n) + QStringLiteral("  ") + DirectoryPath(n));
    // ShowDirectoryKind
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_DirIcon, QStyle::SP_DriveNetIcon, QStyle::SP_DriveCDIcon};
    // Numbers 9 and 10 have their own picture and text; the others count as ordinary folders.
    const int which = n == 9 ? 1 : n == 10 ? 2 : 0;
    DirectoryIcon->setPixmap(style()->standardIcon(pictures[which]).pixmap(16, 16));
    DirectoryKindLabel->setText(Text(n == 9 ? 3630 : n == 10 ? 3635 : 4527));
}

void GetDataF::EnableButtons()
{
    for (QPushButton* b : {ButtonOpen, ButtonDirectories, ButtonCancel, ButtonInformation, ButtonDelete})
        b->setEnabled(true);
    // Tested again at each refresh, otherwise refilling the list would unlock the two buttons that
    // Form_Load disabled.
    const bool locked = startup::G().DialogParam13 == u"LOCK";
    ButtonNew->setEnabled(!locked);
    ButtonRights->setEnabled(!locked);
}

void GetDataF::Timer1_Timer()
{
    RefreshDataFileList();
}

void GetDataF::RefreshDataFileList()
{
    // An explicit refresh may come before the timer has fired; stopping it avoids filling the list
    // a second time.
    Timer1->stop();
    // The list always shows the current directory; a read-only one can still be chosen from.
    const QString folder = DirectoryPath(startup::G().CurrentDatabaseDirectory);
    // The result is not used here, unlike in StepDatabaseDirectory, which passes over a directory
    // that fails the test.
    DirectoryWriteTest(folder, QStringLiteral("Check.tmp"));
    directoryPath_ = folder;
    ShowDirectory();
    FillDataFileList();
    EnableButtons();
}

QTreeWidgetItem* GetDataF::AddRow(const QString& text, const QString& date, const QString& file, int icon)
{
    // Created with the list as parent, so the row is appended at once and belongs to the list.
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(ColName, text);
    item->setText(ColDate, date);
    item->setText(ColFile, file);
    item->setData(ColName, ChooserIconRole, icon);
    item->setIcon(ColName, ImageList1.value(icon));
    // Tree items are not editable by default, and without this flag a label edit could not start.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (icon == IconGroups) {
        QFont font = item->font(ColName);
        font.setBold(true);
        item->setFont(ColName, font);
    }
    return item;
}

// Accepts null, which leaves the list without a current or selected row.
void GetDataF::SelectRow(QTreeWidgetItem* item)
{
    ListView1->clearSelection();
    ListView1->setCurrentItem(item);
    if (item)
        item->setSelected(true);
}

QTreeWidgetItem* GetDataF::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (!selected.isEmpty())
        return selected.front();
    return nullptr;
}

// Rebuilds the list in four stages: supplier configurations, files of the directory, choice of the
// row to select, sorting. Rows are held by pointer, so the chosen one stays valid while they are
// reordered. Nothing from an earlier fill may be kept, as clear() deletes the old rows.
void GetDataF::FillDataFileList()
{
    const startup::Globals& s = startup::G();
    const int directory = s.CurrentDatabaseDirectory;
    const QString folder = DirectoryPath(directory);
    // A preselected name with brackets is matched by the part before them, so another dated copy
    // of the same base can stand in. "Steel[0124].trb" gives the part "STEEL[", which
    // "STEEL[0224].TRB" also has.
    const bool byBase = preselectedName_.contains(u'[') && preselectedName_.contains(u']');
    const QString basePart =
        byBase ? preselectedName_.left(preselectedName_.indexOf(u'[') + 1).trimmed().toUpper() : QString();
    const bool sortByUse = kind_ == u"ANY" && byLastUse_;
    const auto lastUse = [&](QTreeWidgetItem* item, const QString& fileName) {
        if (!sortByUse)
            return;
        const QFileInfo info(LastUseFilePath(directory, fileName));
        // A file without a last-use record counts as time 0 and therefore sorts behind those with
        // one.
        if (!info.exists()) {
            item->setText(ColLastUse, QStringLiteral("0"));
            item->setData(ColLastUse, LastUseRole, qint64(0));
            return;
        }
        const QDateTime when = info.lastModified();
        item->setText(ColLastUse, QLocale::system().toString(when, QLocale::ShortFormat));
        item->setData(ColLastUse, LastUseRole, when.toMSecsSinceEpoch());
    };

    ListView1->clear();
    QTreeWidgetItem* selected = nullptr;
    bool configurationSelected = false;

    if (kind_ == u"ANY" || kind_ == u"CNF") {
        for (const Globals::SupplierConfig& config : G().SupplierConfigs) {
            // A configuration needs all three texts to get a row.
            if (config.menuText.isEmpty() || config.fileName.isEmpty() || config.exchangeName.isEmpty())
                continue;
            QTreeWidgetItem* item = AddRow(config.menuText, QString(), config.fileName, IconConfiguration);
            lastUse(item, config.fileName);
            const QString wanted = preselectedName_.toUpper();
            // The preselection compares with the exchange name plus ".CFG", while the row itself
            // carries fileName.
            if (wanted.endsWith(QStringLiteral(".CFG")) && wanted == config.exchangeName.toUpper() + ".CFG") {
                selected = item;
                // Keeps the file loop below from moving the selection away from the configuration.
                configurationSelected = true;
            }
        }
    }

    bool datedListed = false;
    if (kind_ != u"CNF" && !folder.isEmpty()) {
        // Article and virtual bases both for "XDB".
        QStringList pattern = {QStringLiteral("*.*")};
        if (kind_ == u"XDB")
            pattern = {QStringLiteral("*.TRB"), QStringLiteral("*.VDB")};
        else if (kind_ == u"TRB" || kind_ == u"IDB" || kind_ == u"HDB")
            pattern = {QStringLiteral("*.TRB")};
        else if (kind_ == u"VDB")
            pattern = {QStringLiteral("*.VDB")};
        else if (kind_ == u"GRP")
            pattern = {QStringLiteral("*.GRP")};
        QDir dir(folder);
        dir.setNameFilters(pattern);
        dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
        dir.setSorting(QDir::Name);
        bool exactMet = false;
        for (const QString& fileName : dir.entryList()) {
            if (!PathInDirectory(folder, fileName))
                continue;
            const QString upper = fileName.toUpper();
            const QString extension = upper.right(4);
            const bool dated = IsDatedCopyName(upper);
            // Stays 0 for a file that does not belong to the chosen kind, and such a file is
            // skipped after the chain.
            int icon = 0;
            if (kind_ == u"ANY" || kind_ == u"XDB") {
                if (extension == u".TRB")
                    icon = IconArticles;
                else if (extension == u".VDB")
                    icon = IconVirtual;
                else if (kind_ == u"ANY" && extension == u".GRP")
                    icon = IconGroups;
            } else if (kind_ == u"TRB") {
                icon = IconArticles;
            } else if (kind_ == u"VDB") {
                icon = extension == u".VDB" ? IconVirtual : 0;
            } else if (kind_ == u"GRP") {
                icon = IconGroups;
            } else if (kind_ == u"IDB") {
                // "IDB" and "HDB" share the pattern "*.TRB" and split it between them: dated names
                // here, the rest under "HDB".
                icon = extension == u".TRB" && dated ? IconArticles : 0;
            } else if (kind_ == u"HDB") {
                icon = extension == u".TRB" && !dated ? IconArticles : 0;
            }
            if (icon == 0)
                continue;

            // Drops the dot and the three letters of the extension.
            QString display = startup::ProperCase(fileName.left(fileName.size() - 4).trimmed());
            QString date;
            bool datedCopy = false;
            if (icon == IconArticles && dated) {
                const std::optional<DatedName> name = ReadDatedName(fileName);
                // A bracketed name without a valid month is not treated as a dated copy; it keeps
                // its full name and stays an ordinary article row.
                if (name && name->month >= 1 && name->month <= 12) {
                    datedCopy = true;
                    display = startup::ProperCase(name->baseName);
                    date = GetLocalizedMonthName(name->month) + QLatin1Char(' ') + QString::number(name->year);
                }
            }
            // Dated copies are listed only in directories 9 and 10, whatever the kind.
            if (datedCopy && directory <= 8)
                continue;
            if (datedCopy) {
                icon = directory == 9 ? IconDated9 : IconDated10;
                datedListed = true;
            } else if (icon == IconArticles) {
                // An article base whose shown name equals the database name of a supplier
                // configuration, ignoring case, gets its own icon.
                for (const Globals::SupplierConfig& config : G().SupplierConfigs) {
                    if (!config.databaseName.isEmpty() &&
                        display.compare(config.databaseName, Qt::CaseInsensitive) == 0)
                        icon = IconUpdatedArticles;
                }
            }
            QTreeWidgetItem* item = AddRow(display, date, fileName, icon);
            lastUse(item, fileName);

            if (preselectedName_.isEmpty() || configurationSelected)
                continue;
            if (byBase) {
                // Until the exact name turns up, each file with the same base replaces the
                // selection, so the last one wins; an exact match ends the search.
                if (!exactMet && upper.contains(u'[') && upper.contains(u']') &&
                    upper.left(upper.indexOf(u'[') + 1).trimmed() == basePart) {
                    selected = item;
                    exactMet = upper == preselectedName_.toUpper();
                }
            } else if (upper.trimmed() == preselectedName_.trimmed().toUpper()) {
                selected = item;
            }
        }
    }

    // The name column gives up 120 of its 387 pixels only when there are dates to show.
    ListView1->setColumnWidth(ColName, datedListed ? 267 : 387);
    ListView1->setColumnWidth(ColDate, datedListed ? 120 : 0);
    ListView1->setColumnHidden(ColDate, !datedListed);
    ListView1->setColumnHidden(ColFile, true);
    ListView1->setColumnHidden(ColLastUse, true);
    // Chosen before sorting, so the fallback is the first row added, not necessarily the first one
    // displayed.
    if (!selected && ListView1->topLevelItemCount() > 0)
        selected = ListView1->topLevelItem(0);

    // By last use: the newest first, on the times themselves.
    if (sortByUse) {
        // Taking the rows out hands them to this function, and addTopLevelItems gives them back to
        // the list.
        QList<QTreeWidgetItem*> rows;
        while (ListView1->topLevelItemCount() > 0)
            rows << ListView1->takeTopLevelItem(0);
        // A stable sort keeps rows with equal times, such as all those with 0, in the order in
        // which they were added.
        std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return a->data(ColLastUse, LastUseRole).toLongLong() > b->data(ColLastUse, LastUseRole).toLongLong();
        });
        ListView1->addTopLevelItems(rows);
    } else {
        ListView1->sortItems(ColName, Qt::AscendingOrder);
    }
    SelectRow(selected);
    if (selected)
        ListView1->scrollToItem(selected);
    ListView1->setEditTriggers(cleanUpMode_ ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

// Makes a kind current for the window, the global filter and the marker file, then refills the
// list. The kind controls stay disabled until that is done. Choosing any entry that does not sort
// by last use removes the marker of the current directory.
void GetDataF::SetKind(const QString& kind, bool byLastUse, const QString& caption)
{
    KindList->setEnabled(false);
    KindButton->setEnabled(false);
    kind_ = kind;
    byLastUse_ = byLastUse;
    G().DataFileKindFilter = kind;
    const QString marker = DateSortMarkerPath(startup::G().CurrentDatabaseDirectory);
    if (byLastUse)
        startup::WriteTextLines(marker, {QStringLiteral("sortbydatetime")});
    else
        QFile::remove(marker);
    KindButton->setText(caption);
    RefreshDataFileList();
    ListView1->setFocus();
    KindList->setEnabled(true);
    KindButton->setEnabled(true);
}

void GetDataF::ApplyKindChoice(const QString& text)
{
    for (const KindEntry& entry : KindEntries) {
        // Compares the displayed text because two entries share the kind "ANY"; their texts and
        // flags differ.
        if (text == Text(entry.text)) {
            SetKind(QLatin1String(entry.kind), entry.byLastUse, text);
            return;
        }
    }
}

void GetDataF::KindList_Click()
{
    ApplyKindChoice(KindList->currentText());
}

void GetDataF::KindButton_Click()
{
    // Stays 0 when no entry matches the present state, so the cycle goes on from the start. After
    // the last entry, index 8, (8 + 1) % 9 leads back to 0.
    int current = 0;
    for (int i = 0; i < int(std::size(KindEntries)); ++i) {
        if (kind_ == QLatin1String(KindEntries[i].kind) && byLastUse_ == KindEntries[i].byLastUse)
            current = i;
    }
    const KindEntry& next = KindEntries[(current + 1) % int(std::size(KindEntries))];
    SetKind(QLatin1String(next.kind), next.byLastUse, Text(next.text));
}

// Moves to the next or previous directory that passes the write test. The arrows are disabled
// during the search, as testing folders can take time.
void GetDataF::StepDatabaseDirectory(bool next)
{
    startup::Globals& s = startup::G();
    ArrowPrevious->setEnabled(false);
    ArrowNext->setEnabled(false);
    const int remembered = s.CurrentDatabaseDirectory;
    int number = remembered;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        // Walks round 1 to 10: forward 10 becomes 10 % 10 + 1 = 1, backward 1 becomes (1 + 8) % 10
        // + 1 = 10. The tenth attempt arrives at the starting directory again, so that one is
        // tested too.
        number = next ? (number % 10) + 1 : (number + 8) % 10 + 1;
        const QString folder = DirectoryPath(number);
        if (!DirectoryWriteTest(folder, QStringLiteral("Check.tmp")))
            continue;
        s.CurrentDatabaseDirectory = number;
        directoryPath_ = folder;
        ShowDirectory();
        FillDataFileList();
        ArrowPrevious->setEnabled(true);
        ArrowNext->setEnabled(true);
        // The settings are written only when the directory has really changed.
        if (number != remembered)
            startup::SaveMainSettings();
        return;
    }
    ui::MsgBox(Text(1148), ui::vbCritical);
    s.CurrentDatabaseDirectory = remembered;
    ShowDirectory();
    // The disabled arrow buttons are not enough, because the keyboard and clicks on the directory
    // icon call the arrow handlers directly.
    arrowsBlocked_ = true;
}

void GetDataF::ArrowPrevious_Click()
{
    if (!arrowsBlocked_)
        StepDatabaseDirectory(false);
}

void GetDataF::ArrowNext_Click()
{
    if (!arrowsBlocked_)
        StepDatabaseDirectory(true);
}

void GetDataF::ButtonDirectories_Click()
{
    startup::Globals& s = startup::G();
    DeleteWebUpdateLock();
    // Both are kept because the dialog can change the current number as well as the folders behind
    // the numbers.
    const int rememberedNumber = s.CurrentDatabaseDirectory;
    const QString rememberedPath = directoryPath_;
    {
        // The inner block destroys the dialog before the environment is reloaded.
        startup::SetDirectories dialog(this);
        dialog.move(startup::GetCenteredLeft(x(), width(), dialog.width()),
                    startup::GetCenteredTop(y(), height(), dialog.height()));
        RunModal(dialog);
    }
    // An optional hook, so it is tested before the call.
    if (G().ReloadEstimateEnvironment)
        G().ReloadEstimateEnvironment();
    s.DialogReply.clear();
    ListView1->setFocus();
    const QString folder = DirectoryPath(s.CurrentDatabaseDirectory);
    if (!DirectoryWriteTest(folder, QStringLiteral("Check.tmp"))) {
        s.CurrentDatabaseDirectory = std::clamp(rememberedNumber, 1, 10);
        directoryPath_ = rememberedPath;
        const startup::FileFailure failure = startup::Failure(startup::PathNotFound);
        // Pads the error number with zeros to six digits, so 76 is shown as 000076.
        ui::MsgBox(Text(4043) + QStringLiteral("\n\n") + Text(2538) + QLatin1Char(' ') +
                       QStringLiteral("%1").arg(failure.number, 6, 10, QLatin1Char('0')) + QLatin1Char('\n') +
                       failure.description,
                   ui::vbExclamation);
    } else {
        directoryPath_ = folder;
    }
    // Runs in both cases, so that the list fits the directory even after a return to the earlier
    // one.
    ShowDirectory();
    FillDataFileList();
    startup::SaveMainSettings();
}

// Hands the choice to the caller through three global fields: the file name in DialogReply, the
// folder with a closing slash in DialogParam1 and the two-digit directory number in DialogParam2.
// Without a selected file it beeps and the window stays open.
void GetDataF::ButtonOpen_Click()
{
    startup::Globals& s = startup::G();
    DeleteWebUpdateLock();
    QTreeWidgetItem* row = SelectedRow();
    const QString fileName = row ? row->text(ColFile).trimmed() : QString();
    if (fileName.isEmpty()) {
        ui::Beep();
        ListView1->setFocus();
        return;
    }
    if (fileName.size() > LongestFileName) {
        // No is the default button, and any answer but Yes closes the whole window as cancelled
        // rather than returning to the list.
        const int answer = ui::MsgBox(Text(3118) + QLatin1Char('\n') + Text(6002) + QStringLiteral("\n\n") + Text(6084),
                                      ui::vbCritical | ui::vbYesNo | ui::vbDefaultButton2, Text(5027));
        if (answer != ui::vbYes) {
            s.DialogReply.clear();
            startup::G().DialogParam1.clear();
            reject();
            return;
        }
    }
    s.DialogReply = fileName;
    startup::G().DialogParam1 = directoryPath_.trimmed();
    if (!startup::G().DialogParam1.endsWith(u'/'))
        startup::G().DialogParam1 += u'/';
    // ShowDirectory starts the label with the two-digit number, so this depends on the label's
    // format.
    startup::G().DialogParam2 = DirectoryLabel->text().left(2);
    // Writing the file renews its modification time, which FillDataFileList uses as the last use;
    // the text inside is not read there.
    startup::WriteTextLines(LastUseFilePath(s.CurrentDatabaseDirectory, fileName),
                            {QStringLiteral("Last open date/time ") +
                             QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))});
    accept();
}

void GetDataF::ButtonCancel_Click()
{
    DeleteWebUpdateLock();
    startup::G().DialogReply.clear();
    startup::G().DialogParam1.clear();
    reject();
}

void GetDataF::ButtonInformation_Click()
{
    DeleteWebUpdateLock();
    QTreeWidgetItem* row = SelectedRow();
    if (!row || row->text(ColFile).trimmed().isEmpty()) {
        ui::Beep();
        return;
    }
    Informations window(row->text(ColFile).trimmed(), this);
    RunModal(window);
    ListView1->setFocus();
}

void GetDataF::ButtonRights_Click()
{
    // The rights window opens only when a user name is set.
    if (startup::G().CurrentUserName.trimmed().isEmpty()) {
        ui::MsgBox(Text(6857), ui::vbCritical);
    } else {
        DatabasesRights window(this);
        RunModal(window);
    }
    ListView1->setFocus();
}

void GetDataF::ListView1_DblClick()
{
    ButtonOpen_Click();
}

void GetDataF::ListView1_KeyDown(int keyCode, int shift)
{
    // Enter opens the row in every mode, while the arrows change the directory only without a
    // modifier and outside the clean-up mode.
    if (keyCode == ui::vbKeyReturn) {
        ButtonOpen_Click();
    } else if (shift == 0 && (keyCode == ui::vbKeyLeft || keyCode == ui::vbKeyRight) && !cleanUpMode_) {
        if (keyCode == ui::vbKeyLeft)
            ArrowPrevious_Click();
        else
            ArrowNext_Click();
    }
}

bool GetDataF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms report arrow keys with the keypad modifier, so that one counts as
        // unmodified too.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ListView1_KeyDown(ui::vbKeyReturn, 0);
            // Returning true uses up the key, so neither the tree nor the dialog's default button
            // reacts to it a second time.
            return true;
        }
        if (plain && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            ListView1_KeyDown(key->key() == Qt::Key_Left ? ui::vbKeyLeft : ui::vbKeyRight, 0);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && !cleanUpMode_) {
        // A click on the path opens the directory dialog; one on the icon or the kind text moves
        // to the next directory.
        if (watched == DirectoryLabel) {
            ButtonDirectories_Click();
            return true;
        }
        if (watched == DirectoryIcon || watched == DirectoryKindLabel) {
            ArrowNext_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The width is left out because Form_Load keeps the width of the new window and restores only
// position and height.
void GetDataF::RememberPlace()
{
    Place& place = RememberedPlace();
    place.taken = true;
    place.top = y();
    place.height = height();
    place.left = x();
}

// Accept, reject, Escape and the window's close button all pass through here, which makes it the
// one place for the clean-up. The place is taken before the base call hides the window.
void GetDataF::done(int result)
{
    DeleteWebUpdateLock();
    RememberPlace();
    QDialog::done(result);
}

// Runs the chooser with new files and rights locked and tells whether a file was chosen. The
// caller then finds the result in DialogReply, DialogParam1 and DialogParam2. Clearing
// DialogParam8 means that no earlier preselection or directory number is applied.
bool ChooseLockedDataFile(QWidget* parent, const QString& kind)
{
    startup::Globals& g = startup::G();
    G().DataFileKindFilter = kind;
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    g.DialogParam8.clear();
    // Must be set before the chooser is constructed, since its constructor already reads it
    // through Form_Load.
    g.DialogParam13 = QStringLiteral("LOCK");
    {
        GetDataF chooser(parent);
        RunModal(chooser);
    }
    // Reset so that the next chooser opened in the ordinary way is not locked.
    g.DialogParam13.clear();
    return !g.DialogReply.isEmpty() && !g.DialogParam1.isEmpty();
}

} // namespace database
