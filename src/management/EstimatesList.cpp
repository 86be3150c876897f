/*
 * Lists the estimates of a management database in a sheet that takes no typing, with three filter
 * boxes, and hands its outcome back through DialogParam8: a file path, "CANCELED" or the empty
 * text. The constructor only builds the window; Timer1 then opens the database, fills the filters
 * and calls FillList. FillList shows the first 100 rows and leaves its reader in rest_ for
 * restTimer_ to finish. A new sort or filter drops that reader before it queries again. Column
 * widths, filters and sort order are read at the start and written back in done.
 */
#include "management/EstimatesList.h"

#include "database/DirectoryFiles.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace management {

namespace {

using startup::Text;

constexpr int EstimatesOpenRetries = 5;
constexpr int FilterValuesLimit = 501;
// The rows read before the list shows; the others follow once it has.
constexpr int FirstRowsShown = 100;

// This entry stands at index 0 of each filter box, where ChosenFilters takes it as no filter.
QString AllEntry()
{
    return QStringLiteral("< ") + Text(9858) + QStringLiteral(" >");
}

QString DatabasePath()
{
    return startup::G().ManagementDatabaseFile.trimmed();
}

void ReportUnreachable()
{
    ui::MsgBox(Text(3270) + startup::Space + DatabasePath() + QStringLiteral(" !"), ui::vbCritical, Text(843));
}

// The three list names: who quotes, who manages, the project kind.
std::array<QString, 3> ListNames(const dao::Database& database)
{
    // These texts are the fallback: a failed open keeps all three. A blank name keeps its own text
    // but still uses up its position, so the second row always names the second list.
    std::array<QString, 3> names{Text(7709), Text(7710), Text(7711)};
    dao::ErrorNumberOf([&] {
        dao::Recordset rs = database.OpenRecordset(QStringLiteral("NamingTable"), dao::dbOpenTable);
        for (size_t i = 0; i < names.size() && !rs.EOF_(); ++i, rs.MoveNext()) {
            const QString name = rs.Fields(QStringLiteral("NameOne")).Value().toString().trimmed();
            if (!name.isEmpty())
                names[i] = name;
        }
    });
    return names;
}

void FillFilter(QComboBox& combo, const dao::Database& database, const QString& table, const QString& field,
                const QString& kept)
{
    // Clearing and filling change the current index, which signals the box's handler; the caller
    // holds filling_ true so that no query starts from here.
    combo.clear();
    combo.addItem(AllEntry());
    dao::ErrorNumberOf([&] {
        const QString sql = QStringLiteral("SELECT [%1] FROM [%2] ORDER BY [%1]").arg(field, table);
        dao::Recordset rs = database.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        for (int n = 0; n < FilterValuesLimit && !rs.EOF_(); ++n, rs.MoveNext())
            combo.addItem(rs.Fields(0).Value().toString());
    });
    // A kept value that is no longer in the box gives -1, which the next line turns into 0, the
    // entry for all.
    const int index = kept.isEmpty() || kept == AllEntry() ? -1 : combo.findText(kept);
    combo.setCurrentIndex(std::max(index, 0));
}

} // namespace

