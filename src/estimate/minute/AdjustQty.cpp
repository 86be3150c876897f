
/*
 * Asks how far a new quantity reaches, using the global DialogReply in both directions: the
 * constructor reads the caller's request from it, and the buttons leave the answer there. The
 * caller must therefore set the request before constructing the dialog and read the reply after it
 * closes.
 */
#include "estimate/minute/AdjustQty.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace minute {

using startup::Text;

AdjustQty::AdjustQty(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(7426));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(Text(7427), this);
    layout->addWidget(Label1);
    const int captions[3] = {7428, 7429, 7430};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(Text(captions[i]), this);
        layout->addWidget(Option1[i]);
    }
    Command1 = new QPushButton(Text(7431), this);
    Command2 = new QPushButton(Text(115), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // A reference, so clearing it below empties the global itself. That must come after the tests,
    // and it leaves an empty reply when the dialog is closed without a button.
    QString& request = startup::G().DialogReply;
    // The middle choice is never disabled, so the preselected answer is valid for every request.
    Option1[1]->setChecked(true);
    Option1[2]->setEnabled(request == QLatin1String(kAdjustOfferTwoGroups) ||
                           request == QLatin1String(kAdjustOnlyTwoGroups));
    Option1[0]->setEnabled(request != QLatin1String(kAdjustOnlyTwoGroups));
    request.clear();
}

void AdjustQty::Command1_Click()
{
    // Same order as the radio buttons.
    const char* replies[3] = {kAdjustOneRow, kAdjustOneGroup, kAdjustAllGroups};
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            startup::G().DialogReply = QLatin1String(replies[i]);
    accept();
}

void AdjustQty::Command2_Click()
{
    startup::G().DialogReply.clear();
    reject();
}

} // namespace minute
