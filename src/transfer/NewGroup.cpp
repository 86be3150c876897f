/*
 * Asks for a group's name, reference, unit and price, and lists the groups of the base at
 * DialogParam6 beside the boxes. The constructor takes its proposal from the shared dialog values;
 * a short timer then has ListGroups read the base. Selecting a row copies that group into the
 * boxes. Command1_Click writes the boxes back into the same shared values, while Command2_Click or
 * a failed listing leaves CANCELED in DialogParam2.
 */
#include "transfer/NewGroup.h"

#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace transfer {

using startup::Text;

namespace {

constexpr int NameSize = 250;
constexpr int ReferenceSize = 20;
constexpr int UnitSize = 10;
constexpr int PriceSize = 10;
constexpr int ListDelay = 50;
constexpr char Cancelled[] = "CANCELED";

QString Answer(const QLineEdit* box)
{
    return startup::ReplaceQuotesWithApostrophes(box->text().trimmed());
}

} // namespace

QString PriceBoxText(double price)
{
    // The C locale gives a plain point and no thousands separators, so one replacement is enough:
    // 1234.5 becomes "1234.50", then "1234,50" where the separator is a comma.
    QString text = QLocale::c().toString(price, 'f', 2);
    text.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
    return text;
}

NewGroup::NewGroup(QWidget* parent, const std::vector<int>& levels, int firstLevel, bool structureShown)
    : QDialog(parent)
{
    startup::Globals& g = startup::G();
    setWindowTitle(Text(5062));
    F1Book1 = new QTableWidget(0, 4, this);
    F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    F1Book1->setSelectionBehavior(QAbstractItemView::SelectRows);
    F1Book1->setSelectionMode(QAbstractItemView::SingleSelection);
    F1Book1->verticalHeader()->hide();
    F1Book1->horizontalHeader()->setStretchLastSection(true);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(NameSize);
    Text2 = new QLineEdit(this);
    Text2->setMaxLength(ReferenceSize);
    Text3 = new QLineEdit(this);
    Text3->setMaxLength(UnitSize);
    Text4 = new QLineEdit(this);
    Text4->setMaxLength(PriceSize);
    Combo1 = new QComboBox(this);
    Check1 = new QCheckBox(Text(2260), this);
    Command1 = new QPushButton(Text(340), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(143), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(2421), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(Text(4520), this), 1, 0, 1, 2);
    grid->addWidget(F1Book1, 2, 0, 1, 2);
    const std::pair<int, QLineEdit*> boxes[] = {{4966, Text1}, {5720, Text2}, {6605, Text3}, {5457, Text4}};
    int row = 3;
    for (const auto& [caption, box] : boxes) {
        grid->addWidget(new QLabel(Text(caption), this), row, 0);
        grid->addWidget(box, row++, 1);
        box->installEventFilter(this);
    }
    grid->addWidget(Combo1, row, 0);
    grid->addWidget(Check1, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, row, 0, 1, 2);
    resize(560, 480);

    // These two are filled again only when the user confirms with Check1 ticked, so clearing them
    // keeps an earlier dialog's group from being taken for an answer.
    g.DialogParam7.clear();
    g.DialogParam9.clear();
    Combo1->addItem(Text(8221));
    for (const int level : levels)
        Combo1->addItem(Text(8222) + QLatin1Char(' ') + QString::number(level));
    // The entries end in their level number, so level 3 is found by the ending "3". A level that
    // is not in the list gives -1, which becomes 0, the first entry.
    if (firstLevel >= 1 && firstLevel <= 9) {
        const int at = Combo1->findText(QString::number(firstLevel), Qt::MatchEndsWith);
        Combo1->setCurrentIndex(std::max(at, 0));
    }
    const QString caption = g.DialogParam2;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // The proposed name and reference are kept apart from the boxes, since the user may edit those
    // while the list still needs the pair to find its row.
    rowNameToSelect_ = g.DialogParam3;
    rowReferenceToSelect_ = g.DialogParam4;
    Text1->setText(g.DialogParam3);
    Text2->setText(g.DialogParam4);
    Text3->setText(g.DialogParam5);
    // Without a caption of its own, or with the standard one, the dialog offers the tick box for
    // an existing group and hides the level list. That list is then set to its first entry, so
    // Command1_Click answers level "0".
    const bool pickExisting = caption.isEmpty() || caption == Text(5062);
    Check1->setVisible(pickExisting);
    Check1->setChecked(false);
    Combo1->setVisible(!pickExisting && structureShown && Combo1->count() > 1);
    if (pickExisting)
        Combo1->setCurrentIndex(0);
    g.DialogParam2.clear();
    if (g.DialogValue8 != 0)
        Text4->setText(PriceBoxText(g.DialogValue8));

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(F1Book1, &QTableWidget::itemSelectionChanged, this, [this] { F1Book1_SelChange(); });
    connect(F1Book1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortBy(column != 0); });
    // The listing waits until the dialog is running. If a header click has already listed the
    // groups, the timer does nothing; a failed listing closes the dialog.
    QTimer::singleShot(ListDelay, this, [this] {
        if (!listed_ && !ListGroups())
            reject();
    });
}

