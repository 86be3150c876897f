/*
 * Checks that the bill and environment workbooks survive a round trip through EnvironTable in the
 * estimate database. Store() writes bill_ and, unless told to store the bill alone, the
 * environment work file; LoadBill() and LoadEnvironSheet() read the records into other workbooks.
 * The options Dont_Load_Bord and Dont_Load_Env tie both directions together, since a value of -1
 * makes the matching load refuse. The results are negative: true means that the store failed or
 * that nothing was loaded.
 */
#include "EstimateFileFixture.h"
#include "TestSupport.h"

#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>

namespace estimatefile {
namespace {

using estimatefiletest::EstimateFileTest;
using startup::Text;

class EnvironSheetsTest : public EstimateFileTest {
protected:
    void SetUp() override
    {
        EstimateFileTest::SetUp();
        // Three different colours let each palette entry be traced to its option: the header
        // colour arrives in 56, the forced one in 55 and the unforced one in 54.
        options_.GenHeaderColor = 0x111111;
        options_.ForcedCellsColor = 0x222222;
        options_.UnForcedCellsColor = 0x333333;
        bill_.sheet(1).setText(5, 2, QStringLiteral("Masonry"));
        // A stored bill is accepted on loading only with this second sheet; a later test deletes
        // it to get a refusal.
        bill_.insertSheet(2, QStringLiteral("Edition"));
    }
    bool Store(bool billOnly)
    {
        dao::Database db = Open();
        EnvironStoreWindow window;
        window.bordereau = &bill_;
        // The window holds a pointer to the flag, so the store can lower it once the environment
        // is written. A flag still raised means that the environment record was not stored.
        window.RecordEnvironSheet = &recordEnviron_;
        // This number is stored with the environment and comes back as currentSheet when it is
        // loaded.
        window.CurrentTabVCI = 4;
        const bool failed = StoreSheetsInEnvironTable(db, window, billOnly);
        db.Close();
        return failed;
    }
    bool LoadBill(sheet::Workbook& book)
    {
        dao::Database db = Open();
        const bool notLoaded = LoadBordereauSheet(db, book, options_);
        db.Close();
        return notLoaded;
    }
    void WriteEnvironWorkFile()
    {
        // The store takes the environment from this work file and not from a workbook in memory.
        sheet::Workbook environment;
        environment.sheet(1).setText(1, 1, QStringLiteral("Rates"));
        environment.write(EnvironWorkFile(0));
    }

