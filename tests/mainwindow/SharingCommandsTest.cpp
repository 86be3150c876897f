// The sharing tool of the task view on real estimate archives: the owners
// listed, a user's copy made beside the estimate, and his minutes taken back
// from it into the keeper's estimate, with the records, the bill sheet and the
// files on disk after each command.
#include "EstimateFilesFixture.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/Sharing.h"
#include "mainwindow/MainWindowStart.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace mainwindowtest {
namespace {

using startup::Text;

// Root; 1 with 1.1 and 1.2; 2; 3 (task-sheet rows 3 to 8).
const QStringList SharingKeys = {"0100000000000000", "0101000000000000", "0101010000000000",
                                 "0101020000000000", "0102000000000000", "0103000000000000"};
// The three lists run in parallel by task index, and MakeArchive reads them together, so an entry
// added to one needs its partner in the others. Index 3, for example, is key 0101020000000000,
// label "1.2" and the third spelling of Paul.
const QStringList SharingLabels = {"", "1", "1.1", "1.2", "2", "3"};
// 1 and 1.1 are Paul's in two spellings, 1.2 his with a suffix, 2 Marie's, 3 nobody's.
const QStringList SharingOwners = {"", "Paul", "paul", "PAUL[\\r1", " Marie ", ""};
// A task's row is its index plus 3: task 1 has index 1 and row 4, task 2 has index 4 and row 7.
constexpr int SharingHeadingRow = 4, SharingRow11 = 5, SharingRow12 = 6, SharingRow2 = 7;
constexpr int SharingTakenFromCol = 30, SharingTakenOnCol = 31;

// Each test writes its archives to the jobs folder, opens a window on one of them and works the
// dialog through RunSharing. Message boxes and file choices are queued beforehand, because the
// commands ask for them while the dialog is still open.
class SharingCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTools();
        frame->show();
    }

    // An archive "<name>.dvz" in the jobs folder with the first `taskCount` tasks; each leaf
    // has minute lines 0 to 2 reading "<prefix> <label> <n>".
    static QString MakeArchive(const QString& name, const QString& prefix, const QStringList& owners = SharingOwners,
                               int taskCount = int(SharingKeys.size()))
    {
        const QString database = MakeEstimateDatabase(name, [&](dao::Database& db) {
            for (int i = 0; i < taskCount; ++i) {
                // The position on screen is the loop index, so the order of the lists is also the
                // order of the rows on the task sheet.
                db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity, "
                           "TheTaskOwner) VALUES (?, ?, ?, 'U', 1, ?)",
                           {SharingKeys[i], i, SharingLabels[i], owners[i]});
                for (int line = 0; i > 1 && line <= 2; ++line)
                    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity) VALUES (?, ?, ?, 1)",
                               {SharingKeys[i], line, QString("%1 %2 %3").arg(prefix, SharingLabels[i]).arg(line)});
            }
        });
        // Checks in this helper are EXPECT and not ASSERT because it returns a value, and a
        // googletest ASSERT compiles only in a function returning void.
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate(database, {}, {}), "");
        const QString packed = estimatefile::SiblingPath(database, ".DVZ");
        const QString archive = testsupport::Home() + "jobs/" + name + ".dvz";
        // The packed file is looked for with the extension in capitals while the tests name it
        // ".dvz". Where the file system tells the two apart, the later lookups by exact name
        // depend on this rename.
        if (packed != archive) {
            EXPECT_TRUE(QFile::rename(packed, archive));
        }
        return archive;
    }

    bool Click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
    bool Enabled(const char* id) { return frame->SSToolBarsMDITR->tool(id)->enabled(); }

    // Opens the sharing window by its tool, waits for its list, runs `act`, closes it.
    void RunSharing(const std::function<void(estimatefile::Sharing&)>& act)
    {
        // The handler must be in place before the tool is clicked, since the click runs the
        // dialog. It holds `act` by reference and so is valid only during this call.
        database::G().RunModal = [&](QDialog& dialog) {
            // A cast to a reference throws std::bad_cast when another dialog turns up, which stops
            // the test instead of working the wrong window.
            auto& sharing = dynamic_cast<estimatefile::Sharing&>(dialog);
            EXPECT_EQ(sharing.windowTitle(), Text(5229));
            EXPECT_FALSE(sharing.Command3->isEnabled()) << "the list is filled 250 ms later";
            // The wait keeps the event loop turning so that the delayed filling can happen;
            // Command3 becoming enabled is the sign that List1 can be read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sharing.Command3->isEnabled(); }, 5000));
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                sharing.grab().save("/tmp/Sharing.png");
            act(sharing);
            sharing.Command3->click();
        };
        // A failed ASSERT in a helper leaves the helper alone: the calling test goes on to its own
        // checks. The same holds for Select().
        ASSERT_TRUE(Click("ID_Partage"));
    }
    static void Select(estimatefile::Sharing& s, const QString& user)
    {
        // The search uses the name as the list shows it, in capitals and without spaces around it.
        // Exactly one hit is required, so a user listed twice fails here as well.
        const QList<QListWidgetItem*> found = s.List1->findItems(user, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << user.toStdString();
        s.List1->setCurrentItem(found.first());
    }
    static QStringList Items(const estimatefile::Sharing& s)
    {
        QStringList items;
        for (int i = 0; i < s.List1->count(); ++i)
            items << s.List1->item(i)->text();
        return items;
    }
    // The texts of a task's minute lines after its header line.
    static QStringList Lines(estimatewindow::Poste& w, const QString& key)
    {
        QStringList lines;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            lines << r(0).Value().toString();
        return lines;
    }
    // Repeats the wording MakeArchive gives the minute lines, so the prefix tells which archive a
    // line came from. Expected("paul", 2) is "paul 1.1 1" and "paul 1.1 2".
    static QStringList Expected(const QString& prefix, int task)
    {
        QStringList lines;
        for (int line = 1; line <= 2; ++line)
            lines << QString("%1 %2 %3").arg(prefix, SharingLabels[task]).arg(line);
        return lines;
    }
    // The bill row of a task row (column 12 of the task sheet).
    static int BillRow(estimatewindow::Poste& w, int taskRow)
    {
        return int(w.EstimateBook().sheet(1).number(taskRow, 12));
    }
    // The two follow-up columns headed on the bill sheet.
    static void AddFollowUpColumns(estimatewindow::Poste& w)
    {
        sheet::Sheet& bill = w.EstimateBook().sheet(2);
        bill.setText(1, SharingTakenFromCol, Text(8343));
        bill.setText(2, SharingTakenFromCol, Text(8344));
        bill.setText(1, SharingTakenOnCol, Text(8345));
        bill.setText(2, SharingTakenOnCol, Text(8346));
    }
};

