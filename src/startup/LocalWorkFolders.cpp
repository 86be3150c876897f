/*
 * Turns the settings held in G(), and the folders of the active estimate, into paths and measures
 * that can be used directly. The two local folder getters share one fallback routine, which
 * prefers the estimate's folder and can append a sub-folder named after the user.
 * SetLocalWorkFolder derives CacheRoot from the cache drive fields, so these must be filled before
 * it runs. The twip conversions use whole-number factors of the screen, which
 * MeasureMainWindowMetrics also applies to the toolbar sizes it stores in G(). An unusable folder
 * or drive is reported as empty text, zero or false.
 */
#include "startup/LocalWorkFolders.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QRect>
#include <QMenuBar>
#include <QStorageInfo>
#include <QStyle>
#include <QToolBar>

namespace startup {

namespace {

constexpr int TwipsPerPoint = 20;
constexpr int CaptionAdjustment = 80;
constexpr int MaxNameLength = 255;

// A lone "/" is kept, because chopping it would turn the root into an empty path.
QString WithoutTrailingSeparator(QString folder)
{
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The user's sub-folder of `folder`, made when missing; empty when it cannot be.
QString UserSubFolder(const QString& folder)
{
    // A blank user name gives the shared folder itself, so empty text means only that the
    // sub-folder could not be made. mkdir creates a single level: `folder` must already exist and
    // end with a separator.
    const QString user = GetWindowsUserName().trimmed();
    if (user.isEmpty())
        return folder;
    const QString sub = folder + user + QLatin1Char('/');
    if (QFileInfo(sub).isDir() || QDir().mkdir(sub))
        return sub;
    return {};
}

// The local folder: the estimate's own when set and usable, else the settings'.
QString LocalFolder(const QString& estimateFolder, bool estimatePerUser, const QString& settingsFolder,
                    bool settingsPerUser)
{
    // Failure here is not final: when the estimate's folder does not exist, or its user sub-folder
    // cannot be made, control falls through to the settings' folder. There the same failures give
    // empty text.
    if (!estimateFolder.trimmed().isEmpty()) {
        const QString folder = shell::WithSeparator(estimateFolder);
        if (QFileInfo(folder).isDir()) {
            const QString result = estimatePerUser ? UserSubFolder(folder) : folder;
            if (!result.isEmpty())
                return result;
        }
    }
    const QString trimmed = settingsFolder.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString folder = shell::WithSeparator(trimmed);
    if (!QFileInfo(folder).isDir())
        return {};
    return settingsPerUser ? UserSubFolder(folder) : folder;
}

std::optional<EstimateLocalFolders> ActiveEstimateFolders()
{
    // The provider is a callable that may be unset; callers then see the same nullopt as for no
    // folders and go on with the settings.
    const auto& provider = G().ActiveEstimateLocalFolders;
    return provider ? provider() : std::nullopt;
}

QMainWindow* ProgramMainWindow(QWidget* window)
{
    // The parent chain comes first, so a window inside a main window finds its own; the top-level
    // widgets serve a null or unrelated `window`.
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    return nullptr;
}

// The area the visible toolbars of one side (and, at the top, the menu bar) take.
QRect DockArea(const QMainWindow& main, Qt::ToolBarArea area)
{
    // Starts as a null rectangle, which united() ignores, so a side without visible docked bars
    // measures 0. Two toolbar rows of 30 pixels, one below the other, give a height of 60.
    QRect covered;
    if (area == Qt::TopToolBarArea && main.menuWidget() && main.menuWidget()->isVisible())
        covered = main.menuWidget()->geometry();
    for (QToolBar* bar : main.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && !bar->isFloating() && main.toolBarArea(bar) == area)
            covered = covered.united(bar->geometry());
    return covered;
}

} // namespace

void SetLocalWorkFolder()
{
    Globals& g = G();
    // The drive must be one character before CacheDrive[0] is read below. The user settings folder
    // and a plain drive root go in without their trailing separator.
    if (g.CacheDrive.size() != 1) {
        g.CacheDrive = QStringLiteral("#");
        g.CacheRoot = WithoutTrailingSeparator(g.UserSettingsFolder);
    } else if (g.CacheDrive == QLatin1String("#")) {
        g.CacheRoot = WithoutTrailingSeparator(g.UserSettingsFolder);
        g.CacheOnOtherDrive = false;
    } else if (g.CacheOnOtherDrive) {
        g.CacheRoot = shell::DriveLetterRoot(g.CacheDrive[0]) + QStringLiteral("Virazevu/") + GetWindowsUserName();
    } else {
        g.CacheRoot = WithoutTrailingSeparator(shell::DriveLetterRoot(g.CacheDrive[0]));
    }
}

QString GetLocalEstimatesFolder()
{
    const Globals& g = G();
    const auto estimate = ActiveEstimateFolders();
    return LocalFolder(estimate ? estimate->ESLocalEstimateDirectory : QString(),
                       estimate && estimate->ExtendEstimToUser, g.LocalEstimatesFolder, g.LocalEstimatesPerUser);
}

QString GetLocalLettersFolder()
{
    const Globals& g = G();
    const auto estimate = ActiveEstimateFolders();
    return LocalFolder(estimate ? estimate->ESLocalLetterDirectory : QString(),
                       estimate && estimate->ExtendLettertoUser, g.LocalLettersFolder, g.LocalLettersPerUser);
}

int TwipsPerPixelX()
{
    return ui::TwipsPerPixelX();
}

int TwipsPerPixelY()
{
    return ui::TwipsPerPixelY();
}

void PixelsToTwips(qint32& width, qint32& height)
{
    width *= TwipsPerPixelX();
    height *= TwipsPerPixelY();
}

void TwipsToPixels(qint32& width, qint32& height)
{
    // Divides as floating point so that qRound sees the fraction: at 15 twips per pixel, 100 twips
    // are 6.67 and become 7, where integer division would give 6.
    width = qRound(double(width) / TwipsPerPixelX());
    height = qRound(double(height) / TwipsPerPixelY());
}

QRect TwipsRect(qint32 left, qint32 top, qint32 width, qint32 height)
{
    // Position and size are rounded separately, so the far edge can differ by a pixel from its own
    // rounding: at 15 twips per pixel, left 8 and width 8 give 1 and 1, an edge at 2, while 16
    // twips alone round to 1.
    TwipsToPixels(left, top);
    TwipsToPixels(width, height);
    return {left, top, width, height};
}

void MeasureMainWindowMetrics(QWidget* window)
{
    Globals& g = G();
    const QStyle* style = window ? window->style() : QApplication::style();
    // FrameWidth has to be set first, since CaptionHeight adds it. With a 4 pixel frame and a 24
    // pixel title bar they become 80 and 480 + 80 - 80 = 480.
    g.FrameWidth = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window) * TwipsPerPoint;
    g.CaptionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) * TwipsPerPoint + g.FrameWidth -
                      CaptionAdjustment;
    const QMainWindow* main = ProgramMainWindow(window);
    g.ToolbarDockHeight = main ? DockArea(*main, Qt::TopToolBarArea).height() * TwipsPerPixelY() : 0;
    g.ToolbarDockWidth = main ? DockArea(*main, Qt::LeftToolBarArea).width() * TwipsPerPixelX() : 0;
}

