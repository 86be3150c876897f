/*
 * Checks the steps the program goes through as it starts, from the lock that admits one running
 * copy to the buffer database and the toolbar labels. A test lays files in the settings and
 * temporary folders made by the fixture, calls a start function and reads the files back. Another
 * running copy is played by a FileLock held in the test. Message boxes are queued before the call
 * that shows them, and a start that has to stop is seen as a thrown ui::ProcessEnded, so the test
 * itself goes on.
 */
#include "MainWindowTestSupport.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/ini/IniFile.h"
#include "platform/shell/FileLock.h"
#include "startup/GeneralUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace mainwindow;
using namespace mainwindowtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

QString Settings(const QString& name)
{
    return startup::G().UserSettingsFolder + name;
}

QString Temp(const QString& name)
{
    return startup::G().TempFolder + name;
}

} // namespace

class MainWindowStart : public MainWindowTest {};

TEST_F(MainWindowStart, SecondCopyHandsItsFileOverAndEnds)
{
    WriteFile(Settings(InstanceLockName), {});
    shell::FileLock firstCopy;
    // This lock is held by the test's own process, so the refusal below needs locks that conflict
    // between two FileLock objects, not just between two processes.
    ASSERT_TRUE(firstCopy.lock(Settings(InstanceLockName), shell::FileLock::Mode::Exclusive));
    EXPECT_FALSE(TakeInstanceLock());

    WriteFile(Temp("BaseTemp.TMP"), "x");
    EXPECT_THROW(HandOverAndEnd("  \"/home/u/Devis A.dvz\"  "), ui::ProcessEnded);
    // The quotes are part of what is handed over. Both ends are trimmed before comparing, so the
    // spaces around the path are not checked.
    EXPECT_EQ(ReadFile(Settings(HandOverFileName)).trimmed(), "\"/home/u/Devis A.dvz\"");
    EXPECT_FALSE(QFileInfo::exists(Temp("BaseTemp.TMP")));

    // without a file: the two texts, nothing handed over
    DeleteHandOverFile();
    testsupport::Ui().expectBox(startup::Text(3159));
    EXPECT_THROW(HandOverAndEnd(QString()), ui::ProcessEnded);
    EXPECT_FALSE(QFileInfo::exists(Settings(HandOverFileName)));

    firstCopy.unlock();
    EXPECT_TRUE(TakeInstanceLock());
}

TEST_F(MainWindowStart, ContrastColoursFollowTheWindowTextColour)
{
    struct Case {
        quint32 windowText;
        qint32 protectedCell;
        qint32 lockedColumn;
    };
    // Each value is high byte * 65536 + middle byte * 256 + low byte; 16512 is 0,64,128. With
    // white text, the locked 180,132,200 is lowered by 100 per component to 80,32,100. With
    // 0x000001, 150,99,56 has one component above 127 and stays as it is.
    const Case cases[] = {
        {0, 0xFF0000, 16512},
        // white: protected 0,100,180; locked 180,132,200 has three components above 127
        {0xFFFFFF, 100 * 256 + 180, 80 * 65536 + 32 * 256 + 100},
        // nearly black red 1: protected 55,100,151; locked 150,99,56
        {0x000001, 55 * 65536 + 100 * 256 + 151, 150 * 65536 + 99 * 256 + 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowText);
        const ContrastColorPair colors = ContrastColors(c.windowText);
        EXPECT_EQ(colors.protectedCell, c.protectedCell);
        EXPECT_EQ(colors.lockedColumn, c.lockedColumn);
    }
}

TEST_F(MainWindowStart, ModelListMigration)
{
    startup::Globals& g = startup::G();
    g.DefaultEstimatePending = true;
    g.DefaultEstimateFile = "/models/base.dvz";
    MigrateModelList();
    EXPECT_EQ(ReadFile(Settings("DefaultEstimates.ini")).trimmed(), "/models/base.dvz");
    EXPECT_FALSE(g.DefaultEstimatePending);

    // a list left in the temporary folder wins over the pending default
    QFile::remove(Settings("DefaultEstimates.ini"));
    WriteFile(Temp("DefaultEstimates.ini"), "/models/kept.dvz/;/Kept\r\n");
    // Set again because the first migration cleared it. DefaultEstimateFile still names base.dvz,
    // so that path would be written if the pending default won.
    g.DefaultEstimatePending = true;
    MigrateModelList();
    EXPECT_EQ(ReadFile(Settings("DefaultEstimates.ini")).trimmed(), "/models/kept.dvz/;/Kept");
}

