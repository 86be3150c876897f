/*
 * Asks which kind of data file to create and hands the choice back through the shared dialog
 * parameters. The constructor builds and connects the widgets, then runs Form_Load, whose
 * selection of a row already runs List1_Click to set the matching box. OK writes the three
 * parameters and accepts, while Cancel writes nothing. List rows and KindTexts share one order, so
 * a row number finds its kind.
 */
#include "database/AnyDatafile.h"

#include "database/Globals.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace database {

using startup::Text;

// Forced price is the fallback for numbers other than 1893 and 1894, so the web kinds carry it
// too: 7253 gives forced price, discount header and extended together.
ArticleDatabaseSwitches ArticleKindSwitches(int kindText)
{
    ArticleDatabaseSwitches switches;
    switches.forcedPrice = kindText != 1893 && kindText != 1894;
    switches.virtualBase = kindText == 1894;
    switches.discountHeader = kindText == 7251 || kindText == 7253;
    switches.extended = kindText == 7252 || kindText == 7253;
    return switches;
}

const std::vector<int>& AnyDatafile::KindTexts()
{
    static const std::vector<int> texts = {1951, 1893, 1892, 1894, 7251, 7252, 7253};
    return texts;
}

AnyDatafile::AnyDatafile(QWidget* chooser) : QDialog(chooser)
{
    setModal(true);
    List1 = new QListWidget(this);
    Check1 = new QCheckBox(this);
    Check2 = new QCheckBox(this);
    Check2->setVisible(false);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1, 1);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    layout->addLayout(buttons);
    resize(380, 300);
    connect(List1, &QListWidget::currentRowChanged, this, &AnyDatafile::List1_Click);
    connect(Command1, &QPushButton::clicked, this, &AnyDatafile::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &AnyDatafile::Command2_Click);
    // Comes after the connections, or the first selection would not reach List1_Click, and after
    // resize, since centring uses the window's size.
    Form_Load();
}

void AnyDatafile::Form_Load()
{
    setWindowTitle(Text(1881));
    Command1->setText(Text(340));
    Command2->setText(Text(143));
    Check1->setText(Text(8067));
    Check1->setChecked(true);
    Check2->setText(Text(1880));
    for (const int text : KindTexts())
        List1->addItem(Text(text));
    if (QWidget* chooser = parentWidget()) {
        move(startup::GetCenteredLeft(chooser->x(), chooser->width(), width()),
             startup::GetCenteredTop(chooser->y(), chooser->height(), height()));
    }
    // Cleared on opening because Cancel writes nothing.
    startup::G().DialogParam6.clear();
    startup::G().DialogParam7.clear();
    // Row 1 is 1893 in KindTexts; reordering that list changes the preselected kind.
    List1->setCurrentRow(1);
}

void AnyDatafile::List1_Click()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    const int text = KindTexts()[std::size_t(row)];
    // The first two groups force the tick and lock the box. The last one merely unlocks it, so the
    // tick stays as the previous row left it: going from 1894 to 1893 keeps it off.
    if (text == 1951 || text == 1894) {
        Check1->setChecked(false);
        Check1->setEnabled(false);
    } else if (text == 7251 || text == 7253) {
        Check1->setChecked(true);
        Check1->setEnabled(false);
    } else {
        Check1->setEnabled(true);
    }
}

void AnyDatafile::Command1_Click()
{
    const int row = List1->currentRow();
    // The kind travels as its displayed text, not its number, so a reader has to compare it with
    // the same Text entries.
    startup::G().DialogParam6 = row >= 0 ? List1->item(row)->text() : QString();
    startup::G().DialogParam7 = Check2->isChecked() ? QStringLiteral("TREE") : QString();
    startup::G().DialogParam8 = Check1->isChecked() ? QStringLiteral("REFER") : QString();
    accept();
}

void AnyDatafile::Command2_Click()
{
    reject();
}

} // namespace database