EstimatesList::EstimatesList(QWidget* parent) : QDialog(parent), book_(std::make_unique<sheet::Workbook>())
{
    F1Book1 = new sheet::SheetView(book_.get(), this);
    panel_ = new QWidget(this);
    Combo1 = new QComboBox(panel_);
    Combo2 = new QComboBox(panel_);
    Combo3 = new QComboBox(panel_);
    Label1 = {new QLabel(panel_), new QLabel(panel_)};
    Label2 = new QLabel(panel_);
    Command1 = new QPushButton(Text(7862), panel_);
    Command3 = new QPushButton(Text(7863), panel_);
    Command4 = new QPushButton(Text(380), panel_);
    Command2 = new QPushButton(Text(143), panel_);
    Command1->setDefault(true);
    Command4->setEnabled(false);
    auto* filters = new QGridLayout;
    filters->addWidget(Label1[1], 0, 0);
    filters->addWidget(Combo3, 1, 0);
    filters->addWidget(Label2, 0, 1);
    filters->addWidget(Combo2, 1, 1);
    filters->addWidget(Label1[0], 0, 2);
    filters->addWidget(Combo1, 1, 2);
    auto* row = new QHBoxLayout(panel_);
    row->addLayout(filters);
    for (QPushButton* button : {Command1, Command3, Command4, Command2})
        row->addWidget(button);
    for (QComboBox* combo : {Combo1, Combo2, Combo3})
        combo->setMinimumContentsLength(16);

    setWindowTitle(Text(4515));
    // The close box ends the dialog without passing through Close, so a reply has to be in place
    // from the start.
    startup::G().DialogParam8 = QStringLiteral("CANCELED");
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QSize area = screen->availableSize();
        resize(std::max(area.width() - ui::TwipsToPixelsX(300), 400),
               std::max(area.height() - ui::TwipsToPixelsY(500), 300));
    }
    database::CenterOnScreen(*this);
    // Both parts stay hidden until FillList has rows to show.
    F1Book1->hide();
    panel_->hide();
    sheet::Sheet& s = F1Book1->sheet();
    s.setColCount(EstimatesListColumns);
    s.setShowRowHeaders(false);
    F1Book1->setHdrHeight(2 * s.defaultRowHeight()); // headings end with a line feed
    layout_ = ReadEstimatesLayout(EstimatesLayoutPath());
    for (int col = 1; col <= EstimatesListColumns; ++col)
        s.setColWidth(col, col, layout_.widths[size_t(col - 1)]);

    connect(F1Book1, &sheet::SheetView::SelChange, this, [this] { F1Book1_SelChange(); });
    connect(F1Book1, &sheet::SheetView::DblClick, this, [this](int row, int) {
        if (row > 0) {
            F1Book1->cancelDoubleClickEdit();
            Command1_Click();
        }
    });
    connect(F1Book1, &sheet::SheetView::KeyDown, this, [this](int& key, int& shift) {
        // The sum is the key code of F, so this is Ctrl+F. It works only while Command4 is
        // enabled, that is, once a search function has been set.
        if (key == ui::vbKeyA + ('F' - 'A') && (shift & ui::vbCtrlMask) && Command4->isEnabled()) {
            key = 0;
            Command4_Click();
        }
    });
    // Refusing each edit as it starts keeps the cells as they were read.
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [](QString&, int& cancel) { cancel = 1; });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    for (QComboBox* combo : {Combo1, Combo2, Combo3}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (started_ && !filling_) {
                // Dropped before events are processed, because a pending restTimer_ could
                // otherwise fire there and append rows of the old query.
                DropRemainingRows(); // the new query replaces them
                QCoreApplication::processEvents();
                FillList();
            }
        });
    }
    // The short delay lets the constructor return before the database is opened, which may take
    // several tries.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
    // With a zero interval it fires when the event loop next runs free, so the first rows can be
    // painted before the rest are read.
    restTimer_ = new QTimer(this);
    restTimer_->setSingleShot(true);
    restTimer_->setInterval(0);
    connect(restTimer_, &QTimer::timeout, this, [this] { ShowRemainingRows(); });
}

// Defined here, where sheet::Workbook is a complete type, as deleting it through book_ requires.
EstimatesList::~EstimatesList() = default;

void EstimatesList::setSearch(std::function<void(sheet::SheetView&)> search)
{
    Search = std::move(search);
    // Tests the member, since the parameter has been moved from. An empty function disables the
    // button again.
    Command4->setEnabled(bool(Search));
}

