/*
 * Shows a frameless panel with a stop button and hands a click to the running loop through the
 * global DialogParam14, which the loop has to poll while letting events through.
 */
#include "transfer/CancelProcess.h"

#include "platform/ui/Twips.h"
#include "startup/Globals.h"

#include <QPushButton>

namespace transfer {

using startup::Text;

namespace {

constexpr int StopText = 151;
constexpr int StoppingText = 148;

} // namespace

CancelProcess::CancelProcess(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("background-color: black;"));
    setGeometry(ui::TwipsToPixelsX(750), ui::TwipsToPixelsY(1600), ui::TwipsToPixelsX(4305), ui::TwipsToPixelsY(465));
    Command1 = new QPushButton(Text(StopText), this);
    Command1->setStyleSheet(QString());
    Command1->setGeometry(ui::TwipsToPixelsX(40), ui::TwipsToPixelsY(40), ui::TwipsToPixelsX(4215),
                          ui::TwipsToPixelsY(375));
    // Placed 600 twips down in a panel 465 high, so it is clipped away. Holding the focus, it
    // keeps the space bar from pressing the stop button.
    Command2 = new QPushButton(this);
    Command2->setGeometry(ui::TwipsToPixelsX(360), ui::TwipsToPixelsY(600), 1, 1);
    Command2->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Timer1.setSingleShot(true);
    Timer1.setInterval(50);
    connect(&Timer1, &QTimer::timeout, this, [this] { Command2->setFocus(); });
    Timer1.start();
}

void CancelProcess::Command1_Click()
{
    Command1->setText(Text(StoppingText));
    startup::G().DialogParam14 = QStringLiteral("CANCEL");
    // The request stands once made; the button stays disabled for the rest of the panel's life.
    Command1->setEnabled(false);
}

} // namespace transfer
