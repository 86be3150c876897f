/*
 * Lets the user pick article bases and update options, and writes them to a parameter file. A
 * short timer fills the left list once the window is up; bases then move between the two lists,
 * and Confirm writes the right one together with the tick boxes and the field mask. DialogParam3
 * can make a second timer press the same buttons without the user. Both timers and the buttons go
 * through Command1_Click, so automatic and manual runs follow one path.
 */
#include "transfer/Transfer.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "transfer/Globals.h"
#include "transfer/UpdateFields.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace transfer {

using startup::Text;

namespace {

constexpr int LastDirectory = 10;
// Directories below this one list only plain bases; dated copies found there are skipped.
constexpr int FirstDatedDirectory = 9;
constexpr int MaskLength = 120;
constexpr int ForcedPriceBox = 6;       // SSCheck1(6): the forced selling price
// Boxes after this one do not count as a chosen field when SSCheck1_Click looks for one that is
// left.
constexpr int LastRequiredFieldBox = 7; // one of SSCheck1(0) to (7) stays ticked
// Columns of both lists.
enum TransferListColumn : int { NameColumn = 0, DateColumn = 1, PathColumn = 2, FullNameColumn = 3, DateKeyColumn = 4 };
// The kind is stored on the item itself, so it stays with it through moves between the lists.
constexpr int KindRole = Qt::UserRole;

// A dated base's family: its display name, newest stamp and file.
struct DatedFamilyCopy {
    int directory = 0;
    QString displayName;
    int dateKey = 0; // year * 100 + month
    QString fileName;
    int month = 0;
    int year = 0;
};

// The shown text and the full name may differ: for a dated base the list shows the family, while
// the full name holds the actual file, and the full name is what goes into the parameter file.
void AddBaseItem(QTreeWidget& list, const QString& text, const QString& dateLabel, const QString& fullName,
                 const QString& dateKey, int kind)
{
    auto* item = new QTreeWidgetItem(&list);
    item->setText(NameColumn, text);
    item->setText(DateColumn, dateLabel);
    item->setText(FullNameColumn, fullName);
    item->setText(DateKeyColumn, dateKey);
    item->setData(NameColumn, KindRole, kind);
}

QTreeWidget* NewBaseList(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels({QStringLiteral("        ") + Text(4878), Text(5323), QStringLiteral("Path"),
                           QStringLiteral("FullFileName"), QStringLiteral("NumericDate")});
    for (int column : {PathColumn, FullNameColumn, DateKeyColumn})
        list->setColumnHidden(column, true);
    // Disabled until FillDatabaseLists has run, so nothing can be picked from an unfilled list.
    list->setEnabled(false);
    return list;
}

QCheckBox* NewBox(QWidget* parent, int caption, bool checked)
{
    // A caption number of 0 gives a box without text, as the ninth field box has.
    auto* box = new QCheckBox(caption > 0 ? Text(caption) : QString(), parent);
    box->setChecked(checked);
    return box;
}

} // namespace

QString UpdateParameterPath()
{
    return startup::G().TempFolder + QStringLiteral("Update.TMP");
}