TEST_F(MainWindowStart, CrashCopiesAreRecoveredFourAtATime)
{
    for (int i = 1; i <= 6; ++i)
        WriteFile(Temp(QString("VirazevuTempFile~%1~.dvz").arg(100000 + i)), QByteArray::number(i));
    WriteFile(Temp("Other~.dvz"), "not ours");

    testsupport::Ui().expectBox("VirazevuTempFile~100001~.dvz", ui::vbOK);
    RecoverCrashCopies();

    const QString recover = startup::G().CacheRoot + "/RecoverTRV/";
    const QString trv = Settings("TRV.INI");
    for (int i = 1; i <= 4; ++i) {
        const QString name = QString("VirazevuTempFile~%1~.dvz").arg(100000 + i);
        EXPECT_EQ(ReadFile(recover + name), QByteArray::number(i));
        EXPECT_FALSE(QFileInfo::exists(Temp(name)));
        // The numbers run backwards: copy 1 becomes RecentFile4 and copy 4 RecentFile1, so the
        // last one recovered heads the recent files.
        EXPECT_EQ(startup::ReadIniValue("Virazevu", QString("RecentFile%1").arg(5 - i), trv), recover + name);
    }
    for (int i = 5; i <= 6; ++i)
        EXPECT_TRUE(QFileInfo::exists(Temp(QString("VirazevuTempFile~%1~.dvz").arg(100000 + i))));
    EXPECT_TRUE(QFileInfo::exists(Temp("Other~.dvz")));
    EXPECT_FALSE(QFileInfo::exists(recover + "Other~.dvz"));
}

TEST_F(MainWindowStart, StaleCrashCopiesNeverBlockTheOnesAfterThem)
{
    const QString recover = startup::G().CacheRoot + "/RecoverTRV/";
    QDir().mkpath(recover);
    const auto name = [](int i) { return QString("VirazevuTempFile~%1~.dvz").arg(100000 + i); };
    // Copy 0 is in use by another copy of the program; RecoverTRV already
    // holds the names of copies 1 to 4.
    for (int i = 0; i <= 6; ++i)
        WriteFile(Temp(name(i)), "crash " + QByteArray::number(i));
    // With these names taken, the crash copies have to arrive under names with " (2)" added, and
    // the older files must keep their contents.
    for (int i = 1; i <= 4; ++i)
        WriteFile(recover + name(i), "recovered before");
    shell::FileLock otherCopy;
    ASSERT_TRUE(otherCopy.lock(Temp(name(0)), shell::FileLock::Mode::Shared));

    testsupport::Ui().expectBox("VirazevuTempFile~100001~ (2).dvz", ui::vbOK);
    RecoverCrashCopies();
    for (int i = 1; i <= 4; ++i) {
        const QString moved = recover + QString("VirazevuTempFile~%1~ (2).dvz").arg(100000 + i);
        EXPECT_EQ(ReadFile(moved), "crash " + QByteArray::number(i));
        EXPECT_EQ(ReadFile(recover + name(i)), "recovered before");
        EXPECT_EQ(startup::ReadIniValue("Virazevu", QString("RecentFile%1").arg(5 - i), Settings("TRV.INI")), moved);
    }
    // The locked copy 0 is passed over without using up one of the four places: copies 1 to 4
    // went, 5 and 6 wait for the next start.
    EXPECT_EQ(testsupport::Files(startup::G().TempFolder), QStringList({name(0), name(5), name(6)}));

    // The next start takes the following ones; the copy in use stays.
    testsupport::Ui().expectBox(name(5), ui::vbOK);
    RecoverCrashCopies();
    EXPECT_EQ(ReadFile(recover + name(5)), "crash 5");
    EXPECT_EQ(ReadFile(recover + name(6)), "crash 6");
    EXPECT_EQ(testsupport::Files(startup::G().TempFolder), QStringList({name(0)}));
}

