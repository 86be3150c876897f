/*
 * Shows the repair options as a modal dialog and leaves the answers in the globals of startup,
 * where the caller reads them after the dialog closes. The constructor builds the widgets and then
 * calls Form_Load, which fills in the texts and presets the answers to a cancelled state. Only the
 * OK button replaces that state, so the other ways out need no code of their own.
 */
#include "database/RepairMe.h"

#include "platform/ui/Twips.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace database {

using startup::Text;

namespace {

QLabel* RepairMeExplanation(int text, QWidget* parent)
{
    auto* label = new QLabel(Text(text), parent);
    label->setWordWrap(true);
    return label;
}

// Stores a checked box as -1; callers test for a value other than 0.
qint32 RepairMeCheckValue(const QCheckBox* box)
{
    return box->isChecked() ? -1 : 0;
}

} // namespace

RepairMe::RepairMe(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::TwipsToPixelsX(4755), ui::TwipsToPixelsY(5250));
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = RepairMeExplanation(5991, this);
    Label3 = RepairMeExplanation(6958, this);
    Label4 = RepairMeExplanation(6000, this);
    Check1 = new QCheckBox(this);
    Label5 = RepairMeExplanation(5999, this);
    Check2 = new QCheckBox(this);
    Check3 = new QCheckBox(this);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                            static_cast<QWidget*>(Label4), static_cast<QWidget*>(Check1), static_cast<QWidget*>(Label5),
                            static_cast<QWidget*>(Check2), static_cast<QWidget*>(Check3)})
        layout->addWidget(widget);
    layout->addStretch();
    layout->addLayout(buttons);

    // The clicked signal comes from the user's action, not from setChecked, so code that sets this
    // box must update Check3 itself.
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the widgets created above, since it sets their texts.
    Form_Load();
}

void RepairMe::Form_Load()
{
    setWindowTitle(Text(5797));
    Label1->setText(Text(3736));
    Check1->setText(Text(2142));
    Check2->setText(Text(2141));
    Check3->setText(Text(6287));
    // Starts disabled because Check2 starts unchecked; Check2_Click keeps the two in step.
    Check3->setEnabled(false);
    Command1->setText(Text(403));
    Command2->setText(Text(143));
    // Centres within the area left free by task bars; without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(startup::GetCenteredLeft(area.left(), area.width(), width()),
             startup::GetCenteredTop(area.top(), area.height(), height()));
    }
    startup::Globals& g = startup::G();
    // Clears answers left from an earlier run.
    g.DialogValue8 = 0;
    g.DialogValue9 = 0;
    g.DialogValue10 = 0;
    g.DialogParam8 = QStringLiteral("CANCEL");
}

// Saving the workbook is offered only together with emptying it. Unchecking Check2 also unchecks
// Check3, so a disabled box cannot pass on a checked value.
void RepairMe::Check2_Click()
{
    Check3->setEnabled(Check2->isChecked());
    if (!Check2->isChecked())
        Check3->setChecked(false);
}

void RepairMe::Command1_Click()
{
    // The answers are stored before accept ends the modal loop, as the caller reads them right
    // after.
    startup::Globals& g = startup::G();
    g.DialogValue8 = RepairMeCheckValue(Check1);
    g.DialogValue9 = RepairMeCheckValue(Check2);
    g.DialogValue10 = RepairMeCheckValue(Check3);
    g.DialogParam8.clear();
    accept();
}

} // namespace database
