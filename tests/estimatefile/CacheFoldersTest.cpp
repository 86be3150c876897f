/*
 * Checks how cached copies of estimates are pruned, listed, deleted, emptied and copied out, and
 * how the dialog for the cache settings shows and stores them. The fixture points the global cache
 * root at a folder under Home() and creates the three cache folders before a test body runs. A
 * test then writes files with chosen ages and marks open estimates in the global slot arrays.
 * Answers to message boxes and file dialogs are queued in Ui() before the handler that asks for
 * them is called. The windows are filled by calling Timer1_Timer by hand, and the outcome is read
 * from the lists, the globals and the files left on disk.
 */
#include "TestSupport.h"

#include "estimatefile/AdvancedCache.h"
#include "estimatefile/CacheContents.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "platform/dao/Dao.h"
#include "platform/shell/FileLock.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace estimatefile;
using startup::Text;
using testsupport::Files;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// A file whose modification time is `minutesAgo` before now.
void WriteAged(const QString& path, int minutesAgo, const QByteArray& content = "x")
{
    // The content goes in first, because a later write would set the modification time back to
    // now.
    WriteFile(path, content);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The age becomes a negative offset in seconds: 10 minutes ago is addSecs(-600). Qt sets a
    // file time only through an open file, hence the ReadWrite open above.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
}

// A new database at `path` whose one table "Rows" holds `rows` rows, left
// open: the rows sit in the log beside it ("-wal", with its index "-shm").
dao::Database OpenWithLog(const QString& path, int rows)
{
    // The caller must keep the returned handle for as long as it needs the log. When the last
    // connection to an SQLite database closes, the log is folded into the main file and removed.
    dao::Database db = dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral);
    db.Execute("CREATE TABLE Rows (n INTEGER)");
    for (int i = 1; i <= rows; ++i)
        db.Execute("INSERT INTO Rows VALUES (?)", {i});
    return db;
}

// The working copy a crash leaves: the database file without the work its
// log holds, and the log.
void WriteCrashedCopy(const QString& path, int rows)
{
    const QString scratch = Home() + "scratch.dev";
    // The database stays open during both copies. Closing it first would merge the log into the
    // main file and leave no "-wal" to copy, so the result would be an ordinary closed database
    // instead of a crashed one.
    dao::Database db = OpenWithLog(scratch, rows);
    ASSERT_TRUE(QFile::copy(scratch, path));
    ASSERT_TRUE(QFile::copy(scratch + "-wal", path + "-wal"));
    db.Close();
    QFile::remove(scratch);
}

qint64 RowCount(const QString& path)
{
    // Opening the database also takes in a log lying beside it under the same name, so the count
    // covers rows that have not yet reached the main file.
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    dao::Recordset rows = db.OpenRecordset("SELECT COUNT(*) FROM Rows", QVariantList{});
    const qint64 count = rows(0).Value().toLongLong();
    rows.Close();
    db.Close();
    return count;
}

class CacheFoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The root is set before CacheFolderPath is asked for the folders, so the three folders
        // land under the test's own home.
        startup::G().CacheRoot = Home() + "Cache";
        startup::G().UserSettingsFolder = Home() + "Settings/";
        for (int mode = 0; mode < 3; ++mode)
            QDir().mkpath(CacheFolderPath(mode));
    }
    QString cache() const { return CacheFolderPath(CacheFolderWorking); }
};

TEST_F(CacheFoldersTest, CopiesKeptIsBroughtIntoRange)
{
    // Pairs of stored value and value used. 150 comes down to 99 and 5 goes up to 20, while 20 and
    // 99 themselves pass unchanged, so both limits are inclusive.
    const std::pair<int, int> cases[] = {{150, 99}, {5, 20}, {50, 50}, {20, 20}, {99, 99}};
    for (const auto& [stored, used] : cases) {
        startup::G().CacheCopiesKept = stored;
        EXPECT_EQ(CacheCopiesKeptClamped(), used) << stored;
    }
}