qint32 GetFreeDiskSpaceMB(const QString& drive)
{
    if (drive.size() != 1)
        return 0;
    const QString root = shell::DriveLetterRoot(drive[0]);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return 0;
    const QStorageInfo storage(root);
    if (!storage.isValid())
        return 0;
    // Rounded to the nearest megabyte of 1048576 bytes: 1572864 free bytes are 1.5 and give 2.
    return qint32(qRound64(double(storage.bytesAvailable()) / 1048576.0));
}

bool ValidateFilePath(QString& path, const QString& defaultExtension)
{
    if (path.trimmed().isEmpty())
        return false;
    // `path` is assigned only at the end, so a false result leaves the caller's text as typed. A
    // slash at position 0 is handled apart because left(0) would lose the root folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash).trimmed();
    QString name = (slash < 0 ? path : path.mid(slash + 1)).trimmed().left(MaxNameLength);

    // A folder spoken with a drive letter ("D:/...") lies on the drive's folder.
    if (folder.size() >= 2 && folder[1] == QLatin1Char(':') && !folder.startsWith(QLatin1Char('/'))) {
        const QString root = shell::DriveLetterRoot(folder[0]);
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            ui::MsgBox(Text(4042) + QLatin1Char(' ') + folder.toUpper() + Text(720) + QStringLiteral("\n\n") +
                           Text(1715),
                       ui::vbExclamation);
            return false;
        }
        // The slashes after the colon are dropped because `root` is put in front: "D:/Jobs/a" has
        // the folder "D:/Jobs" and becomes the root of D followed by "Jobs".
        QString rest = folder.mid(2);
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        folder = root + rest;
    }
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The comparison raises only the name's case, so `defaultExtension` must be upper case. With
    // ".TXT", "plan" stays as it is (4 is not above 4), "plans" becomes "plans.TXT" and
    // "plans.txt" is unchanged.
    const qsizetype extension = defaultExtension.size();
    if (name.size() > extension && name.right(extension).toUpper() != defaultExtension)
        name += defaultExtension;
    path = folder + name;
    return true;
}

} // namespace startup
