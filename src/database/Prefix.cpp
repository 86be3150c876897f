/*
 * Shows the base files of directories 1 to 10 in a modal dialog where each can be given a
 * three-character prefix, kept in DatePrefix.ini. The constructor calls Form_Load, which starts a
 * timer that fills the list once the event loop runs. FillBasePrefixList takes known prefixes from
 * the file if it exists, else from the discount base, and joins them to the files found on disk.
 * The icon number of a row doubles as its kind: it is saved with the prefix and must match again
 * on loading. Edits live in the list alone until Command1_Click writes them.
 */
#include "database/Prefix.h"

#include "database/DirectoryFiles.h"
#include "database/LabelEdit.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace database {

namespace {

using startup::Text;

// Both readers of prefixes stop at this many entries.
constexpr int MostPrefixes = 5001;
constexpr int PrefixIconRole = Qt::UserRole;

// The prefix table from the discount base of directory 9: supplier codes by
// supplier name, in the order of its manufacturer-code index.
std::vector<BasePrefix> DiscountBasePrefixes()
{
    std::vector<BasePrefix> prefixes;
    const std::optional<QString> path = PathInDirectory(DirectoryPath(9), QStringLiteral("remises.rem"));
    if (!path || !QFileInfo::exists(*path))
        return prefixes;
    dao::Database database;
    // An error ends the reading, and the entries collected so far are still returned.
    dao::ErrorNumberOf([&] {
        database = startup::G().TheWorkspace.OpenDatabase(*path, false, true);
        dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.setIndex(QStringLiteral("FABIndex"));
        for (; !header.EOF_() && int(prefixes.size()) < MostPrefixes; header.MoveNext()) {
            // Kind 0 marks entries from the discount base. They hold a bare file name without a
            // directory: a third column of "abc" becomes "ABC.TRB".
            prefixes.push_back({header(1).Value().toString().trimmed().toUpper(), 0,
                                header(2).Value().toString().trimmed().toUpper() + QStringLiteral(".TRB")});
        }
        header.Close();
    });
    dao::ErrorNumberOf([&] { database.Close(); });
    return prefixes;
}

QString BaseReference(int directory, const QString& fileName)
{
    // Directory 10 and "Abc.trb" give "10 - Abc.trb", so bases of the same name in different
    // directories stay apart.
    return TwoDigits(directory) + QStringLiteral(" - ") + fileName;
}

} // namespace

QString DatePrefixFilePath()
{
    return startup::G().UserSettingsFolder + QStringLiteral("DatePrefix.ini");
}

std::vector<BasePrefix> ReadDatePrefixFile()
{
    std::vector<BasePrefix> prefixes;
    const std::optional<QStringList> lines = startup::ReadTextLines(DatePrefixFilePath());
    if (!lines)
        return prefixes;
    for (const QString& line : *lines) {
        if (int(prefixes.size()) >= MostPrefixes)
            break;
        // Reads what Command1_Click writes: three characters of prefix, one filler, the kind
        // digit, then the base. "ABC 310 - ABC.TRB" gives prefix ABC, kind 3 and base "10 -
        // ABC.TRB". A kind that is not a digit becomes 0, which no lookup for a loaded file
        // accepts.
        prefixes.push_back({line.left(3).trimmed(), line.mid(4, 1).toInt(), line.mid(5).trimmed()});
    }
    return prefixes;
}

int Prefix::RowIcon(const QTreeWidgetItem* item)
{
    return item ? item->data(ColPrefix, PrefixIconRole).toInt() : 0;
}

Prefix::Prefix(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(6);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    // The delegate calls this before the model changes, so during the check the edited row still
    // shows its old prefix.
    ListView1->setItemDelegate(new LabelEditDelegate(
        [this](int& cancel, QString& newString) { ListView1_AfterLabelEdit(cancel, newString); }, this));
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    QStyle* look = style();
    // The position is the icon number given to AddRow: 1 for an undated .TRB file, 2 and 3 for
    // dated ones of directories 9 and 10, 5 for a .GRP file. Positions 0 and 4 are blanks that
    // keep the others in place; the numbers are also stored in DatePrefix.ini, so reordering would
    // break saved files.
    ImageList1 = {QIcon(),
                  look->standardIcon(QStyle::SP_FileIcon),
                  look->standardIcon(QStyle::SP_FileDialogDetailedView),
                  look->standardIcon(QStyle::SP_FileDialogInfoView),
                  QIcon(),
                  look->standardIcon(QStyle::SP_DirIcon)};
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(420, 480);
    connect(Timer1, &QTimer::timeout, this, &Prefix::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &Prefix::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Prefix::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Prefix::Command3_Click);
    Form_Load();
}