TEST_F(CacheFoldersTest, PruningKeepsTheNewestCopiesPlusOne)
{
    startup::G().CacheCopiesKept = 50;
    // Copy i is i minutes old, so the number in the name is also the age rank. With 50 copies to
    // keep, 00 to 50 stay, which is 51 files, and 51 to 59 go.
    for (int i = 0; i < 60; ++i)
        WriteAged(cache() + QString("Copie %1.DEV").arg(i, 2, 10, QChar('0')), i);
    // Both extra files are older than the sixty copies. The text file survives since it is no
    // estimate copy, while the .ldb file is cleared away and so is absent from the 52 files
    // counted below.
    WriteAged(cache() + "Other.txt", 500);
    WriteAged(cache() + "Lock.ldb", 500);
    PruneCacheFolder(CacheFolderWorking);

    const QStringList left = Files(cache());
    EXPECT_EQ(left.size(), 52); // 51 copies and the text file
    EXPECT_TRUE(left.contains("Copie 50.DEV"));
    EXPECT_FALSE(left.contains("Copie 51.DEV"));
    EXPECT_TRUE(left.contains("Other.txt"));
}

TEST_F(CacheFoldersTest, PruningBelowTheLimitDeletesNothing)
{
    startup::G().CacheCopiesKept = 20;
    const QString folder = CacheFolderPath(CacheFolderLastSave);
    // Twelve archives against a limit of 20: age alone is no ground for deletion as long as the
    // number of copies stays under the limit.
    for (int i = 0; i < 12; ++i)
        WriteAged(folder + QString("Save %1.dvz").arg(i), i);
    PruneCacheFolder(CacheFolderLastSave);
    EXPECT_EQ(Files(folder).size(), 12);
}

TEST_F(CacheFoldersTest, PruningNeverTouchesCopiesInUse)
{
    startup::G().CacheCopiesKept = 20;
    for (int i = 0; i < 30; ++i)
        WriteAged(cache() + QString("Copie %1.DEV").arg(i, 2, 10, QChar('0')), i);
    // The oldest copy is an open estimate's working copy, the next one is locked by another holder.
    startup::G().Estimates.EstimateSlotInUse[0] = true;
    // A working copy counts as open through two slot entries together: the in-use flag and the
    // full path in EstimateFileNames.
    startup::G().Estimates.EstimateFileNames[0] = cache() + "Copie 29.DEV";
    // The lock lasts as long as this object, so it has to outlive the pruning call. A shared lock
    // is already enough to keep the copy.
    shell::FileLock held;
    ASSERT_TRUE(held.lock(cache() + "Copie 28.DEV", shell::FileLock::Mode::Shared));

    PruneCacheFolder(CacheFolderWorking);
    const QStringList left = Files(cache());
    // The limit of 20 keeps 00 to 20, which is 21 copies. Copies 28 and 29 lie far beyond that
    // rank and stay because they are in use, giving 23.
    EXPECT_EQ(left.size(), 23); // 21 dated copies and the two in use
    EXPECT_TRUE(left.contains("Copie 29.DEV"));
    EXPECT_TRUE(left.contains("Copie 28.DEV"));
    EXPECT_TRUE(left.contains("Copie 20.DEV"));
    EXPECT_FALSE(left.contains("Copie 21.DEV"));
}

