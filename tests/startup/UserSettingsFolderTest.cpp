/*
 * Checks how the per-user settings folder is filled and kept up to date, using real files below a
 * test home. The fixture puts the running program in a folder of that home; a test writes source
 * files, runs the start steps and reads the outcome back from disk or from the globals. Start()
 * clears the globals first, so from one start to the next the state is carried by the files. Tests
 * of single functions set globals such as SystemFolder or TerminalServerMode by hand.
 */
#include "SettingsTestSupport.h"

#include "platform/shell/Folders.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using settingstest::FileLines;
using startup::G;
using startup::Text;
using testsupport::BinaryFolder;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

class UserSettingsFolderTest : public testing::Test {
protected:
    // A program folder of its own keeps the default files beside the test executable out of the
    // copies.
    void SetUp() override
    {
        program_ = Home() + "program/";
        QDir().mkpath(program_);
        shell::SetRunningProgramFolder(program_);
    }

    static QString AllUsers() { return Home() + "AllUsers/Virazevu/"; }
    static QString Settings() { return Home() + "AppData/Virazevu/"; }
    static QString System() { return shell::SystemFolder(); }

    // QDir matches name filters without regard to case here, so *.ATB also finds the .atb files;
    // sorting by name lets the tests compare whole lists.
    static QStringList Layouts() { return QDir(Settings()).entryList({"*.ATB"}, QDir::Files, QDir::Name); }

    // One start's steps of this module.
    static void Start()
    {
        // The reset imitates a new process. The folder must be prepared before the version check,
        // which reads and writes VersionInstalled.ini there and deletes layouts, including those
        // the preparation has just copied.
        startup::ResetGlobals();
        startup::PrepareUserSettingsFolder();
        startup::CheckInstalledVersion();
    }

    QString program_;
};

TEST_F(UserSettingsFolderTest, FirstStartsCopyTheDefaultsAndRenewTheLayouts)
{
    WriteFile(AllUsers() + "TRWINV6.INI", "from all users");
    WriteFile(AllUsers() + "ATBSaveMDI.atb", "prepared layout");
    WriteFile(AllUsers() + "Notes.txt", "notes");
    WriteFile(System() + "TRWINV6.INI", "from the system folder");
    WriteFile(System() + "TRAPPPATHS.INI", "MS EXCEL\r\n/opt/excel\r\n");
    // Source names are in capitals: the copy must take the spelling the program asks for,
    // DatePrefix.ini, which is another file name on a case-sensitive file system.
    WriteFile(program_ + "DATEPREFIX.INI", "prefixes");
    WriteFile(program_ + "ATBSaveMDI.atb", "default layout");
    WriteFile(program_ + "ATBSaveMIN.atb", "default layout");
    WriteFile(program_ + "GENERIC.PFL", "pfl");
    WriteFile(shell::TempPath() + "GLBUFFER.TMP", "buffer");
    WriteFile(shell::WindowsFolder() + "TRV.INI", "trv");

    Start();
    EXPECT_EQ(G().AllUsersSetupFolder, AllUsers());
    EXPECT_EQ(G().UserSettingsFolder, Settings());
    EXPECT_EQ(ReadFile(Settings() + "TRWINV6.INI"), "from all users");
    EXPECT_EQ(ReadFile(Settings() + "Notes.txt"), "notes");
    EXPECT_EQ(ReadFile(Settings() + "TRAPPPaths.INI"), "MS EXCEL\r\n/opt/excel\r\n");
    EXPECT_EQ(ReadFile(Settings() + "DatePrefix.ini"), "prefixes");
    EXPECT_EQ(ReadFile(Settings() + "GENERIC.PFL"), "pfl");
    EXPECT_EQ(ReadFile(Settings() + "GLBUFFER.TMP"), "buffer");
    EXPECT_EQ(ReadFile(Settings() + "TRV.INI"), "trv");
    // With no version file yet, the check behaves as after a version change: it writes the current
    // version and removes the layouts.
    EXPECT_EQ(FileLines(Settings() + "VersionInstalled.ini"), QStringList{startup::InstalledVersionText()});
    EXPECT_TRUE(Layouts().isEmpty()); // dropped by the version check of the first start

    // Second start: the layouts come back from the program folder and are kept.
    WriteFile(AllUsers() + "TRWINV6.INI", "changed for everybody");
    Start();
    EXPECT_EQ(Layouts(), QStringList({"ATBSaveMDI.atb", "ATBSaveMIN.atb"}));
    EXPECT_EQ(ReadFile(Settings() + "ATBSaveMDI.atb"), "default layout");
    EXPECT_EQ(ReadFile(Settings() + "TRWINV6.INI"), "from all users");

    // Third start: nothing is copied again.
    WriteFile(program_ + "ATBSaveMDI.atb", "newer default layout");
    WriteFile(program_ + "DATEPREFIX.INI", "newer prefixes");
    Start();
    EXPECT_EQ(ReadFile(Settings() + "ATBSaveMDI.atb"), "default layout");
    EXPECT_EQ(ReadFile(Settings() + "DatePrefix.ini"), "prefixes");
    EXPECT_FALSE(QFileInfo::exists(Settings() + "DATEPREFIX.INI"));
}

