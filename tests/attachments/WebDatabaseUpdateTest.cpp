/*
 * Checks how the web database update is started: which bases folder it works on, what the launched
 * program receives, and what stops it beforehand. The fixture points the global settings at
 * folders under the test home, and a small shell script stands in for the update program. As that
 * program runs as a separate process, the tests learn of its start from a file it writes, and wait
 * for that file before reading it.
 */
#include "TestSupport.h"

#include "attachments/WebDatabaseUpdate.h"
#include "database/RightsFile.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WebDatabaseUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.ProgramFolder = testsupport::Home() + "programme/";
        g.TempFolder = testsupport::Home() + "temp/";
        g.DatabaseDirectories[9] = testsupport::Home() + "web9/";
        g.DatabaseDirectories[10] = testsupport::Home() + "web10/";
        for (const QString& folder :
             {g.ProgramFolder, g.TempFolder, g.DatabaseDirectories[9], g.DatabaseDirectories[10]})
            QDir().mkpath(folder);
        // With the first maker host as server, directory 9 is the web bases folder, which the
        // rights test relies on when it puts its rights file there.
        g.Server1Address = startup::MakerServerHost(1);
        g.CurrentUserName = "Marie";
    }
    // The update program: a script that writes its arguments beside itself.
    QString MakeProgram()
    {
        const QString program = startup::G().ProgramFolder + attachments::WebUpdateProgramName;
        // The arguments go to a ".part" file that is then renamed, so a test that sees the ".args"
        // file never reads it half written. The brackets make an empty argument list visible as
        // "[]".
        testsupport::WriteFile(program, "#!/bin/sh\necho \"[$*]\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Returns the path of the arguments file, not of the program.
        return program + ".args";
    }
};

TEST_F(WebDatabaseUpdate, WebBasesFolderFollowsTheFirstServer)
{
    // The second maker host, in capitals and padded with spaces, must still give directory 9, so
    // case and outer blanks don't count.
    const struct {
        QString address;
        int directory;
    } cases[] = {{startup::MakerServerHost(1), 9},
                 {" " + startup::MakerServerHost(2).toUpper() + " ", 9},
                 {"userdefined:serveur.exemple", 9},
                 {"serveur.exemple", 10}};
    for (const auto& c : cases) {
        startup::G().Server1Address = c.address;
        EXPECT_EQ(attachments::WebDatabasesFolder(), startup::G().DatabaseDirectories[c.directory])
            << c.address.toStdString();
    }
}

// An unattended start passes "/AUTO" and leaves the settings file alone; an
// interactive one saves the settings first; both leave the lock file.
TEST_F(WebDatabaseUpdate, StartsTheProgramWithTheLockFile)
{
    const QString args = MakeProgram();
    const QString settings = startup::KnownUserSettingsFolder() + startup::SettingsFileName;
    attachments::LaunchWebDatabaseUpdate(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(args); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(testsupport::ReadFile(args), "[/AUTO]\n");
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_EQ(testsupport::ReadFile(startup::G().TempFolder + attachments::WebUpdateLockName),
              "Lock Internet external for Virazevu\r\n");
    // Without this, the next wait would end at once on the first run's file.
    QFile::remove(args);
    attachments::LaunchWebDatabaseUpdate(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(args); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(testsupport::ReadFile(args), "[]\n");
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
}

// A read-only right on the web bases, or a missing program, stops before anything is written.
TEST_F(WebDatabaseUpdate, RefusalsWriteNothing)
{
    const QString args = MakeProgram();
    // One "RO" among the five rights is enough for the refusal, and "MARIE" has to match the
    // current user "Marie".
    ASSERT_TRUE(database::WriteRightsFile(startup::G().DatabaseDirectories[9] + database::RightsFileName,
                                          {{"MARIE", {"RW", "RO", "RW", "RW", "RW"}}}));
    testsupport::Ui().expectBox(startup::Text(6892) + " " + startup::G().DatabaseDirectories[9].toUpper());
    attachments::LaunchWebDatabaseUpdate(false);
    // The rights file goes too, so that the second refusal can come only from the missing program.
    QFile::remove(startup::G().DatabaseDirectories[9] + database::RightsFileName);
    QFile::remove(startup::G().ProgramFolder + attachments::WebUpdateProgramName);
    testsupport::Ui().expectBox(startup::Text(4153) + " " + startup::G().ProgramFolder + " !");
    attachments::LaunchWebDatabaseUpdate(false);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // Gives a program started by mistake time to write its arguments before their absence is
    // checked.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(args));
    EXPECT_FALSE(QFile::exists(startup::G().TempFolder + attachments::WebUpdateLockName));
}

} // namespace