    EstimateOptions options_;
    sheet::Workbook bill_;
    bool recordEnviron_ = false;
};

TEST_F(EnvironSheetsTest, ANewEstimateHasNoStoredBill)
{
    sheet::Workbook book;
    EXPECT_TRUE(LoadBill(book));
}

TEST_F(EnvironSheetsTest, StoredWorkbooksAreReloaded)
{
    WriteEnvironWorkFile();
    recordEnviron_ = true;
    EXPECT_FALSE(Store(false));
    EXPECT_FALSE(recordEnviron_);
    EXPECT_EQ(Option(QStringLiteral("Dont_Load_Env")).toDouble(), 0.0);
    EXPECT_EQ(Option(QStringLiteral("Dont_Load_Bord")).toDouble(), 0.0);

    sheet::Workbook book;
    EXPECT_FALSE(LoadBill(book));
    EXPECT_EQ(book.sheet(1).text(5, 2), QStringLiteral("Masonry"));
    EXPECT_EQ(book.paletteColor(56), sheet::Color(0x111111));
    EXPECT_EQ(book.paletteColor(54), sheet::Color(0x333333));
    // bill_ never had a hidden column, so the hiding is done on the way through store and load. It
    // begins after column 9.
    EXPECT_TRUE(book.sheet(1).colHidden(10));
    EXPECT_FALSE(book.sheet(1).colHidden(9));

    // With the work file gone, the text "Rates" can only come from the database record.
    QFile::remove(EnvironWorkFile(0));
    sheet::Workbook environment;
    int currentSheet = 0;
    dao::Database db = Open();
    EXPECT_FALSE(LoadEnvironSheet(db, 0, environment, currentSheet));
    db.Close();
    EXPECT_EQ(environment.sheet(1).text(1, 1), QStringLiteral("Rates"));
    EXPECT_EQ(currentSheet, 4);

    // A store of the bill alone leaves record 1 as it is.
    WriteEnvironWorkFile();
    // Flag and work file are both ready again, so only the billOnly argument keeps the environment
    // from being stored.
    recordEnviron_ = true;
    bill_.sheet(1).setText(5, 2, QStringLiteral("Roofing"));
    EXPECT_FALSE(Store(true));
    EXPECT_TRUE(recordEnviron_);
    EXPECT_FALSE(LoadBill(book));
    EXPECT_EQ(book.sheet(1).text(5, 2), QStringLiteral("Roofing"));
    dao::Database check = Open();
    // One record for the bill and one for the environment: the second store replaced the bill's
    // record instead of adding a third.
    EXPECT_EQ(check.TableDefs()[QStringLiteral("EnvironTable")].RecordCount(), 2);
    check.Close();
}

TEST_F(EnvironSheetsTest, WithoutAWorkFileTheEnvironmentRecordIsUntouched)
{
    // A raised flag without a work file is no failure. The flag stays up for a later store, and
    // the option is not even created.
    recordEnviron_ = true;
    EXPECT_FALSE(Store(false));
    EXPECT_TRUE(recordEnviron_);
    EXPECT_FALSE(Option(QStringLiteral("Dont_Load_Env")).isValid());
    sheet::Workbook environment;
    int currentSheet = 0;
    dao::Database db = Open();
    EXPECT_TRUE(LoadEnvironSheet(db, 0, environment, currentSheet)); // nothing stored: built anew
    db.Close();
}

TEST_F(EnvironSheetsTest, AnUnreadableStoredBillIsReplacedByAnEmptyOne)
{
    EXPECT_FALSE(Store(false));
    // The blank after the last escape is needed: a letter "a" directly behind it would be read as
    // another hexadecimal digit.
    Execute(QStringLiteral("UPDATE EnvironTable SET DataString = ? WHERE CurrentSheet = 0"),
            {QByteArray("\xD0\xCF\x11\xE0 a file of another spreadsheet program")});
    testsupport::Ui().expectBox(Text(3877), ui::vbOK);
    sheet::Workbook book;
    // Old content in the target shows that a failed load empties the workbook. The palette colours
    // are set on the empty one all the same.
    book.sheet(1).setText(1, 1, QStringLiteral("old"));
    EXPECT_TRUE(LoadBill(book));
    EXPECT_TRUE(book.sheet(1).text(1, 1).isEmpty());
    EXPECT_EQ(book.paletteColor(55), sheet::Color(0x222222));

    // A readable workbook without the bordereau sheet cannot serve either.
    bill_.deleteSheets(2);
    EXPECT_FALSE(Store(true));
    testsupport::Ui().expectBox(Text(3877), ui::vbOK);
    EXPECT_TRUE(LoadBill(book));
    EXPECT_TRUE(book.sheet(1).text(5, 2).isEmpty());
}

TEST_F(EnvironSheetsTest, ABillWhoseLastStoreFailedIsNotLoaded)
{
    EXPECT_FALSE(Store(false));
    // The stored bill itself is intact here; the mark alone causes the message and the refusal.
    SetOption(QStringLiteral("Dont_Load_Bord"), -1);
    testsupport::Ui().expectBox(Text(4363), ui::vbOK);
    sheet::Workbook book;
    EXPECT_TRUE(LoadBill(book));

    // The next store clears the mark.
    EXPECT_FALSE(Store(false));
    EXPECT_EQ(Option(QStringLiteral("Dont_Load_Bord")).toDouble(), 0.0);
    EXPECT_FALSE(LoadBill(book));
}

TEST_F(EnvironSheetsTest, AnEnvironmentMarkedUnstoredIsNotLoaded)
{
    WriteEnvironWorkFile();
    recordEnviron_ = true;
    EXPECT_FALSE(Store(false));
    // Both the record and the work file still exist, yet the mark stops the load, and unlike for
    // the bill no message is expected.
    SetOption(QStringLiteral("Dont_Load_Env"), -1);
    sheet::Workbook environment;
    int currentSheet = 0;
    dao::Database db = Open();
    EXPECT_TRUE(LoadEnvironSheet(db, 0, environment, currentSheet));
    db.Close();
}

TEST_F(EnvironSheetsTest, ABillThatCannotBeWrittenEndsTheStoreWithItsMessage)
{
    // A file takes the name of the temporary folder, so nothing can be created in it and writing
    // the bill fails.
    QDir(startup::G().TempFolder).removeRecursively();
    testsupport::WriteFile(testsupport::Home() + QStringLiteral("Temp"), "a file where the folder should be");
    testsupport::Ui().expectBox(Text(2563), ui::vbOK);
    EXPECT_TRUE(Store(false));
    // The mark stays at -1 after the failure, so the next load refuses the bill instead of showing
    // an outdated one.
    EXPECT_EQ(Option(QStringLiteral("Dont_Load_Bord")).toDouble(), -1.0);
}

} // namespace
} // namespace estimatefile
