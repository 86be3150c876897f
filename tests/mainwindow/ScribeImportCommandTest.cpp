// The scribe import tool of the main window: a scribe exchange file reviewed,
// one block made minute lines, becomes a new estimate that opens.
#include "EstimateFilesFixture.h"

#include "../exchange/scribe/ScribeTestSupport.h"
#include "database/Globals.h"
#include "exchange/scribe/DisplayScribe.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace mainwindowtest;

namespace {

using startup::Text;

// Runs the import from the tool click to the opened estimate, then reads that estimate's database
// with SQL. SetUp installs a modal hook that plays the user in the review and waits out the other
// dialogs; a test may replace it before its click. The chosen file, the box answers and the save
// name are queued beforehand, and OpenedEstimate checks that all were used before it hands back
// the window.
class ScribeImportCommand : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        QDir().mkpath(testsupport::Home() + "jobs");
        // The review marks the block of its row 5; the import window runs to its end.
        database::G().RunModal = [](QDialog& dialog) {
            // The hook stands in for the modal loop, so it has to show the dialog itself.
            dialog.show();
            auto* review = dynamic_cast<scribe::DisplayScribe*>(&dialog);
            if (!review) {
                // A dialog other than the review is expected to hide by itself within ten seconds.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
                return;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return review->F1Book1->isEnabled(); }, 5000));
            // Command3 marks the block at the current selection, so the cell is selected before
            // the click; Command5 then ends the review.
            review->F1Book1->sheet().setSelection(sheet::Range::cell(5, 12));
            review->Command3->click();
            review->Command5->click();
        };
    }
    // The one estimate window, open on `path`, every box and dialog met; nullptr when none is open.
    estimatewindow::Poste* OpenedEstimate(const QString& path)
    {
        // These checks do not stop the test, so the caller still has to test the returned window
        // for null.
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(OpenCount(), 1);
        EXPECT_TRUE(estimatefile::SameFile(UserFile(startup::G().CurrentQuotationID), path));
        return CurrentWindow();
    }
    // Returns the first column of the result as text, in query order. The queries join several
    // fields into that one column, which lets a whole row be compared as a single string.
    static QStringList Column(const dao::Database& db, const QString& sql, const QVariantList& values = {})
    {
        QStringList found;
        dao::Recordset r = db.OpenRecordset(sql, values, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        r.Close();
        return found;
    }
};

} // namespace

TEST_F(ScribeImportCommand, AScribeFileWithAMarkedBlockBecomesTheOpenedEstimate)
{
    QDir().mkpath(testsupport::Home() + "scribe");
    std::vector<scribetest::ScribeRow> rows = scribetest::TwoLots;
    // Puts a root row ahead of a copy of the shared rows; its second field, "D", is the label of
    // the top task expected below.
    rows.insert(rows.begin(), {"O0", "D", "Devis"});
    const QString file = scribetest::WriteScribeFile("scribe/job.TRS", rows);
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(Text(1113));
    testsupport::Ui().expectSaveFile(testsupport::Home() + "jobs/job.DEV");
    ASSERT_EQ(OpenCount(), 0);
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Importerscribe")->enabled());

    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Importerscribe"));

    const estimatewindow::Poste* window = OpenedEstimate(testsupport::Home() + "jobs/job.DEV");
    ASSERT_NE(window, nullptr);
    const dao::Database& db = window->WPRObject;
    // The index spends two digits on each level: 01 is the root, 0101 and 0102 are its first and
    // second children, and zeros fill the rest.
    EXPECT_EQ(Column(db, "SELECT WPRIndex || ' ' || WPRLabel FROM WordProc ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 D", "0101000000000000 1", "0102000000000000 2"}));
    EXPECT_EQ(Column(db, "SELECT Reference || '|' || Description || '|' || Unit || '|' || printf('%g', Quantity) "
                         "FROM Minute WHERE LineNumber > 0 ORDER BY TaskIndex, LineNumber"),
              (QStringList{"1.1|Tableau||0", "A1|Disjoncteur|u|2", "A2|Câble|m|10.5", "|Fin du tableau||0", "|||0"}));
    // Sorting by option label puts the file name before the path. The name is derived from the
    // source: job.TRS gives jobDET.TXT.
    EXPECT_EQ(Column(db, "SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel IN "
                         "('SCRIBE_FileName', 'SCRIBE_PathName') ORDER BY OptionTextLabel"),
              (QStringList{"jobDET.TXT", testsupport::Home() + "scribe/"}));
    EXPECT_TRUE(QFileInfo::exists(testsupport::Home() + "scribe/job.QSB"));
}