NewGroup::~NewGroup() = default;

void NewGroup::SortBy(bool byReference)
{
    // Choosing the order already in use gives the focus back to the table without reading the base
    // again.
    if (byReference == sortByReference_) {
        F1Book1->setFocus();
        return;
    }
    sortByReference_ = byReference;
    ListGroups();
}

bool NewGroup::ListGroups()
{
    listed_ = true;
    startup::Globals& g = startup::G();
    // The boxes keep what they hold (the caller's proposal, or the user's choice) over a new listing.
    const QString name = Text1->text(), reference = Text2->text(), unit = Text3->text(), price = Text4->text();
    F1Book1->setEnabled(false);
    QStringList names, references, units;
    std::vector<double> prices;
    int failure = 0;
    dao::ErrorNumberOf([&] {
        dao::Database base = g.TheWorkspace.OpenDatabase(g.DialogParam6, false, true);
        dao::Recordset groups = base.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable);
        groups.setIndex(QStringLiteral("IndexOnGroupName"));
        // Trying the reference index here tells a base without it, which gets its own message,
        // from one that can be sorted both ways.
        if (dao::ErrorNumberOf([&] { groups.setIndex(QStringLiteral("IndexOnGroupReference")); }) != 0) {
            failure = 3773;
            return;
        }
        const int fields = groups.Fields().Count();
        // Four fields or fewer give one message and exactly five another; listing needs at least
        // six.
        if (fields <= 5) {
            failure = fields <= 4 ? 3771 : 3769;
            return;
        }
        groups.setIndex(QLatin1String(sortByReference_ ? "IndexOnGroupReference" : "IndexOnGroupName"));
        // An empty table is not a failure. DAO raises an error on MoveFirst when there is no
        // record, and this inner guard turns that into an empty list.
        dao::ErrorNumberOf([&] {
            for (groups.MoveFirst(); !groups.EOF_(); groups.MoveNext()) {
                names << groups(QStringLiteral("GroupName")).Value().toString();
                references << groups(QStringLiteral("GroupReference")).Value().toString();
                units << groups(QStringLiteral("GroupUnit")).Value().toString();
                prices.push_back(groups(QStringLiteral("GroupSellingPrice")).Value().toDouble());
            }
        });
    });
    if (failure != 0) {
        ui::MsgBox(Text(failure), ui::vbCritical);
        g.DialogParam2 = QLatin1String(Cancelled);
        return false;
    }
    F1Book1->setHorizontalHeaderLabels(
        {Text(sortByReference_ ? 4966 : 4968), Text(sortByReference_ ? 5725 : 5720), Text(6605), Text(5457)});
    // While the table is being filled, selection signals would run F1Book1_SelChange and overwrite
    // the boxes and the remembered row.
    F1Book1->blockSignals(true);
    F1Book1->setRowCount(int(names.size()));
    // Zero serves both as the default row and as "nothing found yet". With matches in rows 2 and
    // 4, row 2 is kept. A match needs both name and reference, and an empty remembered name
    // matches nothing.
    int selected = 0;
    for (int r = 0; r < int(names.size()); ++r) {
        const QString texts[] = {names[r], references[r], units[r], PriceBoxText(prices[std::size_t(r)])};
        for (int c = 0; c < 4; ++c)
            F1Book1->setItem(r, c, new QTableWidgetItem(texts[c]));
        if (selected == 0 && names[r].trimmed() == rowNameToSelect_.trimmed() &&
            references[r].trimmed() == rowReferenceToSelect_.trimmed() && !rowNameToSelect_.trimmed().isEmpty())
            selected = r;
    }
    Check1->setEnabled(!names.isEmpty());
    if (names.isEmpty())
        Check1->setChecked(false);
    F1Book1->blockSignals(false);
    if (!names.isEmpty())
        F1Book1->selectRow(selected);
    // Selecting the row above can run F1Book1_SelChange, which puts that group's values into the
    // boxes. The saved texts must therefore go back after it, not before.
    Text1->setText(name);
    Text2->setText(reference);
    Text3->setText(unit);
    Text4->setText(price);
    Text1->selectAll();
    Text1->setFocus();
    F1Book1->setEnabled(true);
    return true;
}

