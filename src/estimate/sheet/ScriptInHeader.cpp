/*
 * Lets the user pick one summary kind and the numbered entries it totals, exchanging the result
 * through the dialog globals. Form_Load shows the stored column when its texts can be read,
 * otherwise the first option; choosing an option refills List1 and empties List2, and the two
 * arrow buttons move entries between the lists. Command1_Click turns List2 back into the "ID:"
 * text. The name lists are held by reference and must outlive the dialog.
 */
#include "estimate/sheet/ScriptInHeader.h"

#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sheetcommands {

namespace {

using startup::G;
using startup::Text;

constexpr int ScriptInHeaderTitleText = 1639;
constexpr int ScriptInHeaderApplyText = 460, ScriptInHeaderCancelText = 244;
const QLatin1String SummaryKindsPrefix("ID:");
constexpr int SummaryCodeLength = 5;

// Sorting matters beyond looks: the entries of one kind share a prefix followed by a two-digit
// number, so in a full list row n is kind n, which ShowStoredColumn relies on.
QListWidget* NewKindList(QWidget& parent)
{
    auto* list = new QListWidget(&parent);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

} // namespace

ScriptInHeader::ScriptInHeader(const KindNameLists& names, QWidget* parent) : QDialog(parent), names_(names)
{
    setWindowTitle(Text(ScriptInHeaderTitleText));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    for (std::size_t k = 0; k < Option1.size(); ++k) {
        Option1[k] = new QRadioButton(Text(SummaryColumnKinds[k].caption), this);
        options->addWidget(Option1[k], int(k % 6), int(k / 6));
        // The clicked signal is not raised by the setChecked inside Option1_Click, so the handler
        // does not call itself.
        connect(Option1[k], &QRadioButton::clicked, this, [this, k] { Option1_Click(int(k)); });
    }
    layout->addLayout(options);
    auto* lists = new QHBoxLayout;
    List1 = NewKindList(*this);
    List2 = NewKindList(*this);
    auto* moves = new QVBoxLayout;
    Command5 = new QPushButton(QStringLiteral(">>"), this);
    Command6 = new QPushButton(QStringLiteral("<<"), this);
    moves->addStretch();
    moves->addWidget(Command5);
    moves->addWidget(Command6);
    moves->addStretch();
    lists->addWidget(List1);
    lists->addLayout(moves);
    lists->addWidget(List2);
    layout->addLayout(lists);
    connect(Command5, &QPushButton::clicked, this, [this] { MoveSelectedEntries(*List1, *List2); });
    connect(Command6, &QPushButton::clicked, this, [this] { MoveSelectedEntries(*List2, *List1); });
    AddDialogButtons(*this, *layout, Command1, Command3);
    Command1->setText(Text(ScriptInHeaderApplyText));
    Command3->setText(Text(ScriptInHeaderCancelText));
    // Drops the connections made so far from this button to the dialog, so that a click runs
    // Command1_Click alone, which decides between accept and reject.
    disconnect(Command1, nullptr, this, nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
    CenterDialogOnScreen(*this);
}

void ScriptInHeader::Form_Load()
{
    startup::Globals& g = G();
    const QString code = g.DialogParam1, kinds = g.DialogParam2;
    // At least one two-digit number must follow "ID:", hence five characters or more.
    if (code.size() != SummaryCodeLength || kinds.size() <= SummaryKindsPrefix.size() + 1 ||
        !ShowStoredColumn(code, kinds))
        Option1_Click(0);
    g.DialogReply.clear();
}

bool ScriptInHeader::ShowStoredColumn(const QString& code, const QString& kinds)
{
    const QString wanted = code.toUpper();
    const auto kind = std::find_if(SummaryColumnKinds.begin(), SummaryColumnKinds.end(),
                                   [&wanted](const SummaryColumnKind& k) { return Text(k.code) == wanted; });
    if (kind == SummaryColumnKinds.end())
        return false;
    // The option comes first, since it fills the list the positions below refer to. A false return
    // after this point may leave rows selected; Option1_Click(0) in Form_Load then clears both
    // lists.
    Option1_Click(int(kind - SummaryColumnKinds.begin()));
    const QString numbers = kinds.mid(SummaryKindsPrefix.size());
    if (numbers.size() % 2)
        return false;
    // Two characters at a time: "0307" selects rows 3 and 7.
    for (int at = 0; at < numbers.size(); at += 2) {
        bool number = false;
        const int position = numbers.mid(at, 2).toInt(&number);
        if (!number || position < 0 || position >= List1->count())
            return false;
        List1->item(position)->setSelected(true);
    }
    MoveSelectedEntries(*List1, *List2);
    return true;
}

void ScriptInHeader::Option1_Click(int index)
{
    Option1[std::size_t(index)]->setChecked(true);
    List1->clear();
    List2->clear();
    List1->addItems(SummaryPickEntries(SummaryColumnKinds[std::size_t(index)], names_));
}

void ScriptInHeader::MoveSelectedEntries(QListWidget& from, QListWidget& to)
{
    from.setUpdatesEnabled(false);
    to.setUpdatesEnabled(false);
    for (const QListWidgetItem* item : from.selectedItems())
        if (to.findItems(item->text(), Qt::MatchExactly).isEmpty())
            to.addItem(item->text());
    // Runs backwards so that a removal does not shift rows still to be visited; takeItem hands the
    // item over, so it is deleted here.
    for (int row = from.count() - 1; row >= 0; --row)
        if (!to.findItems(from.item(row)->text(), Qt::MatchExactly).isEmpty())
            delete from.takeItem(row);
    from.setUpdatesEnabled(true);
    to.setUpdatesEnabled(true);
}

void ScriptInHeader::Command1_Click()
{
    startup::Globals& g = G();
    // With nothing picked, DialogReply keeps the empty text Form_Load gave it, the sign that
    // nothing is to change.
    if (List2->count() == 0) {
        reject();
        return;
    }
    const auto chosen =
        std::find_if(Option1.begin(), Option1.end(), [](const QRadioButton* o) { return o->isChecked(); });
    QString kinds = SummaryKindsPrefix;
    for (int row = 0; row < List2->count(); ++row)
        kinds += PickEntryNumber(List2->item(row)->text());
    g.DialogReply = QStringLiteral("OK");
    g.DialogParam1 = Text(SummaryColumnKinds[std::size_t(chosen - Option1.begin())].code);
    g.DialogParam2 = kinds;
    accept();
}

} // namespace sheetcommands
