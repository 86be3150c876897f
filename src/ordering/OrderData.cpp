/*
 * Builds the ordering database behind a progress display, then lets the user sort, group and
 * export its lines. The constructor shows just the progress frame and starts Timer1, whose single
 * tick runs OrderingBuild and then either closes the window or opens the grid. Afterwards
 * Combo_Click replaces lines_ with another order, GroupLevelOne fills groups_ and ShowLinesAgain
 * returns to the lines; each ends in SizeColumns, which shows the vector DetailView points to.
 * Until BuildFinished is set, closing, sorting and grouping have no effect, since the build lets
 * events through while it runs.
 */
#include "ordering/OrderData.h"

#include "database/DirectoryFiles.h"
#include "ordering/OrderExport.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ordering {

using startup::Text;

namespace {

enum OrderDataText {
    WindowCaptionText = 3580,
    PrintText = 285,
    LinesText = 207,
    CloseText = 445,
    ExportText = 241,
    ProgressCaptionText = 2697,
    ProgressDetailText = 5283,
    ProgressStageText = 5357,
    StartingText = 5284,
    NothingFoundText = 3804,
    GroupDetailsQuestionText = 8008,
    GroupDetailsTitleText = 8009,
    GroupingFailedText = 4267,
    GroupingFailedEndText = 6665,
    SortFailedText = 9897,
};

constexpr int WindowWidth = 9270, WindowHeight = 6195;     // twips
constexpr int MinimumWidth = 3090, MinimumHeight = 2065;   // twips
// Margins of the window after the build, used by PlaceBuiltWindow.
constexpr int BuiltTop = 400, BuiltLeft = 100;             // twips
constexpr int BuiltWidthLess = 200, BuiltHeightLess = 1000; // twips
constexpr int BuildDelay = 250;                            // ms
// Number 3 is missing, so Button[3] stays null and a loop over the whole array has to test for it.
constexpr int ButtonOrder[] = {2, 4, 5, 0, 1};              // left to right

QString TemporaryTemplate()
{
    // A configured folder is used as it stands and must end in a separator. QTemporaryDir replaces
    // the XXXXXX with characters that make the name unique, so two windows do not share a
    // database.
    const QString folder = startup::G().TempFolder;
    return (folder.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : folder) + QStringLiteral("ordering-XXXXXX");
}

} // namespace

