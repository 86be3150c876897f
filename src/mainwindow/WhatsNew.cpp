/*
 * Builds a small fixed-size window with a title, a picture and two links, and closes it after ten
 * seconds if nobody clicks. The constructor makes the labels and the timer, then Form_Load fills
 * in the texts and starts the countdown. Clicks on the four link labels arrive through
 * eventFilter, which leads to the pages or to recording the version as shown. Each handler ends in
 * close(), and closeEvent stops the timer and clears the shared WhatsNewShown flag that Form_Load
 * set.
 */
#include "mainwindow/WhatsNew.h"

#include "mainwindow/URLCalls.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/Presentation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace mainwindow {

using startup::Text;

namespace {

constexpr int WhatsNewCloseMs = 10000;
// Place and size in twips.
constexpr int WhatsNewLeft = 600;
constexpr int WhatsNewTop = 1500;
// At 1440 twips to the inch, 5130 by 2880 is about 3.56 by 2 inches.
constexpr int WhatsNewWidth = 5130;
constexpr int WhatsNewHeight = 2880;

QLabel* WhatsNewLabel(QWidget* parent, const QRect& twips, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(startup::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAlignment(alignment);
    return label;
}

QLabel* WhatsNewIcon(QWidget* parent, const QRect& twips, QStyle::StandardPixmap icon)
{
    QLabel* label = WhatsNewLabel(parent, twips, Qt::AlignCenter);
    // The shorter side sets a square icon size, so the pixmap fits the label whatever its shape.
    const int side = std::min(label->width(), label->height());
    label->setPixmap(parent->style()->standardIcon(icon).pixmap(side, side));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

WhatsNew::WhatsNew(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // Closing also deletes the window, so a caller must not keep using its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setFixedSize(startup::TwipsRect(0, 0, WhatsNewWidth, WhatsNewHeight).size());
    move(startup::TwipsRect(WhatsNewLeft, WhatsNewTop, 0, 0).topLeft());

    Label1 = WhatsNewLabel(this, QRect(120, 60, 4890, 480), Qt::AlignCenter);
    QFont title = Label1->font();
    title.setPointSizeF(14);
    title.setBold(true);
    Label1->setFont(title);
    Picture1 = WhatsNewLabel(this, QRect(1245, 600, 2640, 1680), Qt::AlignCenter);
    Picture1->setPixmap(startup::DrawProductPicture(Picture1->size()));

    Image1 = WhatsNewIcon(this, QRect(120, 2400, 360, 360), QStyle::SP_DialogApplyButton);
    Label2 = WhatsNewLabel(this, QRect(510, 2460, 1560, 300), Qt::AlignLeft | Qt::AlignVCenter);
    Label2->setCursor(Qt::PointingHandCursor);
    QFont link = Label2->font();
    link.setPointSizeF(8);
    Label2->setFont(link);
    Label3 = WhatsNewLabel(this, QRect(2100, 2460, 2520, 300), Qt::AlignRight | Qt::AlignVCenter);
    link.setBold(true);
    Label3->setFont(link);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(red);
    Label3->setCursor(Qt::PointingHandCursor);
    Image2 = WhatsNewIcon(this, QRect(4650, 2400, 360, 360), QStyle::SP_ArrowForward);
    // A plain QLabel has no click signal, so the window watches the mouse events of these four
    // itself.
    for (QLabel* clickable : {Image1, Label2, Label3, Image2})
        clickable->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(WhatsNewCloseMs);
    connect(Timer1, &QTimer::timeout, this, &WhatsNew::Timer1_Timer);
    // Comes last because Form_Load writes to the labels and starts the timer created above.
    Form_Load();
}

void WhatsNew::Form_Load()
{
    setWindowTitle(Text(5629));
    Label1->setText(Text(5623) + startup::Space + startup::ProgramVersionText);
    Label2->setText(Text(4940));
    Label3->setText(Text(4503));
    startup::G().WhatsNewShown = true;
    // The ten seconds run from construction, not from the moment the window is shown.
    Timer1->start();
}

void WhatsNew::Timer1_Timer()
{
    close();
}

void WhatsNew::Label3_Click()
{
    // Stopped first, because a failed opening shows a message box, and the timer could otherwise
    // close the window behind it. WhatsNewShownVersion is not touched on this path.
    Timer1->stop();
    ShowWhatsNewPage();
    close();
}

void WhatsNew::MarkWhatsNewShown()
{
    Timer1->stop();
    // The version must be in the shared state before SaveMainSettings is called. The timer is
    // already stopped, so processEvents cannot run its timeout.
    startup::G().WhatsNewShownVersion = startup::ProgramVersionText;
    startup::SaveMainSettings();
    QCoreApplication::processEvents();
    close();
}

void WhatsNew::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    // The links, the timer and the window's own close button all pass here, so the flag is cleared
    // in one place.
    startup::G().WhatsNewShown = false;
    event->accept();
}

bool WhatsNew::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only a mouse event may be read as QMouseEvent. Other
    // events, and releases of other buttons, go on to the label.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    if (watched == Label3 || watched == Image2)
        Label3_Click();
    else if (watched == Label2 || watched == Image1)
        MarkWhatsNewShown();
    // The window still exists here even after close(), because Qt puts off the deletion until
    // control is back in the event loop.
    return true;
}

} // namespace mainwindow