TEST_F(CacheFoldersTest, TheWindowListsTheFoldersAndLeavesOpenCopiesOut)
{
    WriteAged(cache() + "Chantier~4521.dev", 10);
    WriteAged(cache() + "Ancien.dvz (ferme le 01-02-24).DEV", 20);
    WriteAged(cache() + "Ouvert~100.dev", 1);
    // Neither this name nor the .LDB file below it is a copy to list. With the open copy left out
    // too, two of the five files in the folder reach the first list.
    WriteAged(cache() + "a.dv", 1);
    WriteAged(cache() + "Work.LDB", 1);
    WriteAged(CacheFolderPath(CacheFolderRecovery) + "B.dvz", 1);
    WriteAged(CacheFolderPath(CacheFolderRecovery) + "A.dvz", 1);
    startup::G().Estimates.EstimateSlotInUse[0] = true;
    startup::G().Estimates.EstimateFileNames[0] = cache() + "Ouvert~100.dev";

    CacheContents window;
    // Constructing the window is enough to disable the other windows; the flag is cleared again
    // when Command3_Click closes it.
    EXPECT_TRUE(startup::G().WindowsDisabled);
    window.Timer1_Timer();
    ASSERT_EQ(window.List1[0]->count(), 2);
    // Newest first; an interrupted working copy is shown with its date and time.
    EXPECT_TRUE(window.List1[0]->item(0)->text().startsWith("chantier~4521.dev " + Text(489).toLower()));
    // The visible text is in lower case and may carry a date, so the item's user data holds the
    // real file name for use on disk.
    EXPECT_EQ(window.List1[0]->item(0)->data(Qt::UserRole).toString(), "Chantier~4521.dev");
    // This name already tells when the copy was closed, so no date and time are added to it.
    EXPECT_EQ(window.List1[0]->item(1)->text(), "ancien.dvz (ferme le 01-02-24).dev");
    EXPECT_EQ(window.List1[1]->item(0)->text(), "A.dvz");
    // No file was written to the third folder, and a list without entries is disabled.
    EXPECT_FALSE(window.List1[2]->isEnabled());
    EXPECT_EQ(window.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(window.Command1->isEnabled());

    window.Command3_Click();
    EXPECT_TRUE(window.Unloaded);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

TEST_F(CacheFoldersTest, TheWindowClosesWhenNothingIsListedOrAFolderIsMissing)
{
    {
        // The three folders exist but are empty: the window tells the user and unloads itself from
        // the timer.
        CacheContents window;
        Ui().expectBox(Text(1154));
        window.Timer1_Timer();
        EXPECT_TRUE(window.Unloaded);
    }
    // A missing folder is told apart from an empty one: it has a different message and a beep.
    QDir(CacheFolderPath(CacheFolderRecovery)).removeRecursively();
    CacheContents window;
    Ui().expectBox(Text(1884));
    window.Timer1_Timer();
    EXPECT_TRUE(window.Unloaded);
    EXPECT_EQ(Ui().beeps(), 1);
}

TEST_F(CacheFoldersTest, DeletingAndEmptyingSpareOpenWorkingCopies)
{
    WriteAged(cache() + "Vieux~1.dev", 10);
    WriteAged(cache() + "Ferme.DEV", 5);
    WriteAged(cache() + "Ouvert~2.dev", 1);
    startup::G().Estimates.EstimateSlotInUse[0] = true;
    startup::G().Estimates.EstimateFileNames[0] = cache() + "Ouvert~2.dev";

    CacheContents window;
    window.Timer1_Timer();
    // The list runs from newest to oldest, so Ferme.DEV is row 0 and Vieux~1.dev, ten minutes old,
    // is row 1.
    window.List1[0]->setCurrentRow(1);
    // The question names the selected copy as the list shows it, in lower case. Answering No must
    // leave the three files in place.
    Ui().expectBox(Text(2669) + " vieux~1.dev", ui::vbNo);
    window.Command1_Click();
    EXPECT_EQ(Files(cache()).size(), 3);
    // The refusal kept row 1 selected, so the second click asks about the same copy and this time
    // deletes it.
    Ui().expectBox(Text(2669), ui::vbYes);
    window.Command1_Click();
    EXPECT_EQ(Files(cache()), QStringList({"Ferme.DEV", "Ouvert~2.dev"}));

    // The record naming the open copy for its archive is neither listed nor emptied.
    const QString record = ArchiveRecordPath(Home() + "Ouvert.dvz");
    // The content of the record is the path of the open copy. Losing the record would break the
    // link between that copy and its archive.
    WriteAged(record, 1, (cache() + "Ouvert~2.dev").toUtf8());
    window.Timer1_Timer();
    EXPECT_EQ(window.List1[0]->count(), 1); // the closed copy only
    Ui().expectBox(Text(2670), ui::vbYes);
    window.Command2_Click();
    EXPECT_TRUE(QFileInfo::exists(record));
    EXPECT_TRUE(QFileInfo::exists(cache() + "Ouvert~2.dev"));
    // The two files are the open copy and its record; Ferme.DEV has been emptied.
    EXPECT_EQ(Files(cache()).size(), 2);
}

TEST_F(CacheFoldersTest, CopyingOutACacheEntryMakesAPlainDatabase)
{
    WriteAged(cache() + "Chantier~4521.dev", 10, "estimate bytes");
    const QString target = Home() + "Estimates/";
    QDir().mkpath(target);
    startup::G().EstimatesFolder = target;

    CacheContents window;
    window.Timer1_Timer();
    // The user picks a name ending in .dvz although the entry is a plain database. The extension
    // follows the content, so the file is written as Chantier.DEV.
    Ui().expectSaveFile(target + "Chantier.dvz").expectBox(Text(780));
    window.Command4_Click();
    // The proposed name is the cache name without the part from the tilde on: "Chantier~4521.dev"
    // becomes "Chantier.DEV".
    EXPECT_EQ(Ui().shownFileDialogs().last().fileName, "Chantier.DEV");
    EXPECT_EQ(ReadFile(target + "Chantier.DEV"), "estimate bytes");

    // A name whose archive or database exists is refused.
    window.Timer1_Timer();
    Ui().expectSaveFile(target + "Chantier.DEV").expectBox(Text(6509));
    window.Command4_Click();
    // After a refusal the button has to be usable again, so that the user can choose another name.
    EXPECT_TRUE(window.Command4->isEnabled());
    EXPECT_EQ(Files(target), QStringList({"Chantier.DEV"}));
}

TEST_F(CacheFoldersTest, CopyingOutASavedArchiveKeepsItAnArchive)
{
    const QString folder = CacheFolderPath(CacheFolderLastSave);
    WriteAged(folder + "Chantier sauve.dvz", 1, "archive bytes");
    const QString target = Home() + "Out/";
    QDir().mkpath(target);

    CacheContents window;
    window.Timer1_Timer();
    // The first two folders are empty, so the window opens on the tab of the third, where the only
    // entry is.
    EXPECT_EQ(window.SSTab1->currentIndex(), 2);
    // The opposite of the database case: the chosen .DEV ending is replaced by .dvz, because the
    // bytes copied are an archive.
    Ui().expectSaveFile(target + "Copie.DEV").expectBox(Text(782));
    window.Command4_Click();
    EXPECT_EQ(ReadFile(target + "Copie.dvz"), "archive bytes");
}

TEST_F(CacheFoldersTest, ADatabaseAndItsSidecarsAreListedDatedAndEmptiedAsOne)
{
    // An open estimate's working copy, its log and index beside it.
    const QString open = cache() + "Ouvert~100.dev";
    // This handle stays open until after the emptying, so that the log and index exist on disk
    // while the window works on the folder.
    dao::Database held = OpenWithLog(open, 3);
    ASSERT_TRUE(QFileInfo::exists(open + "-wal"));
    ASSERT_TRUE(QFileInfo::exists(open + "-shm"));
    startup::G().Estimates.EstimateSlotInUse[0] = true;
    startup::G().Estimates.EstimateFileNames[0] = open;
    // A crashed copy whose file is old but whose log is new, and an older copy.
    WriteAged(cache() + "Crash~7.dev", 60);
    // The log is 1 minute old and its database 60. Dated by the database alone, the crashed copy
    // would come after Vieux~8.dev, which is 30 minutes old.
    WriteAged(cache() + "Crash~7.dev-wal", 1);
    WriteAged(cache() + "Vieux~8.dev", 30);

    CacheContents window;
    window.Timer1_Timer();
    QStringList listed;
    for (int i = 0; i < window.List1[0]->count(); ++i)
        listed << window.List1[0]->item(i)->data(Qt::UserRole).toString();
    // The crashed copy is dated by its log, the newest of its files.
    EXPECT_EQ(listed, QStringList({"Crash~7.dev", "Vieux~8.dev"}));
    const QDateTime logTime = QFileInfo(cache() + "Crash~7.dev-wal").lastModified();
    EXPECT_TRUE(window.List1[0]->item(0)->text().contains(logTime.toString("hh-mm-ss")));

    // Deleting the crashed copy takes its log; emptying spares the open estimate's files.
    Ui().expectBox(Text(2669), ui::vbYes);
    // No row is chosen here, so the deletion applies to the window's own selection, the first row,
    // which is the crashed copy.
    window.Command1->click();
    EXPECT_EQ(Files(cache()),
              QStringList({"Ouvert~100.dev", "Ouvert~100.dev-shm", "Ouvert~100.dev-wal", "Vieux~8.dev"}));
    window.Timer1_Timer();
    Ui().expectBox(Text(2670), ui::vbYes);
    window.Command2->click();
    EXPECT_EQ(Files(cache()), QStringList({"Ouvert~100.dev", "Ouvert~100.dev-shm", "Ouvert~100.dev-wal"}));
    // Closing folds the log into the database. Finding the three rows afterwards proves that
    // emptying left the open files intact.
    held.Close();
    EXPECT_EQ(RowCount(open), 3);
}

TEST_F(CacheFoldersTest, PruningRanksACopyByItsNewestFileAndDeletesItWhole)
{
    startup::G().CacheCopiesKept = 20;
    // The copies are 10 to 39 minutes old, which leaves room for a log that is newer than any of
    // them.
    for (int i = 0; i < 30; ++i)
        WriteAged(cache() + QString("Copie %1.DEV").arg(i, 2, 10, QChar('0')), i + 10);
    // The oldest file has the newest log; the copy to go has a log and an index.
    WriteAged(cache() + "Copie 29.DEV-wal", 1);
    // The sidecars of copy 28 are 100 minutes old, yet its database is 38 and that newest time
    // gives the rank. It is still beyond the limit, so the three files go together.
    WriteAged(cache() + "Copie 28.DEV-wal", 100);
    WriteAged(cache() + "Copie 28.DEV-shm", 100);
    // A copy whose index another holder has locked stays whole.
    WriteAged(cache() + "Copie 27.DEV-shm", 100);
    shell::FileLock held;
    ASSERT_TRUE(held.lock(cache() + "Copie 27.DEV-shm", shell::FileLock::Mode::Shared));

    PruneCacheFolder(CacheFolderWorking);
    const QStringList left = Files(cache());
    EXPECT_TRUE(left.contains("Copie 29.DEV"));
    EXPECT_TRUE(left.contains("Copie 29.DEV-wal"));
    EXPECT_TRUE(left.contains("Copie 27.DEV"));
    EXPECT_TRUE(left.contains("Copie 27.DEV-shm"));
    // Copy 29 ranks first through its log and takes one of the 21 places. Copies 00 to 19 fill the
    // other twenty, so copy 20 is the first one out.
    for (const char* gone : {"Copie 28.DEV", "Copie 28.DEV-wal", "Copie 28.DEV-shm", "Copie 20.DEV"})
        EXPECT_FALSE(left.contains(gone)) << gone;
    EXPECT_TRUE(left.contains("Copie 19.DEV"));
}

TEST_F(CacheFoldersTest, CopyingOutACrashedWorkingCopyKeepsTheWorkOfItsLog)
{
    WriteCrashedCopy(cache() + "Chantier~4521.dev", 5);
    const QString target = Home() + "Estimates/";
    QDir().mkpath(target);
    startup::G().EstimatesFolder = target;

    CacheContents window;
    window.Timer1_Timer();
    // The database and its log make one entry, not two.
    ASSERT_EQ(window.List1[0]->count(), 1);
    Ui().expectSaveFile(target + "Chantier.DEV").expectBox(Text(780));
    window.Command4->click();
    // One complete file: the log's rows are in it, nothing lies beside it.
    EXPECT_EQ(Files(target), QStringList({"Chantier.DEV"}));
    EXPECT_EQ(RowCount(target + "Chantier.DEV"), 5);
}

// Adds the settings folder to the cache folders, because pressing Command1 in the dialog writes
// the main settings file there. The base SetUp must run first, as it sets the path that is created
// here.
class AdvancedCacheTest : public CacheFoldersTest {
protected:
    void SetUp() override
    {
        CacheFoldersTest::SetUp();
        QDir().mkpath(startup::G().UserSettingsFolder);
    }
};

TEST_F(AdvancedCacheTest, IntervalAndCopiesShownAndStored)
{
    // Pairs of stored interval and list index. 0 selects the same entry as 120, and values above
    // 600, such as 601 and 10000, select entry 6.
    const std::pair<int, int> intervals[] = {{0, 2}, {45, 1}, {120, 2}, {601, 6}, {10000, 6}, {30, 0}};
    for (const auto& [stored, index] : intervals) {
        startup::G().BaseWindowRefreshInterval = stored;
        AdvancedCache dialog;
        EXPECT_EQ(dialog.Combo2->currentIndex(), index) << stored;
        dialog.Command2_Click();
    }

    startup::G().BaseWindowRefreshInterval = 0;
    startup::G().CacheCopiesKept = 150;
    AdvancedCache dialog;
    EXPECT_EQ(dialog.Text1->text(), "99");
    dialog.Text1->setText("7");
    dialog.Command1_Click();
    // The interval box was not touched: 0 was shown as the entry for 120, and accepting the dialog
    // stores what is shown.
    EXPECT_EQ(startup::G().BaseWindowRefreshInterval, 120);
    // The limits apply in both directions: a stored 150 is displayed as 99, and a typed 7 is
    // stored as 20.
    EXPECT_EQ(startup::G().CacheCopiesKept, 20);
    EXPECT_EQ(startup::G().CacheDrive, "#");
    EXPECT_TRUE(dialog.Unloaded);

    EXPECT_TRUE(QFileInfo::exists(startup::MainSettingsFile()));
}

TEST_F(AdvancedCacheTest, DefaultsAndKeysOfTheCopiesBox)
{
    // Both values differ from the defaults checked below (entry 2 and 50 copies), so the effect of
    // Command3 can be seen.
    startup::G().BaseWindowRefreshInterval = 600;
    startup::G().CacheCopiesKept = 30;
    AdvancedCache dialog;
    dialog.Command3_Click();
    EXPECT_EQ(dialog.Combo2->currentIndex(), 2);
    EXPECT_EQ(dialog.Text1->text(), "50");
    EXPECT_EQ(dialog.Combo1->currentData().toString(), "#");

    for (int key : {int('5'), 8, 9}) {
        // The handler takes the key by reference and swallows it by setting it to 0, so it works
        // on a copy that can be compared with the original. Digits, backspace (8) and tab (9)
        // pass.
        int k = key;
        dialog.Text1_KeyPress(k);
        EXPECT_EQ(k, key);
    }
    int letter = 'a';
    dialog.Text1_KeyPress(letter);
    EXPECT_EQ(letter, 0);
    EXPECT_EQ(Ui().beeps(), 1);

    // A box that holds no number leaves the old value.
    dialog.Text1->setText("");
    dialog.Command1_Click();
    // The box showed 50 after the defaults were chosen, but the global still held 30: Command3
    // changes the controls, and nothing is stored until Command1.
    EXPECT_EQ(startup::G().CacheCopiesKept, 30);
}

TEST_F(AdvancedCacheTest, TerminalServerValuesAreShownAndKept)
{
    startup::G().TerminalServerMode = true;
    startup::G().TerminalCacheSize = 40;
    startup::G().TerminalDisconnectTime = 900;
    startup::G().TerminalCacheDrive = "E";
    // The user's own values differ from the terminal server's, so it shows which of the two the
    // dialog displays and which it leaves alone.
    startup::G().CacheCopiesKept = 60;
    startup::G().BaseWindowRefreshInterval = 30;
    AdvancedCache dialog;
    EXPECT_EQ(dialog.Text1->text(), "40");
    EXPECT_FALSE(dialog.Text1->isEnabled());
    EXPECT_FALSE(dialog.Combo1->isEnabled());
    EXPECT_FALSE(dialog.Combo2->isEnabled());
    EXPECT_TRUE(dialog.Combo1->currentText().startsWith("E:/Virazevu/"));
    dialog.Command1_Click();
    // The box showed 40, but that belongs to the terminal server. Accepting the dialog must not
    // copy it over the user's own 60.
    EXPECT_EQ(startup::G().CacheCopiesKept, 60);
    EXPECT_EQ(startup::G().BaseWindowRefreshInterval, 30);
    EXPECT_EQ(startup::G().CacheDrive, "#");
}

} // namespace
