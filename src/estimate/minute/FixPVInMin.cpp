/*
 * Offers three ways of fixing prices as radio buttons and leaves the choice as a text in the
 * shared DialogReply, which the caller reads once the modal run has ended. An empty reply stands
 * for no choice.
 */
#include "estimate/minute/FixPVInMin.h"

#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QPushButton>
#include <QRadioButton>

namespace minute {

using startup::Text;

namespace {

constexpr int FixPVWidth = 5400; // twips
constexpr int FixPVHeight = 2400;

} // namespace

FixPVInMin::FixPVInMin(QWidget* parent) : QDialog(parent)
{
    // Emptied at the start so that closing the window by its title bar button, which runs neither
    // click handler, also counts as cancelled.
    startup::G().DialogReply.clear();
    setWindowTitle(Text(7994));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::TwipsToPixelsX(FixPVWidth), ui::TwipsToPixelsY(FixPVHeight));
    const int w = width();
    // The height is cut into five rows: options take the first three and the buttons start at
    // three and a half. At 160 pixels a row is 32 and the buttons span 112 to 144.
    const int rowHeight = height() / 5;
    const std::array<int, 3> captions{7991, 7992, 7993};
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(Text(captions[std::size_t(i)]), this);
        Option1[std::size_t(i)]->setGeometry(8, i * rowHeight + 4, w - 16, rowHeight - 4);
    }
    Option1[0]->setChecked(true);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    Command1->setGeometry(8, 3 * rowHeight + rowHeight / 2, w / 2 - 12, rowHeight);
    Command2->setGeometry(w / 2 + 4, 3 * rowHeight + rowHeight / 2, w / 2 - 12, rowHeight);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void FixPVInMin::Command1_Click()
{
    // The order must match the captions in the constructor, since option i gives reply i. Radio
    // buttons of one parent exclude each other, so a single reply is stored.
    const std::array<QString, 3> replies{ForceAllRowsReply, ForceRowsAndGroupsReply, TransposeTasksReply};
    for (std::size_t i = 0; i < replies.size(); ++i)
        if (Option1[i]->isChecked())
            startup::G().DialogReply = replies[i];
    accept();
}

void FixPVInMin::Command2_Click()
{
    startup::G().DialogReply.clear();
    reject();
}

} // namespace minute