TEST_F(MainWindowStart, WorkFilesOfThePreviousRun)
{
    // DATS0000 and DATS0020 are the ends of the numbered range that is deleted; DATS0021 lies just
    // past it and has to survive.
    for (const char* name : {"XASTERSH.TMP", "MASTERSH.TMP", "DATS0000.TMP", "DATS0020.TMP", "DATS0021.TMP"})
        WriteFile(Temp(name), "x");
    DeleteWorkFilesOfPreviousRun();
    for (const char* name : {"XASTERSH.TMP", "MASTERSH.TMP", "DATS0000.TMP", "DATS0020.TMP"})
        EXPECT_FALSE(QFileInfo::exists(Temp(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(Temp("DATS0021.TMP")));

    // a work file another copy holds ends the start, and stays
    WriteFile(Temp("DATS0003.TMP"), "x");
    shell::FileLock otherCopy;
    ASSERT_TRUE(otherCopy.lock(Temp("DATS0003.TMP"), shell::FileLock::Mode::Shared));
    testsupport::Ui().expectBox("DATS0003" + startup::Text(582), ui::vbOK);
    EXPECT_THROW(DeleteWorkFilesOfPreviousRun(), ui::ProcessEnded);
    EXPECT_TRUE(QFileInfo::exists(Temp("DATS0003.TMP")));
}

// The file holds the number of the coming start. A missing file counts as 1 and leaves 2; 3 leaves
// 4; at 4 the function returns true and the count goes back to 1.
TEST_F(MainWindowStart, LaunchCounterClearsOrphansEveryFourthStart)
{
    const QString path = Settings("StatLaunch.inf");
    EXPECT_FALSE(CountLaunch()); // missing file: first start
    EXPECT_EQ(ReadFile(path).trimmed(), "2");
    WriteFile(path, "3\r\n");
    EXPECT_FALSE(CountLaunch());
    EXPECT_EQ(ReadFile(path).trimmed(), "4");
    EXPECT_TRUE(CountLaunch());
    EXPECT_EQ(ReadFile(path).trimmed(), "1");
}

TEST_F(MainWindowStart, BufferDatabaseIsRebuiltWhenOutdatedAndHeldByOneCopy)
{
    // an outdated buffer (Minute field 19 too narrow) is replaced without a question
    {
        dao::Database old = startup::G().TheWorkspace.CreateDatabase(database::BufferDatabasePath(), dao::dbLangGeneral);
        old.Execute("CREATE TABLE Minute (a TEXT(30))");
        old.Close();
    }
    WriteFile(Temp("TRMINUTE.TMP"), "x");
    OpenBufferDatabaseWithRetries();
    EXPECT_TRUE(database::IsBufferDatabaseUsable(database::G().BufferDatabase));
    EXPECT_FALSE(QFileInfo::exists(Temp("TRMINUTE.TMP")));

    // a buffer another copy holds ends the start without a message
    CloseBufferDatabase();
    shell::FileLock otherCopy;
    ASSERT_TRUE(otherCopy.lock(database::BufferDatabasePath(), shell::FileLock::Mode::Shared));
    EXPECT_THROW(OpenBufferDatabaseWithRetries(), ui::ProcessEnded);
}

TEST_F(MainWindowStart, BufferDatabaseThatCannotBeMadeEndsTheStartAfterThreeTries)
{
    // This folder is never created, so every try to make the database in it fails. Three boxes are
    // queued, one for each try; the next test's SetUp sets the folder again.
    startup::G().UserSettingsFolder = testsupport::Home() + "missing/folder/";
    testsupport::Ui().expectBox(startup::Text(5591), ui::vbOK);
    testsupport::Ui().expectBox(startup::Text(5591), ui::vbOK);
    testsupport::Ui().expectBox(startup::Text(5591), ui::vbOK);
    EXPECT_THROW(OpenBufferDatabaseWithRetries(), ui::ProcessEnded);
}

TEST_F(MainWindowStart, MacroToolLabelsComeFromLinesTwoToEleven)
{
    EXPECT_EQ(ReadMacroToolLabels(), QStringList(10));
    // The first line is not a label and is skipped. The blank third line keeps its place as an
    // empty label, so "Third" stays at index 2, and the lines the file lacks are filled up to ten.
    WriteFile(Settings("TRXLMacrMain2.INI"), "7\r\nFirst\r\n\r\nThird\r\n");
    const QStringList labels = ReadMacroToolLabels();
    EXPECT_EQ(labels.value(0), "First");
    EXPECT_EQ(labels.value(1), "");
    EXPECT_EQ(labels.value(2), "Third");
    EXPECT_EQ(labels.size(), 10);
}