TEST_F(SharingCommands, OwnersAreListedOnceInUpperCaseAndTheCopyIsTheSavedArchiveBesideIt)
{
    const QString archive = MakeArchive("Job", "keeper");
    estimatewindow::Poste& w = OpenWindow(archive);
    ASSERT_EQ(w.TheWhereAmIString, "A");
    EXPECT_TRUE(Enabled("ID_Partage"));
    ASSERT_FALSE(w.Options.LockTheStructure);
    const QString copy = testsupport::Home() + "jobs/Job {PAUL}.dvz";

    // The one question of this first copy; answering Yes lets the command go on to the lock and
    // the save checked below.
    testsupport::Ui().expectBox(Text(6750), ui::vbYes);
    RunSharing([&](estimatefile::Sharing& s) {
        // Six stored owners come down to two: "Paul", "paul" and the spelling with a suffix become
        // PAUL, " Marie " loses its spaces, and the two empty ones are dropped.
        EXPECT_EQ(Items(s), QStringList({"MARIE", "PAUL"}));
        EXPECT_EQ(s.Command2[1]->text(), Text(262) + " MARIE") << "the first user is selected";
        EXPECT_TRUE(s.Command2[0]->isEnabled());
        Select(s, "PAUL");
        EXPECT_EQ(s.Command2[0]->text(), Text(254) + " PAUL");
        s.Command2[1]->click();
        EXPECT_TRUE(!s.Command3->isHidden() && s.Command3->isEnabled()) << "the window is usable again";
        EXPECT_TRUE(s.List1->isEnabled());
    });
    EXPECT_TRUE(w.Options.LockTheStructure) << "a copy locks the task structure";
    EXPECT_FALSE(w.NeedToSave) << "the lock was saved before the copy";
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(testsupport::ReadFile(copy), testsupport::ReadFile(archive)) << "a byte copy of the saved archive";
    EXPECT_TRUE(estimatefile::IsUserFileHeld(w.QuotationID)) << "the user's archive is still held";

    // Again: the existing copy is kept when the user says No.
    testsupport::WriteFile(copy, "older copy");
    // The structure is already locked and saved by now, so the only question expected is the one
    // about the existing file.
    testsupport::Ui().expectBox(Text(2716), ui::vbNo);
    RunSharing([&](estimatefile::Sharing& s) {
        Select(s, "PAUL");
        s.Command2[1]->click();
    });
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("older copy"));
}