TEST_F(UserSettingsFolderTest, ANewVersionDropsTheLayouts)
{
    Start();
    // Placed after the start, whose check has stored the current version: the next check finds
    // equal versions and leaves the layout.
    WriteFile(Settings() + "ATBSaveNOM.atb", "layout");
    startup::CheckInstalledVersion();
    EXPECT_EQ(Layouts().size(), 1);

    WriteFile(Settings() + "VersionInstalled.ini", "6.00.12\r\n");
    startup::CheckInstalledVersion();
    EXPECT_TRUE(Layouts().isEmpty());
    EXPECT_EQ(FileLines(Settings() + "VersionInstalled.ini"), QStringList{startup::InstalledVersionText()});
}

TEST_F(UserSettingsFolderTest, OversizedScribeOrderIsReplaced)
{
    struct Case {
        qsizetype size;
        bool programHasOne;
        QByteArray expected; // empty: no file
    };
    // The limit is 100000 bytes inclusive. One byte more and the file is replaced by the program
    // folder's copy, or just removed when there is none.
    const Case cases[] = {
        {100000, true, QByteArray(100000, 'x')},
        {100001, true, "fresh"},
        {100001, false, {}},
    };
    for (const Case& c : cases) {
        QFile::remove(program_ + "SCRIBEOR.XLS");
        if (c.programHasOne)
            WriteFile(program_ + "SCRIBEOR.XLS", "fresh");
        WriteFile(Settings() + "SCRIBEOr.xls", QByteArray(c.size, 'x'));
        Start();
        EXPECT_EQ(ReadFile(Settings() + "SCRIBEOr.xls"), c.expected) << c.size << " " << c.programHasOne;
        EXPECT_EQ(QFileInfo::exists(Settings() + "SCRIBEOr.xls"), !c.expected.isEmpty());
    }
}

