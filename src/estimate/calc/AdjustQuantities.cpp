/*
 * Asks for a scaling factor through two linked boxes, a new value of the reference quantity and a
 * percentage of it. Typing in one box rewrites the other and records which was typed last; on
 * confirmation the factor is computed from that box alone. Input comes from the shared dialog
 * globals, which the constructor reads once. The outcome goes back through DialogReply, with
 * Factor() and Divisor() left for the caller to read.
 */
#include "estimate/calc/AdjustQuantities.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace calc {

namespace {

using startup::G;
using startup::Text;

// The limit also cuts text set by the program: a percentage of 33.333333333333 is shown as
// 33.3333333.
constexpr int AdjustBoxLength = 10;

// A box's text as a number: empty is 0, anything else must be a whole number text.
std::optional<double> AdjustmentNumber(const QString& text)
{
    QString number = text.trimmed();
    if (number.isEmpty())
        return 0.0;
    number.replace(G().DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QString AdjustmentText(double value)
{
    // The fixed twelve decimals guarantee a decimal point, so removing zeros stops there and never
    // shortens the whole part: 100 becomes "100.", then "100".
    QString text = QString::number(value, 'f', 12);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), G().DecimalSeparator);
}

AdjustQuantities::AdjustQuantities(QWidget* parent) : QDialog(parent)
{
    startup::Globals& g = G();
    setWindowTitle(Text(7972));
    reference_ = g.DialogValue2;
    const bool perUnit = g.DialogParam1 == QLatin1String(kAdjustWithQuantityPerUnit);
    divisor_ = perUnit ? g.DialogValue3 : 0;
    g.DialogParam1.clear();
    g.DialogValue2 = 0;
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(Text(7973), this);
    Label2 = new QLabel(AdjustmentText(reference_), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = new QLabel(Text(7974), this);
    Text1 = new QLineEdit(AdjustmentText(reference_), this);
    Label4 = new QLabel(Text(7975), this);
    Text2 = new QLineEdit(QStringLiteral("100"), this);
    Label5 = new QLabel(QStringLiteral("%"), this);
    Check1 = new QCheckBox(Text(7977), this);
    Check1->setChecked(perUnit);
    // Without the per-unit request the box is both hidden and unchecked, so Divisor() stays 0.
    Check1->setVisible(perUnit);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    for (QLineEdit* box : {Text1, Text2}) {
        box->setMaxLength(AdjustBoxLength);
        box->installEventFilter(this);
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Text2, 2, 1);
    grid->addWidget(Label5, 2, 2);
    grid->addWidget(Check1, 3, 0, 1, 3);
    grid->addWidget(Command1, 4, 1);
    grid->addWidget(Command2, 4, 2);
    // textEdited is not emitted by setText, so when one box rewrites the other the two handlers do
    // not call each other in a loop.
    connect(Text1, &QLineEdit::textEdited, this, [this] { FollowNewValue(); });
    connect(Text2, &QLineEdit::textEdited, this, [this] { FollowPercentage(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Text1->selectAll();
    Text1->setFocus();
}

double AdjustQuantities::Divisor() const
{
    return Check1->isChecked() ? divisor_ : 0;
}

// Returning true swallows the key and returning false lets the box handle it. Escape in a box goes
// through Command2_Click, so that DialogReply is set to "CANCELED".
bool AdjustQuantities::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (key->key() == Qt::Key_Escape) {
        Command2_Click();
        return true;
    }
    // Keys that carry no text, such as the arrows, must pass or the cursor could not be moved.
    const bool passes = typed.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
                        (typed.size() == 1 && typed.at(0).isDigit());
    if (passes)
        return false;
    const QString separator = G().DecimalSeparator;
    // A minus sign is accepted at the very start only, and once.
    if (typed == QLatin1String("-") && box->cursorPosition() == 0 && !box->text().contains(QLatin1Char('-')))
        return false;
    // Comma and point both enter the configured separator, so either key works; once the box
    // contains one, another is refused with a beep.
    if ((typed == QLatin1String(",") || typed == QLatin1String(".")) && !box->text().contains(separator)) {
        box->insert(separator);
        Q_EMIT box->textEdited(box->text());
        return true;
    }
    ui::Beep();
    return true;
}

void AdjustQuantities::FollowNewValue()
{
    percentageMode_ = false;
    // Text that is not yet a number, such as a lone "-", counts as 0 while typing; only
    // Command1_Click refuses it.
    const double value = AdjustmentNumber(Text1->text()).value_or(0);
    // With a reference of 50, typing 60 shows 120 percent. A reference of 0 has no percentage, so
    // the box is emptied instead of dividing by zero.
    Text2->setText(reference_ != 0 ? AdjustmentText(value / reference_ * 100) : QString());
}

void AdjustQuantities::FollowPercentage()
{
    percentageMode_ = true;
    const double percentage = AdjustmentNumber(Text2->text()).value_or(0);
    // With a reference of 50, typing 120 shows 60.
    Text1->setText(AdjustmentText(reference_ * percentage / 100));
}

void AdjustQuantities::Command1_Click()
{
    // The box typed last is used because the other holds a derived text that may be cut to the
    // length limit. Before any typing it is Text1.
    QLineEdit* box = percentageMode_ ? Text2 : Text1;
    const std::optional<double> value = AdjustmentNumber(box->text());
    // The dialog stays open on text that is not a number, and factor_ and DialogReply keep their
    // values.
    if (!value) {
        ui::Beep();
        ui::MsgBox(Text(3170), ui::vbExclamation, Text(6641));
        box->setFocus();
        return;
    }
    // 120 percent gives 1.2, and so does a new value of 60 over a reference of 50. When the
    // reference is 0 a new value gives the factor 0, while a percentage still counts.
    factor_ = percentageMode_ ? *value / 100 : reference_ != 0 ? *value / reference_ : 0;
    G().DialogReply.clear();
    accept();
}

void AdjustQuantities::Command2_Click()
{
    G().DialogReply = QStringLiteral("CANCELED");
    reject();
}

} // namespace calc