void EstimatesList::Timer1_Timer()
{
    Timer1->stop();
    if (started_)
        return;
    dao::Database database;
    int failures = 0;
    // The first failure does not count as a retry: with a limit of 5 there are up to six attempts
    // and five waits of half a second, about 2.5 seconds of waiting, before the dialog gives up.
    while (dao::ErrorNumberOf([&] { database = dao::DBEngine::OpenDatabase(DatabasePath()); })) {
        if (++failures > EstimatesOpenRetries) {
            ReportUnreachable();
            return Close(QStringLiteral("CANCELED"));
        }
        ui::WaitSeconds(0.5f);
    }
    const std::array<QString, 3> names = ListNames(database);
    Label1[0]->setText(names[0]);
    Label2->setText(names[1]);
    Label1[1]->setText(names[2]);
    filling_ = true;
    FillFilter(*Combo3, database, QStringLiteral("ProjectKindTable"), QStringLiteral("ProjectKindString"),
               layout_.filters.projectKind);
    FillFilter(*Combo2, database, QStringLiteral("WhoManageTable"), QStringLiteral("WhoManageString"),
               layout_.filters.whoManages);
    FillFilter(*Combo1, database, QStringLiteral("WhoQuoteTable"), QStringLiteral("WhoQuoteString"),
               layout_.filters.whoQuotes);
    filling_ = false;
    // Kept while the list shows: each fill's open shares its connection and the schema it has read.
    base_ = database;
    descending_ = layout_.descending;
    // A leftover clause equal to the saved column's would make FillList take this first fill for a
    // second click and reverse the saved direction.
    lastClause_.clear();
    // Set before the fill, so that done also saves the layout when FillList itself closes the
    // dialog.
    started_ = true;
    FillList(layout_.sortColumn);
}

EstimatesFilters EstimatesList::ChosenFilters() const
{
    // Goes by index, not text: 0 (all) and -1 (nothing chosen) both give an empty filter. The
    // order is project kind, who manages, who quotes, the same as in done.
    const auto chosen = [](const QComboBox* combo) { return combo->currentIndex() > 0 ? combo->currentText() : QString(); };
    return {chosen(Combo3), chosen(Combo2), chosen(Combo1)};
}

