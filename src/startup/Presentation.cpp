/*
 * Draws the splash picture and the program icon in code and runs the splash window that shows
 * them. The constructor builds the controls, records the window in g_loaded and calls Form_Load,
 * which fills in the texts, centres the window and starts the timer. When the timer fires,
 * Timer1_Timer offers the What's New window if one is due and closes the splash; closeEvent then
 * goes through Form_Unload, which clears G().SplashShown. KeepMeOnTop runs Form_Load again on the
 * same window, so that method has to stay repeatable.
 */
#include "startup/Presentation.h"

#include "platform/dao/Error.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace startup {

namespace {

// Window size in twips.
constexpr int SplashWidth = 6420;
constexpr int SplashHeight = 5280;
constexpr int TimerInterval = 2000; // ms

const QColor LabelGrey(0x80, 0x80, 0x80);
const QColor Ink(0x1C, 0x3D, 0x5E);    // dark blue of the name and the house
const QColor Spark(0xF0, 0x8C, 0x1E);  // orange of the lightning bolt
const QColor Paper(0xF7, 0xF9, 0xFC);  // background, top
const QColor Paper2(0xDC, 0xE6, 0xF0); // background, bottom

// Becomes null by itself when the window is destroyed, so Loaded() gives no dangling pointer. A
// second splash would replace the first one here.
QPointer<Presentation> g_loaded;

// Takes the place in twips but the font size in points. The label belongs to `parent`, which
// deletes it.
QLabel* MakeLabel(QWidget* parent, const QRect& twips, double pointSize, bool bold, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LabelGrey);
    label->setPalette(palette);
    return label;
}

// A house with a lightning bolt inside, fitted into `box`.
void DrawEmblem(QPainter& p, const QRectF& box)
{
    // A closed shape through points given as fractions of the box.
    const auto shape = [&](std::initializer_list<QPointF> points) {
        // Each fraction is scaled to the box and shifted by its corner: in a 32 by 32 box at the
        // origin, (0.50, 0.02) becomes (16, 0.64).
        QPolygonF polygon;
        for (const QPointF& point : points)
            polygon << box.topLeft() + QPointF(point.x() * box.width(), point.y() * box.height());
        return polygon;
    };
    // Without an outline the shapes keep their exact size, which matters at 16 pixels, where a pen
    // would fill the gaps.
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawPolygon(
        shape({{0.50, 0.02}, {0.98, 0.44}, {0.86, 0.44}, {0.86, 0.98}, {0.14, 0.98}, {0.14, 0.44}, {0.02, 0.44}}));
    p.drawPolygon(shape({{0.70, 0.12}, {0.80, 0.12}, {0.80, 0.34}, {0.70, 0.34}})); // chimney
    // The bolt is painted after the house because it lies on top of it.
    p.setBrush(Spark);
    p.drawPolygon(
        shape({{0.56, 0.38}, {0.36, 0.70}, {0.50, 0.70}, {0.42, 0.92}, {0.66, 0.58}, {0.52, 0.58}, {0.60, 0.38}}));
}

// A small screen linked to two others: the terminal-server mark.
QPixmap DrawTerminalServerPicture(QSize size)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined contents, so it has to be cleared before shapes that leave parts
    // of it uncovered are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width() * 0.9; // the holder runs past the window's right edge
    const double h = size.height();
    const auto screen = [&](double x, double y, double sw, double sh) {
        p.setPen(QPen(Ink, 2));
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(x * w, y * h, sw * w, sh * h), 3, 3);
    };
    // The links come before the screens, so the two lower screens cover the line ends: the left
    // link ends at (0.20, 0.75), inside the screen that spans 0.06 to 0.32 across and 0.66 to 0.94
    // down.
    p.setPen(QPen(Spark, 2));
    p.drawLine(QPointF(0.50 * w, 0.45 * h), QPointF(0.20 * w, 0.75 * h));
    p.drawLine(QPointF(0.50 * w, 0.45 * h), QPointF(0.80 * w, 0.75 * h));
    screen(0.34, 0.08, 0.32, 0.36);
    screen(0.06, 0.66, 0.26, 0.28);
    screen(0.68, 0.66, 0.26, 0.28);
    return pixmap;
}

} // namespace

