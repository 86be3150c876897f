/*
 * Converts twips to pixels from the primary screen's logical resolution, read again at each call,
 * with 96 dots per inch assumed when there is no screen.
 */
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int TwipsPerInch = 1440;

int TwipsPerPixel(qreal dotsPerInch)
{
    const int dpi = qRound(dotsPerInch);
    // Integer division drops the fraction: 168 dpi gives 8, not 8.57. The minimum of 1 keeps the
    // callers' divisor from reaching zero above 1440 dpi.
    return dpi > 0 ? std::max(1, TwipsPerInch / dpi) : 15;
}

} // namespace

int TwipsPerPixelX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96);
}

int TwipsPerPixelY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96);
}

int TwipsToPixelsX(double twips)
{
    return int(std::lround(twips / TwipsPerPixelX()));
}

int TwipsToPixelsY(double twips)
{
    return int(std::lround(twips / TwipsPerPixelY()));
}

} // namespace ui
