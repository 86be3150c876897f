/*
 * Lets the user edit the iteration limit and maximum change, filtering keys while they type and
 * parsing both fields on confirmation. Results go back through the global dialog values, and
 * DialogReply is written only once both numbers are valid. The workbook is only read to fill the
 * fields, so applying the new settings is left to the caller.
 */
#include "estimate/calc/Iterate.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace calc {

namespace {

constexpr int kIterateWidthTwips = 3645;
constexpr int kIterateHeightTwips = 1515;

// Turns 0.001 into 0,001 where the decimal separator is a comma; TakeNumber does the reverse.
QString WithLocalSeparator(const QString& text)
{
    QString local = text;
    return local.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

} // namespace

Iterate::Iterate(const sheet::Workbook* environment, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(3);
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text2 = new QLineEdit(this);
    Text2->setMaxLength(10);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &Iterate::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Iterate::Command2_Click);
    // Comes last because it writes into the widgets created above.
    Form_Load(environment);
}

void Iterate::Form_Load(const sheet::Workbook* environment)
{
    using startup::Text;
    setWindowTitle(Text(3642));
    Label1->setText(Text(4908));
    Label2->setText(Text(1479));
    Command1->setText(Text(340));
    Command2->setText(Text(143));
    // The size is fixed before the dialog is centred, since the centring uses width() and
    // height().
    setFixedSize(ui::TwipsToPixelsX(kIterateWidthTwips), ui::TwipsToPixelsY(kIterateHeightTwips));
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(startup::GetCenteredLeft(area.left(), area.width(), width()),
             startup::GetCenteredTop(area.top(), area.height(), height()));
    }
    // Without a workbook both fields stay empty, and confirming then fails until numbers are
    // typed.
    if (environment) {
        Text1->setText(QString::number(environment->maxIterations()));
        Text2->setText(WithLocalSeparator(QString::number(environment->maxChange(), 'g', 15)));
    }
}

// Returning false passes the key on to the field; returning true swallows it.
bool Iterate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != Text1 && watched != Text2))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    const QString typed = key->text();
    if (typed.size() == 1 && typed.at(0).isDigit())
        return false;
    const QString& separator = startup::G().DecimalSeparator;
    // Comma and point both enter the configured separator, once, and only in the maximum change.
    // The key is swallowed so that the typed character is not added as well.
    if (watched == Text2 && (typed == QLatin1String(",") || typed == QLatin1String(".")) &&
        !Text2->text().contains(separator)) {
        Text2->insert(separator);
        return true;
    }
    ui::Beep();
    return true;
}

bool Iterate::TakeNumber(QLineEdit* box, double& value)
{
    QString text = box->text().trimmed();
    text.replace(startup::G().DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    value = text.toDouble(&ok);
    if (ok)
        return true;
    ui::MsgBox(startup::Text(6641), ui::vbCritical, startup::Text(2439));
    box->setFocus();
    return false;
}

void Iterate::Command1_Click()
{
    auto& g = startup::G();
    // The second field is read only if the first is valid. DialogValue2 may therefore have changed
    // although the dialog stays open, and DialogReply is what tells that both values count.
    if (!TakeNumber(Text1, g.DialogValue2) || !TakeNumber(Text2, g.DialogValue3))
        return;
    g.DialogReply = startup::Text(5105);
    accept();
}

// Leaves DialogReply untouched; the dialog values may still hold numbers from a failed
// confirmation.
void Iterate::Command2_Click()
{
    reject();
}

} // namespace calc
