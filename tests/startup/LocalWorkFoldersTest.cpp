/*
 * Checks how the cache root and the local estimate and letter folders are worked out, with helpers
 * for typed paths, free disk space, twips and window sizes. Most folder tests write settings
 * straight into the globals that G() returns, call a startup function and compare the path it
 * gives or the globals it changed. Folders named by shell::DriveLetterRoot act as the drives, so a
 * drive exists once its folder has been made. Per-user paths end in the name given by
 * GetWindowsUserName.
 */
#include "TestSupport.h"

#include "platform/shell/Folders.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/RegistryServices.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QStorageInfo>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::Ui;

namespace {

QString User()
{
    return startup::GetWindowsUserName();
}

TEST(LocalWorkFoldersTest, CacheRootFollowsTheCacheDrive)
{
    // The settings folder is the fallback for the cache root, so it must be in the globals before
    // SetLocalWorkFolder runs.
    G().UserSettingsFolder = startup::GetUserSettingsFolder();
    const QString settings = G().UserSettingsFolder.chopped(1);
    const QString drive = shell::DriveLetterRoot('E');
    struct Case {
        const char* drive;
        bool otherDrive;
        QString root;
        const char* driveAfter;
        bool otherDriveAfter;
    };
    // A single letter is kept as the cache drive; an empty value or two letters become "#", which
    // puts the cache in the settings folder. The other-drive flag is cleared for "#" itself but
    // stays set for the empty value. With the flag on, drive E gets a Virazevu folder per user;
    // with it off, the root is the bare drive without its trailing slash.
    const Case cases[] = {
        {"#", true, settings, "#", false},          {"", true, settings, "#", true},
        {"EF", false, settings, "#", false},        {"E", true, drive + "Virazevu/" + User(), "E", true},
        {"E", false, drive.chopped(1), "E", false},
    };
    for (const Case& c : cases) {
        G().CacheDrive = c.drive;
        G().CacheOnOtherDrive = c.otherDrive;
        startup::SetLocalWorkFolder();
        EXPECT_EQ(G().CacheRoot, c.root) << c.drive << c.otherDrive;
        EXPECT_EQ(G().CacheDrive, c.driveAfter) << c.drive;
        EXPECT_EQ(G().CacheOnOtherDrive, c.otherDriveAfter) << c.drive;
    }
}

TEST(LocalWorkFoldersTest, LocalFoldersOfTheSettings)
{
    auto& g = G();
    const QString local = Home() + "local";
    EXPECT_TRUE(startup::GetLocalEstimatesFolder().isEmpty());

    // A folder that does not exist gives nothing, even per user.
    g.LocalEstimatesFolder = "  " + local + "  ";
    g.LocalEstimatesPerUser = true;
    EXPECT_TRUE(startup::GetLocalEstimatesFolder().isEmpty());
    // Asking for the folder must not create the base folder; only the user's folder below an
    // existing base is made.
    EXPECT_FALSE(QFileInfo::exists(local));

    QDir().mkpath(local);
    g.LocalEstimatesPerUser = false;
    EXPECT_EQ(startup::GetLocalEstimatesFolder(), local + "/");
    g.LocalEstimatesPerUser = true;
    EXPECT_EQ(startup::GetLocalEstimatesFolder(), local + "/" + User() + "/");
    EXPECT_TRUE(QFileInfo(local + "/" + User()).isDir());

    // Letters have their own values.
    EXPECT_TRUE(startup::GetLocalLettersFolder().isEmpty());
    // The value already ends in a slash, and the result must not gain a second one.
    g.LocalLettersFolder = local + "/";
    EXPECT_EQ(startup::GetLocalLettersFolder(), local + "/");
}

TEST(LocalWorkFoldersTest, TheActiveEstimatesOwnFoldersComeFirst)
{
    auto& g = G();
    const QString settingsFolder = Home() + "settings-local/";
    const QString estimateFolder = Home() + "estimate-local";
    QDir().mkpath(settingsFolder);
    g.LocalEstimatesFolder = settingsFolder;
    g.LocalLettersFolder = settingsFolder;

    startup::EstimateLocalFolders estimate;
    estimate.ESLocalEstimateDirectory = estimateFolder;
    estimate.ESLocalLetterDirectory = estimateFolder;
    // The switch concerns letters only: with the same folder for both, the letter path gains the
    // user's name and the estimate path does not.
    estimate.ExtendLettertoUser = true;
    bool open = false;
    // The callback reads both variables by reference at each call, so setting open to true later
    // is enough to simulate opening the estimate. nullopt means that none is open.
    g.ActiveEstimateLocalFolders = [&]() -> std::optional<startup::EstimateLocalFolders> {
        return open ? std::optional(estimate) : std::nullopt;
    };

    // No estimate open: only the settings count.
    QDir().mkpath(estimateFolder);
    EXPECT_EQ(startup::GetLocalEstimatesFolder(), settingsFolder);
    open = true;
    EXPECT_EQ(startup::GetLocalEstimatesFolder(), estimateFolder + "/");
    EXPECT_EQ(startup::GetLocalLettersFolder(), estimateFolder + "/" + User() + "/");

    // The estimate's folder is missing: the settings' folder is used instead.
    QDir(estimateFolder).removeRecursively();
    EXPECT_EQ(startup::GetLocalEstimatesFolder(), settingsFolder);
    EXPECT_EQ(startup::GetLocalLettersFolder(), settingsFolder);
}

TEST(LocalWorkFoldersTest, FreeDiskSpaceOfADriveLetter)
{
    EXPECT_EQ(startup::GetFreeDiskSpaceMB("GH"), 0);
    EXPECT_EQ(startup::GetFreeDiskSpaceMB(""), 0);
    EXPECT_EQ(startup::GetFreeDiskSpaceMB("g"), 0); // no such drive
    // Making this folder is what brings drive G into being; the same letter gave 0 just before.
    const QString root = shell::DriveLetterRoot('G');
    QDir().mkpath(root);
    // Other tests write to the same disk meanwhile: the reading lies between two others, give or take.
    const auto freeMB = [&] { return QStorageInfo(root).bytesAvailable() / 1048576; };
    const qint64 before = freeMB();
    const qint64 read = startup::GetFreeDiskSpaceMB("g");
    const qint64 after = freeMB();
    // The free space may rise and fall between the three readings, so the bounds are widened on
    // both sides.
    constexpr qint64 slackMB = 64;
    EXPECT_GE(read, std::min(before, after) - slackMB);
    EXPECT_LE(read, std::max(before, after) + slackMB);
    EXPECT_GT(startup::GetFreeDiskSpaceMB("G"), 0);
}

TEST(LocalWorkFoldersTest, ValidateFilePathCompletesTypedPaths)
{
    // Drive D must exist, or the "d:/quotes/offer" case would be refused like the drive q: case at
    // the end.
    QDir().mkpath(shell::DriveLetterRoot('D'));
    struct Case {
        QString typed;
        bool accepted;
        QString completed;
    };
    const QString d = shell::DriveLetterRoot('D');
    // Blanks around the folder and the name are dropped, and a missing extension is added: "abcde"
    // becomes "abcde.DVZ". An extension already there counts whatever its case and keeps it. The
    // three-character names, "abc" and "a.b", are left without one, as is a path that ends in a
    // slash. A drive letter followed by a slash is replaced by the drive's folder. Blank input is
    // refused and left as typed.
    const Case cases[] = {
        {"   ", false, "   "},
        {"abc", true, "abc"},
        {"abcde", true, "abcde.DVZ"},
        {"/work/devis/abcde.dvz", true, "/work/devis/abcde.dvz"},
        {"/work/devis/ Offer 12 ", true, "/work/devis/Offer 12.DVZ"},
        {" /work/devis /Two.DVZ", true, "/work/devis/Two.DVZ"},
        {"/a.b", true, "/a.b"},
        {"/racine", true, "/racine.DVZ"},
        {"devis/abc", true, "devis/abc"},
        {"//server/share/offer", true, "//server/share/offer.DVZ"},
        {"/work/devis/", true, "/work/devis/"},
        {"d:/quotes/offer", true, d + "quotes/offer.DVZ"},
        {"D:offer.dvz", true, "D:offer.dvz"}, // no folder part: all of it is the name
    };
    for (const Case& c : cases) {
        QString path = c.typed;
        EXPECT_EQ(startup::ValidateFilePath(path, ".DVZ"), c.accepted) << qPrintable(c.typed);
        EXPECT_EQ(path, c.completed) << qPrintable(c.typed);
    }
    // A longer extension is compared whole.
    for (const auto& [typed, completed] : {std::pair<QString, QString>{"/m/Modèle.docx", "/m/Modèle.docx"},
                                           std::pair<QString, QString>{"/m/Modèle", "/m/Modèle.DOCX"}}) {
        QString path = typed;
        EXPECT_TRUE(startup::ValidateFilePath(path, ".DOCX"));
        EXPECT_EQ(path, completed);
    }

    // Drive Q has no folder, so the path is refused and must come back unchanged. The box shows
    // the folder in capitals, without the file name.
    QString onMissingDrive = "q:/quotes/offer";
    Ui().expectBox(Text(4042) + " Q:/QUOTES" + Text(720) + "\n\n" + Text(1715));
    EXPECT_FALSE(startup::ValidateFilePath(onMissingDrive, ".DVZ"));
    EXPECT_EQ(onMissingDrive, "q:/quotes/offer");
    EXPECT_EQ(Ui().shownBoxes().back().icon(), ui::vbExclamation);
}

TEST(LocalWorkFoldersTest, PixelsAndTwips)
{
    const int x = startup::TwipsPerPixelX();
    const int y = startup::TwipsPerPixelY();
    // A factor of zero would turn both sides of the next checks into 0 and let them pass without
    // testing anything.
    ASSERT_GT(x, 0);
    qint32 width = 10, height = 20;
    startup::PixelsToTwips(width, height);
    EXPECT_EQ(width, 10 * x);
    EXPECT_EQ(height, 20 * y);
    startup::TwipsToPixels(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 20);
    // If x is 15, this gives 45 / 2 + 1 = 23 twips, or 1.53 pixels, which rounds to 2.
    width = 3 * x / 2 + 1; // just over one pixel and a half: rounded up
    height = y / 3;        // a third of a pixel: rounded down
    startup::TwipsToPixels(width, height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 0);
}

TEST(LocalWorkFoldersTest, MetricsOfTheMainWindow)
{
    QMainWindow main;
    main.setMenuBar(new QMenuBar(&main));
    main.menuBar()->addMenu("File");
    auto* top = main.addToolBar("top");
    top->addAction("one");
    auto* side = new QToolBar("side", &main);
    side->addAction("two");
    main.addToolBar(Qt::LeftToolBarArea, side);
    auto* child = new QWidget;
    main.setCentralWidget(child);
    main.resize(800, 600);
    main.show();
    // The window has to be shown and its events handled first, so that the toolbars have their
    // final geometry when they are measured.
    QCoreApplication::processEvents();

    startup::MeasureMainWindowMetrics(child);
    const auto& g = G();
    EXPECT_EQ(g.FrameWidth, child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) * 20);
    // The frame width is added in full and 80 taken off: a frame of 4 and a title bar of 24 pixels
    // give 480 + 80 - 80 = 480.
    EXPECT_EQ(g.CaptionHeight, child->style()->pixelMetric(QStyle::PM_TitleBarHeight) * 20 + g.FrameWidth - 80);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The value runs from the
    // top of the window to the toolbar's lower edge, so what lies above the toolbar counts too,
    // while the dock width below is the side bar's own width.
    EXPECT_EQ(g.ToolbarDockHeight, (top->geometry().bottom() + 1) * startup::TwipsPerPixelY());
    EXPECT_EQ(g.ToolbarDockWidth, side->width() * startup::TwipsPerPixelX());
}

} // namespace