TEST_F(SharingCommands, AnUnmodifiedPlainDatabaseIsPackedIntoTheUsersCopy)
{
    const QString archive = MakeArchive("Plain", "keeper");
    // Unpacks the archive into the plain database beside it, which is the file opened below.
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate({}, archive, estimatefile::KillArchive), "");
    const QString database = estimatefile::SiblingPath(archive, ".DEV");
    estimatewindow::Poste& w = OpenWindow(database);
    // Locked structure and nothing to save: the copy is made without a save.
    w.Options.LockTheStructure = true;
    w.NeedToSave = false;
    const QString copy = testsupport::Home() + "jobs/Plain {MARIE}.dvz";

    // Nobody is selected by hand: the first user of the list, MARIE, is already current, hence the
    // name of the copy.
    RunSharing([&](estimatefile::Sharing& s) { s.Command2[1]->click(); });
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(database)) << "the estimate stays a plain database";
    // The copy is an archive, so it is unpacked into the cache to have its records read; this also
    // shows that it was really packed and not just renamed.
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate({}, copy, estimatefile::DezipInCache), "");
    dao::Database unpacked = dao::DBEngine::OpenDatabase(estimatefile::EstimateFiles::Of(copy).CacheCopy());
    dao::Recordset r = unpacked.OpenRecordset("SELECT TheTaskOwner FROM WordProc WHERE WPRIndex = ?", {SharingKeys[4]},
                                              dao::dbOpenSnapshot);
    // The stored owner keeps its spaces and its case. Trimming and capitals belong to the list,
    // not to the records.
    EXPECT_EQ(r(0).Value().toString(), " Marie ");
    r.Close();
    unpacked.Close();
}

TEST_F(SharingCommands, AnEstimateWithoutOwnersListsNobodyAndOffersNoCommand)
{
    const QString archive = MakeArchive("Alone", "keeper", QStringList(SharingKeys.size(), QString()));
    estimatewindow::Poste& w = OpenWindow(archive);
    RunSharing([&](estimatefile::Sharing& s) {
        EXPECT_EQ(s.List1->count(), 0);
        EXPECT_FALSE(s.Command2[0]->isEnabled());
        EXPECT_FALSE(s.Command2[1]->isEnabled());
        // The check box does not depend on a user being selected. Clicking it shows the owner
        // column and marks the estimate as changed.
        EXPECT_TRUE(s.SSCheck1->isEnabled());
        s.SSCheck1->click();
    });
    EXPECT_TRUE(w.Options.TheShareColsAreShown);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(w.EstimateBook().sheet(1).colHidden(estimatefile::OwnerColumn)) << "the owner column is shown";
}

