/*
 * Builds a small topmost notice, places it towards the upper left of the primary screen and lets a
 * single-shot timer close it. The constructor creates the labels and the timer before Form_Load
 * sizes them, because Form_Load uses all of them and starts the timer.
 */
#include "estimate/calc/MessageForced.h"

#include "platform/ui/Twips.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace calc {

namespace {

constexpr int kNoticeWidthTwips = 2610;
constexpr int kNoticeLabelHeightTwips = 495;
constexpr int kLongNoticeLabelHeightTwips = 975;
constexpr int kNoticeLifeMs = 1500;

QLabel* NoticeLabel(QWidget* parent, int text, bool bold)
{
    auto* label = new QLabel(startup::Text(text), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(9.75);
        label->setFont(font);
    }
    return label;
}

} // namespace

MessageForced::MessageForced(bool longNotice, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The first two labels share the same top-left corner, so Form_Load must leave exactly one of
    // them visible.
    Label1 = NoticeLabel(this, 5479, true);
    Label3 = NoticeLabel(this, 5478, true);
    Label2 = NoticeLabel(this, 3552, false);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kNoticeLifeMs);
    connect(Timer1, &QTimer::timeout, this, &MessageForced::Timer1_Timer);
    Form_Load(longNotice);
}

void MessageForced::Form_Load(bool longNotice)
{
    using ui::TwipsToPixelsX;
    using ui::TwipsToPixelsY;
    setWindowTitle(startup::Text(5748) + QLatin1Char(' '));
    const int width = TwipsToPixelsX(kNoticeWidthTwips);
    Label1->setGeometry(0, 0, width, TwipsToPixelsY(kNoticeLabelHeightTwips));
    Label3->setGeometry(0, 0, width, TwipsToPixelsY(kLongNoticeLabelHeightTwips));
    Label1->setVisible(!longNotice);
    Label3->setVisible(longNotice);
    const int label2Top = TwipsToPixelsY(longNotice ? 960 : 480);
    Label2->setGeometry(0, label2Top, width, TwipsToPixelsY(kNoticeLabelHeightTwips));
    setFixedSize(width, TwipsToPixelsY(longNotice ? 1800 : 1335));
    // Bottom-right corner at a quarter of the screen.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // A screen of 1920 by 1080 puts the notice's bottom-right corner at (480, 270). The size
        // has to be fixed before this point, since width() and height() are subtracted.
        const QRect area = screen->geometry();
        move(int(std::lround(area.width() / 4.0)) - this->width(), int(std::lround(area.height() / 4.0)) - height());
    }
    Timer1->start();
}

void MessageForced::Timer1_Timer()
{
    close();
}

void ShowMessageForced()
{
    // The notice has no parent to own it, so WA_DeleteOnClose frees it when the timer closes it.
    // show() returns at once, and the timer can fire only while the event loop runs.
    auto* notice = new MessageForced(startup::G().DialogValue2 != 0);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

} // namespace calc
