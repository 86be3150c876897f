/*
 * Builds the anomaly search dialog from the saved search flags and writes the user's choice back
 * to them. The constructor ticks the boxes from the current bits; Command1_Click gathers them
 * again and leaves its answer in the shared DialogReply. Cancelling empties the reply and leaves
 * the flags as they were.
 */
#include "estimate/minute/TroubleShootings.h"

#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteSearch.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace minute {

namespace {

// Captions of the rule boxes, in the order of their bits.
constexpr std::array<int, 11> AnomalyRuleCaptions{4424, 4394, 4391, 4392, 4423, 4384, 4385, 4422, 4393, 4377, 4378};
// The values are the indexes of Command1, so their order must follow the button captions in the
// constructor.
enum AnomalyScopeButton : int { AnomalyInOpenTask, AnomalyInAllTasks, AnomalyCancel };

} // namespace

TroubleShootings::TroubleShootings(QWidget* parent) : QDialog(parent)
{
    using startup::Text;
    setWindowTitle(Text(5673));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(Text(5890), this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    grid->addWidget(Label1, 0, 0, 1, 3);
    const int flags = G().MinuteAnomalySearchFlags;
    for (std::size_t i = 0; i < Check1.size(); ++i) {
        Check1[i] = new QCheckBox(Text(AnomalyRuleCaptions[i]), this);
        // Flags of 9 tick boxes 0 and 3 (1 + 8).
        Check1[i]->setChecked(flags & (1 << i));
        grid->addWidget(Check1[i], 1 + int(i), 0, 1, 3);
    }
    Label2 = new QLabel(Text(5452), this);
    Label2->setWordWrap(true);
    // The eleven boxes fill grid rows 1 to 11, which fixes rows 12 and 13 for the text and the
    // buttons.
    grid->addWidget(Label2, 12, 0, 1, 3);
    const std::array<int, 3> captions{314, 452, 143};
    for (std::size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(Text(captions[i]), this);
        grid->addWidget(Command1[i], 13, int(i));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(int(i)); });
    }
    Command1[AnomalyInAllTasks]->setDefault(true);
    setFixedSize(sizeHint());
}

void TroubleShootings::Command1_Click(int index)
{
    QString& reply = startup::G().DialogReply;
    if (index == AnomalyCancel) {
        reply.clear();
        reject();
        return;
    }
    // Built up from zero, so a rule unticked now loses its old bit. AnomalyOpenTaskOnly must not
    // share a bit with the boxes.
    int flags = index == AnomalyInOpenTask ? AnomalyOpenTaskOnly : 0;
    for (std::size_t i = 0; i < Check1.size(); ++i)
        flags |= Check1[i]->isChecked() ? 1 << i : 0;
    G().MinuteAnomalySearchFlags = flags;
    reply = QStringLiteral("OK");
    accept();
}

void TroubleShootings::closeEvent(QCloseEvent* event)
{
    // A reply of "OK" is kept; any other text is emptied.
    if (startup::G().DialogReply != QLatin1String("OK"))
        startup::G().DialogReply.clear();
    QDialog::closeEvent(event);
}

} // namespace minute
