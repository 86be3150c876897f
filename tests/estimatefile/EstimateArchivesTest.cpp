/*
 * Checks how estimate databases (.DEV) are packed into zip archives (.DVZ) and unpacked, and how
 * the path of an estimate's working copy is recorded. PackOrUnpackEstimate takes a database, an
 * archive and a mode; it returns an empty string on success, or "ERROR" after a message. The tests
 * therefore compare whole folder listings, to catch files lost or left behind.
 * WriteFullNameInCache and ReadFullNameInCache keep the record inside a plain database, but in a
 * separate file for an archive. The last test covers the naming of working copies.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/zip/Zip.h"
#include "startup/ArchiveComment.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <gtest/gtest.h>

using namespace estimatefile;
using startup::Text;
using testsupport::Files;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// Returns the member names in archive order. EXPECT is used because a googletest ASSERT returns
// without a value and so cannot stand in a function that returns one.
QStringList Members(const QString& archive)
{
    QList<zip::Entry> entries;
    EXPECT_EQ(zip::List(archive, entries), zip::UnzipOk);
    QStringList names;
    for (const zip::Entry& e : entries)
        names << e.name;
    return names;
}

class EstimateArchivesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // CacheRoot carries no trailing slash, unlike the folder below, so paths under it are
        // written with one.
        startup::G().CacheRoot = Home() + "Cache";
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        folder = Home() + "Estimates/";
        dev = folder + "Chantier Nord.DEV";
        bak = folder + "Chantier Nord.BAK";
        dvz = folder + "Chantier Nord.DVZ";
    }

    // An archive holding `devContent` (and `bakContent` as second member when given).
    void MakeArchive(const QByteArray& devContent, const QByteArray& bakContent = {})
    {
        WriteFile(dev, devContent);
        if (!bakContent.isEmpty())
            WriteFile(bak, bakContent);
        // Without an archive path the archive is put beside the database under the same base name,
        // and the packed files are deleted. A failing ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_EQ(PackOrUnpackEstimate(dev, "", ""), "");
        ASSERT_FALSE(QFileInfo::exists(dev));
    }

    // Makes slot 0 look like an open estimate: `working` is the copy in the cache, `original` the
    // file that the user opened.
    void OpenSlot(const QString& working, const QString& original)
    {
        startup::G().Estimates.EstimateSlotInUse[0] = true;
        startup::G().Estimates.EstimateFileNames[0] = working;
        startup::G().Estimates.EstimateOriginalFileNames[0] = original;
    }

    QString folder, dev, bak, dvz;
};

TEST_F(EstimateArchivesTest, PlainPackingAndUnpackingRoundTripWithTheBackup)
{
    MakeArchive("database bytes", "backup bytes");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.DVZ"}));
    // The database is the first member and the backup the second. The order matters because an
    // archive without a backup has its first member copied as X.BAK.
    EXPECT_EQ(Members(dvz), QStringList({"Chantier Nord.DEV", "Chantier Nord.BAK"}));

    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "");
    EXPECT_EQ(ReadFile(dev), "database bytes");
    EXPECT_EQ(ReadFile(bak), "backup bytes");
    // A plain unpack keeps the archive; only KillArchive deletes it.
    EXPECT_TRUE(QFileInfo::exists(dvz));
}

TEST_F(EstimateArchivesTest, TheFirstArgumentChoosesTheDirection)
{
    // A .DEV source packs even with an archive path: the working copy stays, no backup member.
    const QString working = Home() + "Cache/CacheTRV/Chantier~300.dev";
    WriteFile(working, "working copy");
    WriteFile(Home() + "Cache/CacheTRV/Chantier~300.BAK", "not packed");
    const QString dated = Home() + "Cache/LastSaveTRV/Chantier 2024.dvz";
    // The target folder has to exist beforehand, since packing does not create it.
    QDir().mkpath(Home() + "Cache/LastSaveTRV");
    // Packing the working copy of an open estimate is allowed; packing its original file is what
    // gets refused.
    OpenSlot(working, dvz);
    EXPECT_EQ(PackOrUnpackEstimate(working, dated, ZipCurrentFile), "");
    EXPECT_EQ(ReadFile(working), "working copy");
    EXPECT_EQ(Members(dated), QStringList({"Chantier~300.dev"}));
    EXPECT_EQ(Files(Home() + "Cache/CacheTRV/"), QStringList({"Chantier~300.BAK", "Chantier~300.dev"}));

    // Neither a .DEV source nor a .DVZ archive: a failure, said, and nothing done.
    const struct {
        // `named` is the path that the message must show: the archive if one is given, otherwise
        // the database. In the last case a .dev file stands in the archive's place and does not
        // count as a source.
        QString database, archive, named;
    } neither[] = {
        {folder + "a.txt", folder + "b.zip", folder + "b.zip"},
        {folder + "a.txt", "", folder + "a.txt"},
        {"", folder + "Chantier.dev", folder + "Chantier.dev"},
    };
    for (const auto& c : neither) {
        SCOPED_TRACE(c.named.toStdString());
        WriteFile(folder + "a.txt", "text");
        // Listed anew for each case, after a.txt is written, so that any file created or removed
        // by the call shows up.
        const QStringList before = Files(folder);
        Ui().expectBox(Text(4121) + " " + c.named + " " + Text(9431));
        EXPECT_EQ(PackOrUnpackEstimate(c.database, c.archive, ""), "ERROR");
        EXPECT_EQ(Ui().shownBoxes().last().style, ui::vbCritical);
        EXPECT_EQ(Files(folder), before);
    }
}

TEST_F(EstimateArchivesTest, UnpackingModesAndTheirBackups)
{
    // Plain unpack without a backup member gives a second copy of the first member as X.BAK.
    MakeArchive("one member");
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "");
    EXPECT_EQ(ReadFile(bak), "one member");
    // Both files must go before the next unpack, because an X.DEV already in place makes it
    // refuse.
    QFile::remove(dev);
    QFile::remove(bak);

    // KILLARCHIVE without X.BAK makes none and deletes the archive.
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, KillArchive), "");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.DEV"}));

    // An archived backup comes out before the archive goes.
    QFile::remove(dev);
    MakeArchive("database", "backup");
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, KillArchive), "");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.BAK", "Chantier Nord.DEV"}));
    EXPECT_EQ(ReadFile(bak), "backup");
}

TEST_F(EstimateArchivesTest, UnpackingInTheCacheReplacesAnOlderCopyAndWritesNothingBeside)
{
    MakeArchive("new content");
    // The cache copy keeps the archive's base name and has no "~number", unlike the working copies
    // of open estimates.
    const QString cached = EstimateFiles::Of(dvz).CacheCopy();
    EXPECT_EQ(cached, Home() + "Cache/CacheTRV/Chantier Nord.DEV");
    // The older copy's log goes with it: it would be read into the new copy.
    WriteFile(cached, "older copy");
    WriteFile(cached + "-wal", "older log");
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, DezipInCache), "");
    EXPECT_EQ(ReadFile(cached), "new content");
    // The listing proves two things: the old log is gone, and this mode makes no X.BAK even though
    // the archive has a single member.
    EXPECT_EQ(Files(Home() + "Cache/CacheTRV/"), QStringList({"Chantier Nord.DEV"}));
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.DVZ"}));

    // An older copy that is in use stays, and the unpack is refused.
    shell::FileLock held;
    // A shared lock is enough to count as in use. It is held until the test ends.
    ASSERT_TRUE(held.lock(cached, shell::FileLock::Mode::Shared));
    Ui().expectBox(Text(573), ui::vbOK);
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, DezipInCache), "ERROR");
    EXPECT_EQ(ReadFile(cached), "new content");
}

TEST_F(EstimateArchivesTest, RefusedUnpacksLeaveEveryFileAsItWas)
{
    MakeArchive("archived");
    // MakeArchive removed its own database, so this file is unrelated to the archive. KillArchive
    // is the harshest mode to try, as a refusal must keep both the database and the archive.
    WriteFile(dev, "user's own database");
    Ui().expectBox(Text(573) + "\n" + Text(5194));
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, KillArchive), "ERROR");
    EXPECT_EQ(ReadFile(dev), "user's own database");
    EXPECT_TRUE(QFileInfo::exists(dvz));

    // A stale X.BAK with a one-member archive: the new X.DEV goes again, the old backup stays.
    QFile::remove(dev);
    WriteFile(bak, "stale backup");
    Ui().expectBox(Text(2491));
    // With a single member the unpack would write its second copy as X.BAK. That name is taken, so
    // the X.DEV it has just written is taken back and the folder looks as before.
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "ERROR");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.BAK", "Chantier Nord.DVZ"}));
    EXPECT_EQ(ReadFile(bak), "stale backup");
}

TEST_F(EstimateArchivesTest, AMissingArchiveIsAWarningWhenItsDatabaseLiesBeside)
{
    // The result is "ERROR" in both cases; only text and icon differ. Without the database the
    // message is critical, and with X.DEV beside the missing archive it is an exclamation.
    Ui().expectBox(Text(2592), ui::vbOK);
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "ERROR");
    EXPECT_EQ(Ui().shownBoxes().last().icon(), ui::vbCritical);

    WriteFile(dev, "x");
    Ui().expectBox(Text(2599), ui::vbOK);
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "ERROR");
    EXPECT_EQ(Ui().shownBoxes().last().icon(), ui::vbExclamation);
}

TEST_F(EstimateArchivesTest, PackingTheFileOfAnOpenEstimateIsRefused)
{
    WriteFile(dev, "open");
    // The slot names dev as the original file, and that match causes the refusal, although the
    // working copy has another name.
    OpenSlot(Home() + "Cache/CacheTRV/Chantier Nord~12.dev", dev);
    Ui().expectBox(Text(2606) + "\n\n" + Text(2795));
    EXPECT_EQ(PackOrUnpackEstimate(dev, "", ""), "ERROR");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.DEV"}));
}

TEST_F(EstimateArchivesTest, ReplacingAnArchiveAsksAndNeverLosesTheOldOne)
{
    MakeArchive("first");
    const QByteArray first = ReadFile(dvz);
    WriteFile(dev, "second");

    // Answering No counts as "ERROR" too, and both the old archive and the new database stay.
    Ui().expectBox(Text(576), ui::vbNo);
    EXPECT_EQ(PackOrUnpackEstimate(dev, "", ""), "ERROR");
    EXPECT_EQ(ReadFile(dvz), first);
    EXPECT_EQ(ReadFile(dev), "second");

    {
        // The inner block limits the lock: it is released at the closing brace, so the last
        // attempt can replace the archive.
        shell::FileLock held;
        ASSERT_TRUE(held.lock(dvz, shell::FileLock::Mode::Shared));
        // Two boxes in a row: the question is answered with Yes, and the failure to replace the
        // locked archive is then reported.
        Ui().expectBox(Text(576), ui::vbYes).expectBox(Text(579) + "\n" + Text(1076));
        EXPECT_EQ(PackOrUnpackEstimate(dev, "", ""), "ERROR");
        EXPECT_EQ(ReadFile(dvz), first);
        EXPECT_EQ(ReadFile(dev), "second");
    }

    Ui().expectBox(Text(576), ui::vbYes);
    EXPECT_EQ(PackOrUnpackEstimate(dev, "", ""), "");
    EXPECT_EQ(Files(folder), QStringList({"Chantier Nord.DVZ"}));
    // Unpacking shows that the archive now holds the new content and was not merely kept.
    EXPECT_EQ(PackOrUnpackEstimate("", dvz, ""), "");
    EXPECT_EQ(ReadFile(dev), "second");
}

TEST_F(EstimateArchivesTest, AFailedZipLeavesTheSourceAndNoArchive)
{
    const QString working = Home() + "Cache/CacheTRV/Chantier~300.dev";
    WriteFile(working, "working copy");
    Ui().expectBox(Text(2484));
    // The target folder does not exist, so the zip cannot be created. The failure must leave the
    // working copy alone and must not create the folder.
    EXPECT_EQ(PackOrUnpackEstimate(working, Home() + "Cache/Missing/Chantier.dvz", ZipCurrentFile), "ERROR");
    EXPECT_EQ(Files(Home() + "Cache/CacheTRV/"), QStringList({"Chantier~300.dev"}));
    EXPECT_FALSE(QFileInfo::exists(Home() + "Cache/Missing"));
}

TEST_F(EstimateArchivesTest, StatusPanelAndTimerAroundTheWork)
{
    QStringList panel;
    bool timer = true;
    StatusHooks().SetPanelText = [&](const QString& t) { panel << t; };
    // The timer is simulated by a local variable, so its state after packing can be compared with
    // the one before.
    StatusHooks().TimerEnabled = [&] { return timer; };
    StatusHooks().SetTimerEnabled = [&](bool on) { timer = on; };
    MakeArchive("x");
    // The hooks refer to local variables and must be cleared before these go out of scope.
    StatusHooks() = {};
    // The panel shows the file name during the work and is then reset with a single blank, not
    // with an empty string.
    EXPECT_EQ(panel, QStringList({Text(1676) + " Chantier Nord.DEV", " "}));
    EXPECT_TRUE(timer);
}

// Adds a real database in place of the plain bytes that the other tests pack, since the record is
// stored inside it, and a working copy for the record to name.
class FullNameRecordTest : public EstimateArchivesTest {
protected:
    void SetUp() override
    {
        EstimateArchivesTest::SetUp();
        QDir().mkpath(folder);
        database::CreateEstimateDatabase(dev, true, false, false);
        working = Home() + "Cache/CacheTRV/Chantier Nord~4521.dev";
        // The working copy must exist in the cache folder, because a record naming a missing file
        // reads as none. Its content does not matter here.
        WriteFile(working, "working copy");
    }
    QString working;
};

TEST_F(FullNameRecordTest, APlainDatabaseRecordIsWrittenReadAndCleared)
{
    // Starts as true, so the false checked below must have been set by the call.
    bool failed = true;
    WriteFullNameInCache(EstimateFiles::Of(dev), working, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dev)), working);

    ClearFullNameInCache(dev);
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dev)), "");

    // A record naming a file outside the cache folder, or one that is gone, reads as none.
    const QString outside = folder + "Elsewhere.dev";
    WriteFile(outside, "x");
    WriteFullNameInCache(EstimateFiles::Of(dev), outside, failed);
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dev)), "");
    WriteFullNameInCache(EstimateFiles::Of(dev), Home() + "Cache/CacheTRV/gone~1.dev", failed);
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dev)), "");
}

TEST_F(FullNameRecordTest, APackedDatabaseOpensAgainFromTheCache)
{
    bool failed = true;
    WriteFullNameInCache(EstimateFiles::Of(dev), working, failed);
    ASSERT_FALSE(failed);
    // The record lies inside the database, so it travels into the archive and out again with it.
    ASSERT_EQ(PackOrUnpackEstimate(dev, "", ""), "");
    ASSERT_EQ(PackOrUnpackEstimate("", dvz, DezipInCache), "");
    // The inner call finds the archive's copy in the cache, and the outer one treats that copy as
    // a plain database with its own record.
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(EstimateFiles::Of(dvz).CacheCopy())), working);
}

TEST_F(FullNameRecordTest, ADatabaseHeldByAnotherUserCannotBeWritten)
{
    // A second workspace plays the other user and opens the database exclusively.
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database held = other.OpenDatabase(dev, true);
    bool failed = false;
    WriteFullNameInCache(EstimateFiles::Of(dev), working, failed);
    EXPECT_TRUE(failed);
    // Reading a locked database gives an empty record and raises no error.
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dev)), "");
    held.Close();
}

TEST_F(FullNameRecordTest, AnArchiveRecordIsKeptApartAndTheArchiveIsNeverRewritten)
{
    QFile::remove(dev);
    MakeArchive("db");
    {
        QFile file(dvz);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The time is set back a day so that a rewrite during the test could not go unnoticed,
        // whatever the resolution of file times. Qt needs the file open to set it.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const auto bytes = [&] {
        QFile file(dvz);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const QDateTime modified = QFileInfo(dvz).lastModified();
    bool failed = true;
    WriteFullNameInCache(EstimateFiles::Of(dvz), working, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QFileInfo(dvz).lastModified(), modified);
    // The record lies in a file of its own, so bytes and time of the archive can stay the same.
    EXPECT_TRUE(QFileInfo(ArchiveRecordPath(dvz)).isFile());
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dvz)), working);

    // An empty record removes the file: an archive recorded by an earlier run in its comment is read.
    WriteFullNameInCache(EstimateFiles::Of(dvz), QString(), failed);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(QFileInfo::exists(ArchiveRecordPath(dvz)));
    // This call does change the archive, so it has to follow the comparisons above. The comment is
    // read once the record file is gone.
    ASSERT_EQ(startup::AddCommentToZip(dvz, working), "");
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dvz)), working);
    // Three comments that give no record: a path behind the prefix "err", a file outside the cache
    // folder, and an empty comment. Each pass overwrites the comment of the one before.
    for (const QString& comment : {QString("err" + working), folder + "Chantier Nord.DVZ", QString()}) {
        ASSERT_EQ(startup::AddCommentToZip(dvz, comment), "");
        EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(dvz)), "") << comment.toStdString();
    }
}

} // namespace

namespace {

TEST(WorkingCopyNameTest, TheCacheNameOfAnOpenEstimateIsRecognisedAgain)
{
    // This test has no fixture, so it sets the cache folder itself.
    startup::G().CacheRoot = Home() + "Cache";
    const EstimateFiles files = EstimateFiles::Of("/home/u/Devis Mairie.DVZ");
    // The number is the time of day in seconds, rounded: 1:15:21.600 is 3600 + 900 + 21.6 =
    // 4521.6, which gives 4522.
    const QString copy = files.NewWorkingCopy(QTime(1, 15, 21, 600));
    EXPECT_EQ(copy, Home() + "Cache/CacheTRV/Devis Mairie~4522.dev");
    EXPECT_EQ(WorkingCopyBaseName(QFileInfo(copy).fileName()), "Devis Mairie");
    // An estimate opened again within the same second gets a name of its own.
    QDir().mkpath(QFileInfo(copy).path());
    // The temporary QFile creates an empty file and closes it at the end of the statement. Its
    // mere existence moves the next name on from 4522 to 4523.
    QFile(copy).open(QIODevice::WriteOnly);
    EXPECT_EQ(files.NewWorkingCopy(QTime(1, 15, 21, 600)),
              Home() + "Cache/CacheTRV/Devis Mairie~4523.dev");
    EXPECT_EQ(WorkingCopyBaseName("Devis~7.DEV"), "Devis");
    // Each name breaks one rule: no tilde, no digits after it, a wrong extension, and nothing
    // before the tilde. The case of the extension does not matter, as "Devis~7.DEV" shows.
    for (const char* other : {"Devis.dev", "Devis~.dev", "Devis~12.dvz", "~12.dev"})
        EXPECT_EQ(WorkingCopyBaseName(other), "") << other;
}

} // namespace