TEST_F(SharingCommands, TakingBackReplacesTheUsersLeafMinutesAndMarksTheBill)
{
    const QString archive = MakeArchive("Job", "keeper");
    // This is the name the copy command gives for PAUL, so the take-back finds the file by itself
    // and no file dialog is queued.
    MakeArchive("Job {PAUL}", "paul");
    estimatewindow::Poste& w = OpenWindow(archive);
    AddFollowUpColumns(w);
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int headingBillRow = BillRow(w, SharingHeadingRow);
    ASSERT_GT(headingBillRow, 0);
    // An earlier mark on the heading's row, there to prove that the take-back empties such cells
    // and does not just leave them unwritten.
    bill.setText(headingBillRow, SharingTakenFromCol, "old mark");

    testsupport::Ui().expectBox(Text(6382), ui::vbOK);
    RunSharing([&](estimatefile::Sharing& s) {
        Select(s, "PAUL");
        s.Command2[0]->click();
    });
    EXPECT_EQ(Lines(w, SharingKeys[2]), Expected("paul", 2));
    EXPECT_EQ(Lines(w, SharingKeys[3]), Expected("paul", 3)) << "an owner followed by [\\ is the same user";
    EXPECT_EQ(Lines(w, SharingKeys[4]), Expected("keeper", 4)) << "Marie's task stays";
    EXPECT_EQ(Lines(w, SharingKeys[5]), Expected("keeper", 5));
    // The mark is the copy's file name followed by the user in square brackets.
    EXPECT_EQ(bill.text(BillRow(w, SharingRow11), SharingTakenFromCol), "Job {PAUL}.dvz [PAUL]");
    // Dates are day serials, 45000 being 15/03/2023, so 40000 falls in 2009: a present-day date
    // passes whatever the day the test runs, and an unwritten cell does not.
    EXPECT_GT(bill.number(BillRow(w, SharingRow12), SharingTakenOnCol), 40000) << "the date of the take-back";
    EXPECT_TRUE(bill.text(BillRow(w, SharingRow2), SharingTakenFromCol).isEmpty());
    EXPECT_TRUE(bill.text(headingBillRow, SharingTakenFromCol).isEmpty()) << "a heading's follow-up cells are emptied";
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(QFileInfo::exists(estimatefile::EstimateFiles::Of(testsupport::Home() + "jobs/Job {PAUL}.dvz").CacheCopy()))
        << "the unpacked copy is deleted";

    // Saved and opened again, the minutes taken back are there.
    ASSERT_TRUE(Click("ID_Save"));
    // The save has to come before the close, as the minutes taken back are still unsaved changes
    // at this point.
    ASSERT_TRUE(Click("ID_Fermerdevis"));
    ASSERT_EQ(OpenCount(), 0);
    estimatewindow::Poste& again = OpenWindow(archive);
    EXPECT_EQ(Lines(again, SharingKeys[2]), Expected("paul", 2));
}

TEST_F(SharingCommands, ACopyWithATaskLessStopsAfterTheLastCommonTask)
{
    const QString archive = MakeArchive("Job", "keeper", {"", "", "", "", "Paul", "Paul"});
    // One task less leaves out index 5, task 3, which Paul owns in the keeper's estimate. The two
    // task lists agree up to index 4 and then part.
    MakeArchive("Job {PAUL}", "paul", {"", "", "", "", "Paul", "Paul"}, int(SharingKeys.size()) - 1);
    estimatewindow::Poste& w = OpenWindow(archive);
    testsupport::Ui().expectBox(Text(4864), ui::vbOK);
    RunSharing([&](estimatefile::Sharing& s) { s.Command2[0]->click(); });
    // Nothing is rolled back at the mismatch: task 2 already holds Paul's lines while task 3 keeps
    // the keeper's.
    EXPECT_EQ(Lines(w, SharingKeys[4]), Expected("paul", 4)) << "the tasks before the mismatch are taken back";
    EXPECT_EQ(Lines(w, SharingKeys[5]), Expected("keeper", 5));
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().title, Text(2965));
}

TEST_F(SharingCommands, TheEstimateItselfIsRefusedAsTheCopyToTakeBack)
{
    const QString archive = MakeArchive("Job", "keeper");
    estimatewindow::Poste& w = OpenWindow(archive);
    // No copy for PAUL exists here, so the command asks first. Yes leads to the file dialog, which
    // is answered with the open estimate's own archive, and the last box refuses it. The queue
    // follows that order.
    testsupport::Ui().expectBox(Text(2600), ui::vbYes).expectOpenFiles({archive}).expectBox(Text(4162));
    RunSharing([&](estimatefile::Sharing& s) {
        Select(s, "PAUL");
        s.Command2[0]->click();
    });
    EXPECT_EQ(Lines(w, SharingKeys[2]), Expected("keeper", 2));
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().back().title, Text(2966));
}

} // namespace
} // namespace mainwindowtest
