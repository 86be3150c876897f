/*
 * Looks for the next task of a bordereau that fails one of the enabled checks, and offers the
 * dialog where those checks are ticked. The dialog reads the flags from one shared settings object
 * when built and writes them back only on its first button. The search takes its flags as an
 * argument, so the caller passes them on. A shared table ties each flag bit to a caption and a
 * message.
 */
#include "estimate/bordereau/AnomalySearch.h"

#include "estimate/bordereau/OptionalTasks.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace bordereau {

using startup::G;
using startup::Text;

namespace {

// One check: its bit, the task kind it applies to, its caption and its message.
struct Check {
    qint16 bit;
    // True for tasks with sub-tasks, false for the others; each test therefore has two bits, one
    // per kind.
    bool parents;
    int caption;
    int message;
};
// In bit order; a task's checks are those of its kind.
constexpr Check Checks[] = {
    {1, false, 7320, 7395},  {2, true, 7319, 7395},  {4, false, 7318, 7394},  {8, true, 7317, 7394},
    {16, false, 7316, 7393}, {32, true, 7315, 7393}, {64, false, 7314, 7392}, {128, true, 7313, 7392},
};
constexpr int ShortestDescription = 2; // characters an extra text must exceed

bool Fails(const TaskCheckFacts& task, qint16 bit)
{
    // Option heads are exempt from the two quantity tests only; their unit and text are still
    // checked.
    const bool notAnOption = task.option != OptionHead;
    switch (bit) {
    case 1:
    case 2: return notAnOption && (!task.quantity || *task.quantity == 0);
    case 4:
    case 8: return notAnOption && (!task.quantity || *task.quantity != 1);
    case 16:
    case 32: return task.unit.trimmed().isEmpty();
    // Bits 64 and 128: with the limit at 2, "ab" surrounded by spaces fails and "abc" passes.
    default: return task.thirdLines.trimmed().size() <= ShortestDescription;
    }
}

std::optional<int> FirstFailedCheck(const TaskCheckFacts& task, qint16 flags)
{
    // Table order decides which message wins: a quantity of 0 fails both bit 1 and bit 4, and
    // gives 7395 if both are set.
    for (const Check& check : Checks)
        if (check.parents == task.hasSubTasks && (flags & check.bit) && Fails(task, check.bit))
            return check.message;
    return std::nullopt;
}

} // namespace

AnomalySearchSettings& AnomalySearch()
{
    static AnomalySearchSettings settings;
    return settings;
}

// Expects tasks in ascending position. With positions 1, 2, 3 and start 2, the order tried is 3,
// 1, 2; a start below 1 begins at the top. An empty list gives no result.
std::optional<TaskAnomaly> FindTaskAnomaly(const std::vector<TaskCheckFacts>& tasks, int start, qint16 flags)
{
    const auto count = tasks.size();
    std::size_t first = 0;
    if (start >= 1)
        while (first < count && tasks[first].position <= start)
            ++first;
    // From the task after `start` to the end, then from the top up to `start` itself.
    for (std::size_t step = 0; step < count; ++step) {
        // The modulo also covers a start at or past the last position, where first equals count.
        const TaskCheckFacts& task = tasks[(first + step) % count];
        if (const std::optional<int> message = FirstFailedCheck(task, flags))
            return TaskAnomaly{task.position, *message};
    }
    return std::nullopt;
}

TroubleBordereau::TroubleBordereau(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(5673));
    auto* layout = new QVBoxLayout(this);
    auto* label1 = new QLabel(Text(5890), this);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(label1);
    const qint16 flags = AnomalySearch().BordereauAnomalySearchFlags;
    for (int k = 0; k < CheckCount; ++k) {
        Check1[std::size_t(k)] = new QCheckBox(Text(Checks[k].caption), this);
        // Box k stands for bit 1 << k, so the table must stay in bit order.
        Check1[std::size_t(k)]->setChecked(flags & (1 << k));
        layout->addWidget(Check1[std::size_t(k)]);
    }
    auto* note = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    note->addWidget(icon);
    auto* label2 = new QLabel(Text(5452), this);
    label2->setWordWrap(true);
    note->addWidget(label2, 1);
    layout->addLayout(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const int captions[] = {380, 143};
    for (int index = 0; index < 2; ++index) {
        QPushButton*& button = Command1[std::size_t(index)];
        button = new QPushButton(Text(captions[index]), this);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    }
    Command1[0]->setDefault(true);
    layout->addLayout(buttons);
    // Cleared here so that closing the window without a button also leaves no "OK" behind.
    G().DialogReply.clear();
}

void TroubleBordereau::Command1_Click(int index)
{
    if (index == 0) {
        qint16 flags = 0;
        for (int k = 0; k < CheckCount; ++k)
            if (Check1[std::size_t(k)]->isChecked())
                flags = qint16(flags | (1 << k));
        AnomalySearch().BordereauAnomalySearchFlags = flags;
        G().DialogReply = QStringLiteral("OK");
        accept();
    } else {
        G().DialogReply.clear();
        reject();
    }
}

} // namespace bordereau
