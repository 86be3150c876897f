/*
 * Builds the small frameless window around one recalculation run and drives that run from a timer.
 * The constructor lays out the widgets and ends in Form_Load, which places the window and starts
 * the timer; the tick makes the window the run's display, calls RecalculateTasks and accepts the
 * dialog once it returns. The button and the run share nothing but GlobalCancel in the context.
 */
#include "estimate/calc/Recalcul.h"

#include "platform/ui/Twips.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace calc {

namespace {

constexpr int kRecalculWidthTwips = 9030;
constexpr int kRecalculHeightTwips = 1695;

QLabel* HighlightedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    label->setPalette(palette);
    return label;
}

} // namespace

Recalcul::Recalcul(CalcContext& context, int startDelayMs, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), context_(context)
{
    RecalculPanel = new QFrame(this);
    RecalculPanel->setFrameShape(QFrame::Panel);
    RecalculPanel->setFrameShadow(QFrame::Raised);
    LabelCalc2 = new QLabel(RecalculPanel);
    LabelCalc1 = new QLabel(RecalculPanel);
    LabelCalc3 = HighlightedLabel(RecalculPanel);
    Evolut = HighlightedLabel(RecalculPanel);
    CommandCalc1 = new QPushButton(RecalculPanel);
    CommandCalc1->setDefault(true);

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {LabelCalc2, LabelCalc1, LabelCalc3, Evolut})
        texts->addWidget(label);
    auto* row = new QHBoxLayout(RecalculPanel);
    row->addLayout(texts, 1);
    row->addWidget(CommandCalc1, 0, Qt::AlignVCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(RecalculPanel);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(startDelayMs);
    connect(Timer1, &QTimer::timeout, this, &Recalcul::Timer1_Timer);
    connect(CommandCalc1, &QPushButton::clicked, this, &Recalcul::CommandCalc1_Click);
    Form_Load();
}

void Recalcul::Form_Load()
{
    using startup::Text;
    LabelCalc2->setText(Text(6392));
    LabelCalc1->setText(Text(6391));
    CommandCalc1->setText(Text(149));
    resize(ui::TwipsToPixelsX(kRecalculWidthTwips), ui::TwipsToPixelsY(kRecalculHeightTwips));
    // Up and left of the screen's centre by a sixth of the screen.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a screen of 1920 by 1080 the shift is 320 pixels to the left and 180 upwards. The
        // size has to be set first, because width() and height() go into the centring.
        move(startup::GetCenteredLeft(area.left(), area.width(), width()) - area.width() / 6,
             startup::GetCenteredTop(area.top(), area.height(), height()) - area.height() / 6);
    }
    Timer1->start();
}

void Recalcul::Timer1_Timer()
{
    Timer1->stop();
    context_.Display = this;
    // The run blocks this slot until it is over; the window is redrawn and its button answers
    // because the run lets events through when it shows its progress.
    RecalculateTasks(context_, false);
    // Cleared before the dialog closes, so that the context keeps no pointer to a window that may
    // be destroyed.
    context_.Display = nullptr;
    accept();
}

void Recalcul::CommandCalc1_Click()
{
    // This is a request: the run stops at its next test of the flag. The events let run below draw
    // the new caption at once.
    context_.GlobalCancel = true;
    CommandCalc1->setEnabled(false);
    CommandCalc1->setText(startup::Text(1028));
    QCoreApplication::processEvents();
}

void Recalcul::ShowStage(const QString& text)
{
    LabelCalc3->setText(text);
}

void Recalcul::ShowProgress(const QString& text)
{
    Evolut->setText(text);
}

} // namespace calc
