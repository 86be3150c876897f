// Screen twips: 1440 per inch at the screen's logical dots per inch, as a
// whole number of twips per pixel (15 at 96 dots per inch).
#pragma once

namespace ui {

int TwipsPerPixelX();
int TwipsPerPixelY();

// Pixels to twips and back; twips round to the nearest pixel.
inline int PixelsToTwipsX(int pixels)
{
    return pixels * TwipsPerPixelX();
}
inline int PixelsToTwipsY(int pixels)
{
    return pixels * TwipsPerPixelY();
}
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);

} // namespace ui
