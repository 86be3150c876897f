/*
 * Runs the article window: a sheet showing a block of records, a search box, a filter box, a
 * details panel and a toolbar. The constructor builds the controls and calls Form_Load, which
 * applies the stored settings and opens the base through EmulateLoad. SizeColumns then rebuilds
 * the article list for the sort key and pattern, paints it and lets SetSize lay the window out for
 * the mode in SharedModeEdit. Each selection change first positions the recordset, since the
 * details panel reads its current record. Busy refuses a close during a rebuild, and
 * AvoidRecursivity marks tool states set by code.
 */
#include "articles/ListArtMatrix.h"

#include "articles/ArticleRowLayout.h"
#include "articles/IdleSchedule.h"
#include "articles/QuantityPanel.h"
#include "discounts/DiscountLookup.h"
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

#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace articles {

using startup::Text;

namespace {

// The reduced window's price box stays long enough to be read.
constexpr int PriceBoxShownMs = 1500;

// The tools of the window's toolbar, in order, with their tips.
struct ArticleTool {
    const char* id;
    int tip;
    toolbar::ToolKind kind;
};
// The order here is the order on the toolbar. A tool whose id is not in RoutedArticleTools is
// still created, but hidden and disabled, so a new command needs an entry in both lists.
const ArticleTool ArticleTools[] = {
    {"ID_Reduced", 886, toolbar::ToolKind::StateButton},
    {"ID_Large", 884, toolbar::ToolKind::StateButton},
    {"ID_EditMode", 885, toolbar::ToolKind::StateButton},
    {"ID_Tree", 888, toolbar::ToolKind::StateButton},
    {"ID_Excel", 2730, toolbar::ToolKind::Button},
    {"ID_Base", 5931, toolbar::ToolKind::Button},
    {"ID_Request", 5853, toolbar::ToolKind::Button},
    {"ID_Text", 810, toolbar::ToolKind::Button},
    {"ID_Calcul", 889, toolbar::ToolKind::Button},
    {"ID_KillArticle", 6176, toolbar::ToolKind::Button},
    {"ID_InsertSelection", 3595, toolbar::ToolKind::Button},
    {"ID_Quitter", 2784, toolbar::ToolKind::Button},
    {"ID_EditTree", 2283, toolbar::ToolKind::Button},
    {"ID_InsertOneOnly", 3594, toolbar::ToolKind::Button},
    {"ID_CancelSelection", 989, toolbar::ToolKind::Button},
    {"ID_AddArticle", 942, toolbar::ToolKind::Button},
    {"ID_Optimize", 5131, toolbar::ToolKind::Button},
    {"ID_Reduce", 5713, toolbar::ToolKind::Button},
    {"ID_Ehance", 917, toolbar::ToolKind::Button},
    {"ID_Disconnected", 917, toolbar::ToolKind::Button},
    {"ID_KillText", 6179, toolbar::ToolKind::Button},
    {"ID_LockBase", 610, toolbar::ToolKind::StateButton},
    {"ID_KillCalcul", 3974, toolbar::ToolKind::Button},
    {"ID_ChangeName", 7255, toolbar::ToolKind::Button},
    {"ID_Code", 7256, toolbar::ToolKind::Button},
    {"ID_RemoveName", 7263, toolbar::ToolKind::Button},
    {"ID_HideShowCols", 7294, toolbar::ToolKind::StateButton},
    {"ID_KMT", 7295, toolbar::ToolKind::StateButton},
    {"ID_KWF", 7296, toolbar::ToolKind::StateButton},
    {"ID_Languages", 7794, toolbar::ToolKind::StateButton},
    {"ID_Lang", 7798, toolbar::ToolKind::ComboBox},
    {"ID_ByRef", 7797, toolbar::ToolKind::StateButton},
    {"ID_Catalog", 7890, toolbar::ToolKind::Button},
    {"ID_NoQuestion", 8170, toolbar::ToolKind::StateButton},
    {"ID_Visibility", 8333, toolbar::ToolKind::Button},
};
// The tools whose commands the window carries out; the others stay disabled.
const QStringList RoutedArticleTools = {QStringLiteral("ID_Reduced"),
                                        QStringLiteral("ID_Large"),
                                        QStringLiteral("ID_EditMode"),
                                        QStringLiteral("ID_InsertSelection"),
                                        QStringLiteral("ID_Quitter"),
                                        QStringLiteral("ID_InsertOneOnly"),
                                        QStringLiteral("ID_CancelSelection"),
                                        QStringLiteral("ID_Reduce"),
                                        QStringLiteral("ID_Ehance"),
                                        QStringLiteral("ID_Disconnected"),
                                        QStringLiteral("ID_LockBase"),
                                        QStringLiteral("ID_Base"),
                                        QStringLiteral("ID_Tree"),
                                        QStringLiteral("ID_Excel"),
                                        QStringLiteral("ID_Request"),
                                        QStringLiteral("ID_AddArticle"),
                                        QStringLiteral("ID_KillArticle"),
                                        QStringLiteral("ID_Optimize"),
                                        QStringLiteral("ID_Code"),
                                        QStringLiteral("ID_ByRef"),
                                        QStringLiteral("ID_NoQuestion"),
                                        QStringLiteral("ID_EditTree"),
                                        QStringLiteral("ID_Visibility"),
                                        QStringLiteral("ID_ChangeName"),
                                        QStringLiteral("ID_RemoveName"),
                                        QStringLiteral("ID_HideShowCols"),
                                        QStringLiteral("ID_KMT"),
                                        QStringLiteral("ID_KWF"),
                                        QStringLiteral("ID_Languages"),
                                        QStringLiteral("ID_Calcul"),
                                        QStringLiteral("ID_KillCalcul"),
                                        QStringLiteral("ID_Text"),
                                        QStringLiteral("ID_KillText"),
                                        QStringLiteral("ID_Catalog")};

// Column headings (text numbers) of columns 1 to 16.
constexpr std::array<int, 16> ArticleColumnHeadings = {5558, 4441, 5720, 2768, 1456, 2756, 6605, 5482,
                                                       4761, 6463, 5756, 6277, 6466, 5488, 5472, 6273};

sheet::Fill SolidArticleFill(quint32 color)
{
    // Both colours are set alike, so the cell shows one flat colour whichever of the two the
    // pattern draws with.
    sheet::Fill fill;
    fill.pattern = 1;
    fill.foreground = color;
    fill.background = color;
    return fill;
}

// The look of the details panel's values.
const QString ValueStyle = QStringLiteral("color: palette(highlight); font-weight: bold");

QString ArticleNumberText(const QVariant& value, int decimals)
{
    // QString::number writes a point whatever the locale, so replacing it is enough: 12.5 with 2
    // decimals and a comma as separator gives "12,50". A value that is no number shows as 0.
    return QString::number(value.toDouble(), 'f', decimals).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

QString ArticleDateText(const QVariant& value)
{
    // A missing date gives an empty text, which leaves the label blank.
    return value.isValid() ? value.toDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")) : QString();
}

} // namespace

ListArtMatrix::ListArtMatrix(QWidget* owner) : QMainWindow(owner, Qt::Window)
{
    // Closing deletes the window, so pointers to it held elsewhere must be able to notice that it
    // has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ListArtMatrix"));
    BuildToolbar();

    auto* central = new QWidget(this);
    ArticleBook = new sheet::Workbook(this);
    F1BookART = new sheet::SheetView(central);
    F1BookART->setObjectName(QStringLiteral("F1BookART"));
    F1BookART->setWorkbook(ArticleBook);
    startup::ApplyProgramSeparators(*ArticleBook);
    VScroll1 = new QScrollBar(Qt::Vertical, central);
    // Without tracking, valueChanged comes once when the thumb is released, while sliderMoved
    // still reports the drag. The two signals therefore have separate slots below.
    VScroll1->setTracking(false);
    Text4 = new QLabel(central);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setAlignment(Qt::AlignCenter);
    Text4->setAutoFillBackground(true);
    Text4->setBackgroundRole(QPalette::ToolTipBase);
    Text4->setForegroundRole(QPalette::ToolTipText);
    Text4->setFrameShape(QFrame::Box);
    Text4->hide();
    Text2 = new QLabel(central);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAutoFillBackground(true);
    Text2->setBackgroundRole(QPalette::ToolTipBase);
    Text2->setForegroundRole(QPalette::ToolTipText);
    Text2->setFrameShape(QFrame::Box);
    Text2->hide();
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(PriceBoxShownMs);
    connect(Timer1, &QTimer::timeout, Text2, &QWidget::hide);
    Text1 = new QLineEdit(central);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(50);
    Text1->installEventFilter(this);
    F1BookART->viewport()->installEventFilter(this);
    Combo1 = new QComboBox(central);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Pressing Enter does not add the typed text to the list; entries come from the window's own
    // code only.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Command2 = new QPushButton(central);
    Command2->setObjectName(QStringLiteral("Command2"));
    BuildFilterHelp(central);
    BuildDetailsPanel();
    // BuildDetailsPanel creates the frame without a parent, so it is given one here before it
    // joins the layout.
    Frame1->setParent(central);
    BuildChoiceControls(central);
    BuildFamiliesTreeView(central);

    auto* top = new QHBoxLayout;
    top->addWidget(Text1, 3);
    top->addWidget(Combo1, 2);
    top->addWidget(Command1);
    top->addWidget(Command2);
    top->addWidget(Combo2, 2);
    top->addWidget(Command3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(SSCheck3);
    checks->addWidget(SSCheck1);
    checks->addStretch(1);
    auto* sheetRow = new QHBoxLayout;
    sheetRow->setSpacing(0);
    sheetRow->addWidget(TreeView1);
    sheetRow->addWidget(F1BookART, 1);
    sheetRow->addWidget(VScroll1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addLayout(sheetRow, 1);
    layout->addWidget(Frame1);
    layout->addLayout(checks);
    setCentralWidget(central);
    // The panel belongs to the window and to no layout. Its geometry is therefore set by hand to
    // the whole window, and it is raised, each time it has to cover the controls.
    SSPanel2 = new QLabel(this);
    SSPanel2->setAlignment(Qt::AlignCenter);
    SSPanel2->setAutoFillBackground(true);

    // Timer10 gets its interval in Form_Load. Timer8 repeats from the end of this constructor on,
    // while the single-shot timers run their slot once per start, and starting one again before it
    // fires begins the wait anew.
    Timer10 = new QTimer(this);
    Timer4 = new QTimer(this);
    Timer4->setSingleShot(true);
    Timer4->setInterval(100);
    Timer6 = new QTimer(this);
    Timer6->setSingleShot(true);
    Timer6->setInterval(250);
    Timer8 = new QTimer(this);
    Timer8->setInterval(1000);
    Timer9 = new QTimer(this);
    Timer9->setSingleShot(true);
    Timer9->setInterval(50);
    connect(Timer9, &QTimer::timeout, this, &ListArtMatrix::SaveEditedRow);
    Timer7 = new QTimer(this);
    Timer7->setSingleShot(true);
    Timer7->setInterval(600);
    connect(Timer7, &QTimer::timeout, this, &ListArtMatrix::Timer7_Timer);
    connect(Timer10, &QTimer::timeout, this, &ListArtMatrix::Timer10_Timer);
    connect(Timer4, &QTimer::timeout, this, &ListArtMatrix::GiveFocusToSSSheet);
    connect(Timer6, &QTimer::timeout, this, &ListArtMatrix::F1BookART_SelChange);
    // Once a second the insert tools are brought up to date, except while the window is shrunk.
    connect(Timer8, &QTimer::timeout, this, [this] {
        if (!shrunk_)
            EnableInsertArticleTools();
    });
    connect(F1BookART, &sheet::SheetView::KeyDown, this, &ListArtMatrix::F1BookART_KeyDown);
    connect(F1BookART, &sheet::SheetView::SelChange, this, &ListArtMatrix::F1BookART_SelChange);
    connect(F1BookART, &sheet::SheetView::Click, this, &ListArtMatrix::F1BookART_Click);
    connect(F1BookART, &sheet::SheetView::MouseDown, this, &ListArtMatrix::F1BookART_MouseDown);
    connect(F1BookART, &sheet::SheetView::MouseUp, this, &ListArtMatrix::F1BookART_MouseUp);
    connect(F1BookART, &sheet::SheetView::MouseMove, this, &ListArtMatrix::F1BookART_MouseMove);
    // A double click toggles the row's selection only right of column 0 and outside edit mode,
    // where the cells are open for typing.
    connect(F1BookART, &sheet::SheetView::DblClick, this, [this](int row, int col) {
        if (col > 0 && SharedModeEdit != EditMode)
            ToggleRowSelection(row);
    });
    connect(F1BookART, &sheet::SheetView::StartEdit, this, &ListArtMatrix::F1BookART_StartEdit);
    connect(F1BookART, &sheet::SheetView::EndEdit, this, &ListArtMatrix::F1BookART_EndEdit);
    connect(Text1, &QLineEdit::textChanged, this, &ListArtMatrix::Text1_Change);
    connect(Combo1->lineEdit(), &QLineEdit::returnPressed, this, &ListArtMatrix::Combo1_Click);
    connect(Combo1, &QComboBox::activated, this, &ListArtMatrix::Combo1_Click);
    connect(Command2, &QPushButton::clicked, this, &ListArtMatrix::Command2_Click);
    connect(VScroll1, &QScrollBar::valueChanged, this, &ListArtMatrix::VScroll1_Change);
    connect(VScroll1, &QScrollBar::sliderMoved, this, &ListArtMatrix::VScroll1_Scroll);
    // A drag that ends where it began changes no value.
    connect(VScroll1, &QScrollBar::sliderReleased, this, [this] {
        // Qt emits sliderReleased before it takes over the dragged position. Equal numbers here
        // mean that no valueChanged will follow, so the tip must be hidden now; otherwise the
        // coming change is left to VScroll1_Change.
        if (VScroll1->value() == VScroll1->sliderPosition())
            HideThumbTip();
    });
    Timer8->start();
    // Loading comes last, because it uses the controls, timers and connections made above.
    Form_Load();
}

ListArtMatrix::~ListArtMatrix()
{
    // A window destroyed without a close event still gives up its base here. After a normal close
    // this is the second call, so CloseBase has to stay harmless when repeated.
    CloseBase();
}

void ListArtMatrix::BuildToolbar()
{
    SSActiveToolBars1 = new toolbar::ToolBarModel(this);
    toolbar::Band* band = SSActiveToolBars1->addBand(QStringLiteral("General"), toolbar::BandKind::ToolBar);
    // All tools are added to the model, hidden ones included, so later lookups by id find each
    // tool of the table.
    for (const ArticleTool& t : ArticleTools) {
        toolbar::Tool* tool = SSActiveToolBars1->addTool(QString::fromLatin1(t.id), t.kind);
        tool->setCaption(Text(t.tip));
        tool->setToolTip(Text(t.tip));
        const bool routed = RoutedArticleTools.contains(tool->id());
        tool->setEnabled(routed);
        tool->setVisible(routed);
        band->appendTool(tool->id());
    }
    SSActiveToolBars1->ToolClick = [this](const QString& id) { SSActiveToolBars1_ToolClick(id); };
    SSActiveToolBars1->ComboChange = [this](const QString& id) { SSActiveToolBars1_ComboChange(id); };
    // The view is made last, over a model that already holds its tools and handlers.
    toolbarView_ = new toolbar::ToolBarView(*SSActiveToolBars1, *this);
}

void ListArtMatrix::BuildDetailsPanel()
{
    Frame1 = new QFrame;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    // Values get the highlighted style, captions the plain one. The labels belong to Frame1, so
    // they are enabled, hidden and destroyed with it.
    const auto makeLabel = [&](int row, int col, bool value) {
        auto* label = new QLabel(Frame1);
        if (value)
            label->setStyleSheet(ValueStyle);
        grid->addWidget(label, row, col);
        return label;
    };
    // Left: prices and dates; middle and right: texts and kinds.
    const std::array<int, 5> totalCaptions = {5482, 5756, 5481, 1921, 1937};
    // Captions 0 to 4 of Info go with ShowTotal of the same index. ShowPricesAndDiscount changes
    // caption 3 at run time, so this index must stay in step with it.
    for (int i = 0; i < 5; ++i) {
        Info[std::size_t(i)] = makeLabel(i, 0, false);
        Info[std::size_t(i)]->setText(Text(totalCaptions[std::size_t(i)]));
        ShowTotal[std::size_t(i)] = makeLabel(i, 1, true);
    }
    const std::array<int, 9> infoCaptions = {4441, 5720, 2768, 1456, 2756, 6605, 2950, 6463, 595};
    for (int i = 0; i < 9; ++i) {
        // Five rows to a column pair: i = 7 gives row 2 and column 4, with its value in column 5.
        // Its caption is Info[12], as the first five belong to the totals.
        const int row = i % 5, col = 2 + 2 * (i / 5);
        Info[std::size_t(5 + i)] = makeLabel(row, col, false);
        Info[std::size_t(5 + i)]->setText(Text(infoCaptions[std::size_t(i)]));
        ShowInfo[std::size_t(i)] = makeLabel(row, col + 1, true);
    }
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    // The kind of base: one picture of five, all at one place; "EXT" over it for an extended base.
    const std::array<QStyle::StandardPixmap, 5> pictures = {QStyle::SP_DriveHDIcon, QStyle::SP_DriveNetIcon,
                                                            QStyle::SP_DirLinkIcon, QStyle::SP_DirIcon,
                                                            QStyle::SP_FileDialogDetailedView};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Image1[i] = new QLabel(Frame1);
        Image1[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setPixmap(style()->standardIcon(pictures[i]).pixmap(32, 32));
        Image1[i]->hide();
        // The pictures share one cell and start hidden; ShowKindPicture makes exactly one of them
        // visible.
        grid->addWidget(Image1[i], 0, 6, 3, 1, Qt::AlignCenter);
    }
    for (QLabel** label : {&Label3, &Label5}) {
        *label = new QLabel(QStringLiteral("EXT"), Frame1);
        (*label)->setStyleSheet(QStringLiteral("color: black; background: white; font-weight: bold"));
        (*label)->hide();
    }
    grid->addWidget(Label3, 3, 6, Qt::AlignCenter);
    grid->addWidget(Label5, 4, 6, Qt::AlignCenter);
    BuildAttachmentMarks(grid);
}

int ListArtMatrix::KindPictureIndex() const
{
    // The tests go from the strongest kind down, so a price book shows picture 4 even if it is
    // also virtual or a supplier base. The result indexes the pictures of BuildDetailsPanel, whose
    // order must match.
    if (base_.kind.priceBook)
        return 4;
    if (base_.kind.virtualBase)
        return 3;
    if (base_.itsAWebDatabase)
        return base_.codeRemiseIsExternal ? 1 : 2;
    return 0;
}

void ListArtMatrix::ShowKindPicture()
{
    for (std::size_t i = 0; i < Image1.size(); ++i)
        Image1[i]->setVisible(int(i) == KindPictureIndex());
    Label3->setVisible(base_.kind.extended);
    Label5->setVisible(base_.kind.extended);
    Label3->raise();
    Label5->raise();
}

void ListArtMatrix::SetColumnHeadings()
{
    sheet::Sheet& sheet = F1BookART->sheet();
    for (int col = 1; col <= int(ArticleColumnHeadings.size()); ++col)
        sheet.setColHeading(col, Text(ArticleColumnHeadings[std::size_t(col - 1)]) + QLatin1Char('\n'));
    for (int col = FirstKeyColumn; col < FirstKeyColumn + SortKeyCount; ++col) {
        // The column of the active sort key gets its own heading and the other key columns the
        // alternative one. The headings therefore have to be set again after each change of
        // ActiveIndexArticles, as SizeColumns and SetSize do.
        const SortKeyInfo& key = SortKeyOf(col - FirstKeyColumn);
        sheet.setColHeading(col, Text(col - FirstKeyColumn == ActiveIndexArticles ? key.headingOwn : key.headingOther) +
                                     QLatin1Char('\n'));
    }
    // These headings depend on base_, so the call in Form_Load, made before the base is open,
    // cannot be the final one; SizeColumns repeats it after the opening.
    if (base_.kind.extended) {
        sheet.setColHeading(25, Text(7297) + QLatin1Char('\n'));
        sheet.setColHeading(26, Text(7298) + QLatin1Char('\n'));
        sheet.setColHeading(27, Text(1656) + QLatin1Char('\n'));
        for (int col = FirstExtendedColumn; col <= LastExtendedColumn; ++col)
            sheet.setColHeading(col, ExtendedFieldName(col) + QLatin1Char('\n'));
    }
    F1BookART->setHdrHeight(510);
    F1BookART->setHdrWidth(SharedModeEdit == EditMode ? 1000 : 500);
}

void ListArtMatrix::Form_Load()
{
    startup::Globals& g = startup::G();
    g.SheetCursorMode = false;
    Timer10->stop();
    IdleTicks = 0;
    // The setting is turned into a timer period and a number of ticks; the timer itself starts
    // only at the end of EmulateLoad, once a base is open.
    const IdleSchedule schedule = IdleScheduleFor(g.BaseWindowRefreshInterval);
    Timer10->setInterval(schedule.intervalMs);
    IdleTicksToAct = schedule.ticksToAct;
    SetToolState(QStringLiteral("ID_Ehance"), 0);
    SSActiveToolBars1->tool(QStringLiteral("ID_Ehance"))->setVisible(false);
    SSActiveToolBars1->tool(QStringLiteral("ID_Disconnected"))->setVisible(false);
    Disconnected = false;

    // The directory number selects the settings file together with the base name. A value out of
    // range is pulled in: 0 becomes 1 and 12 becomes 10.
    MyPathNum = std::clamp(int(g.DialogValue7), 1, 10);
    // The opener hands over the slot number through a global. It is taken once and reset to -1, so
    // that the next window cannot take the same slot by mistake.
    if (transfer::G().NextArticleWindowSlot >= 0)
        MyID = transfer::G().NextArticleWindowSlot;
    transfer::G().NextArticleWindowSlot = -1;
    ZeFullBaseName = transfer::G().BaseFileToOpen.trimmed();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const ViewSettings settings =
        ReadViewSettings(ViewSettingsPath(ZeFullBaseName, MyPathNum), ui::PixelsToTwipsX(screen.width()),
                         ui::PixelsToTwipsY(screen.height()));
    // The settings must be applied before EmulateLoad, because the rebuild it starts already uses
    // the sort key and the mode.
    ApplySettings(settings);
    selection_.clear();
    // While this is false, SizeColumns takes the article to look for from the dialog parameters
    // and not from the current row.
    loaded_ = false;
    SetColumnHeadings();
    SSPanel2->setText(Text(1498));
    // The panel covers the unfinished window with a message while the base is opened and the rows
    // are read.
    SSPanel2->setGeometry(rect());
    SSPanel2->show();
    SSPanel2->raise();

    EmulateLoad();
    // After a failed opening the panel stays in front, and the close that EmulateLoad has queued
    // ends the window.
    if (OpenFailed)
        return;
    LoadFilterHistory();
    Timer4->start();
    SSPanel2->hide();
    EnableInsertArticleTools();
    DeselectAllBmks();
    F1BookART_SelChange();
}

void ListArtMatrix::ApplySettings(const ViewSettings& settings)
{
    ActiveIndexArticles = settings.sortKey;
    // The stored key is kept apart from the active one, so that EmulateLoad can return to it after
    // a request has sorted by another.
    settingsKey_ = settings.sortKey;
    PatternField = ActiveIndexArticles;
    ApplyChoiceSettings(settings);
    // A restore takes over only the sort key and the choices; mode, tree and position stay as they
    // are.
    if (Restoring)
        return;
    SharedModeEdit = settings.mode;
    SetToolState(QStringLiteral("ID_Tree"), settings.treeShown ? 1 : 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int top = ui::TwipsToPixelsY(settings.top), left = ui::TwipsToPixelsX(settings.left);
    // A zero in either coordinate counts as no stored position, and the window is centred instead.
    if (settings.top == 0 || settings.left == 0) {
        move(screen.center() - QPoint(width() / 2, height() / 2));
        KeepOnScreen();
        return;
    }
    QPoint place(left, top);
    // Two windows of one stored position stand apart.
    const startup::Globals& g = startup::G();
    for (std::size_t slot = 0; slot < g.ArticleWindowInUse.size(); ++slot) {
        QWidget* other = g.ArticleWindows[slot].data();
        if (!g.ArticleWindowInUse[slot] || !other || other == this || int(slot) == MyID)
            continue;
        // Each axis is compared with the place as already moved. Another window further on in the
        // slots, standing at the shifted place, therefore moves it by another 250 twips.
        if (other->y() == place.y())
            place.ry() += ui::TwipsToPixelsY(250);
        if (other->x() == place.x())
            place.rx() += ui::TwipsToPixelsX(250);
    }
    move(place);
    KeepOnScreen();
}

void ListArtMatrix::KeepOnScreen()
{
    // The screen is the one under the window's centre. If the centre lies on none, for instance
    // after a monitor was removed, the primary screen is used.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    // The frame is the title bar and borders; resize() counts without them, while the position set
    // by move() includes them.
    const QSize frame = frameGeometry().size() - size();
    resize(std::min(width(), area.width() - frame.width()), std::min(height(), area.height() - frame.height()));
    // A window wider than the area (its least size) keeps its top left corner on it.
    const QSize whole = size() + frame;
    // On an area from 0 to 1919, a window 800 wide at x 1500 moves to 1120, so its right edge just
    // fits. One 2000 wide would land at -80, and the outer max brings it back to 0.
    move(std::max(area.left(), std::min(x(), area.right() + 1 - whole.width())),
         std::max(area.top(), std::min(y(), area.bottom() + 1 - whole.height())));
}

void ListArtMatrix::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The frame is known once the window is shown.
    if (!shrunk_)
        KeepOnScreen();
}

ViewSettings ListArtMatrix::CurrentSettings() const
{
    ViewSettings s;
    s.sortKey = ActiveIndexArticles;
    // A shrunk window stores the place it had at full size, so that it opens there next time and
    // not at its shrunk position.
    const QRect place = shrunk_ ? largeGeometry_ : geometry();
    s.top = ui::PixelsToTwipsY(place.y());
    s.left = ui::PixelsToTwipsX(place.x());
    s.mode = SharedModeEdit;
    s.treeShown = SSActiveToolBars1->tool(QStringLiteral("ID_Tree"))->state() == 1;
    s.virtualMode = Combo2->currentIndex();
    s.withDocuments = SSCheck3->isChecked();
    s.withWorkbooks = SSCheck1->isChecked();
    s.language = DescriptionLanguage;
    return s;
}

void ListArtMatrix::WriteViewSettings() const
{
    // Without a base name there is no settings file to write to.
    if (!ZeFullBaseName.isEmpty())
        articles::WriteViewSettings(ViewSettingsPath(ZeFullBaseName, MyPathNum), CurrentSettings());
}

void ListArtMatrix::EmulateLoad()
{
    ReinitTimer10();
    const QString path = ZeFullBaseName;
    // A path of 60 characters keeps its first 3 and last 47 with dots between, so both its start
    // and the file name can be read in the title.
    WindowCaptionText = Text(1210) + QLatin1Char(' ') +
                        (path.size() <= 50 ? path : path.left(3) + QStringLiteral("...") + path.right(47));
    OpenFailed = !OpenArticleBase(path, MyPathNum, base_);
    if (OpenFailed) {
        SSPanel2->setGeometry(rect());
        SSPanel2->show();
        SSPanel2->raise();
        // When Form_Load calls this, the constructor is still running. The zero timer leaves the
        // close to the event loop, after the window is complete.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (base_.accessRight == QLatin1String("RO"))
        WindowCaptionText += QLatin1Char(' ') + Text(498);
    else if (base_.accessRight == QLatin1String("RWEP"))
        WindowCaptionText += QLatin1Char(' ') + Text(509);
    ShowFamiliesTree();
    // The lock is read from the open base and only shown on the tool; SetToolState marks the
    // change as made by code.
    SetToolState(QStringLiteral("ID_LockBase"), articles::IsBaseLocked(base_.database) ? 1 : 0);
    ApplyBaseKindToChoices();
    ShowKindPicture();

    // A caller's filter request: "FILTER:" + L (description) or another letter (reference) + separator + pattern.
    startup::Globals& g = startup::G();
    ThePattern.clear();
    if (g.DialogParam9.startsWith(QLatin1String("FILTER:"))) {
        // In "FILTER:L|bolt" position 7 holds the letter and position 8 the separator, so the
        // pattern starts at 9. The parameter is cleared at once, so that SizeColumns does not see
        // it.
        ActiveIndexArticles = g.DialogParam9.mid(7, 1) == QLatin1String("L") ? KeyDescription : KeyReference;
        PatternField = ActiveIndexArticles;
        ThePattern = g.DialogParam9.mid(9).left(255).trimmed();
        g.DialogParam9.clear();
        // With this set, SizeColumns leaves the dialog parameters alone and does not let one of
        // their keys override the requested one.
        loaded_ = true;
    }
    SizeColumns();
    // A supplier base keeps the key a request chose only when asked to.
    if (base_.itsAWebDatabase && ActiveIndexArticles != settingsKey_ &&
        g.DialogParam10 != QLatin1String("KEEPREFERENCE") && g.DialogParam10 != QLatin1String("KEEPLABEL")) {
        // The second rebuild finds loaded_ set and takes its target from the current row, so the
        // article found by the first one is looked up again under the stored sort key.
        ActiveIndexArticles = settingsKey_;
        ThePattern.clear();
        SizeColumns();
    }
    Timer10->start();
}

void ListArtMatrix::SizeColumns()
{
    ReinitTimer10();
    // The controls stay disabled and Busy stays set until the rows, the layout and the current row
    // agree again. An early return added below would have to undo this.
    EnableDisable(false);
    startup::Globals& g = startup::G();
    ArticleKeys target;
    bool moveFirst = false;
    if (!loaded_) {
        target = {g.DialogParam3, g.DialogParam4, g.DialogParam5, g.DialogParam6, g.DialogParam7};
        // The first filled parameter decides the sort key: if only DialogParam5 is set, key 2
        // becomes active.
        for (int k = 0; k < SortKeyCount; ++k) {
            if (!target[std::size_t(k)].isEmpty()) {
                ActiveIndexArticles = k;
                break;
            }
        }
        // These bases are searched by reference alone. If a reference was given, it overrides the
        // key chosen by the loop, and the other keys are emptied so that they cannot spoil the
        // match.
        if ((base_.itsAWebDatabase || base_.articlesByReference) && !target[KeyReference].isEmpty()) {
            ActiveIndexArticles = KeyReference;
            target = {QString(), target[KeyReference], QString(), QString(), QString()};
        }
        // Both of these requests want the given article as the current row; in other cases the
        // first load starts from row 1.
        moveFirst = g.DialogParam9 != QLatin1String("FORRETRIEVING") &&
                    g.DialogParam9 != QLatin1String("FORRETRIEVINGANDIMPORT");
        loaded_ = true;
    } else {
        // The keys of the current row are saved before Build, which can replace the rows. With no
        // valid row the target stays blank and row 1 becomes current.
        const int row = F1BookART->Row();
        if (row >= 1 && row <= int(list_.rows().size()))
            target = list_.rows()[std::size_t(row - 1)].keys;
    }
    // Cleared only now, because the tests above still read it.
    g.DialogParam9.clear();

    // Build works from these five inputs, so they are all set before the call.
    list_.sortKey = ActiveIndexArticles;
    list_.pattern = ThePattern;
    list_.patternField = PatternField;
    list_.language = DescriptionLanguage;
    list_.editMode = SharedModeEdit == EditMode;
    const ArticleList::BuildResult built = list_.Build(target, moveFirst);
    // The pattern is read back, because Build drops one that matches nothing; the box and the next
    // rebuild must use what is really in force.
    ThePattern = list_.pattern;
    if (built.patternFoundNothing) {
        QString text = Text(1145) + QLatin1Char(' ') + built.droppedPattern + QLatin1Char(' ');
        if (!(PatternField == KeyUserField && base_.codeRemiseIsExternal))
            text += QLatin1Char(' ') + Text(SortKeyOf(ActiveIndexArticles).noMatchText);
        ui::MsgBox(text, ui::vbExclamation, Text(5239));
    }

    // The view: column widths for the key, the scroll range, the 50 rows.
    sheet::Sheet& sheet = F1BookART->sheet();
    sheet.setColWidth(QuantityColumn, QuantityColumn, 1000);
    // The widths follow the sort key: the first key column is widest when sorted by description,
    // and among the others only the active one gets 2395.
    sheet.setColWidth(FirstKeyColumn, FirstKeyColumn, ActiveIndexArticles == KeyDescription ? 4540 : 3405);
    for (int col = FirstKeyColumn + 1; col < FirstKeyColumn + SortKeyCount; ++col)
        sheet.setColWidth(col, col, col == ActiveIndexArticles + FirstKeyColumn ? 2395 : 1260);
    SetZeScroll();
    FillFivtyRows();
    SetColumnHeadings();
    // The no-filter entry is put at the top of the list when no pattern is in force, and only if
    // it is not there already, so repeated rebuilds do not pile it up.
    if (ThePattern.isEmpty() && (Combo1->count() == 0 || Combo1->itemText(0) != Text(6342)))
        Combo1->insertItem(0, Text(6342));
    Combo1->setEditText(ThePattern);

    int row = 1;
    // FindRow counts from 1 and gives 0 for an article that is not among the rows; the first row
    // then stays current.
    if (!moveFirst && !IsBlankKeys(target)) {
        if (const int found = list_.FindRow(target))
            row = found;
    }
    MoveCurrentRow(row);
    Command2->setText(Text(SortKeyOf(ActiveIndexArticles).buttonCaption));
    SetSize();
    EnableDisable(true);
    F1BookART_SelChange();
    // The focus comes last, since a disabled sheet cannot take it; EnableDisable(true) must have
    // run before.
    GiveFocusToSSSheet();
}

void ListArtMatrix::SetZeScroll()
{
    const int range = list_.ScrollRange();
    // Turns a position in percent into a scroll value: a range of 250 gives 2.5, so a record at 40
    // percent puts the thumb at 100.
    recordsPerPercent_ = range / 100.0;
    {
        // With the signals blocked, the new range and the return to 0 do not start
        // VScroll1_Change, which is meant for the user's scrolling.
        const QSignalBlocker quiet(VScroll1);
        VScroll1->setRange(0, range);
        VScroll1->setSingleStep(1);
        VScroll1->setPageStep(10);
        VScroll1->setValue(0);
    }
    lastScrollValue_ = 0;
}

void ListArtMatrix::FillFivtyRows()
{
    ReinitTimer10();
    // The list reads its rows first, as the painting and the search box both take their texts from
    // them.
    list_.Fill();
    PaintRows();
    HideMarkedColumns();
    ShowKeyInSearchBox();
}

// Writes the rows of the view: keys, selection marks, colours, and in edit
// mode the further fields.
void ListArtMatrix::PaintRows()
{
    sheet::Sheet& sheet = F1BookART->sheet();
    // The old repaint state is restored at the end, so a caller that has switched painting off
    // keeps it off.
    const bool repaint = F1BookART->Repaint();
    F1BookART->setRepaint(false);
    // Protection is lifted while the cells are written and set again at the end according to the
    // mode.
    sheet.setProtected(false);
    // Outside edit mode this list is empty, so the loops over it do nothing and the recordset is
    // not moved.
    const std::vector<EditColumn> editColumns =
        SharedModeEdit == EditMode ? EditColumnsOf(base_) : std::vector<EditColumn>();
    sheet.clear({1, 1, ArticleList::ViewRows, LastExtendedColumn});
    // The colours are laid one over the other: row colour, key column, selected rows and last the
    // locked columns. A selected row thus covers the key column, but a locked column keeps its own
    // colour even there.
    sheet.modifyFormat({1, 1, ArticleList::ViewRows, LastPaintedColumn},
                       [](sheet::CellFormat& f) { f.fill = SolidArticleFill(RowColor); });
    sheet.modifyFormat({1, QuantityColumn, ArticleList::ViewRows, QuantityColumn},
                       [](sheet::CellFormat& f) { f.alignment.horizontal = sheet::HAlign::Center; });
    const int keyColumn = ActiveIndexArticles + FirstKeyColumn;
    sheet.modifyFormat({1, keyColumn, ArticleList::ViewRows, keyColumn},
                       [](sheet::CellFormat& f) { f.fill = SolidArticleFill(SortKeyColumnColor); });
    const std::vector<ViewRow>& rows = list_.rows();
    for (int r = 1; r <= int(rows.size()); ++r) {
        const ViewRow& row = rows[std::size_t(r - 1)];
        for (int k = 0; k < SortKeyCount; ++k)
            sheet.setText(r, FirstKeyColumn + k, row.keys[std::size_t(k)]);
        // Selected articles are recognised by bookmark, not by row number, so they keep their mark
        // and quantity when they appear in another row.
        const int selected = selection_.find(row.bookmark);
        if (selected >= 0) {
            sheet.modifyFormat({r, 1, r, LastPaintedColumn},
                               [](sheet::CellFormat& f) { f.fill = SolidArticleFill(SelectionColor); });
            sheet.setText(r, QuantityColumn, selection_.entry(selected).quantity);
        }
        // Setting the bookmark moves the current record, so after painting in edit mode the
        // recordset must be positioned again before fields are read, as F1BookART_SelChange does.
        // A record that cannot be reached leaves its further cells empty.
        if (!editColumns.empty() && dao::ErrorNumberOf([&] { list_.recordset().setBookmark(row.bookmark); }) == 0) {
            for (const EditColumn& c : editColumns) {
                const QVariant value = list_.Field(c.field);
                if (c.text)
                    sheet.setText(r, c.column, value.toString());
                else
                    sheet.setNumber(r, c.column, value.toDouble());
            }
        }
    }
    for (const EditColumn& c : editColumns) {
        if (*c.numberFormat)
            sheet.setNumberFormat({1, c.column, ArticleList::ViewRows, c.column}, QString::fromLatin1(c.numberFormat));
    }
    if (SharedModeEdit == EditMode) {
        for (const int col : LockedColumnsOf(base_))
            sheet.modifyFormat({1, col, ArticleList::ViewRows, col},
                               [](sheet::CellFormat& f) { f.fill = SolidArticleFill(LockedColumnColor); });
    }
    // An empty list still leaves one row, so that the sheet has a cell to be current;
    // MoveCurrentRow uses the same minimum.
    sheet.setRowCount(std::max(1, int(rows.size())));
    // Only edit mode saves rows from the sheet; its cells are locked in the other modes.
    sheet.setProtected(SharedModeEdit != EditMode);
    F1BookART->setRepaint(repaint);
    ShowArticleQuantityPanel(*F1BookART, SharedModeEdit == ReducedMode);
}

void ListArtMatrix::MoveCurrentRow(int row)
{
    const int last = std::max(1, int(list_.rows().size()));
    // A row outside the list is pulled to the nearest existing one, and to row 1 when the list is
    // empty.
    F1BookART->setRow(std::clamp(row, 1, last));
    F1BookART->setCol(ActiveIndexArticles + FirstKeyColumn);
    F1BookART->ShowActiveCell();
    // The quantity column stays in sight outside edit mode.
    if (SharedModeEdit == BrowseMode)
        F1BookART->sheet().setTopLeft(F1BookART->TopRow(), QuantityColumn);
}

void ListArtMatrix::ShowSortKeyColumn()
{
    F1BookART->setCol(ActiveIndexArticles + FirstKeyColumn);
}

void ListArtMatrix::RefreshTheScreen(bool forAdding)
{
    // A list made by a query is built again from the start, which also reads the current row's
    // keys and looks that article up.
    if (list_.isQuery())
        SizeColumns();
    if (Disconnected)
        return;
    if (SharedModeEdit == EditMode || forAdding) {
        ReinitTimer10();
        const int row = F1BookART->Row();
        // The row's distance from the top is kept so that the article stays at the same height:
        // row 30 under top row 21 gives 9, and found again in row 12 the sheet starts at row 3.
        // The smallest top row is 1.
        const int fromTop = row - F1BookART->TopRow();
        // The keys are saved before the refill, because row numbers may mean other articles
        // afterwards.
        const ArticleKeys keys = CurrentRowKeys();
        list_.Position(1);
        FillFivtyRows();
        // Blank keys are not searched for, and an article no longer among the rows leaves the
        // current row as it is.
        if (const int found = IsBlankKeys(keys) ? 0 : list_.FindRow(keys)) {
            MoveCurrentRow(found);
            F1BookART->sheet().setTopLeft(std::max(1, found - fromTop), F1BookART->LeftCol());
        }
    }
    F1BookART_SelChange();
}

bool ListArtMatrix::PositionRecordset()
{
    ReinitTimer10();
    // False means that the current row has no record to stand on; callers must then not read any
    // fields.
    return list_.Position(F1BookART->Row());
}

void ListArtMatrix::ShowKeyInSearchBox()
{
    // While the user is typing, the box is left alone, otherwise the search would overwrite its
    // own input.
    if (searchBoxTyping_)
        return;
    // setText raises textChanged at once, so the flag has to be up around it for Text1_Change to
    // tell this change from typing.
    searchBoxSetByCode_ = true;
    const int row = F1BookART->Row();
    const auto& rows = list_.rows();
    Text1->setText(row >= 1 && row <= int(rows.size())
                       ? rows[std::size_t(row - 1)].keys[std::size_t(ActiveIndexArticles)]
                       : QString());
    Text1->selectAll();
    searchBoxSetByCode_ = false;
}

void ListArtMatrix::F1BookART_SelChange()
{
    // Selection events can arrive while the window is still loading or after the base is closed;
    // there is nothing to show then.
    if (!base_.isOpen())
        return;
    EnableColumnNameTools();
    // A document open for another article goes back into it (edit mode) and closes.
    StoreArticleDocument();
    const int row = F1BookART->Row();
    // A quantity entry belongs to one row and ends when the selection leaves it.
    if (QuantityEntryRow != row)
        QuantityEntryRow = 0;
    // From here on everything reads the current record. If the row has none, the totals show a
    // message and the rest of the panel is not refreshed.
    if (!PositionRecordset()) {
        for (QLabel* label : ShowTotal)
            label->setText(Text(2440));
        return;
    }
    // The scroll bar follows the current record without moving the rows.
    {
        const QSignalBlocker quiet(VScroll1);
        VScroll1->setValue(int(std::lround(list_.CurrentPercent() * recordsPerPercent_)));
    }
    ShowArticleInfoLines();
    ShowPricesAndDiscount();
    Timer3->start();
    ShowKeyInSearchBox();
    ShowArticleQuantityPanel(*F1BookART, SharedModeEdit == ReducedMode);
}

QString ListArtMatrix::PriceText(double value) const
{
    const QVariant currency = list_.Field(QStringLiteral("Currencies"));
    const QString amount = ArticleNumberText(value, 2);
    // The record's currency is either text to show as it is or a number shown with two digits:
    // 12.5 in currency 3 gives "12,50 [03]" where the comma is the separator.
    if (base_.directCurrencyData)
        return amount + QLatin1Char(' ') + currency.toString();
    return amount + QStringLiteral(" [") + QStringLiteral("%1").arg(currency.toInt(), 2, 10, QLatin1Char('0')) +
           QLatin1Char(']');
}

QString ListArtMatrix::TimeAndKindText(double time) const
{
    // A time of 1.5 with kind 7 gives "1,5000 - [07] " with a comma as separator.
    return ArticleNumberText(time, 4) + QStringLiteral(" - [") +
           QStringLiteral("%1").arg(list_.Field(QStringLiteral("KindOfWork")).toInt(), 2, 10, QLatin1Char('0')) +
           QStringLiteral("] ");
}

void ListArtMatrix::ShowArticleInfoLines()
{
    const auto field = [&](const char* name) { return list_.Field(QString::fromLatin1(name)); };
    // The index of each value must match the caption order in BuildDetailsPanel, which sets the
    // captions once. The record must already be positioned, as F1BookART_SelChange does.
    ShowInfo[0]->setText(list_.Field(0).toString());
    ShowInfo[1]->setText(field("Reference").toString());
    ShowInfo[2]->setText(field("Familly").toString());
    // A price book shows a second price with its currency in this place, where other bases show
    // their user-defined field.
    ShowInfo[3]->setText(base_.kind.priceBook ? ArticleNumberText(field("ZizaZuvoPrice"), 2) + QLatin1Char(' ') +
                                                    field("Currencies").toString()
                                              : field("UserDefinedField").toString());
    ShowInfo[4]->setText(field("Supplier").toString());
    ShowInfo[5]->setText(field("Unit").toString());
    ShowInfo[6]->setText(TimeAndKindText(field("WorkTime").toDouble()));
    ShowInfo[7]->setText(QStringLiteral("[%1]").arg(field("SupplyKind").toInt(), 2, 10, QLatin1Char('0')));
    ShowInfo[8]->setText(field("LastUserInformation").toString());
}

void ListArtMatrix::ShowPricesAndDiscount()
{
    // Price and rate come from the article's own record first; a price book, or a base without an
    // open discount base, keeps both.
    double price = list_.Field(QStringLiteral("HardPrice")).toDouble();
    double rate = list_.Field(QStringLiteral("PriceOff")).toDouble();
    QString message;
    if (!base_.kind.priceBook && base_.discountBaseOpen) {
        // The article's own rate is dropped once a discount base is open, so a missing family or
        // discount counts as 0 percent and the net price equals the gross one.
        rate = 0;
        const QString family = list_.Field(QStringLiteral("Familly")).toString();
        if (family.trimmed().isEmpty()) {
            message = Text(5248);
        } else {
            bool found = false;
            // An error during the search leaves found false, so it is shown in the same way as a
            // family that does not exist.
            dao::ErrorNumberOf([&] {
                base_.discountRecordset.Seek(u"=", {base_.codeFab, family});
                found = !base_.discountRecordset.NoMatch();
            });
            if (!found) {
                message = Text(1591);
            } else {
                bool invalid = false, noValue = false, contextApplies = false;
                double contextPrice = 0;
                // The lookup gets the discount recordset standing on the record that Seek has just
                // found, so it must not run before a successful search. It can also return a price
                // that replaces the article's own.
                rate = discounts::FindArticleDiscount(base_.contextRebatesRecordset, base_.discountRecordset, invalid,
                                                      noValue, contextApplies, contextPrice);
                if (noValue)
                    message = Text(5042);
                else if (invalid)
                    message = Text(2498);
                if (contextApplies)
                    price = contextPrice;
            }
        }
    }
    ShowTotal[0]->setText(PriceText(price));
    // A message takes the place of the percentage and turns red; the style is set each time, so
    // the next article without a message gets the normal look back.
    ShowTotal[1]->setText(message.isEmpty() ? ArticleNumberText(rate, 3) + QStringLiteral(" %") : message);
    ShowTotal[1]->setStyleSheet(message.isEmpty() ? ValueStyle : QStringLiteral("color: red; font-weight: bold"));
    // A price of 200 with a rate of 15 gives 170.
    ShowTotal[2]->setText(PriceText(price * (1 - rate / 100)));
    const QVariant forced = base_.kind.forcedPrice ? list_.Field(QStringLiteral("SellingPriceForced")) : QVariant();
    if (forced.isValid() && forced.toDouble() != 0) {
        // A stored -1 is shown as a price of 0, because a stored 0 means that no price is forced.
        // In that case the line shows the base date, and its caption is changed to suit.
        ShowTotal[3]->setText(PriceText(forced.toDouble() == -1 ? 0 : forced.toDouble()));
        Info[3]->setText(Text(5457));
    } else {
        ShowTotal[3]->setText(ArticleDateText(list_.Field(QStringLiteral("BaseDate"))));
        Info[3]->setText(Text(1921));
    }
    ShowTotal[4]->setText(ArticleDateText(list_.Field(QStringLiteral("AlterDate"))));
}

void ListArtMatrix::SetSize()
{
    // Marks the tool changes below as made by code; it stays set through the nested SetToolState
    // calls, which put back the value they found.
    AvoidRecursivity = true;
    sheet::Sheet& sheet = F1BookART->sheet();
    const int keyColumn = ActiveIndexArticles + FirstKeyColumn;
    // All columns are hidden first and each mode then shows its own, so nothing is left over from
    // the mode before.
    sheet.setColHidden(1, LastExtendedColumn, true);
    int lastColumn = FirstKeyColumn + SortKeyCount - 1;
    if (SharedModeEdit == ReducedMode) {
        sheet.setColHidden(keyColumn, keyColumn, false);
    } else {
        sheet.setColHidden(QuantityColumn, lastColumn, false);
        if (SharedModeEdit == EditMode) {
            sheet.setColHidden(QuantityColumn, QuantityColumn, true);
            // The last shown column grows with the edit columns, since the column count set below
            // would otherwise cut them off.
            for (const EditColumn& c : EditColumnsOf(base_)) {
                sheet.setColHidden(c.column, c.column, false);
                lastColumn = std::max(lastColumn, c.column);
            }
            if (base_.kind.extended)
                ShowExtendedColumns();
        }
    }
    sheet.setColCount(lastColumn);
    Frame1->setVisible(SharedModeEdit != ReducedMode);
    // The families tree beside the sheet: browse mode, a base with a tree, the tool down.
    toolbar::Tool* tree = SSActiveToolBars1->tool(QStringLiteral("ID_Tree"));
    // The tree belongs to browse mode only. In the other modes its tool is also let up, so the
    // settings written at the end of this method record the tree as not shown.
    tree->setEnabled(SharedModeEdit == BrowseMode);
    const bool treeShown = tree->enabled() && tree->state() == 1 && HasFamiliesTree();
    if (!treeShown)
        SetToolState(QStringLiteral("ID_Tree"), 0);
    TreeView1->setVisible(treeShown);
    toolbar::Tool* editTree = SSActiveToolBars1->tool(QStringLiteral("ID_EditTree"));
    editTree->setVisible(SharedModeEdit != ReducedMode);
    // A tree taken from the supplier's discount families cannot be edited here, only one from the
    // base's own table.
    editTree->setEnabled(treeShown && !TreeFromDiscountFamilies());
    Combo1->setVisible(SharedModeEdit != ReducedMode);
    Command2->setVisible(SharedModeEdit != ReducedMode);
    // The window is resized only when the mode, the tree or, in reduced mode, the key column has
    // changed. A size the user has chosen therefore survives a new filter or a refresh.
    const std::tuple<int, bool, int> sizing{SharedModeEdit, treeShown, SharedModeEdit == ReducedMode ? keyColumn : 0};
    if (!shrunk_ && sizing != sizedFor_) {
        sizedFor_ = sizing;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        switch (SharedModeEdit) {
        case EditMode:
            setGeometry(screen.adjusted(ui::TwipsToPixelsX(100), ui::TwipsToPixelsY(400), -ui::TwipsToPixelsX(100),
                                        -ui::TwipsToPixelsY(400)));
            break;
        case ReducedMode:
            // The reduced window shows just the key column, so its width follows that column's
            // width.
            resize(ui::TwipsToPixelsX(sheet.colWidthSetting(keyColumn) + 535), ui::TwipsToPixelsY(5750));
            break;
        default: resize(ui::TwipsToPixelsX(treeShown ? 15015 : 11015), ui::TwipsToPixelsY(7180)); break;
        }
        KeepOnScreen();
    }
    SetToolState(QStringLiteral("ID_Reduced"), SharedModeEdit == ReducedMode ? 1 : 0);
    SetToolState(QStringLiteral("ID_Large"), SharedModeEdit == BrowseMode ? 1 : 0);
    SetToolState(QStringLiteral("ID_EditMode"), SharedModeEdit == EditMode ? 1 : 0);
    // The tool of the current mode is down and disabled, so a click cannot let it up and leave no
    // mode chosen.
    SSActiveToolBars1->tool(QStringLiteral("ID_Reduced"))->setEnabled(SharedModeEdit != ReducedMode);
    SSActiveToolBars1->tool(QStringLiteral("ID_Large"))->setEnabled(SharedModeEdit != BrowseMode);
    SSActiveToolBars1->tool(QStringLiteral("ID_EditMode"))->setEnabled(SharedModeEdit != EditMode);
    toolbar::Tool* lock = SSActiveToolBars1->tool(QStringLiteral("ID_LockBase"));
    lock->setVisible(SharedModeEdit != ReducedMode);
    // Locking is offered in edit mode only, and never for price books or virtual bases.
    lock->setEnabled(SharedModeEdit == EditMode && !base_.kind.priceBook && !base_.kind.virtualBase);
    SSActiveToolBars1->tool(QStringLiteral("ID_Reduce"))->setVisible(!shrunk_);
    ShowEditTools();
    ShowCatalogTool();
    setWindowTitle(SharedModeEdit == ReducedMode || shrunk_ ? startup::GetFileNamePart(ZeFullBaseName)
                                                            : WindowCaptionText);
    ShowChoicesForMode();
    SetColumnHeadings();
    EnableInsertArticleTools();
    AvoidRecursivity = false;
    // Every new layout is saved at once, so the settings do not depend on an orderly close.
    WriteViewSettings();
}

void ListArtMatrix::SetToolState(const QString& id, int state)
{
    // The former value is put back instead of false, so a call from within SetSize does not end
    // the marking there too early.
    const bool avoiding = std::exchange(AvoidRecursivity, true);
    if (toolbar::Tool* tool = SSActiveToolBars1->tool(id))
        tool->setState(state);
    AvoidRecursivity = avoiding;
}

void ListArtMatrix::EnableControls(bool enable, bool toolbarToo)
{
    F1BookART->setEnabled(enable);
    VScroll1->setEnabled(enable);
    Text1->setEnabled(enable);
    Combo1->setEnabled(enable);
    Command2->setEnabled(enable);
    Frame1->setEnabled(enable);
    SSActiveToolBars1->setEnabled(toolbarToo);
}

void ListArtMatrix::EnableDisable(bool enable)
{
    ReinitTimer10();
    // Busy makes closeEvent refuse to close, which matters because the message box in SizeColumns
    // lets events through. Calls are not counted: a single enabling call ends the state, however
    // many disabled it.
    Busy = !enable;
    EnableControls(enable, enable);
    EnableChoices(enable);
}

void ListArtMatrix::GiveFocusToSSSheet()
{
    ReinitTimer10();
    const int last = std::max(1, int(list_.rows().size()));
    // After a rebuild the list may be shorter than before, so the current row is brought back to
    // its last row.
    if (F1BookART->Row() > last)
        F1BookART->setRow(last);
    F1BookART->setFocus();
    // Outside edit mode the cursor returns to the key column; in edit mode it stays in the cell
    // being worked on.
    if (SharedModeEdit != EditMode)
        F1BookART->setCol(ActiveIndexArticles + FirstKeyColumn);
}

void ListArtMatrix::CloseBase()
{
    // The list lets go of its recordset before the base it comes from is closed.
    list_.recordset() = dao::Recordset();
    base_.close();
}

// The extended columns the base's display flags hide in edit mode.
void ListArtMatrix::ShowExtendedColumns()
{
    sheet::Sheet& sheet = F1BookART->sheet();
    const ExtendedColumns& extended = base_.extended;
    // The flags say what to show, so they are negated for a call that says what to hide.
    sheet.setColHidden(25, 25, !extended.showCoeffColumn25);
    sheet.setColHidden(26, 26, !extended.showCoeffColumn26);
    for (int col = FirstExtendedColumn; col <= 92; ++col) {
        const QString& name = extended.names[std::size_t(col)];
        const bool numeric = col <= 87;
        // Columns up to 87 are numeric fields, those from 88 to 92 languages. An empty name or one
        // that still begins with the default wording counts as unnamed: "Language 3" in column 88
        // is hidden if hideUnnamedLanguages is set, a column given another name stays visible.
        const bool unnamed =
            name.isEmpty() || name.startsWith(numeric ? QLatin1String("Numeric Field") : QLatin1String("Language"));
        sheet.setColHidden(col, col,
                           unnamed && (numeric ? extended.hideUnnamedNumericFields : extended.hideUnnamedLanguages));
    }
}

QString ListArtMatrix::ExtendedFieldName(int column) const
{
    // Columns outside the extended range give an empty text, so the names array is not read beyond
    // the range.
    return column >= FirstExtendedColumn && column <= LastExtendedColumn ? base_.extended.names[std::size_t(column)]
                                                                         : QString();
}

bool ListArtMatrix::IsBaseLocked() const
{
    return articles::IsBaseLocked(base_.database);
}

dao::Recordset ListArtMatrix::ArticleRecordset() const
{
    // ArticleList hands out its recordset for changing too, as CloseBase does, so a const method
    // needs the cast to reach it.
    return const_cast<ArticleList&>(list_).recordset();
}

void ListArtMatrix::CloseArticleWindow()
{
    // Without clearing Busy first, closeEvent would ignore the request.
    Busy = false;
    close();
}

void ListArtMatrix::closeEvent(QCloseEvent* event)
{
    if (Busy) {
        event->ignore();
        return;
    }
    // The repeating timers stop before the base is closed, so that no later tick works on it.
    Timer10->stop();
    Timer8->stop();
    startup::G().SheetCursorMode = false;
    startup::G().DialogParam9.clear();
    // If the base could not be opened, the stored settings are left as they were.
    if (!OpenFailed)
        WriteViewSettings();
    // An open document may have to go back into its article, so this has to happen while the base
    // is still open.
    StoreArticleDocument();
    CloseBase();
    // The slot is released only if it still holds this window, so a slot meanwhile given to
    // another window is not taken from it.
    if (MyID >= 0 && MyID < int(startup::G().ArticleWindowInUse.size()) &&
        startup::G().ArticleWindows[std::size_t(MyID)] == this)
        startup::ReleaseArticleListSlot(MyID);
    // With -1 a second close event finds no slot to release.
    MyID = -1;
    event->accept();
}

ArticleKeys ListArtMatrix::CurrentRowKeys() const
{
    const int row = F1BookART->Row();
    const auto& rows = list_.rows();
    // Without a valid current row the keys are all empty, which RefreshTheScreen recognises
    // through IsBlankKeys.
    return row >= 1 && row <= int(rows.size()) ? rows[std::size_t(row - 1)].keys : ArticleKeys();
}

} // namespace articles