OrderData::OrderData(QStringList files, OrderMode mode, OrderingContext context, QWidget* parent)
    : QDialog(parent), folder_(TemporaryTemplate()), files_(std::move(files)), mode_(mode),
      context_(std::move(context)), model_(std::make_unique<OrderGridModel>())
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(ui::TwipsToPixelsX(MinimumWidth), ui::TwipsToPixelsY(MinimumHeight));

    SSFrame1 = new QGroupBox(this);
    Label1 = new QLabel(SSFrame1);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = new QLabel(SSFrame1);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setForegroundRole(QPalette::Highlight);
    Label2->setWordWrap(true);
    auto* progress = new QVBoxLayout(SSFrame1);
    progress->addWidget(Label2);
    progress->addWidget(Label1);

    TDBGrid1 = new QTableView(this);
    // The view does not take ownership; model_ keeps the model and the window frees it.
    TDBGrid1->setModel(model_.get());
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1->verticalHeader()->setDefaultSectionSize(TDBGrid1->fontMetrics().height() + 6);
    TDBGrid1->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    Combo = new QComboBox(this);
    auto* buttons = new QHBoxLayout;
    for (const int index : ButtonOrder) {
        Button[std::size_t(index)] = new QPushButton(this);
        buttons->addWidget(Button[std::size_t(index)]);
        connect(Button[std::size_t(index)], &QPushButton::clicked, this, [this, index] { Button_Click(index); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSFrame1, 1);
    layout->addWidget(TDBGrid1, 1);
    layout->addWidget(Combo);
    layout->addLayout(buttons);

    SetOrderCaptions();
    resize(ui::TwipsToPixelsX(WindowWidth), ui::TwipsToPixelsY(WindowHeight));
    // Must follow SetOrderCaptions, which puts a different text in Label2.
    Label2->setText(Text(StartingText));
    TDBGrid1->hide();
    Combo->setEnabled(false);
    for (QPushButton* button : Button)
        if (button)
            button->setEnabled(false);
    for (int entry = 0; entry < SortOrderCount; ++entry)
        Combo->addItem(SortOrderText(entry, context_.userCaption));
    Combo->setCurrentIndex(0);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // Combo_Click can put the old entry back without calling itself.
    connect(Combo, &QComboBox::activated, this, &OrderData::Combo_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(BuildDelay);
    connect(Timer1, &QTimer::timeout, this, &OrderData::Timer1_Timer);
    // The delay returns control to the event loop, so the window can appear before the build
    // occupies the thread.
    Timer1->start();
}

OrderData::~OrderData()
{
    // The database goes before the workspace it was opened from, and both before folder_ deletes
    // the files. ErrorNumberOf turns a failure into a number, dropped here, so that a close that
    // fails, as it may after a build that opened nothing, does not throw from the destructor.
    dao::ErrorNumberOf([&] { OrderDatabase.Close(); });
    dao::ErrorNumberOf([&] { OrderSpace.Close(); });
}

void OrderData::SetOrderCaptions()
{
    setWindowTitle(Text(WindowCaptionText));
    Button[5]->setText(Text(PrintText));
    Button[4]->setText(Text(LinesText));
    // This caption depends on the sort order; Combo_Click sets it again for each new one.
    Button[2]->setText(GroupButtonCaption(0, context_.userCaption));
    Button[1]->setText(Text(CloseText));
    Button[0]->setText(Text(ExportText));
    SSFrame1->setTitle(Text(ProgressCaptionText));
    Label2->setText(Text(ProgressDetailText));
    Label1->setText(Text(ProgressStageText));
}

int OrderData::SortEntry() const
{
    return shownEntry_;
}

QString OrderData::DatabasePath() const
{
    return folder_.path() + QLatin1Char('/') + OrderingDatabaseName;
}

void OrderData::Timer1_Timer()
{
    // The progress callbacks process events, so a running timer would tick again and start a
    // second build inside this one.
    Timer1->stop();
    // Makes a callback that writes to one label and processes events, so the text is painted while
    // the build holds the thread. Clicks get through as well, hence the BuildFinished checks.
    const auto show = [](QLabel* label) {
        return [label](const QString& text) {
            label->setText(text);
            QCoreApplication::processEvents();
        };
    };
    OrderingBuild build(folder_.path() + QLatin1Char('/'), mode_, ActiveKindTexts(), {show(Label1), show(Label2)});
    const BuildOutcome outcome = build.Run(files_);
    // Set for a failed build too: reject() below does nothing before this.
    BuildFinished = true;
    PlaceBuiltWindow();
    if (outcome == BuildOutcome::NothingFound)
        ui::MsgBox(Text(NothingFoundText), ui::vbExclamation);
    if (outcome != BuildOutcome::Built) {
        reject();
        return;
    }
    SSFrame1->hide();
    TDBGrid1->show();
    EnableGrid(false);
    OpenOrderGrid();
}

void OrderData::PlaceBuiltWindow()
{
    // Based on the whole screen, not the part left free by task bars. With the screen's origin at
    // 0,0, a left edge of 100 and a width 200 less leave 100 twips on both sides; a top of 400 and
    // a height 1000 less leave 600 below.
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    setGeometry(ui::TwipsToPixelsX(BuiltLeft), ui::TwipsToPixelsY(BuiltTop),
                screen.width() - ui::TwipsToPixelsX(BuiltWidthLess),
                screen.height() - ui::TwipsToPixelsY(BuiltHeightLess));
}

void OrderData::EnableGrid(bool grouped)
{
    // Sorting is locked while groups are shown, so lines_, the sort entry and the groups keep
    // belonging together. Export, print and close work in both views.
    Combo->setEnabled(!grouped);
    Button[2]->setEnabled(!grouped);
    Button[4]->setEnabled(grouped);
    for (const int index : {0, 1, 5})
        Button[std::size_t(index)]->setEnabled(true);
}

void OrderData::OpenOrderGrid()
{
    OrderSpace = dao::DBEngine::CreateWorkspace(QStringLiteral("OrderData"));
    OrderDatabase = OrderSpace.OpenDatabase(DatabasePath());
    // Order 0 matches the initial shownEntry_ and the entry preselected in Combo.
    lines_ = ReadOrdered(OrderDatabase, LinesTable, QLatin1String(SortOrderAt(0).index));
    DetailView = true;
    SizeColumns();
}

void OrderData::SizeColumns()
{
    GridContext context{context_.userCaption, context_.masterMoney, DetailView, GroupDetailColumns};
    // The model is handed the address of lines_ or groups_, so callers first fill the vector and
    // set DetailView, then call this.
    model_->show(&ShownRows(), GridColumns(SortEntry(), context));
    const std::vector<GridColumn>& columns = model_->columns();
    for (int c = 0; c < int(columns.size()); ++c) {
        // Hidden columns remain in the model's list; the export leaves them out by the same flag.
        TDBGrid1->setColumnHidden(c, !columns[std::size_t(c)].visible);
        TDBGrid1->setColumnWidth(c, ui::TwipsToPixelsX(columns[std::size_t(c)].width));
    }
}

void OrderData::Combo_Click(int entry)
{
    if (!BuildFinished || entry < 0 || entry >= SortOrderCount)
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // Read into a separate vector, so that a failure leaves lines_ and the grid untouched and just
    // the combo box has to be put back.
    std::vector<OrderRow> sorted;
    const int failure = dao::ErrorNumberOf([&] {
        // The index has to exist first, because ReadOrdered reads the table through it.
        EnsureSortIndex(OrderDatabase, entry);
        sorted = ReadOrdered(OrderDatabase, LinesTable, QLatin1String(SortOrderAt(entry).index));
    });
    ui::SetMousePointer(ui::MousePointer::Default);
    if (failure != 0) {
        ui::MsgBox(Text(SortFailedText) + QString::number(failure), ui::vbExclamation);
        Combo->setCurrentIndex(shownEntry_);
        return;
    }
    // SizeColumns asks SortEntry() for the columns, so the new entry must be stored before that
    // call.
    shownEntry_ = entry;
    lines_ = std::move(sorted);
    Button[2]->setText(GroupButtonCaption(entry, context_.userCaption));
    SizeColumns();
    TDBGrid1->scrollToTop();
    TDBGrid1->setFocus();
}

void OrderData::GroupLevelOne()
{
    if (!BuildFinished)
        return;
    GroupDetailColumns = false;
    const SortOrder& order = SortOrderAt(SortEntry());
    const QString table = QLatin1String(order.groupTable);
    const int failure = dao::ErrorNumberOf([&] {
        // Each group table is filled at its first use. Later calls find records in it and go
        // straight to reading.
        if (OrderDatabase.TableDefs()[table].RecordCount() == 0) {
            ui::SetMousePointer(ui::MousePointer::Hourglass);
            OrderSpace.BeginTrans();
            try {
                WriteGroups(OrderDatabase, table, GroupLines(lines_, order.first));
            } catch (const dao::Error&) {
                // The rollback leaves the table empty, so the next attempt writes it again instead
                // of taking a partial set for the finished one. The rethrow lets ErrorNumberOf
                // report the failure.
                OrderSpace.Rollback();
                throw;
            }
            OrderSpace.CommitTrans();
            ui::SetMousePointer(ui::MousePointer::Default);
        }
        groups_ = ReadOrdered(OrderDatabase, table, QStringLiteral("Index") + table);
    });
    if (failure != 0) {
        // An error skips the reset inside the lambda and would leave the hourglass showing.
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(Text(GroupingFailedText) + QLatin1Char('\r') + Text(GroupingFailedEndText), ui::vbExclamation);
        ShowLinesAgain();
        return;
    }
    if (order.first == DescriptionField || order.first == ReferenceField) {
        // Details are offered just for these two first keys, and No is the default button.
        GroupDetailColumns = ui::MsgBox(Text(GroupDetailsQuestionText),
                                        ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
                                        Text(GroupDetailsTitleText)) == ui::vbYes;
    }
    // Changed after groups_ has been read; on the failure path above the grid still shows the
    // lines.
    DetailView = false;
    SizeColumns();
    TDBGrid1->scrollToTop();
    TDBGrid1->setFocus();
}

void OrderData::ShowLinesAgain()
{
    // lines_ still holds the current order, so nothing is read again.
    GroupDetailColumns = false;
    EnableGrid(false);
    DetailView = true;
    SizeColumns();
    TDBGrid1->scrollToTop();
    TDBGrid1->setFocus();
}

void OrderData::ExportOrderGrid(bool toExcel)
{
    // Passes lines_ even in the grouped view, because the export forms its groups from the lines.
    // The namespace prefix is needed: the member of the same name hides the free function.
    ordering::ExportOrderGrid({model_->columns(), &lines_, DetailView, GroupDetailColumns}, toExcel, this);
}

void OrderData::Button_Click(int index)
{
    switch (index) {
    case 0:
        ExportOrderGrid(true);
        break;
    case 1:
        // accept() is not overridden here, so the check that reject() makes is repeated.
        if (BuildFinished)
            accept();
        break;
    case 2:
        // Must come before GroupLevelOne: on failure that calls ShowLinesAgain, which sets the
        // controls back for the lines. The other way round they would end in the grouped state
        // above ungrouped lines.
        EnableGrid(true);
        GroupLevelOne();
        break;
    case 4:
        ShowLinesAgain();
        break;
    case 5:
        ExportOrderGrid(false);
        break;
    default:
        break;
    }
}

void OrderData::reject()
{
    // The Escape key arrives here as well. Leaving during the build would end the dialog while
    // Timer1_Timer is still working in it.
    if (BuildFinished)
        QDialog::reject();
}

void OrderData::closeEvent(QCloseEvent* event)
{
    if (BuildFinished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ShowOrderData(const QStringList& files, const QString& modeWord, const OrderingContext& context,
                   QWidget* parent)
{
    // The window is a local object, so its temporary folder and database last until this function
    // returns.
    OrderData window(files, OrderModeOf(modeWord), context, parent);
    database::RunModal(window);
}

} // namespace ordering
