// Settings turned into usable folders and measures: the cache root, the local
// folders for estimates and letters, a drive's free space, the completion of a
// typed file path, pixel/twip conversion and the main window's metrics.
#pragma once

#include <QString>
#include <QtGlobal>

class QRect;
class QWidget;

namespace startup {

// CacheRoot from CacheDrive and CacheOnOtherDrive ("#" or anything but one
// letter: the user settings folder).
void SetLocalWorkFolder();

// The local folder for estimates (letters) of the active estimate, else of the
// settings, with its trailing separator, the user's sub-folder when asked;
// empty when no usable folder is set.
QString GetLocalEstimatesFolder();
QString GetLocalLettersFolder();

// Twips per pixel of the screen, as a whole number (15 at 96 dots per inch).
int TwipsPerPixelX();
int TwipsPerPixelY();
// Converts a width and a height in place; TwipsToPixels rounds to whole pixels.
void PixelsToTwips(qint32& width, qint32& height);
void TwipsToPixels(qint32& width, qint32& height);
// A rectangle given in twips, in pixels.
QRect TwipsRect(qint32 left, qint32 top, qint32 width, qint32 height);

// CaptionHeight, FrameWidth, ToolbarDockHeight and ToolbarDockWidth, measured
// with the style of `window` and the toolbars of the program's main window.
void MeasureMainWindowMetrics(QWidget* window);

// Free space in megabytes of the drive named by one letter; 0 for any other text.
qint32 GetFreeDiskSpaceMB(const QString& drive);

// Checks and completes a typed file path: the default extension (upper case,
// with its dot) is added to a name longer than the extension that lacks it; a
// folder given with a drive letter must name an existing drive (else a warning
// and false). False for a blank path.
bool ValidateFilePath(QString& path, const QString& defaultExtension);

} // namespace startup
