/*
 * Lets the user choose article bases, match keys and fields in a modal dialog, then passes those
 * choices to the interactive line update. The dialog and RefreshLinesFromBases talk through
 * globals: the two masks and the user-column choices in transfer's G(), the base list and the
 * reply in startup's. The constructor presets the reply to CANCELED and Command1_Click clears it,
 * so closing the dialog any other way counts as cancelling. The masks outlive the dialog and
 * preset its boxes next time.
 */
#include "transfer/LinesRefresh.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/UpdateFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace transfer {

namespace {

using startup::Text;

constexpr int KeyCount = 5;
// Both minimums leave at least six characters before the final trim: 16 less the 10 chopped, and
// 10 less the 4 chopped.
constexpr int StampedItemLeast = 16;
constexpr int PlainItemLeast = 10;
const char* const Canceled = "CANCELED";

// Box i gives bit i, so boxes 0 and 2 ticked give 1 + 4 = 5. The constructor reads the masks back
// with the same bit order.
int MaskOf(const auto& boxes)
{
    int mask = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            mask |= 1 << i;
    return mask;
}

} // namespace

QString RefreshBaseItem(const QString& databaseSource)
{
    QString item = databaseSource.trimmed();
    // This test has to come first, because a text ending in "].TRB" also ends in ".TRB" and would
    // otherwise lose only its extension.
    if (item.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive) && item.size() >= StampedItemLeast)
        item.chop(10);
    else if (item.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) && item.size() >= PlainItemLeast)
        item.chop(4);
    else
        return QString();
    return item.trimmed();
}

SUdtLines::SUdtLines(const QStringList& sources, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SUdtLines"));
    setWindowTitle(Text(4659));
    startup::G().DialogReply = QString::fromLatin1(Canceled);
    const Globals& g = G();
    // Padding and cutting to exactly three parts lets each mid() return a full part, even from an
    // empty setting. Command1_Click can then join the parts again with every position unchanged.
    const QString choices = g.UpdateFieldChoices.leftJustified(3 * MaskPartLength, QLatin1Char(' '), true);
    EmOneToForty = choices.mid(0, MaskPartLength);
    EmFortyOneToEighty = choices.mid(MaskPartLength, MaskPartLength);
    EmEightyOneToEnd = choices.mid(2 * MaskPartLength, MaskPartLength);

    // An entry of 0 gives a box without caption text. The place in the list is also the box's bit
    // in UpdateLinesFieldMask.
    const std::array<int, 11> fieldCaptions = {5486, 5756, 6452, 6456, 6277, 6605, 4265, 7264, 0, 7266, 7415};
    const std::array<int, 10> matchCaptions = {3855, 3937, 3868, 4107, 4023, 3854, 3934, 3863, 4105, 4020};
    auto* fields = new QGroupBox(Text(4658), this);
    auto* fieldLayout = new QGridLayout(fields);
    for (int i = 0; i < int(SSCheck1.size()); ++i) {
        auto* box =
            new QCheckBox(fieldCaptions[std::size_t(i)] ? Text(fieldCaptions[std::size_t(i)]) : QString(), fields);
        box->setChecked(g.UpdateLinesFieldMask & (1 << i));
        fieldLayout->addWidget(box, i, 0);
        // The clicked signal comes from the user and not from setChecked, so the handlers can tick
        // a box again without calling themselves.
        connect(box, &QCheckBox::clicked, this, [this, i] { SSCheck1_Click(i); });
        SSCheck1[std::size_t(i)] = box;
    }
    Command3 = new QPushButton(Text(7265), fields);
    Command3->setEnabled(false);
    fieldLayout->addWidget(Command3, UserColumnsBox, 1);
    connect(Command3, &QPushButton::clicked, this, &SUdtLines::Command3_Click);
    auto* keys = new QGroupBox(Text(4943), this);
    auto* rewrites = new QGroupBox(Text(4663), this);
    auto* keyLayout = new QVBoxLayout(keys);
    auto* rewriteLayout = new QVBoxLayout(rewrites);
    for (int i = 0; i < int(SSRecon.size()); ++i) {
        auto* box = new QCheckBox(Text(matchCaptions[std::size_t(i)]), i < KeyCount ? keys : rewrites);
        box->setChecked(g.UpdateLinesMatchMask & (1 << i));
        (i < KeyCount ? keyLayout : rewriteLayout)->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, i] { SSRecon_Click(i); });
        SSRecon[std::size_t(i)] = box;
    }
    // Box i + 5 rewrites what key i matches on. It is open only while that key is unticked: with
    // key 1 ticked, box 6 is disabled.
    for (int i = 0; i < KeyCount; ++i)
        SSRecon[std::size_t(i + KeyCount)]->setEnabled(!SSRecon[std::size_t(i)]->isChecked());
    Command3->setEnabled(std::any_of(SSCheck1.begin(), SSCheck1.end(), [](QCheckBox* b) { return b->isChecked(); }));

    List1 = new QListWidget(this);
    QStringList items;
    for (const QString& source : sources)
        if (const QString item = RefreshBaseItem(source); !item.isEmpty())
            items << item;
    // Sorting without regard to case puts equal names side by side, so comparing with the previous
    // one is enough to drop duplicates. The first spelling met is the one listed.
    items.sort(Qt::CaseInsensitive);
    QString previous;
    for (const QString& item : items) {
        if (item.toUpper() == previous)
            continue;
        previous = item.toUpper();
        auto* entry = new QListWidgetItem(item, List1);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
    }

    Command1 = new QPushButton(Text(310), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &SUdtLines::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    auto* options = new QHBoxLayout;
    options->addWidget(fields);
    options->addWidget(keys);
    options->addWidget(rewrites);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(options);
    layout->addLayout(buttons);
    loaded_ = true;
}