void NewGroup::F1Book1_SelChange()
{
    const int row = F1Book1->currentRow();
    if (row < 0 || !F1Book1->item(row, 0))
        return;
    const QString reference = F1Book1->item(row, 1)->text();
    Text1->setText(F1Book1->item(row, 0)->text());
    // The text of entry 5041 standing in the reference column counts as no reference, so the box
    // stays empty.
    Text2->setText(reference == Text(5041) ? QString() : reference);
    Text3->setText(F1Book1->item(row, 2)->text());
    // The cell holds the price as PriceBoxText wrote it, so it is parsed with the local separator.
    // A price of 0 leaves the box empty instead of showing "0.00".
    const double price = startup::ParseLocalNumber(F1Book1->item(row, 3)->text());
    Text4->setText(price == 0 ? QString() : PriceBoxText(price));
    // The tick refers to the selected row, so moving to another row takes it back.
    Check1->setChecked(false);
    Text1->selectAll();
    // Remembering the row here lets a new sort order find the same group again, even after the
    // boxes have been edited.
    rowNameToSelect_ = Text1->text();
    rowReferenceToSelect_ = Text2->text();
}

void NewGroup::Command1_Click()
{
    startup::Globals& g = startup::G();
    g.DialogParam2.clear();
    // A name or a reference alone is enough. With both blank the dialog stays open.
    if (Text1->text().trimmed().isEmpty() && Text2->text().trimmed().isEmpty()) {
        ui::Beep();
        ui::MsgBox(Text(3169), ui::vbExclamation);
        return;
    }
    const int row = F1Book1->currentRow();
    // The existing group is identified by the table's texts, not by the boxes, which may already
    // hold a new name for it.
    if (Check1->isChecked() && row >= 0 && F1Book1->item(row, 0)) {
        g.DialogParam7 = F1Book1->item(row, 0)->text().trimmed();
        g.DialogParam9 = F1Book1->item(row, 1)->text().trimmed();
    }
    g.DialogParam3 = Answer(Text1);
    g.DialogParam4 = Answer(Text2);
    g.DialogParam5 = Answer(Text3);
    // The last two characters of an entry such as "... 3" are " 3", trimmed to "3". The first
    // entry, or none, gives "0".
    g.DialogParam10 = Combo1->currentIndex() <= 0 ? QStringLiteral("0") : Combo1->currentText().right(2).trimmed();
    QString price = Text4->text().trimmed();
    // With commas turned into points, "12,50" reads as 12.5. A text that is still no number, such
    // as an empty one or "1.234,5" turned into "1.234.5", gives 0.
    price.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(price, &ok);
    g.DialogValue8 = ok ? value : 0;
    accept();
}

void NewGroup::Command2_Click()
{
    startup::G().DialogParam2 = QLatin1String(Cancelled);
    reject();
}

// True lets the typed character through to the box; false means it has been dealt with here. Point
// and comma both enter the program's separator, and only while the box has none: with a comma as
// separator, "12" and a typed point give "12,". Anything else but a digit beeps.
bool NewGroup::Text4_KeyPress(QChar typed)
{
    if (typed.isDigit())
        return true;
    const QString& separator = startup::G().DecimalSeparator;
    if ((typed == u'.' || typed == u',') && !Text4->text().contains(separator)) {
        Text4->insert(separator);
        return false;
    }
    ui::Beep();
    return false;
}

bool NewGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The selection is put off until the current events are done, because the mouse press that
    // gives the focus would otherwise clear it again.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The arrow keys move the table's row from any of the four boxes. Past either end the row
    // stays, but the focus still goes to the table and the key is used up.
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        const int row = F1Book1->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1);
        F1Book1->setFocus();
        if (row >= 0 && row < F1Book1->rowCount())
            F1Book1->selectRow(row);
        return true;
    }
    // Keys without a printable character, such as Backspace or Tab, skip the price check. The
    // result is inverted because a filter returns true to stop an event.
    if (watched == Text4 && !key->text().isEmpty() && key->text().at(0).isPrint())
        return !Text4_KeyPress(key->text().at(0));
    return QDialog::eventFilter(watched, event);
}

} // namespace transfer
