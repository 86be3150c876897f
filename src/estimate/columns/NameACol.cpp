/*
 * Asks for a column name in a small fixed-size dialog whose combo box offers the reserved names
 * and also takes typed text. One button accepts and the other rejects; the trimmed text is then
 * read through ChosenName.
 */
#include "estimate/columns/NameACol.h"

#include "platform/ui/Twips.h"
#include "startup/LanguageTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace columns {

using startup::Text;

namespace {

constexpr int NameDialogWidthTwips = 4680;
constexpr int NameDialogHeightTwips = 1785;
// The reserved standard names, in the order offered.
constexpr int ReservedNameTexts[] = {7460, 7461, 7831, 7838, 8234, 8040, 8041, 8042,
                                     8044, 8045, 8046, 8087, 8088, 8178, 8089};

} // namespace

NameACol::NameACol(const QString& currentName, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Text(4980));
    setFixedSize(ui::TwipsToPixelsX(NameDialogWidthTwips), ui::TwipsToPixelsY(NameDialogHeightTwips));
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    for (int entry : ReservedNameTexts)
        Combo1->addItem(Text(entry));
    // Set after the items, because adding the first item to an empty combo box selects it and
    // would put that name in the edit field.
    Combo1->setEditText(currentName.trimmed());
    Command1 = new QPushButton(Text(340), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(143), this);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(8090), this), 0, 0, 1, 3);
    grid->addWidget(Combo1, 1, 0, 1, 3);
    grid->addWidget(Command1, 2, 1);
    grid->addWidget(Command2, 2, 2);
    grid->setColumnStretch(0, 1);
}

QString NameACol::ChosenName() const
{
    // Reads the edit field as it stands, so an entry of spaces only comes back as an empty string.
    return Combo1->currentText().trimmed();
}

} // namespace columns