void Prefix::Form_Load()
{
    setWindowTitle(Text(2025));
    Label1->setText(Text(1259));
    Command1->setText(Text(460));
    Command2->setText(Text(143));
    Command3->setText(Text(393));
    ListView1->setHeaderLabels({Text(7459), QString(8, u' ') + Text(4878), Text(1920), QStringLiteral("Path"),
                                QStringLiteral("FullFileName"), QStringLiteral("NumericDate")});
    ListView1->headerItem()->setTextAlignment(ColDate, Qt::AlignCenter);
    ListView1->setColumnWidth(ColPrefix, 67);
    ListView1->setColumnWidth(ColBase, 180);
    ListView1->setColumnWidth(ColDate, 100);
    for (const int hidden : {ColPath, ColFullName, ColNumericDate})
        ListView1->setColumnHidden(hidden, true);
    ListView1->setEnabled(false);
    CenterOnScreen(*this);
    QFile::remove(shell::WithSeparator(startup::G().TempFolder) + QStringLiteral("Update.TMP"));
    // The buttons stay off until FillBasePrefixList turns them on, so an empty list cannot be
    // saved over the file during the wait.
    SetButtonsEnabled(false);
    Timer1->start();
}

void Prefix::Timer1_Timer()
{
    Timer1->stop();
    FillBasePrefixList();
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Prefix::SetButtonsEnabled(bool enabled)
{
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setEnabled(enabled);
}

QTreeWidgetItem* Prefix::AddRow(const QString& prefix, const QString& base, const QString& date,
                                const QString& fullName, int value, int icon)
{
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(ColPrefix, prefix);
    item->setText(ColBase, base);
    item->setText(ColDate, date);
    item->setTextAlignment(ColDate, Qt::AlignCenter);
    item->setText(ColFullName, fullName);
    item->setText(ColNumericDate, QString::number(value));
    item->setData(ColPrefix, PrefixIconRole, icon);
    item->setIcon(ColPrefix, ImageList1.value(icon));
    // This makes every column editable to Qt; the delegate is what limits kept edits to the first.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void Prefix::FillBasePrefixList()
{
    ListView1->setVisible(false);
    ListView1->clear();
    // The file replaces the discount base entirely: a base missing from an existing file gets no
    // prefix, even if the discount base has one.
    const bool fromFile = QFileInfo::exists(DatePrefixFilePath());
    const std::vector<BasePrefix> table = fromFile ? ReadDatePrefixFile() : DiscountBasePrefixes();
    // The first entry with the same name and an accepted kind wins, and no match gives an empty
    // prefix. The kind keeps an undated file from taking the prefix saved for a dated base of the
    // same name.
    const auto prefixOf = [&table](const QString& reference, std::initializer_list<int> kinds) {
        const QString wanted = reference.trimmed().toUpper();
        for (const BasePrefix& entry : table) {
            if (entry.file == wanted && std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end())
                return entry.prefix;
        }
        return QString();
    };

    // Newest dated copy of each base of directories 9 and 10, in the order first met.
    struct Newest {
        int directory;
        QString baseName; // proper case, with its extension
        QString fullName;
        QString date;
        int value;
        QString code;
    };
    std::vector<Newest> newest;
    // Maps a reference to its position in the vector, so a newer copy can take the place of an
    // older one without changing the order.
    std::map<QString, std::size_t> byKey;

    for (const auto& [pattern, icon] : {std::pair{QStringLiteral("*.TRB"), 1}, std::pair{QStringLiteral("*.GRP"), 5}}) {
        for (int n = 1; n <= 10; ++n) {
            const QString folder = DirectoryPath(n);
            if (folder.isEmpty())
                continue;
            QDir dir(folder);
            dir.setNameFilters({pattern});
            dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
            dir.setSorting(QDir::Name);
            for (const QString& fileName : dir.entryList()) {
                // Dates are looked for only in .TRB files of directories 9 and 10; other files,
                // and names without a date there, go straight to a row below.
                const std::optional<DatedName> dated = icon == 1 && n >= 9 ? ReadDatedName(fileName) : std::nullopt;
                if (dated) {
                    const QString baseName = startup::ProperCase(dated->baseName + fileName.right(4));
                    const QString key = BaseReference(n, baseName);
                    // The month stays below 10000, so the year decides first: May 2003 gives
                    // 20030005, above 20020012 for December 2002.
                    const int value = dated->year * 10000 + dated->month;
                    const Newest copy{n,
                                      baseName,
                                      startup::ProperCase(fileName),
                                      GetLocalizedMonthName(dated->month) + QLatin1Char(' ') +
                                          QString::number(dated->year),
                                      value,
                                      !fromFile && n == 9 ? prefixOf(baseName, {0}) : QString()};
                    const auto found = byKey.find(key);
                    if (found == byKey.end()) {
                        // The first copy of a base fixes its place. A later copy replaces it only
                        // if its value is greater, so of two copies with the same month the first
                        // stays.
                        byKey.emplace(key, newest.size());
                        newest.push_back(copy);
                    } else if (value > newest[found->second].value) {
                        newest[found->second] = copy;
                    }
                    continue;
                }
                const QString reference = BaseReference(n, startup::ProperCase(fileName));
                // Undated rows are added during the scan and so stand before the dated ones, which
                // are added after it. Their numeric date is 0.
                AddRow(fromFile ? prefixOf(reference, {1, 5}) : QString(), reference, Text(4910), reference, 0, icon);
            }
        }
    }
    for (const Newest& copy : newest) {
        const QString reference = BaseReference(copy.directory, copy.baseName);
        const int icon = copy.directory == 9 ? 2 : 3;
        // The visible reference is the name without its date, so a saved prefix still applies when
        // a newer dated copy arrives; the hidden full name points to the copy chosen.
        AddRow(fromFile ? prefixOf(reference, {icon}) : copy.code, reference, copy.date,
               BaseReference(copy.directory, copy.fullName), copy.value, icon);
    }

    if (ListView1->topLevelItemCount() > 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1->scrollToItem(ListView1->topLevelItem(0));
    }
    ListView1->setEnabled(true);
    ListView1->setVisible(true);
    SetButtonsEnabled(true);
    ListView1->setFocus();
}

void Prefix::ListView1_AfterLabelEdit(int& cancel, QString& newString)
{
    const QString typed = newString.trimmed().toUpper();
    // An empty text is refused as well, so a prefix cannot be cleared by typing; a row loses its
    // own when another takes it over.
    if (typed.size() != 3) {
        ui::MsgBox(Text(6541), ui::vbCritical, Text(2476));
        cancel = 1;
        return;
    }
    for (const QChar c : typed) {
        // Only ASCII digits and letters pass, so an accented capital is refused although it is a
        // letter.
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) {
            ui::MsgBox(Text(6540), ui::vbCritical, Text(2476));
            cancel = 1;
            return;
        }
    }
    // The handler is not told which row is being edited and relies on the current item for it.
    // That row is skipped below, so confirming an unchanged prefix raises no question.
    QTreeWidgetItem* edited = ListView1->currentItem();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = ListView1->topLevelItem(i);
        if (other == edited || other->text(ColPrefix).trimmed().toUpper() != typed)
            continue;
        const QString current = edited ? edited->text(ColPrefix) : QString();
        const int answer = ui::MsgBox(Text(4246) + QLatin1Char(' ') + typed + QLatin1Char(' ') + Text(2583) +
                                          QLatin1Char(' ') + other->text(ColBase) + QStringLiteral(" !\n\n") +
                                          Text(6950) + QLatin1Char(' ') + current + QLatin1Char(' ') + Text(4559) +
                                          QStringLiteral("\n\n") + Text(6831),
                                      ui::vbQuestion | ui::vbYesNoCancel, Text(5432));
        // No and Cancel have the same effect: the edit is dropped and the other row keeps its
        // prefix.
        if (answer != ui::vbYes) {
            cancel = 1;
            return;
        }
        other->setText(ColPrefix, QString());
        break;
    }
    newString = typed;
}