// A reviewed workbook taken up again as it was saved: rows coded 0, 1, 2, 2
// and 1 give the tree and the minute lines of its rows marked "M".
TEST_F(ScribeImportCommand, AReviewedWorkbookBecomesTheOpenedEstimate)
{
    // The first field is the level code and the final true marks a minute line. The marked rows
    // follow the task above them: A1 and A2 go to 1.1, B1 to 1.2. "Lot B" has none.
    const QString file = scribetest::WriteReviewedWorkbook("jobs/Job", {{"0", "D", "Devis"},
                                                                         {"1", "1", "Lot A"},
                                                                         {"2", "1.1", "Tableau"},
                                                                         {"3", "A1", "Disjoncteur", "u", 2, true},
                                                                         {"", "A2", "Câble", "m", 10.5, true},
                                                                         {"2", "1.2", "Éclairage"},
                                                                         {"3", "B1", "Plafonnier", "u", 4, true},
                                                                         {"1", "2", "Lot B"}});
    // Replaces the hook of SetUp: the marks are already in the workbook, so the review is only
    // confirmed, with no selection and no Command3.
    database::G().RunModal = [](QDialog& dialog) {
        dialog.show();
        if (auto* review = dynamic_cast<scribe::DisplayScribe*>(&dialog)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return review->F1Book1->isEnabled(); }, 5000));
            review->Command5->click();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
        }
    };
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(Text(6511), ui::vbYes);
    testsupport::Ui().expectSaveFile(testsupport::Home() + "jobs/Job.DEV");

    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Importerscribe"));

    const estimatewindow::Poste* window = OpenedEstimate(testsupport::Home() + "jobs/Job.DEV");
    ASSERT_NE(window, nullptr);
    const dao::Database& db = window->WPRObject;
    // Tasks without subtasks, 1.1, 1.2 and 2, have WPRIsAMinute at -1 and quantity 0.0; their
    // parents D and 1 have 0 and 1.0. The second row coded "1" returns to the upper level, hence
    // 0102.
    EXPECT_EQ(Column(db, "SELECT WPRIndex || ' ' || WPRLabel || ' ' || WPRIsAMinute || ' ' || WPRQuantity "
                         "FROM WordProc ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 D 0 1.0", "0101000000000000 1 0 1.0", "0101010000000000 1.1 -1 0.0",
                           "0101020000000000 1.2 -1 0.0", "0102000000000000 2 -1 0.0"}));
    EXPECT_EQ(Column(db, "SELECT TaskIndex || ' ' || LineNumber || ' ' || Reference || ' ' || Description "
                         "FROM Minute ORDER BY TaskIndex, LineNumber"),
              (QStringList{"0101010000000000 0  1.1 - Tableau", "0101010000000000 1 A1 Disjoncteur",
                           "0101010000000000 2 A2 Câble", "0101020000000000 0  1.2 - Éclairage",
                           "0101020000000000 1 B1 Plafonnier", "0102000000000000 0  2 - Lot B",
                           "0102000000000000 1  "}));
}

TEST_F(ScribeImportCommand, ACancelledChoiceOpensNothing)
{
    // An empty list means the user chose no file. The click still reports success, but no estimate
    // opens.
    testsupport::Ui().expectOpenFiles({});
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Importerscribe"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(OpenCount(), 0);
    // The flag must be down when the command returns, even though it ended at the file choice.
    EXPECT_FALSE(startup::G().WindowsDisabled);
}
