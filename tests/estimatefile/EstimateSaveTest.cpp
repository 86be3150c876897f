/*
 * Runs the saving, closing and renaming of estimates on real databases and archives in a test
 * home, with a fake window and scripted answers to the message boxes. A typical test opens the
 * user's file through a working copy in the cache folder, changes the tasks there, calls one
 * function and reads the result back from disk. Three things must agree afterwards: the arrays of
 * slot 0, the working copy's name recorded in the user's file, and the hold on that file. Globals
 * and hooks outlive a test, so the fixtures reset them.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/Globals.h"
#include "estimatefile/SaveAs.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/FileLock.h"
#include "platform/zip/Zip.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using namespace estimatefile;
using startup::Text;
using testsupport::Files;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// The estimate window as the save sees it, over a real working copy.
class FakeWindow : public QWidget,
                   public startup::EstimateWindowBase,
                   public EstimateFileWindow,
                   public startup::PriceMarks,
                   public EstimateRepair {
public:
    EstimateOptions options;
    bool needToSave = false;
    bool addMessage = false;
    bool quitting = false;
    bool recordEnviron = false;
    QDateTime lastSave;
    dao::Database db;
    // Handed out by address through both OptionsLink and EnvironStore, so the save reads one and
    // the same workbook by either route.
    sheet::Workbook bordereau;
    // Positions of the folded tasks. A test fills this, and the save is expected to write
    // Collapsed or Expanded on the matching task rows.
    std::set<int> collapsed;
    // Counts calls rather than noting a flag, so a test can require exactly one.
    int reindexed = 0;
    int recalculated = 0;
    QStringList views;
    EstimateFiles files;

    startup::EstimateWindowBase& Base() override { return *this; }
    QWidget* Widget() override { return this; }
    EstimateOptions& WindowOptions() override { return options; }
    EstimateWindowLink OptionsLink() override
    {
        EstimateWindowLink link;
        link.Bordereau = &bordereau;
        return link;
    }
    EnvironStoreWindow EnvironStore() override { return {QuotationID, &bordereau, &recordEnviron, 0}; }
    // This accessor and the ones below that return references give the save the window's own
    // fields, so what it writes is what the tests read.
    bool& NeedToSaveFlag() override { return needToSave; }
    bool& AddAMessageToSaveFlag() override { return addMessage; }
    bool& QuittingFlag() override { return quitting; }
    QDateTime& LastSaveTimeValue() override { return lastSave; }
    EstimateFiles& SessionFiles() override { return files; }
    dao::Database EstimateDatabase() override { return db; }
    // True closes the working copy and false opens the one that files names at that moment. After
    // a save under a new name, files must therefore hold the new path before the reopening call.
    void SaveRestoreContext(bool close) override
    {
        if (close)
            db.Close();
        else
            db = dao::DBEngine::OpenDatabase(files.Database());
    }
    void CloseDatabaseForQuit() override
    {
        // The error number is dropped, so a close that fails does not stop the quit.
        dao::ErrorNumberOf([&] { db.Close(); });
    }
    bool IsTaskCollapsed(int position) const override { return collapsed.count(position) > 0; }
    // Two nodes, positions 0 and 1, which are the two rows the first test reads back.
    int TaskNodeCount() const override { return 2; }
    void ReindexAfterRepair() override { ++reindexed; }
    // A recalculation that cannot mend the prices: they stay marked wrong.
    void RecalculateAllPrices() override { ++recalculated; }
    void SetNeedToSave() override { needToSave = true; }
    void MenuStrip(const QString& letter) override { views << letter; }
};

// Gives the first column of the first row, read through a separate connection that is closed
// again. With no row the result is an invalid QVariant, which toInt() turns into 0 and toString()
// into an empty string.
QVariant Query(const QString& file, const QString& sql, const QVariantList& parameters = {})
{
    dao::Database db = dao::DBEngine::OpenDatabase(file);
    dao::Recordset rows = db.OpenRecordset(sql, parameters, dao::dbOpenSnapshot);
    const QVariant value = rows.EOF_() ? QVariant() : rows(0).Value();
    rows.Close();
    db.Close();
    return value;
}

QVariant OptionOf(const QString& file, const QString& key)
{
    return Query(file, "SELECT OptionValue FROM OptionsTable WHERE OptionLabel = ?", {key});
}

class EstimateSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Slots, folders and settings are process-wide, so they are cleared before this test's own
        // paths are set below.
        database::ResetGlobals();
        estimatefile::ResetGlobals();
        startup::BuildMinuteFieldTable();
        // Flags such as SaveByCommand and ReindexOnSave steer the next save, and SaveCompleted is
        // checked after it, so none may carry over from an earlier test.
        Saving() = {};
        startup::G().CacheRoot = Home() + "Cache";
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        startup::G().TempFolder = Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
        startup::SaveMainSettings();
        folder = Home() + "Estimates/";
        QDir().mkpath(folder);
        dev = folder + "Chantier.DEV";
        dvz = folder + "Chantier.DVZ";
        database::CreateEstimateDatabase(dev, true, false, false);
        // The user's file as the program's saves leave it: marked closed.
        Execute(dev, "UPDATE OptionsTable SET OptionValue = 0 WHERE OptionLabel = 'Error_In_File'");
        // Held by a QPointer, which becomes null by itself if a close deletes the window; TearDown
        // relies on that.
        window = new FakeWindow;
        window->resize(800, 600);
    }
    void TearDown() override
    {
        // The hold is dropped first, then the database is closed while its window still exists,
        // then the window goes. Deleting a null pointer does nothing, so a window that is already
        // gone needs no special case.
        ReleaseUserFile(0);
        if (window)
            dao::ErrorNumberOf([&] { window->db.Close(); });
        delete window.data();
        StatusHooks() = {};
    }

    static void Execute(const QString& file, const QString& sql, const QVariantList& parameters = {})
    {
        // Works through a short connection of its own, so it can change a file that no window has
        // open yet.
        dao::Database db = dao::DBEngine::OpenDatabase(file);
        db.Execute(sql, parameters);
        db.Close();
    }

    // Opens the user's file as the open command does: a working copy in the
    // cache folder, the user's file naming it, slot 0, the hold.
    void Open(const QString& user, bool archive)
    {
        // The kind decides how the working copy is obtained: an archive has to be unpacked, a
        // plain database is simply copied.
        const EstimateFiles named(user, archive ? EstimateKind::Archive : EstimateKind::Database);
        // A fixed time takes the clock out of the working copy's name.
        working = named.NewWorkingCopy(QTime(1, 15, 21));
        if (archive) {
            // Unpacking leaves the database under the name CacheCopy() gives, so it is then
            // renamed to the working name. A failed ASSERT here leaves only this helper; the
            // calling test goes on with the failure recorded.
            ASSERT_EQ(PackOrUnpackEstimate("", user, DezipInCache), "");
            ASSERT_TRUE(QFile::rename(named.CacheCopy(), working));
        } else {
            // QFile::copy does not create folders, and the cache folder is absent on a fresh home.
            QDir().mkpath(CacheFolderPath(CacheFolderWorking));
            ASSERT_TRUE(QFile::copy(user, working));
        }
        bool failed = false;
        WriteFullNameInCache(named, working, failed);
        ASSERT_FALSE(failed);
        // Only the working copy is marked open with -1. It was copied before this point, so the
        // user's file keeps its 0.
        Execute(working, "UPDATE OptionsTable SET OptionValue = -1 WHERE OptionLabel = 'Error_In_File'");
        startup::EstimateSlotArrays& e = startup::G().Estimates;
        e.EstimateSlotInUse[0] = true;
        e.EstimateWindows[0] = window.data();
        // The window and the slot arrays must name the same pair of files: the save works from the
        // window's, while the tests check the arrays.
        window->files = named.WithWorkingCopy(working);
        PublishSlotFiles(0, window->files);
        startup::G().CurrentQuotationID = 0;
        window->QuotationID = 0;
        window->setWindowTitle(user);
        window->db = dao::DBEngine::OpenDatabase(working);
        // Taken last, once the working copy's name has been written into the user's file.
        ASSERT_TRUE(HoldUserFile(0, window->files));
    }

    void OpenArchive()
    {
        // With the two other arguments empty, the archive is made beside the database under the
        // same base name, which is the path in dvz.
        ASSERT_EQ(PackOrUnpackEstimate(dev, "", ""), "");
        Open(dvz, true);
    }

    void ChangeTasks(const QString& text)
    {
        // There is no WHERE clause, so every task row gets the text and a query may read whichever
        // comes first. The flag is set by hand because SQL run directly on the database does not
        // reach the window.
        window->db.Execute("UPDATE WordProc SET WPRThirdLines = ?", {text});
        window->needToSave = true;
    }

    // The estimate database inside an archive, unpacked to a file of its own.
    QString Unpacked(const QString& archive)
    {
        // Named after the archive's base name, so Chantier.DVZ unpacks to Chantier.dev in a folder
        // apart from the estimates, where it cannot upset the folder listings.
        const QString path = Home() + "Check/" + QFileInfo(archive).completeBaseName() + ".dev";
        QDir().mkpath(Home() + "Check");
        // A test may unpack the same archive twice. Without this, a failed second extraction could
        // leave the first file to be read as the new result.
        QFile::remove(path);
        zip::ExtractOptions only;
        only.item = 0;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(zip::ExtractToFile(archive, path, only), zip::UnzipOk);
        return path;
    }

    QString Record(const QString& archive) { return ReadFullNameInCache(EstimateFiles::Of(archive)); }

public:
    // Public because the fault lambdas further down run inside a derived test class and reach
    // these through an EstimateSaveTest reference, which protected access would forbid.
    QString folder, dev, dvz, working;
    QPointer<FakeWindow> window;
};

TEST_F(EstimateSaveTest, APlainDatabaseSavedBecomesItsArchiveAndTheNextSaveReplacesIt)
{
    Open(dev, false);
    ChangeTasks("first change");
    // Only position 0 is folded, so the saved rows must differ: Collapsed for position 0 and
    // Expanded for position 1.
    window->collapsed = {0};

    EXPECT_TRUE(SaveEstimatePlain(*window));

    EXPECT_FALSE(QFileInfo::exists(dev));
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    EXPECT_TRUE(e.EstimateIsZipped[0]);
    // Compared with SameFile, so the check does not depend on how the path is spelled.
    EXPECT_TRUE(SameFile(e.EstimateOriginalFileNames[0], dvz));
    EXPECT_EQ(Record(dvz), working);
    // Open set the full path as title; the save replaces it with the bare file name, now with the
    // archive's extension.
    EXPECT_EQ(window->windowTitle(), "Chantier.DVZ");
    EXPECT_TRUE(Saving().SaveCompleted);
    EXPECT_FALSE(window->needToSave);
    EXPECT_TRUE(IsUserFileHeld(0));
    // The hold taken by this very process counts as another's here, so this shows that a lock
    // really lies on the new archive and not just that slot 0 believes so.
    EXPECT_TRUE(shell::FileLock::IsLockedByOther(dvz));
    // An exact list, so a temporary file left beside the archive would fail the test as well.
    EXPECT_EQ(Files(folder), QStringList({"Chantier.DVZ"}));

    const QString saved = Unpacked(dvz);
    // The archive's database is marked closed although the working copy, checked further down, is
    // still marked open.
    EXPECT_EQ(OptionOf(saved, "Error_In_File").toInt(), 0);
    EXPECT_EQ(OptionOf(saved, "VersionIdentifier").toInt(), 603);
    EXPECT_EQ(Query(saved, "SELECT WPRThirdLines FROM WordProc").toString(), "first change");
    EXPECT_EQ(Query(saved, "SELECT WPRFullPath FROM WordProc WHERE WPRPosOnScreen = 0").toString(), "Collapsed");
    EXPECT_EQ(Query(saved, "SELECT WPRFullPath FROM WordProc WHERE WPRPosOnScreen = 1").toString(), "Expanded");
    EXPECT_EQ(Files(CacheFolderPath(CacheFolderLastSave)).size(), 1);
    // The working copy still reads as open.
    window->db.Close();
    EXPECT_EQ(OptionOf(working, "Error_In_File").toInt(), -1);
    window->db = dao::DBEngine::OpenDatabase(working);

    // This round starts from an archive instead of a plain database, so the save has to replace a
    // file it already holds.
    ChangeTasks("second change");
    EXPECT_TRUE(SaveEstimatePlain(*window));
    EXPECT_EQ(Query(Unpacked(dvz), "SELECT WPRThirdLines FROM WordProc").toString(), "second change");
    EXPECT_EQ(Record(dvz), working);
}

TEST_F(EstimateSaveTest, AnUnchangedEstimateWritesItsOptionsOnlyAndLeavesTheUserFileAlone)
{
    OpenArchive();
    const QByteArray before = ReadFile(dvz);
    // The option differs from what is stored but needToSave stays false, so only the options have
    // a reason to be written.
    window->options.ArrondiWord = 0;

    EXPECT_TRUE(SaveEstimatePlain(*window));

    // SaveEstimatePlain returns true all the same: the return value means nothing failed,
    // SaveCompleted means the user's file was written.
    EXPECT_FALSE(Saving().SaveCompleted);
    EXPECT_EQ(ReadFile(dvz), before);
    EXPECT_TRUE(Files(CacheFolderPath(CacheFolderLastSave)).isEmpty());
    // Option word 0 is found as 1 in the table, so the stored value is not the word itself.
    EXPECT_EQ(OptionOf(working, "Arrondi_Word").toInt(), 1);
}

TEST_F(EstimateSaveTest, RefusedSavesChangeNothing)
{
    OpenArchive();
    const QByteArray before = ReadFile(dvz);
    ChangeTasks("changed");

    window->MyFileIsReadOnly = true;
    Ui().expectBox(Text(4127));
    EXPECT_FALSE(SaveEstimatePlain(*window));
    // Cleared so that the next refusal can only come from the prices.
    window->MyFileIsReadOnly = false;

    // With this option word and wrong prices, the save first recalculates. The fake window leaves
    // GlobalPVIsWrong set, so the question still appears and No refuses the save.
    window->options.FourthEnvirWord = 64;
    window->GlobalPVIsWrong = true;
    Ui().expectBox(Text(7827), ui::vbNo);
    EXPECT_FALSE(SaveEstimatePlain(*window));
    EXPECT_EQ(window->recalculated, 1);

    EXPECT_EQ(ReadFile(dvz), before);
    // The flag must survive a refusal, or the next save would take the estimate for unchanged and
    // skip the user's file.
    EXPECT_TRUE(window->needToSave);
}

// Each failing step leaves the user's previous file readable, says which
// step failed, and holds the file again.
TEST_F(EstimateSaveTest, AFailedStepLeavesThePreviousFileIntactAndHeld)
{
    struct Case {
        const char* name;
        bool archive;
        std::function<void(EstimateSaveTest&)> fault;
        QString message; // what the box says
    };
    // Each obstacle sits on a name the save needs: a plain file where the LastSaveTRV folder
    // should go, or a folder called Chantier.trt where the temporary copy should go. The last case
    // has no fault function and uses a lock instead.
    const QList<Case> cases = {
        {"packing fails: the last-save folder cannot be made", true,
         [](EstimateSaveTest&) { WriteFile(Home() + "Cache/LastSaveTRV", "a file in the way"); }, Text(2484)},
        {"step 2: the copy beside the user's file cannot be written", true,
         [](EstimateSaveTest& t) { WriteFile(t.folder + "Chantier.trt/inside", "x"); }, Text(9465)},
        {"step 2 while a plain database was becoming an archive", false,
         [](EstimateSaveTest& t) { WriteFile(t.folder + "Chantier.trt/inside", "x"); }, Text(9465)},
        {"step 3: another holder has the user's file", true, {}, Text(9465)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, and it runs TearDown after the last case, so
        // each round tears down first and sets up again.
        TearDown();
        // TearDown leaves the slot arrays as they are, so the previous case's names are cleared
        // here.
        startup::G().Estimates.EstimateSlotInUse[0] = false;
        startup::G().Estimates.EstimateFileNames[0].clear();
        startup::G().Estimates.EstimateOriginalFileNames[0].clear();
        QDir(Home() + "Estimates").removeRecursively();
        // Removes the obstacles too. A LastSaveTRV file left from the first case would make the
        // later ones fail at packing, with the wrong message.
        QDir(Home() + "Cache").removeRecursively();
        SetUp();
        if (c.archive)
            OpenArchive();
        else
            Open(dev, false);
        const QString user = c.archive ? dvz : dev;
        const QByteArray before = ReadFile(user);
        // Declared inside the loop, so its lock is released at the end of each round.
        shell::FileLock other;
        // An empty function means the lock case. The lock is shared and is granted beside the
        // estimate's own hold, yet it is enough to make replacing the file fail.
        if (c.fault)
            c.fault(*this);
        else
            ASSERT_TRUE(other.lock(user, shell::FileLock::Mode::Shared));
        ChangeTasks("lost?");

        Ui().expectBox(c.message);
        EXPECT_FALSE(SaveEstimatePlain(*window));
        if (c.message == Text(9465)) { // the user's own file, as it is on disk
            EXPECT_TRUE(Ui().shownBoxes().last().prompt.contains(user + " " + Text(9465)));
        }

        EXPECT_EQ(ReadFile(user), before);
        EXPECT_EQ(startup::G().Estimates.EstimateOriginalFileNames[0], user);
        // For the plain database this shows that the switch to an archive was undone: the slot
        // again names the .DEV and is not zipped.
        EXPECT_EQ(startup::G().Estimates.EstimateIsZipped[0], c.archive);
        EXPECT_TRUE(IsUserFileHeld(0));
        EXPECT_TRUE(window->needToSave);
        EXPECT_FALSE(Saving().SaveCompleted);
        EXPECT_FALSE(startup::G().OperationRunning);
        // The work is still in the reopened working copy.
        EXPECT_EQ(window->db.OpenRecordset("SELECT WPRThirdLines FROM WordProc", {}, dao::dbOpenSnapshot)(0)
                      .Value()
                      .toString(),
                  "lost?");
    }
}

TEST_F(EstimateSaveTest, SavingAnArchiveUnderAnotherNameMovesTheEstimateToIt)
{
    OpenArchive();
    ChangeTasks("renamed");
    const QString target = folder + "Autre Chantier.DEV"; // an archive keeps its kind

    // SaveEstimate may change its arguments, so variables are passed, and underNewName is set
    // again before the second call.
    bool underNewName = true;
    QString name = target;
    // Starts at the opposite of the expected result, so the check also proves that SaveEstimate
    // sets it.
    bool failed = true;
    SaveEstimate(*window, underNewName, name, failed);

    ASSERT_FALSE(failed);
    // The .DEV asked for becomes .dvz, because the open estimate is an archive.
    const QString newDvz = folder + "Autre Chantier.dvz";
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    EXPECT_EQ(e.EstimateOriginalFileNames[0], newDvz);
    // The new file gets a working copy of its own and the old copy is gone, so each record names
    // at most one live copy.
    EXPECT_NE(e.EstimateFileNames[0], working);
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_EQ(Record(newDvz), e.EstimateFileNames[0]);
    // The old archive must stop naming a working copy, and below it also loses its lock; otherwise
    // two files would claim the same estimate.
    EXPECT_EQ(Record(dvz), "");
    EXPECT_EQ(Query(Unpacked(newDvz), "SELECT WPRThirdLines FROM WordProc").toString(), "renamed");
    EXPECT_TRUE(IsUserFileHeld(0));
    EXPECT_TRUE(shell::FileLock::IsLockedByOther(newDvz));
    EXPECT_FALSE(shell::FileLock::IsLockedByOther(dvz));
    EXPECT_EQ(startup::G().EstimatesFolder, folder);

    // A plain database of that base name beside it refuses the name.
    WriteFile(folder + "Troisieme.DEV", "x");
    // Troisieme.dvz itself does not exist. The refusal comes from Troisieme.DEV, which shares its
    // base name.
    name = folder + "Troisieme.dvz";
    underNewName = true;
    Ui().expectBox(Text(6513));
    SaveEstimate(*window, underNewName, name, failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(QFileInfo::exists(folder + "Troisieme.dvz"));
}

TEST_F(EstimateSaveTest, ReplacingAnExistingFileAsksFirst)
{
    OpenArchive();
    ChangeTasks("x");
    const QString other = folder + "Existing.dvz";
    WriteFile(other, "keep me");
    bool underNewName = true;
    QString name = other;
    bool failed = false;
    Ui().expectBox(Text(6821), ui::vbNo);
    SaveEstimate(*window, underNewName, name, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadFile(other), "keep me");
    // Answering No must leave the estimate on its first file with the hold still in place.
    EXPECT_TRUE(IsUserFileHeld(0));
}

TEST_F(EstimateSaveTest, TheRepairCommandCompactsKeepsTheUncompactedCopyAndReindexes)
{
    OpenArchive();
    // Nothing was changed in the estimate; these two flags alone make the save go through to the
    // user's file.
    Saving().SaveByCommand = true;
    Saving().ReindexOnSave = true;

    EXPECT_TRUE(SaveEstimatePlain(*window));

    // Beside the reopened working copy's own -wal and -shm files.
    const QStringList cache = QDir(CacheFolderPath(CacheFolderWorking)).entryList({"*.dev"}, QDir::Files);
    // One is the reopened working copy, the other the copy from before compacting, recognised by
    // the text 1197 in its name.
    ASSERT_EQ(cache.size(), 2) << cache.join(" / ").toStdString();
    EXPECT_TRUE(cache.contains(QFileInfo(working).fileName()));
    EXPECT_TRUE(cache.filter(Text(1197)).size() == 1);
    EXPECT_EQ(window->reindexed, 1);
    EXPECT_EQ(window->views, QStringList({"A"}));
    // The request is used up by the save, so the next one does not reindex again.
    EXPECT_FALSE(Saving().ReindexOnSave);
    EXPECT_EQ(OptionOf(Unpacked(dvz), "Error_In_File").toInt(), 0);
}

// ------------------------------------------------------------- close

class EstimateCloseTest : public EstimateSaveTest {};

TEST_F(EstimateCloseTest, RefusingToSaveKeepsTheWorkingCopyUnderItsDatedNameAndEmptiesTheRecord)
{
    OpenArchive();
    const QString cache = CacheFolderPath(CacheFolderWorking);
    ChangeTasks("not kept in the user's file");
    // No means close without saving, which is different from cancelling the close.
    Ui().expectBox(Text(6789), ui::vbNo);

    bool cancelled = true;
    CloseEstimate(*window, cancelled);

    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(startup::G().Estimates.EstimateSlotInUse[0]);
    EXPECT_TRUE(startup::G().Estimates.EstimateFileNames[0].isEmpty());
    EXPECT_EQ(Record(dvz), "");
    // The record was emptied in the user's archive, so its contents are listed to show that it
    // still reads as a zip.
    QList<zip::Entry> members;
    EXPECT_EQ(zip::List(dvz, members), zip::UnzipOk);
    EXPECT_FALSE(IsUserFileHeld(0));
    EXPECT_FALSE(QFileInfo::exists(working));
    const QStringList kept = Files(cache);
    ASSERT_EQ(kept.size(), 1);
    // Text 487 marks a copy whose changes were refused; a close without changes uses text 486, as
    // the next test shows. The work itself stays readable in this copy.
    EXPECT_TRUE(kept[0].contains(Text(487))) << kept[0].toStdString();
    EXPECT_EQ(Query(cache + kept[0], "SELECT WPRThirdLines FROM WordProc").toString(), "not kept in the user's file");
}

TEST_F(EstimateCloseTest, AnUnchangedEstimateClosesWithoutAQuestion)
{
    OpenArchive();
    const QString cache = CacheFolderPath(CacheFolderWorking);
    bool cancelled = true;
    CloseEstimate(*window, cancelled);
    EXPECT_FALSE(cancelled);
    const QStringList kept = Files(cache);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].contains(Text(486))) << kept[0].toStdString();
}

TEST_F(EstimateCloseTest, CancelKeepsItOpenAndYesSavesThenCloses)
{
    OpenArchive();
    ChangeTasks("saved at close");
    // Closing as part of quitting: Cancel has to clear this flag as well, so that the whole quit
    // stops and not just this close.
    window->quitting = true;
    Ui().expectBox(Text(6789), ui::vbCancel);
    bool cancelled = false;
    CloseEstimate(*window, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(window->quitting);
    EXPECT_TRUE(startup::G().Estimates.EstimateSlotInUse[0]);
    EXPECT_TRUE(IsUserFileHeld(0));

    Ui().expectBox(Text(6789), ui::vbYes);
    // cancelled is still true from the first call, so this one must set it back to false.
    CloseEstimate(*window, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Query(Unpacked(dvz), "SELECT WPRThirdLines FROM WordProc").toString(), "saved at close");
    EXPECT_EQ(Record(dvz), "");
    EXPECT_FALSE(startup::G().Estimates.EstimateSlotInUse[0]);
}

TEST_F(EstimateCloseTest, ANewEstimateIsSavedUnderTheChosenNameAsAnArchiveBeforeItCloses)
{
    // The slot is filled by hand instead of through Open, because a new estimate has no user's
    // file yet: no separate working copy, no record and no hold.
    const QString temp = startup::G().TempFolder + "VirazevuTempFile0001.DEV";
    database::CreateEstimateDatabase(temp, true, false, false);
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    e.EstimateSlotInUse[0] = true;
    e.EstimateWindows[0] = window.data();
    window->files = EstimateFiles(temp, EstimateKind::Database);
    PublishSlotFiles(0, window->files);
    window->QuotationID = 0;
    window->db = dao::DBEngine::OpenDatabase(temp);
    ChangeTasks("typed in a new estimate");

    // A new estimate gets question 6788 instead of 6789, and Yes leads on to the file dialog.
    Ui().expectBox(Text(6788), ui::vbYes);
    Ui().expectSaveFile(folder + "Nouveau.DEV");
    bool cancelled = true;
    CloseEstimate(*window, cancelled);

    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(QFileInfo::exists(temp));
    // Nouveau.DEV was chosen but an archive is written. Chantier.DEV comes from SetUp and was
    // never opened here, so it stays plain.
    EXPECT_EQ(Files(folder), QStringList({"Chantier.DEV", "Nouveau.DVZ"}));
    const QString saved = Unpacked(folder + "Nouveau.DVZ");
    EXPECT_EQ(Query(saved, "SELECT WPRThirdLines FROM WordProc").toString(), "typed in a new estimate");
    EXPECT_EQ(OptionOf(saved, "Error_In_File").toInt(), 0);
    EXPECT_EQ(Record(folder + "Nouveau.DVZ"), "");
}

// ------------------------------------------------------------- save as

TEST(SaveAsNames, VersionsAndSituations)
{
    // Only a dash with three digits counts as a version and is raised by one, as in DV1234-001.
    // Two digits are part of the number, so AB-12 gains -001, while a three-letter ending is
    // replaced, so X-abc gives X-001.
    const QList<std::pair<QString, QString>> versions = {
        {"DV1234", "DV1234-001"},   {"DV1234-001", "DV1234-002"}, {"Q17", "Q17-001"},
        {"Q2019-007", "Q2019-008"}, {"AB-12", "AB-12-001"},       {"X-abc", "X-001"},
    };
    for (const auto& [number, expected] : versions)
        EXPECT_EQ(NextVersionedNumber(number), expected) << number.toStdString();

    EXPECT_EQ(NextSituationName("Devis - 001.dvz"), "Devis - 002");
    EXPECT_EQ(NextSituationName("Job - 004.dvz"), "Job - 005");
    // A name without a number counts as the first situation, so the next one is 002.
    EXPECT_EQ(NextSituationName("Job.dvz"), "Job - 002");

    // Slash, colon and dot become dashes and the quote is dropped. The letters dev or dvz at the
    // end go in either case, and the space before them stays, as "Offre " shows.
    EXPECT_EQ(CleanProposedName("A/b:c.d\"e"), "A-b-c-de");
    EXPECT_EQ(CleanProposedName("Offre dev"), "Offre ");
    EXPECT_EQ(CleanProposedName("  OffreDVZ "), "Offre");
}

class SaveAsTest : public EstimateSaveTest {
protected:
    void SetUp() override
    {
        EstimateSaveTest::SetUp();
        OpenArchive();
        // Leaves one known row, whose title has characters that file names cannot carry and is
        // longer than the part used.
        window->db.Execute("DELETE FROM ManagementQuotationTable");
        window->db.Execute("INSERT INTO ManagementQuotationTable ([QUO-QuotationNumber], [QUO-Title]) VALUES (?, ?)",
                           {"DV1234", "Ecole: aile/nord et preau couvert du batiment"});
    }
    void TearDown() override
    {
        // The test lambdas capture local variables by reference, so the hook must not outlive the
        // test.
        RecordAsChoice() = {};
        EstimateSaveTest::TearDown();
    }
};

TEST_F(SaveAsTest, ANewVersionIsProposedInTheChoiceWindow)
{
    QStringList offered;
    RecordAsChoice() = [&](const QString& proposal, const QString& in) {
        // RECORDAS accepts the proposal as it stands, so no file dialog is expected here;
        // ANOTHERNAME further down opens one.
        offered << proposal << in;
        return QStringLiteral("RECORDAS");
    };
    QString chosen;
    QString unused;
    SaveAs(*window, chosen, unused, true);
    // The window gets the name without extension and the folder apart; SaveAs joins them and adds
    // .dvz for an archive.
    EXPECT_EQ(offered, QStringList({"Chantier - 001", folder}));
    EXPECT_EQ(chosen, folder + "Chantier - 001.dvz");

    // Mode 3: from the quotation number and the title cut to 25 characters.
    window->options.TransferGestionMAB = 3;
    offered.clear();
    RecordAsChoice() = [&](const QString& proposal, const QString&) {
        offered << proposal;
        return QStringLiteral("ANOTHERNAME");
    };
    Ui().expectSaveFile(folder + "Mine.dvz");
    SaveAs(*window, chosen, unused, true);
    // The first 25 characters are "Ecole: aile/nord et preau". Colon and slash become dashes and
    // each word gets a capital after a space only, which also turns DV1234-001 into Dv1234-001.
    EXPECT_EQ(offered, QStringList({"Dv1234-001 Ecole- Aile-nord Et Preau"}));
    EXPECT_EQ(Ui().shownFileDialogs().last().fileName, offered[0]);
    EXPECT_EQ(chosen, folder + "Mine.dvz");
}

// The name proposed for a new version of a plain database gets the database's
// extension, and the save under it writes that file.
TEST_F(EstimateSaveTest, TheProposedNameOfAPlainDatabaseKeepsItsKind)
{
    Open(dev, false);
    window->db.Execute("DELETE FROM ManagementQuotationTable");
    window->db.Execute("INSERT INTO ManagementQuotationTable ([QUO-QuotationNumber]) VALUES ('DV1234')");
    RecordAsChoice() = [](const QString&, const QString&) { return QStringLiteral("RECORDAS"); };
    QString chosen;
    QString unused;
    SaveAs(*window, chosen, unused, true);
    // Cleared here because this fixture's TearDown does not touch the hook.
    RecordAsChoice() = {};
    EXPECT_EQ(chosen, folder + "Chantier - 001.DEV");

    bool underNewName = true;
    bool failed = true;
    // The name from SaveAs is passed on unchanged, so its extension decides which file is written.
    SaveEstimate(*window, underNewName, chosen, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(Files(folder), QStringList({"Chantier - 001.DEV", "Chantier.DEV"}));
    EXPECT_EQ(startup::G().Estimates.EstimateOriginalFileNames[0], folder + "Chantier - 001.DEV");
    EXPECT_TRUE(shell::FileLock::IsLockedByOther(folder + "Chantier - 001.DEV"));
    EXPECT_FALSE(shell::FileLock::IsLockedByOther(dev));
    // The hold on this plain database is dropped before its record is read; the archives above are
    // read while held.
    ReleaseUserFile(0);
    EXPECT_EQ(ReadFullNameInCache(EstimateFiles::Of(folder + "Chantier - 001.DEV")), startup::G().Estimates.EstimateFileNames[0]);
}

TEST_F(SaveAsTest, WithoutAProposalTheFileDialogOpensAtOnce)
{
    RecordAsChoice() = [](const QString&, const QString&) {
        ADD_FAILURE() << "no choice window expected";
        return QString();
    };
    // An empty answer stands for a cancelled dialog, which must empty chosen. It starts as "x" so
    // that the check proves it.
    Ui().expectSaveFile("");
    QString chosen = "x";
    QString unused;
    SaveAs(*window, chosen, unused, false);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(Ui().shownFileDialogs().last().fileName, "");
}

} // namespace
