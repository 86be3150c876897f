/*
 * Checks the program's start, first its single steps and then startup::Main as a whole. The steps
 * are command line trimming, the locking flags, the move of help documents and the reset of
 * toolbar layouts. MainTest replaces the main window with a callback that records whether, and in
 * what state, the start reached it. Runs share G(), the settings file and the splash window, so a
 * second start within one test needs the globals and shown_ reset first.
 */
#include "TestSupport.h"

#include "platform/dao/Dao.h"
#include "platform/shell/Folders.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/Presentation.h"
#include "startup/RegistryServices.h"
#include "startup/StartProcedure.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using startup::G;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

TEST(TrimCommandLine, StripsBlanksAndEnclosingQuotes)
{
    // 6 + 300 + 4 = 310 characters. The quoted form is cut to 255 after its quotes are removed,
    // while the unquoted one keeps its full length.
    const QString longPath = "/data/" + QString(300, 'x') + ".dvz";
    struct Case {
        QString line, expected;
    } cases[] = {
        {"  /home/a/Lot 1.dvz  ", "/home/a/Lot 1.dvz"},
        {"\"/home/a/Lot 1.dvz\"", "/home/a/Lot 1.dvz"},
        {"\"\" /home/a/b.dvz \"\"", "/home/a/b.dvz"},
        {"\"\"/home/a/b.dvz\"\"", "/home/a/b.dvz"},
        {"\"" + longPath + "\"", longPath.left(255)},
        {longPath, longPath},
        {"", ""},
        {"\"\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::TrimCommandLine(c.line), c.expected) << qPrintable(c.line.left(40));
}

TEST(ReadLockingFlags, FallsBackToClassesRootWhenAValueIsMissing)
{
    const QString key = "admintr\\locking";
    // ALLOW is left out on purpose: with one value missing, the pair is not taken from the current
    // user, so DISPLAY 2 is ignored as well.
    startup::WriteRegistryDword(startup::HKEY_CURRENT_USER, key, "DISPLAY", 2);
    startup::ReadLockingFlags();
    EXPECT_EQ(G().LockingDisplay, 0); // ALLOW absent: both come from HKEY_CLASSES_ROOT, absent there too
    EXPECT_FALSE(G().LockingAllow);

    // The current user still has DISPLAY alone, so these two are the ones read.
    startup::WriteRegistryDword(startup::HKEY_CLASSES_ROOT, key, "DISPLAY", 1);
    startup::WriteRegistryDword(startup::HKEY_CLASSES_ROOT, key, "ALLOW", 1);
    startup::ReadLockingFlags();
    EXPECT_EQ(G().LockingDisplay, 1);
    EXPECT_TRUE(G().LockingAllow);

    startup::WriteRegistryDword(startup::HKEY_CURRENT_USER, key, "ALLOW", 0);
    // The current user's pair is now complete and wins over the 1 and 1 still stored under
    // HKEY_CLASSES_ROOT. DISPLAY 7 is not kept as such but becomes 0.
    startup::WriteRegistryDword(startup::HKEY_CURRENT_USER, key, "DISPLAY", 7);
    startup::ReadLockingFlags();
    EXPECT_EQ(G().LockingDisplay, 0);
    EXPECT_FALSE(G().LockingAllow);
}

TEST(MoveInstallerHelpDocuments, MovesWhatTheProgramFolderLacks)
{
    const QString installer = shell::DriveLetterRoot('C') + "VirazevuNew/";
    G().ProgramFolder = testsupport::Home() + "program/";
    QDir().mkpath(G().ProgramFolder);
    WriteFile(installer + "TheHelp.doc", "help");
    WriteFile(installer + "dvz.ico", "icon");
    startup::MoveInstallerHelpDocuments();
    EXPECT_EQ(ReadFile(G().ProgramFolder + "TheHelp.doc"), "help");
    EXPECT_FALSE(QFile::exists(installer + "TheHelp.doc"));
    EXPECT_FALSE(QFile::exists(installer + "dvz.ico"));
    // The installer folder itself stays, even after its two files are gone.
    EXPECT_TRUE(QDir(installer).exists());

    WriteFile(installer + "TheHelp.doc", "newer help"); // the program folder has one: stays
    WriteFile(installer + "WN600.doc", "news");
    // The choice is made per file: TheHelp.doc is held back because the program folder has its
    // own, while WN600.doc still moves.
    startup::MoveInstallerHelpDocuments();
    EXPECT_EQ(ReadFile(G().ProgramFolder + "TheHelp.doc"), "help");
    EXPECT_EQ(ReadFile(G().ProgramFolder + "WN600.doc"), "news");
    EXPECT_TRUE(QDir(installer).exists());
}

TEST(ResetToolbarLayoutsWhenAsked, MarkerDropsTheLayoutsOnce)
{
    G().UserSettingsFolder = testsupport::Home() + "settings/";
    // The numbers are padded to two digits, giving L00.ATB to L11.ATB.
    for (int i = 0; i < 12; ++i)
        WriteFile(G().UserSettingsFolder + QString("L%1.ATB").arg(i, 2, 10, QChar('0')), "x");
    startup::ResetToolbarLayoutsWhenAsked();
    EXPECT_EQ(QDir(G().UserSettingsFolder).entryList(QDir::Files).size(), 12);

    WriteFile(G().UserSettingsFolder + "MustKillATB.INF", "Kill ATB Flag");
    startup::ResetToolbarLayoutsWhenAsked();
    // L00 to L10 and the marker are gone, and L11 lies outside the range that is removed. Since
    // the marker goes too, layouts saved later survive the next start.
    EXPECT_EQ(QDir(G().UserSettingsFolder).entryList(QDir::Files), QStringList{"L11.ATB"});
    startup::ResetToolbarLayoutsWhenAsked();
    EXPECT_EQ(QDir(G().UserSettingsFolder).entryList(QDir::Files), QStringList{"L11.ATB"});
}

class MainTest : public testing::Test {
protected:
    void TearDown() override
    {
        // A test can end before the splash timer fires. Deleting the window here keeps it from
        // being found by the next test; Loaded() gives null when there is none.
        if (startup::Presentation* splash = startup::Presentation::Loaded())
            delete splash;
    }

    // Runs the start; true when it reached the main window.
    bool Start(const QString& commandLine)
    {
        startup::StartServices services;
        services.ShowMainWindow = [this] {
            shown_ = true;
            // Read at the moment the main window would show, not after Main returns, so it proves
            // that the fields were built before that point.
            fieldsBuilt_ = G().MinuteFieldDictionary[1].FieldName == QStringLiteral("LineNumber");
        };
        startup::Main(commandLine, services);
        // shown_ is never cleared here, so a test that starts twice has to reset it or the second
        // result would repeat the first.
        return shown_;
    }

    static QStringList SettingsLines()
    {
        QStringList lines = QString::fromUtf8(ReadFile(startup::MainSettingsFile())).split("\r\n");
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        // The file ends with CR LF, so the split leaves an empty last item that must not count as
        // a line.
        return lines;
    }

    bool fieldsBuilt_ = false; // the minute's fields were there when the main window showed
    bool shown_ = false;
};

TEST_F(MainTest, FreshHomeStartsAndWritesItsSettings)
{
    ASSERT_TRUE(Start(""));
    EXPECT_TRUE(fieldsBuilt_);
    EXPECT_EQ(G().TheWorkspace.Name(), dao::DBEngine::DefaultWorkspace().Name());
    EXPECT_NE(startup::Presentation::Loaded(), nullptr); // no file given: the splash shows
    EXPECT_EQ(ReadFile(G().UserSettingsFolder + "TRTryWrt.TMP"), "TestMe\r\n");
    EXPECT_TRUE(QFile::exists(G().UserSettingsFolder + "LastRes.inf"));
    EXPECT_FALSE(G().CurrentUserName.isEmpty());
    const QStringList lines = SettingsLines();
    // The count is fixed because settings are found by position; item 43 is the program version.
    ASSERT_EQ(lines.size(), 99);
    EXPECT_EQ(lines[43].trimmed(), startup::ProgramVersionText);
    // The waiting time is the one recorded by the test's Ui.
    EXPECT_GE(Ui().secondsWaited(), 2);
}

TEST_F(MainTest, FileOnTheCommandLineShowsNoSplash)
{
    // The quotes are stripped before the path reaches G(), and having a file to open is what
    // suppresses the splash.
    ASSERT_TRUE(Start("\"/data/Lot 1.dvz\""));
    EXPECT_EQ(G().CommandLineFile, "/data/Lot 1.dvz");
    EXPECT_EQ(startup::Presentation::Loaded(), nullptr);
}

TEST_F(MainTest, SettingsFileIsRewrittenOnlyForAnotherVersion)
{
    ASSERT_TRUE(Start("x"));
    QStringList lines = SettingsLines();
    // The trailing blanks must not make this look like another version. They also give the file
    // bytes to compare, so an unwanted rewrite that trimmed them would show.
    lines[43] = "6.10   ";
    WriteFile(startup::MainSettingsFile(), (lines.join("\r\n") + "\r\n").toUtf8());
    const QByteArray kept = ReadFile(startup::MainSettingsFile());
    // The second start runs in the same process, so what the first one left in G() has to go.
    startup::ResetGlobals();
    shown_ = false;
    ASSERT_TRUE(Start("x"));
    EXPECT_EQ(ReadFile(startup::MainSettingsFile()), kept);

    // "6.00" differs from the running version, so the start must rewrite the file with 6.10.
    lines[43] = "6.00";
    WriteFile(startup::MainSettingsFile(), (lines.join("\r\n") + "\r\n").toUtf8());
    startup::ResetGlobals();
    shown_ = false;
    ASSERT_TRUE(Start("x"));
    EXPECT_EQ(SettingsLines()[43].trimmed(), "6.10");
}

TEST_F(MainTest, UnwritableSettingsFolderEndsTheStartAfterTheSettingsLoaded)
{
    // The write test's file cannot be replaced: a folder stands in its place.
    QDir().mkpath(startup::GetUserSettingsFolder() + "TRTryWrt.TMP/inner");
    // Queued before the start, because the message appears inside Main, which then does not return
    // normally.
    Ui().expectBox(startup::Text(2244));
    // The end of the program arrives here as an exception, which lets the test go on and inspect
    // G() afterwards.
    EXPECT_THROW(Start("x"), ui::ProcessEnded);
    EXPECT_FALSE(shown_);
    EXPECT_FALSE(G().ProgramFolder.isEmpty()); // the settings were loaded first
    EXPECT_TRUE(Ui().shownBoxes().back().prompt.startsWith(startup::Text(3276) + " " + G().UserSettingsFolder));
}

} // namespace