TEST_F(UserSettingsFolderTest, TerminalServerSettings)
{
    struct Case {
        const char* content;
        bool terminal;
        const char* drive;
        int size;
        int time;
    };
    // Values are clamped: a cache size of 10 rises to 20 and 150 falls to 99, a time of 5 rises to
    // 30 and 900 falls to 600, while a size of 0 stays 0. Letter case and outer blanks are
    // ignored, but a blank before the equals sign spoils the line, as in the third case. Of
    // repeated lines the last decides, even when it is unusable: CACHE=ZZ wipes out the E before
    // it.
    const Case cases[] = {
        {"citrix=installed\r\ncachesize=10\r\ndisconnecttime=5\r\n", true, "", 20, 30},
        {"  CITRIX=INSTALLED  \r\nCACHESIZE=0\r\nDISCONNECTTIME=900\r\n", true, "", 0, 600},
        {"CITRIX=INSTALLED NOW\r\nCACHE = D\r\nCACHESIZE =40\r\n", false, "", 0, 0},
        {"cache=d\r\ncachesize=150\r\ndisconnecttime=45\r\n", false, "D", 99, 45},
        {"CACHE=DE\r\nCACHESIZE=abc\r\nCACHESIZE=35\r\nCACHE=E\r\nCITRIX=INSTALLED", true, "E", 35, 0},
        {"CACHE=E\r\nCACHE=ZZ\r\nCACHESIZE=-5\r\n", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        WriteFile(program_ + "TRCITRIX.INF", c.content);
        // A leftover value that must go: the call resets the drive even if the file names none.
        G().TerminalCacheDrive = "X";
        EXPECT_EQ(startup::ReadTerminalServerSettings(), c.terminal) << c.content;
        EXPECT_EQ(G().TerminalCacheDrive, c.drive) << c.content;
        EXPECT_EQ(G().TerminalCacheSize, c.size) << c.content;
        EXPECT_EQ(G().TerminalDisconnectTime, c.time) << c.content;
    }
    QFile::remove(program_ + "TRCITRIX.INF");
    EXPECT_FALSE(startup::ReadTerminalServerSettings());
    EXPECT_TRUE(G().TerminalCacheDrive.isEmpty());
}

TEST_F(UserSettingsFolderTest, WithoutApplicationDataTheFallbackFolderIsUsed)
{
    // The application data folder cannot exist: a file holds its name.
    WriteFile(Home() + "AppData", "not a folder");
    G().TerminalServerMode = true;
    // The parent folder Virazevu Data does not exist yet, so the fallback fails too: the user is
    // told the path and the process ends, which the test sees as an exception.
    Ui().expectBox(Text(3413) + " " + Home() + "Virazevu Data/Virazevu/");
    EXPECT_THROW(startup::GetUserSettingsFolder(), ui::ProcessEnded);

    QDir().mkpath(Home() + "Virazevu Data");
    G().TerminalServerMode = true;
    EXPECT_EQ(startup::GetUserSettingsFolder(), Home() + "Virazevu Data/Virazevu/");
    EXPECT_TRUE(QFileInfo(Home() + "Virazevu Data/Virazevu").isDir());
    EXPECT_FALSE(G().TerminalServerMode);
}

TEST_F(UserSettingsFolderTest, AllUsersSetupFolderIsBesideTheAllUsersDesktop)
{
    EXPECT_TRUE(startup::GetAllUsersSetupFolder().isEmpty());
    QDir().mkpath(AllUsers());
    EXPECT_EQ(startup::GetAllUsersSetupFolder(), AllUsers());
}

TEST_F(UserSettingsFolderTest, VersionFileIsNotWrittenOnATerminalServer)
{
    G().SystemFolder = System();
    G().TerminalServerMode = true;
    startup::WriteProgramVersionFile();
    EXPECT_FALSE(QFileInfo::exists(System() + "TRVARV6.INI"));

    G().TerminalServerMode = false;
    startup::WriteProgramVersionFile();
    const QStringList version = startup::InstalledVersionText().split('.');
    // The program folder comes first, then the version's parts on a line each: 6.00.12 would give
    // 6, 00 and 12.
    EXPECT_EQ(FileLines(System() + "TRVARV6.INI"), QStringList({program_}) + version);
}

TEST_F(UserSettingsFolderTest, MacroToolsMask)
{
    struct Case {
        const char* content; // nullptr: no file
        int mask;
    };
    // The first line alone counts, with blanks around the number allowed; text, an empty file and
    // no file give 0.
    const Case cases[] = {{"12\r\nother\r\n", 12}, {" 7 ", 7}, {"abc\r\n", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        QFile::remove(Settings() + "TRXLMacrMain2.INI");
        if (c.content)
            WriteFile(Settings() + "TRXLMacrMain2.INI", c.content);
        // Differs from the expected masks, so a call that leaves the mask untouched is noticed,
        // above all where 0 is expected.
        G().MacroToolbarMask = -1;
        startup::LoadMacroToolsMask();
        EXPECT_EQ(G().MacroToolbarMask, c.mask) << (c.content ? c.content : "no file");
    }
}

TEST_F(UserSettingsFolderTest, FreshHomeGetsTheInstalledDefaultSettings)
{
    shell::SetRunningProgramFolder(QString()); // the test executable's folder, with the default files
    startup::PrepareUserSettingsFolder();
    const QStringList lines = FileLines(Settings() + "TRWINV6.INI");
    ASSERT_EQ(lines.size(), 99);
    EXPECT_EQ(lines[0], BinaryFolder());
    EXPECT_EQ(lines[1], Home() + "Devis/");
    EXPECT_TRUE(QFileInfo(Home() + "Devis").isDir());
    EXPECT_TRUE(QFileInfo(Home() + "Bases/10").isDir());

    startup::LoadMainSettings();
    EXPECT_EQ(G().ProgramFolder, BinaryFolder());
    EXPECT_EQ(G().DatabaseDirectories[9], Home() + "Bases/09/");
    EXPECT_EQ(G().CurrentDatabaseDirectory, 1);
    EXPECT_EQ(G().CacheDrive, "#");
    EXPECT_EQ(G().CacheCopiesKept, 50);
    EXPECT_TRUE(G().InternetUsesHttp);
    EXPECT_EQ(G().CacheRoot, Settings().chopped(1));
}

TEST_F(UserSettingsFolderTest, PreviousVersionSettingsAreConvertedRatherThanReplacedByTheDefaults)
{
    shell::SetRunningProgramFolder(QString()); // with the default files
    QStringList old;
    for (int n = 1; n <= 99; ++n)
        old << "0";
    old[0] = "C:\\Old\\";
    old[12] = "3";
    old[61] = "old.proxy";
    WriteFile(System() + "TRWINV5.INI", (old.join("\r\n") + "\r\n").toUtf8());
    startup::PrepareUserSettingsFolder();
    // The old file in the system folder holds back the default copy; LoadMainSettings() then
    // converts it and writes TRWINV6.INI.
    EXPECT_FALSE(QFileInfo::exists(Settings() + "TRWINV6.INI"));
    startup::LoadMainSettings();
    EXPECT_EQ(G().ProxyHost, "old.proxy");
    EXPECT_EQ(G().CurrentDatabaseDirectory, 3);
    EXPECT_EQ(FileLines(Settings() + "TRWINV6.INI")[0], BinaryFolder());
}

TEST_F(UserSettingsFolderTest, CopiesLookForNamesInAnyLetterCase)
{
    G().SystemFolder = System();
    WriteFile(Settings() + "trapppaths.ini", "kept");
    WriteFile(System() + "TRAPPPATHS.INI", "system");
    WriteFile(System() + "trapppath2.INI", "word");
    // Present under another spelling, so nothing is copied and no second file appears.
    startup::CopyFromSystemFolderIfMissing("TRAPPPaths.INI");
    // The source is found despite its spelling, and the copy gets the requested name.
    startup::CopyFromSystemFolderIfMissing("TRAPPPath2.INI");
    EXPECT_EQ(ReadFile(Settings() + "trapppaths.ini"), "kept");
    EXPECT_FALSE(QFileInfo::exists(Settings() + "TRAPPPaths.INI"));
    EXPECT_EQ(ReadFile(Settings() + "TRAPPPath2.INI"), "word");
}

} // namespace