Transfer::Transfer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Transfer"));
    setWindowTitle(Text(855));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ListView1 = NewBaseList(this, QStringLiteral("ListView1"));
    ListView2 = NewBaseList(this, QStringLiteral("ListView2"));
    const bool fastUpdate = startup::G().DialogParam3 == QLatin1String("FASTUPDATE");
    // The order follows the button indexes that Command1_Click switches on.
    const std::array<int, 8> captions = {799, 598, 922, 602, 118, 115, 926, 940};
    for (int i = 0; i < int(Command1.size()); ++i) {
        Command1[std::size_t(i)] = new QPushButton(Text(captions[std::size_t(i)]), this);
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[MoveSelected]->setEnabled(false);
    Command1[MoveSelectedBack]->setEnabled(false);
    // Each move button is enabled only while its own list has a selection.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { Command1[MoveSelected]->setEnabled(!ListView1->selectedItems().isEmpty()); });
    connect(ListView2, &QTreeWidget::itemSelectionChanged, this,
            [this] { Command1[MoveSelectedBack]->setEnabled(!ListView2->selectedItems().isEmpty()); });

    const std::array<int, 5> keyCaptions = {3855, 3937, 3868, 4107, 4023};
    const std::array<int, 5> rewriteCaptions = {3854, 3934, 3863, 4105, 4020};
    auto* keys = new QGroupBox(Text(5689), this);
    auto* rewrites = new QGroupBox(Text(4663), this);
    auto* keyLayout = new QVBoxLayout(keys);
    auto* rewriteLayout = new QVBoxLayout(rewrites);
    for (int i = 0; i < 5; ++i) {
        KeyBoxes[std::size_t(i)] = NewBox(keys, keyCaptions[std::size_t(i)], true);
        // Every key starts ticked, so its rewrite box starts unticked and disabled: a field serves
        // either to find the article or to be rewritten.
        RewriteBoxes[std::size_t(i)] = NewBox(rewrites, rewriteCaptions[std::size_t(i)], false);
        RewriteBoxes[std::size_t(i)]->setEnabled(false);
        keyLayout->addWidget(KeyBoxes[std::size_t(i)]);
        rewriteLayout->addWidget(RewriteBoxes[std::size_t(i)]);
        // The signal is `clicked`, which setChecked does not send, so the handlers can correct
        // boxes from code without calling themselves again.
        connect(KeyBoxes[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { KeyBox_Click(i); });
        connect(RewriteBoxes[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { RewriteBox_Click(i); });
    }
    // One caption per field box; SSCheck1 must not have more boxes than this array has entries.
    const std::array<int, 11> fieldCaptions = {5486, 5756, 6452, 6456, 6277, 6605, 4265, 7264, 0, 7266, 7415};
    auto* fields = new QGroupBox(Text(4658), this);
    auto* fieldLayout = new QGridLayout(fields);
    for (int i = 0; i < int(SSCheck1.size()); ++i) {
        const bool ticked = i == 0 || i == 1 || i == 5 || i == ForcedPriceBox;
        SSCheck1[std::size_t(i)] = NewBox(fields, fieldCaptions[std::size_t(i)], ticked);
        fieldLayout->addWidget(SSCheck1[std::size_t(i)], i, 0);
        connect(SSCheck1[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { SSCheck1_Click(i); });
    }
    // The chooser of the user columns, offered once a field box was clicked.
    Command2 = new QPushButton(Text(7265), fields);
    Command2->setEnabled(false);
    fieldLayout->addWidget(Command2, UserColumnsBox, 1);
    connect(Command2, &QPushButton::clicked, this, [this] {
        UpdateFields chooser(EmOneToForty, EmFortyOneToEighty, EmEightyOneToEnd, this);
        database::RunModal(chooser);
    });

    auto* lists = new QGridLayout;
    auto* availableTitle = new QLabel(Text(fastUpdate ? 4698 : 1260), this);
    lists->addWidget(availableTitle, 0, 0);
    lists->addWidget(new QLabel(Text(4656), this), 0, 2);
    lists->addWidget(ListView1, 1, 0);
    auto* moves = new QVBoxLayout;
    for (int i : {MoveSelected, MoveSelectedBack, MovePlain, MoveDatedSupplier, MoveDatedOther, MoveAllBack})
        moves->addWidget(Command1[std::size_t(i)]);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(ListView2, 1, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(keys);
    options->addWidget(rewrites);
    options->addWidget(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[Confirm]);
    buttons->addWidget(Command1[Cancel]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // The mask of the last opening; no parameters of an earlier update stay behind.
    QString& choices = G().UpdateFieldChoices;
    // `choices` refers to the global itself, so the padding or cutting to the mask length is kept
    // there. The fixed length lets the three parts be cut out by position.
    choices = choices.leftJustified(MaskLength, QLatin1Char(' '), true);
    EmOneToForty = choices.mid(0, MaskPartLength);
    EmFortyOneToEighty = choices.mid(MaskPartLength, MaskPartLength);
    EmEightyOneToEnd = choices.mid(2 * MaskPartLength, MaskPartLength);
    // With the old file gone, a cancelled window leaves no parameters for whoever reads the file
    // next.
    QFile::remove(UpdateParameterPath());
    resize(ui::TwipsToPixelsX(10590), ui::TwipsToPixelsY(7725));
    database::CenterOnScreen(*this);

    // The lists are filled from a timer so that the constructor returns and the window can appear
    // before the directories are read.
    Timer2.setSingleShot(true);
    Timer2.setInterval(250);
    connect(&Timer2, &QTimer::timeout, this, [this] { FillDatabaseLists(); });
    Timer2.start();
    Timer1.setSingleShot(true);
    // A fast update waits twice as long as the filling timer; in the other automatic mode both
    // intervals are equal, and Timer1_Timer copes with either order.
    Timer1.setInterval(fastUpdate ? 500 : 250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    const QString mode = startup::G().DialogParam3;
    if (fastUpdate || mode == QLatin1String("MODIFAUTO"))
        Timer1.start();
}

// Reads directories 1 to 10 and adds plain bases at once. Dated copies are first gathered by
// family, as the newest is known only after all files were seen, and so they follow the plain
// bases in the list.
void Transfer::FillDatabaseLists()
{
    ListView1->clear();
    std::map<QString, DatedFamilyCopy> families; // by directory and family, the newest copy
    // The map sorts by its key; this list keeps the order in which the families were found.
    std::vector<QString> familyOrder;
    for (int directory = 1; directory <= LastDirectory; ++directory) {
        const QString folder = database::DirectoryPath(directory);
        if (folder.isEmpty())
            continue;
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("*.trb"), QStringLiteral("*.TRB")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const std::optional<database::DatedName> dated = database::ReadDatedName(file);
            if (dated && directory < FirstDatedDirectory)
                continue;
            // The directory number is part of the family key, so copies with the same base name in
            // directories 9 and 10 stay separate.
            const QString prefix = database::TwoDigits(directory) + QStringLiteral(" - ");
            if (!dated) {
                const QString name = prefix + startup::ProperCase(file);
                AddBaseItem(*ListView1, name, Text(4910), name, QStringLiteral("0"), PlainBase);
                continue;
            }
            const QString display = prefix + startup::ProperCase(dated->baseName) + QStringLiteral(".trb");
            // Year and month form one comparable number: March 2005 gives 200503 and beats
            // December 2004 with 200412.
            const int key = dated->year * 100 + dated->month;
            auto [at, added] = families.try_emplace(display.toUpper());
            if (added)
                familyOrder.push_back(display.toUpper());
            // On an equal stamp the copy found first stays.
            if (added || key > at->second.dateKey)
                at->second = {directory, display, key, file, dated->month, dated->year};
        }
    }
    for (const QString& key : familyOrder) {
        const DatedFamilyCopy& copy = families.at(key);
        AddBaseItem(*ListView1, copy.displayName,
                    database::GetLocalizedMonthName(copy.month) + QLatin1Char(' ') + QString::number(copy.year),
                    database::TwoDigits(copy.directory) + QStringLiteral(" - ") + copy.fileName,
                    QString::number(copy.dateKey),
                    copy.directory == FirstDatedDirectory ? DatedSupplierBase : DatedOtherBase);
    }
    if (QTreeWidgetItem* first = ListView1->topLevelItem(0)) {
        ListView1->setCurrentItem(first);
        ListView1->scrollToItem(first);
    }
    ListView1->setEnabled(true);
    ListView2->setEnabled(true);
    ListView1->setFocus();
    // This mode only preselects the dated supplier bases and leaves the rest to the user. It is
    // cleared so that it does not act a second time.
    if (startup::G().DialogParam3 == QLatin1String("DISCOUNTCONTEXT")) {
        QCoreApplication::processEvents();
        Command1_Click(MoveDatedSupplier);
        startup::G().DialogParam3.clear();
    }
}

// Moves the items for which `take`, given kind and selection state, returns true. They are added
// at the end of the other list in their present order.
void Transfer::MoveItems(QTreeWidget& from, QTreeWidget& to, const std::function<bool(int, bool)>& take)
{
    for (int i = 0; i < from.topLevelItemCount();) {
        QTreeWidgetItem* item = from.topLevelItem(i);
        if (take(item->data(NameColumn, KindRole).toInt(), item->isSelected())) {
            // The selection is dropped before the move, so the item does not arrive selected in
            // the other list.
            item->setSelected(false);
            // takeTopLevelItem hands the item over without deleting it, and the target list
            // becomes its owner. The next item slides into position i, so i advances only when an
            // item stays.
            to.addTopLevelItem(from.takeTopLevelItem(i));
        } else {
            ++i;
        }
    }
}

// The move cases leave the switch and put the focus on Confirm; Confirm and Cancel return before
// that, as the window may be closing.
void Transfer::Command1_Click(int index)
{
    const auto ofKind = [](int wanted) { return [wanted](int kind, bool) { return kind == wanted; }; };
    switch (index) {
    case MoveSelected: MoveItems(*ListView1, *ListView2, [](int, bool selected) { return selected; }); break;
    case MoveSelectedBack: MoveItems(*ListView2, *ListView1, [](int, bool selected) { return selected; }); break;
    case MovePlain: MoveItems(*ListView1, *ListView2, ofKind(PlainBase)); break;
    case MoveDatedSupplier: MoveItems(*ListView1, *ListView2, ofKind(DatedSupplierBase)); break;
    case MoveDatedOther: MoveItems(*ListView1, *ListView2, ofKind(DatedOtherBase)); break;
    case MoveAllBack: MoveItems(*ListView2, *ListView1, [](int, bool) { return true; }); break;
    case Confirm:
        // The mask is stored before the checks, so the next opening starts from it even if this
        // Confirm is refused.
        G().UpdateFieldChoices = EmOneToForty + EmFortyOneToEighty + EmEightyOneToEnd;
        if (ListView2->topLevelItemCount() == 0) {
            ui::MsgBox(Text(automaticRun_ ? 7904 : 6906), ui::vbExclamation);
            // An automatic run has no user to add a base, so the window closes itself; otherwise
            // it stays open for another choice.
            if (automaticRun_)
                reject();
            return;
        }
        // When the file cannot be written the window stays open, so the choices are not lost and
        // Confirm can be tried again.
        if (WriteUpdateParameters())
            accept();
        return;
    case Cancel: reject(); return;
    default: return;
    }
    Command1[Confirm]->setFocus();
}

// Writes one entry per line in a fixed order: key flags, rewrite flags, field flags, the full
// names of the chosen bases, then the three mask parts. A reader depends on this order, because
// the flags carry no names.
bool Transfer::WriteUpdateParameters()
{
    const auto flag = [](const QCheckBox* box) { return QString::fromLatin1(box->isChecked() ? "Y" : "N"); };
    QStringList lines;
    for (const QCheckBox* box : KeyBoxes)
        lines << flag(box);
    for (const QCheckBox* box : RewriteBoxes)
        lines << flag(box);
    for (const QCheckBox* box : SSCheck1)
        lines << flag(box);
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = ListView2->topLevelItem(i); !item->text(NameColumn).trimmed().isEmpty())
            lines << item->text(FullNameColumn);
    // The number of bases varies, so the mask lines cannot be found by position; each starts with
    // its own marker.
    lines << QStringLiteral("([01-40])") + EmOneToForty << QStringLiteral("([41-80])") + EmFortyOneToEighty
          << QStringLiteral("([81-95])") + EmEightyOneToEnd;
    startup::FileFailure failure;
    if (startup::WriteTextLines(UpdateParameterPath(), lines, {}, &failure))
        return true;
    ui::MsgBox(startup::ErrorNumberText(failure), ui::vbCritical);
    return false;
}

// Keeps two rules: at least one key stays ticked, and a rewrite box is available only while its
// key is unticked.
void Transfer::KeyBox_Click(int index)
{
    QCheckBox* key = KeyBoxes[std::size_t(index)];
    QCheckBox* rewrite = RewriteBoxes[std::size_t(index)];
    if (!key->isChecked()) {
        const bool anotherKey =
            std::any_of(KeyBoxes.begin(), KeyBoxes.end(), [](const QCheckBox* box) { return box->isChecked(); });
        // Unticking one of several keys frees its rewrite box, which stays unticked until the user
        // chooses it.
        if (anotherKey) {
            rewrite->setEnabled(true);
            return;
        }
        ui::Beep();
        ui::MsgBox(Text(3176), ui::vbCritical);
        // The last key is ticked again, and the code goes on below so that its rewrite box ends up
        // disabled like that of any ticked key.
        key->setChecked(true);
    }
    rewrite->setChecked(false);
    rewrite->setEnabled(false);
}

void Transfer::RewriteBox_Click(int index)
{
    if (RewriteBoxes[std::size_t(index)]->isChecked())
        MsgUPGWarning();
}

// Asks once per window: after a Yes later ticks pass without a question, while after a No the next
// tick asks again.
void Transfer::MsgUPGWarning()
{
    if (upgradeConfirmed_)
        return;
    ui::Beep();
    // The second button is the default, so pressing Enter without reading answers No.
    const int answer = ui::MsgBox(Text(4118) + QLatin1Char('\r') + Text(3181) + QStringLiteral("\r\r") + Text(6109),
                                  ui::vbYesNo | ui::vbDefaultButton2 | ui::vbExclamation, Text(1093));
    if (answer == ui::vbYes) {
        upgradeConfirmed_ = true;
        return;
    }
    // A No clears all rewrite boxes, not just the one clicked.
    for (QCheckBox* box : RewriteBoxes)
        box->setChecked(false);
}

void Transfer::SSCheck1_Click(int index)
{
    Command2->setEnabled(true);
    // The end of the range is exclusive, so the 1 is added to include box 7 itself.
    const bool fieldLeft = std::any_of(SSCheck1.begin(), SSCheck1.begin() + LastRequiredFieldBox + 1,
                                       [](const QCheckBox* box) { return box->isChecked(); });
    if (!fieldLeft) {
        ui::MsgBox(Text(3175), ui::vbCritical);
        // The box just unticked was the last of the required ones, so ticking it again restores
        // the rule. A click on a later box cannot empty that group.
        SSCheck1[std::size_t(index)]->setChecked(true);
    }
}

void Transfer::Timer1_Timer()
{
    Timer1.stop();
    // If the filling timer has not fired yet, the lists are filled here and it is stopped, so that
    // the moves below find items and the lists are not filled again.
    if (Timer2.isActive()) {
        Timer2.stop();
        FillDatabaseLists();
    }
    // A reference to the global, so clearing it below ends the automatic mode for later openings
    // as well.
    QString& mode = startup::G().DialogParam3;
    if (mode == QLatin1String("MODIFAUTO")) {
        Command1_Click(MovePlain);
        Command1_Click(Confirm);
    } else if (mode == QLatin1String("FASTUPDATE")) {
        for (int move : {MovePlain, MoveDatedSupplier, MoveDatedOther}) {
            Command1_Click(move);
            // Lets the lists repaint after each move, so that the progress can be seen.
            QCoreApplication::processEvents();
        }
        // Set from code, so SSCheck1_Click does not run; of the boxes ticked at the start, 0, 1
        // and 5 remain.
        SSCheck1[ForcedPriceBox]->setChecked(false);
        // Must be set before Confirm, which reads it to choose the message and to close the window
        // when no base was found.
        automaticRun_ = true;
        Command1_Click(Confirm);
        mode.clear();
    }
}

} // namespace transfer