// Nearly every measure is a fraction of `size`, so the layout holds at other sizes; the grid keeps
// its 16-pixel step. The gradient covers the whole pixmap, which therefore needs no clearing
// first.
QPixmap DrawProductPicture(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width();
    const double h = size.height();

    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, Paper);
    background.setColorAt(1, Paper2);
    p.fillRect(pixmap.rect(), background);

    // A faint drawing grid, as on a plan.
    p.setPen(QPen(QColor(0x1C, 0x3D, 0x5E, 18), 1));
    for (double x = 0; x < w; x += 16)
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 0; y < h; y += 16)
        p.drawLine(QPointF(0, y), QPointF(w, y));

    DrawEmblem(p, QRectF(0.04 * w, 0.12 * h, 0.28 * w, 0.34 * h));

    QFont name(QStringLiteral("DejaVu Sans"));
    // Set in pixels so that the name grows with the picture and not with the screen's resolution:
    // a width of 433 gives 45. Below a width of 77 the minimum of 8 takes over.
    name.setPixelSize(qMax(8, int(0.105 * w)));
    name.setBold(true);
    p.setFont(name);
    p.setPen(Ink);
    // Centred above the version line.
    p.drawText(QRectF(0.34 * w, 0.20 * h, 0.58 * w, 0.22 * h), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Zeraderu"));

    // Separator above the texts at the bottom.
    p.setPen(QPen(Spark, 2));
    p.drawLine(QPointF(0.02 * w, 0.79 * h), QPointF(0.98 * w, 0.79 * h));
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // The emblem is drawn anew for each size instead of being scaled, which keeps its edges sharp.
    for (const int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        DrawEmblem(p, QRectF(0, 0, side, side));
        // Painting must have ended before the icon takes the pixmap, since the two may share its
        // data.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Only reads the stored version, so the offer comes back until WhatsNewShownVersion equals
// ProgramVersionText.
bool WhatsNewIsDue()
{
    return Text(7078).trimmed() == QLatin1String("FR") && G().WhatsNewShownVersion != ProgramVersionText;
}

Presentation::Presentation(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // Closing deletes the object, so it must be created with new, and callers should ask Loaded()
    // instead of keeping a pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedSize(TwipsRect(0, 0, SplashWidth, SplashHeight).size());

    // 75 twips wider and 15 taller than the window, which clips the excess at the right and the
    // bottom.
    const QRect pictureRect = TwipsRect(0, 0, 6495, 5295);
    Picture1 = new QLabel(this);
    Picture1->setGeometry(pictureRect);
    Picture2 = new QLabel(this);
    Picture2->setPixmap(DrawProductPicture(pictureRect.size()));
    Picture2->hide();

    // Later children lie above earlier ones, so the labels and Image1 have to be created after
    // Picture1, which fills the window.
    Label1 = MakeLabel(this, QRect(2640, 2520, 2775, 255), 9.75, true, Qt::AlignHCenter);
    Label8 = MakeLabel(this, QRect(105, 4380, 3135, 255), 8.25, false, Qt::AlignLeft);
    Label6 = MakeLabel(this, QRect(105, 4570, 3735, 255), 8.25, false, Qt::AlignLeft);
    Label5 = MakeLabel(this, QRect(105, 4975, 4935, 255), 8.25, false, Qt::AlignLeft);
    // These four share one place. SetSplashCaptions gives them texts, but Form_Load shows none of
    // them.
    for (QLabel** hidden : {&Label7, &Label9, &Label10, &Label4}) {
        *hidden = MakeLabel(this, QRect(105, 4000, 3135, 255), 8.25, false, Qt::AlignLeft);
        (*hidden)->hide();
    }

    Image1 = new QLabel(this);
    Image1->setGeometry(TwipsRect(4320, 3360, 2235, 1350));
    Image1->setPixmap(DrawTerminalServerPicture(Image1->size()));
    Image1->hide();

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Presentation::Timer1_Timer);

    // Recorded before the load, because Form_Load processes events and code run from there may
    // already ask for Loaded().
    g_loaded = this;
    Form_Load();
}

Presentation* Presentation::Loaded()
{
    return g_loaded.data();
}

// Sets the starting texts only; Form_Load afterwards replaces that of Label5, and that of Label1
// when text 6699 is not blank.
void Presentation::SetSplashCaptions()
{
    Label10->setText(Text(3165));
    Label9->setText(Text(4466));
    Label4->setText(Text(4532));
    Label8->setText(Text(6706));
    Label6->setText(Text(5416));
    Label7->setText(Text(6704));
    Label5->setText(Text(6984));
    Label1->setText(Text(6984));
}

void Presentation::Form_Load()
{
    try {
        // Stopped first, so that a timeout left from an earlier load cannot close the window
        // during this one.
        Timer1->stop();
        Picture1->setPixmap(Picture2->pixmap());
        SetSplashCaptions();
        G().SplashShown = true;

        // Without a screen the window stays where it is.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centred in pixels: the twips of a large screen do not fit the centring's 16-bit range.
            const QRect area = screen->geometry();
            move(GetCenteredLeft(area.left(), area.width(), width()),
                 GetCenteredTop(area.top(), area.height(), height()));
        }

        Timer1->setInterval(TimerInterval);
        Image1->setVisible(G().TerminalServerMode);
        Label1->hide();
        Label6->setText(Text(5416));
        if (!Text(6699).trimmed().isEmpty())
            Label1->setText(Text(6699) + QLatin1Char(' ') + ProgramVersionText);
        Label1->show();
        Label7->hide();
        Label5->setText(Text(4748));
        Label5->show();
        Timer1->start();
        // Lets a shown splash paint itself now, since the caller may go on working without
        // returning to the event loop.
        QCoreApplication::processEvents();
    } catch (const std::exception& error) {
        // A failed load is fatal: after the message the whole program ends with exit code 1.
        ui::MsgBox(Text(5311) + QLatin1Char(' ') + G().SystemFolder.left(3) + QStringLiteral("\n\n") + Text(3388) +
                       QStringLiteral("\n\n") + Text(2536) + QStringLiteral("000000") + QLatin1Char('\n') +
                       dao::DescriptionOf(error),
                   ui::vbCritical, QString());
        ui::EndProcess(1);
    }
}

void Presentation::KeepMeOnTop()
{
    try {
        const QPoint position = pos();
        // Has to be read before the flag changes; afterwards it would be false and a visible
        // splash would stay hidden.
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, true); // hides a shown window
        move(position);
        if (visible)
            show();
        raise();
        Form_Load();
    } catch (...) {
    }
}

void Presentation::Timer1_Timer()
{
    Timer1->stop();
    ui::SetMousePointer(ui::MousePointer::Default);
    // The callback may be unset, so it is tested before it is called.
    if (WhatsNewIsDue() && G().ShowWhatsNewWindow) {
        try {
            QCoreApplication::processEvents();
            G().ShowWhatsNewWindow();
        } catch (...) {
        }
    }
    // Reached even when the offer throws, because the exception is dropped above; otherwise the
    // splash would stay open.
    close();
}

void Presentation::Form_Unload()
{
    Timer1->stop(); // an unloaded splash offers nothing more
    G().SplashShown = false;
}

// Unloading hangs on the close event, so the timer and SplashShown are settled however the window
// is closed. Accepting the event lets the window delete itself.
void Presentation::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

} // namespace startup