void Prefix::Command1_Click()
{
    ui::BusyCursor busy;
    QStringList lines;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        // Padding to five characters makes position 4 exist even for an empty prefix, and the next
        // line puts the kind there. ABC on a row with icon 3 becomes "ABC 3". The kind takes one
        // character, so icon numbers must stay below 10.
        QString prefix = row->text(ColPrefix).trimmed().toUpper().left(5).leftJustified(5, u' ');
        prefix[4] = QChar(u'0' + RowIcon(row));
        lines << prefix + row->text(ColBase).trimmed().toUpper();
    }
    startup::FileFailure failure;
    // On failure the dialog stays open with its edits, so saving can be tried again.
    if (!startup::WriteTextLines(DatePrefixFilePath(), lines, {}, &failure)) {
        ui::MsgBox(DatePrefixFilePath() + QStringLiteral("\n\n") + startup::ErrorNumberText(failure), ui::vbCritical);
        return;
    }
    accept();
}

void Prefix::Command2_Click()
{
    reject();
}

void Prefix::Command3_Click()
{
    if (ui::MsgBox(Text(2675), ui::vbQuestion | ui::vbYesNo, Text(5744)) != ui::vbYes)
        return;
    SetButtonsEnabled(false);
    // With the file gone, the refill takes its prefixes from the discount base and unsaved edits
    // are lost. The deletion is immediate: leaving through Command2 afterwards does not bring the
    // file back.
    QFile::remove(DatePrefixFilePath());
    FillBasePrefixList();
    ListView1->setFocus();
    ui::SetMousePointer(ui::MousePointer::Default);
}

} // namespace database