void EstimatesList::FillList(int column)
{
    DropRemainingRows();
    // A column above 0 sorts by it; otherwise the present order stays, as after a filter change.
    // The same clause twice reverses the direction, while a different one keeps it: from column 2
    // ascending, a click on 2 gives descending, and a click on 3 after that is still descending.
    if (column > 0) {
        const QString clause = EstimatesOrderClause(column);
        if (clause == lastClause_)
            descending_ = !descending_;
        lastClause_ = clause;
        sortColumn_ = column;
    }
    sheet::Sheet& s = F1Book1->sheet();
    // A 0 marks a heading taken from the filter labels: columns 5, 6 and 7 use listHeadings 0, 1
    // and 2.
    const int headings[EstimatesListColumns] = {1927, 4884, 4886, 3634, 0, 0, 0, 2836};
    const QString listHeadings[] = {Label1[1]->text(), Label2->text(), Label1[0]->text()};
    for (int col = 1; col <= EstimatesListColumns; ++col) {
        QString heading = headings[col - 1] ? Text(headings[col - 1]) : listHeadings[col - 5];
        if (col == sortColumn_)
            heading += descending_ ? QStringLiteral(" <<") : QStringLiteral(" >>");
        s.setColHeading(col, heading + QLatin1Char('\n'));
    }
    F1Book1->hide();
    panel_->hide();
    // Each way out below has to turn repainting on again, the early returns included.
    F1Book1->setRepaint(false);
    s.clear(sheet::Range::wholeSheet());

    QList<EstimateRow> rows;
    bool empty = false;
    dao::Database database;
    const int opened = dao::ErrorNumberOf([&] { database = dao::DBEngine::OpenDatabase(DatabasePath()); });
    if (opened || !HasSuppliedQuotationFields(database)) {
        F1Book1->setRepaint(true);
        if (opened)
            ReportUnreachable();
        else
            ui::MsgBox(Text(8101), ui::vbCritical);
        return Close(QStringLiteral("CANCELED"));
    }
    std::unique_ptr<EstimateRowReader> reader;
    const int failed = dao::ErrorNumberOf([&] {
        reader = std::make_unique<EstimateRowReader>(database, ChosenFilters(), sortColumn_, descending_);
        rows = reader->Next(FirstRowsShown);
        // Tells a filter that matches nothing from a table without estimates. Only the second
        // counts as empty and closes the dialog; the first shows an empty list whose filters can
        // still be changed.
        empty = rows.isEmpty() &&
                database.OpenRecordset(QStringLiteral("SELECT 1 FROM Quotation LIMIT 1"), {}, dao::dbOpenSnapshot).EOF_();
    });
    // The failure test comes first because reader is null when its construction failed. A finished
    // reader is released before its database is closed.
    if (failed || reader->AtEnd()) {
        reader.reset();
        database.Close();
    }
    if (failed || empty) {
        F1Book1->setRepaint(true);
        if (failed) {
            ReportUnreachable();
            return Close(QStringLiteral("CANCELED"));
        }
        ui::MsgBox(Text(4121) + startup::Space + DatabasePath() + startup::Space + Text(4917), ui::vbExclamation);
        // Replies with the empty text, as Command3 does, not with "CANCELED".
        return Close(QString());
    }

    // Formats by column, before the cells: each cell made takes its column's.
    s.setNumberFormat(sheet::Range::cols(1, 1), QStringLiteral("dd/mm/yy hh:mm:ss"));
    s.modifyFormat(sheet::Range::cols(1, EstimatesListColumns - 1),
                   [](sheet::CellFormat& format) { format.alignment.horizontal = sheet::HAlign::Left; });
    // ShowRows appends after this count, so a new fill has to start it at zero.
    shownRows_ = 0;
    ShowRows(rows);
    s.setSelection(sheet::Range{1, 1, 1, EstimatesListColumns - 1});
    panel_->show();
    F1Book1->show();
    F1Book1->setRepaint(true);
    F1Book1->setFocus();
    // The reader is still held only when rows remain beyond the first batch.
    if (reader) {
        rest_ = std::move(reader);
        restTimer_->start();
    }
}

void EstimatesList::ShowRows(const QList<EstimateRow>& rows)
{
    sheet::Sheet& s = F1Book1->sheet();
    s.workbook().beginBulkWrite();
    for (const EstimateRow& r : rows) {
        // The count carries over between batches: if the first fills rows 1 to 100, the next
        // starts at 101.
        const int row = ++shownRows_;
        s.setNumber(row, 1, r.virtualNumber);
        // The order must match columns 2 to 8. The file path has to land in the last one, where
        // Command1_Click reads it.
        const QString texts[] = {r.client, r.number, r.title, r.projectKind, r.whoManages, r.whoQuotes, r.filePath};
        for (int col = 2; col <= EstimatesListColumns; ++col)
            s.setText(row, col, texts[col - 2]);
    }
    s.workbook().endBulkWrite();
    // An empty list still keeps one row.
    s.setRowCount(std::max(shownRows_, 1));
}

void EstimatesList::ShowRemainingRows()
{
    restTimer_->stop();
    if (!rest_)
        return;
    // Taking the reader out of rest_ makes a second call return at once, and frees the reader on
    // every way out. Command4_Click calls this directly, ahead of the timer.
    const std::unique_ptr<EstimateRowReader> reader = std::move(rest_);
    QList<EstimateRow> rows;
    if (dao::ErrorNumberOf([&] { rows = reader->Next(EstimatesListLimit); }) != 0) {
        ReportUnreachable();
        return Close(QStringLiteral("CANCELED"));
    }
    F1Book1->setRepaint(false);
    ShowRows(rows);
    F1Book1->setRepaint(true);
}