void SUdtLines::SSCheck1_Click(int index)
{
    if (!loaded_)
        return;
    Command3->setEnabled(true);
    // At least one field must stay chosen. When the click cleared the last one, that same box is
    // ticked again after the message.
    if (std::none_of(SSCheck1.begin(), SSCheck1.end(), [](QCheckBox* b) { return b->isChecked(); })) {
        ui::MsgBox(Text(3175), ui::vbCritical);
        SSCheck1[std::size_t(index)]->setChecked(true);
    }
}

void SUdtLines::SSRecon_Click(int index)
{
    if (!loaded_ || index >= KeyCount)
        return;
    // At least one of the keys 0 to 4 must stay ticked. The key is restored before the rewrite box
    // is set below, so that box is enabled or disabled by the key's final state.
    if (std::none_of(SSRecon.begin(), SSRecon.begin() + KeyCount, [](QCheckBox* b) { return b->isChecked(); })) {
        ui::MsgBox(Text(3173), ui::vbCritical);
        SSRecon[std::size_t(index)]->setChecked(true);
    }
    QCheckBox* rewrite = SSRecon[std::size_t(index + KeyCount)];
    rewrite->setEnabled(!SSRecon[std::size_t(index)]->isChecked());
    // A click on a key always clears its rewrite, whichever way the key went, so a rewrite has to
    // be chosen anew after its key is unticked.
    rewrite->setChecked(false);
}

void SUdtLines::Command3_Click()
{
    UpdateFields chooser(EmOneToForty, EmFortyOneToEighty, EmEightyOneToEnd, this);
    database::RunModal(chooser);
}

void SUdtLines::Command1_Click()
{
    startup::Globals& g = startup::G();
    // The list starts with the marker and adds ";NAME" in capitals for each ticked base, for
    // example the marker followed by ";STEEL;WOOD". With nothing ticked it is the marker alone.
    g.DialogParam12 = QString::fromLatin1(RegisteredBasesMarker);
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            g.DialogParam12 += QLatin1Char(';') + List1->item(i)->text().trimmed().toUpper();
    G().UpdateLinesFieldMask = MaskOf(SSCheck1);
    G().UpdateLinesMatchMask = MaskOf(SSRecon);
    G().UpdateFieldChoices = EmOneToForty + EmFortyOneToEighty + EmEightyOneToEnd;
    g.DialogReply.clear();
    accept();
}

LinesRefreshResult RefreshLinesFromBases(const LinesRefreshRequest& request)
{
    startup::Globals& g = startup::G();
    // A zero at either end means there is no line range to work on. It is answered as Unchanged
    // rather than Cancelled, before any dialog appears.
    if (request.FirstLine == 0 || request.LastLine == 0) {
        ui::MsgBox(Text(5940), ui::vbExclamation);
        return LinesRefreshResult::Unchanged;
    }
    g.DialogParam12.clear();
    {
        // The inner scope destroys the dialog before the update runs; its answers survive in the
        // globals.
        SUdtLines dialog(request.Sources);
        database::RunModal(dialog);
    }
    if (g.DialogReply.compare(QLatin1String(Canceled), Qt::CaseInsensitive) == 0) {
        g.DialogParam12.clear();
        return LinesRefreshResult::Cancelled;
    }
    const int fields = G().UpdateLinesFieldMask, match = G().UpdateLinesMatchMask;
    LineUpdateCall call;
    call.SingleMinute = true;
    call.FirstLine = request.FirstLine;
    call.LastLine = request.LastLine;
    call.TaskKey = request.TaskKey;
    call.Estimate = request.Settings;
    call.Estimate.ColumnMask = G().UpdateFieldChoices;
    const auto flag = [](bool set) { return set ? QStringLiteral("Y") : QStringLiteral("N"); };
    // The first choices, up to WriteUserField, come from the match mask with bit i for choice i.
    // Those from UpdatePrice on come from the field mask, whose bits start again at 0, so field
    // bit 0 sets Choices[UpdatePrice].
    for (int i = 0; i <= WriteUserField; ++i)
        call.Choices[std::size_t(i)] = flag(match & (1 << i));
    for (int i = UpdatePrice; i < UpdateChoiceCount; ++i)
        call.Choices[std::size_t(i)] = flag(fields & (1 << (i - UpdatePrice)));
    // A ticked description rewrite settles this without a question; otherwise the user's Yes or No
    // decides.
    if (request.AskKeepDescriptions)
        call.KeepDescriptions = (match & (1 << WriteDescription)) ||
                                ui::MsgBox(Text(8058), ui::vbYesNo | ui::vbQuestion, Text(8057)) == ui::vbYes;
    QStringList log;
    const bool changed = UpdateLineFromDatabase(request.Estimate, call, log);
    // The base list stays in DialogParam12 during the update and is emptied only after it.
    g.DialogParam12.clear();
    return changed ? LinesRefreshResult::Changed : LinesRefreshResult::Unchanged;
}

} // namespace transfer