void EstimatesList::DropRemainingRows()
{
    restTimer_->stop();
    rest_.reset();
}

void EstimatesList::F1Book1_SelChange()
{
    if (!started_)
        return;
    const sheet::Selection& selection = F1Book1->sheet().selection();
    const sheet::Range area = selection.areas.front();
    // A single column selected over its full height is taken as a click on its heading and sorts
    // by it. Any other selection of several rows is cut to its first row, which then passes both
    // tests without effect.
    if (area.row1 == 1 && area.row2 == sheet::MaxRows && area.col1 == area.col2 && area.col1 <= EstimatesListColumns) {
        FillList(area.col1);
    } else if (area.row2 > area.row1) {
        F1Book1->sheet().setSelection(sheet::Range{area.row1, area.col1, area.row1, area.col2});
    }
}

void EstimatesList::Command1_Click()
{
    const int row = F1Book1->Row();
    const QString path = F1Book1->sheet().text(row, EstimatesListColumns).trimmed();
    // A blank path or a missing file leaves the dialog open, so that another row can be chosen.
    if (path.isEmpty()) {
        ui::MsgBox(Text(7879), ui::vbExclamation, Text(3354));
        return F1Book1->setFocus();
    }
    if (!QFileInfo(path).isFile()) {
        ui::MsgBox(Text(7880) + startup::ParagraphGap + path, ui::vbExclamation, Text(3354));
        return F1Book1->setFocus();
    }
    Close(path);
}

void EstimatesList::Command2_Click()
{
    Close(QStringLiteral("CANCELED"));
}

void EstimatesList::Command3_Click()
{
    Close(QString());
}

void EstimatesList::Command4_Click()
{
    if (!Search)
        return;
    // Rows still waiting are read in first, so that the search does not run over the first batch
    // alone.
    ShowRemainingRows();
    startup::G().DialogParam8 = QStringLiteral("FORLISTS");
    Search(*F1Book1);
    startup::G().DialogParam8.clear();
}

void EstimatesList::Close(const QString& reply)
{
    // The reply is set before reject, which ends the dialog. The dialog's result is a rejection
    // even when a file was chosen, so the caller has to go by DialogParam8.
    startup::G().DialogParam8 = reply;
    Timer1->stop();
    reject();
}

void EstimatesList::done(int result)
{
    DropRemainingRows();
    dao::ErrorNumberOf([&] { base_.Close(); });
    if (!started_) // nothing shown: the kept layout stays
        return QDialog::done(result);
    sheet::Sheet& s = F1Book1->sheet();
    for (int col = 1; col <= EstimatesListColumns; ++col)
        layout_.widths[size_t(col - 1)] = s.colWidthSetting(col);
    // The entry for all is saved by its text, which FillFilter recognises and turns back into
    // index 0.
    layout_.filters = {Combo3->currentText(), Combo2->currentText(), Combo1->currentText()};
    layout_.sortColumn = sortColumn_;
    layout_.descending = descending_;
    WriteEstimatesLayout(EstimatesLayoutPath(), layout_);
    QDialog::done(result);
}

void EstimatesList::keyPressEvent(QKeyEvent* event)
{
    // Caught here so that the reply becomes "CANCELED"; QDialog's own handling of Escape would
    // reject without setting it.
    if (event->key() == Qt::Key_Escape)
        return Command2_Click();
    QDialog::keyPressEvent(event);
}

void EstimatesList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int panelHeight = panel_->sizeHint().height();
    // The panel is centred 8 pixels above the bottom edge and the sheet ends 8 pixels above the
    // panel. With a height of 600 and a panel of 60, the sheet runs from 4 to 524 and the panel
    // from 532 to 592.
    panel_->setGeometry((width() - panel_->sizeHint().width()) / 2, height() - panelHeight - 8,
                        panel_->sizeHint().width(), panelHeight);
    F1Book1->setGeometry(4, 4, width() - 8, height() - panelHeight - 20);
}

} // namespace management
