// The walk of the global collection over a real estimate database: which
// tasks and lines are collected, into which sums, and what is left out.
#include "../calc/CalcFixture.h"

#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/RefreshEnv.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"

#include <QLabel>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace environment {
namespace {

using calc::test::AddLine;
using calc::test::kTask11;
using calc::test::kTask12;
using calc::test::kTask211;

class GlobalCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = calc::test::MakeCalcEstimate(QStringLiteral("collect"));
        // Task quantities as the totals use them: 1.2 counts twice.
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRInternalQuantity = 1"));
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRInternalQuantity = 2 WHERE WPRIndex = ?"), {kTask12});
        db.Execute(
            QStringLiteral("UPDATE Minute SET TotalSupply = Quantity * PricePerUnit, "
                           "TotalTime = Quantity * TimePerUnit, TotalAmountForTime = 10 * Quantity * TimePerUnit"));
        walk.Estimate = db;
        walk.IsChapter = calc::test::MakeCalcContext(db).IsChapter;
        walk.TaskPath = [](const QString& key) { return key; };
        walk.Tables.SupplyKindCoeffs.fill(1);
        walk.Tables.TimeKindCoeffs.fill(1);
    }
    void TearDown() override { db.Close(); }

    void SetSupplier(const QString& key, int line, const QString& name)
    {
        db.Execute(QStringLiteral("UPDATE Minute SET Supplier = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                   {name, key, line});
    }
    // IQ x field summed over the lines 1..9999 of quantity not 0, by `by`, read from the tables directly.
    double Direct(const char* field, const char* by, int value)
    {
        dao::Recordset r = db.OpenRecordset(
            QStringLiteral("SELECT SUM(w.WPRInternalQuantity * m.%1) FROM Minute m JOIN WordProc w ON "
                           "w.WPRIndex = m.TaskIndex WHERE m.LineNumber BETWEEN 1 AND 9999 AND m.Quantity <> 0 "
                           "AND m.%2 = ?")
                .arg(QLatin1String(field), QLatin1String(by)),
            {value});
        return r(0).Value().toDouble();
    }

    dao::Database db;
    CollectionWalk walk;
};

TEST(RefreshEnvTest, ALongWalkDrawsItsTasksAFewTimes)
{
    RefreshEnv progress;
    progress.show();
    const testsupport::PaintCounter drawn(progress.Label2);
    for (int task = 1; task <= 2000; ++task)
        progress.ShowTask(QStringLiteral("Devis/Lot %1").arg(task));
    EXPECT_EQ(progress.Label2->text(), QStringLiteral("Devis/Lot 2000"));
    EXPECT_GT(drawn.count, 0);
    EXPECT_LT(drawn.count, 100) << "2,000 tasks shown";
    // The caption's last line, as the label wraps it, is more than its colon.
    QTextLayout layout(progress.Label1->text(), progress.Label1->font());
    layout.beginLayout();
    QString lastLine;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(progress.Label1->width());
        lastLine = progress.Label1->text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    EXPECT_NE(lastLine.trimmed(), QStringLiteral(":"));
}

TEST_F(GlobalCollectionTest, KindSumsAreTheMinuteLinesTimesTheirTaskQuantity)
{
    const CollectionSums sums = CollectEstimate(walk);
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(sums.Supply[std::size_t(k)], Direct("TotalSupply", "SupplyKind", k), 1e-9);
        EXPECT_NEAR(sums.Labour[std::size_t(k)], Direct("TotalAmountForTime", "TimeKind", k), 1e-9);
    }
    // 1.1: 3 x 10 of kind 1 (10 % off: gross = net / 0.9); 1.2 twice 1.5 x 12.34; 2.1.1: 10 x 3.5 and 2 x 10.
    EXPECT_NEAR(sums.Supply[1], 30 + 2 * 18.51 + 35 + 20, 1e-9);
    EXPECT_NEAR(sums.Gross[1], 30 / 0.9 + 2 * 18.51 / 0.95 + 35 + 20, 1e-9);
    EXPECT_NEAR(sums.Hours[2], 2 * 8, 1e-9);
    EXPECT_TRUE(sums.Skipped.isEmpty());
}

TEST_F(GlobalCollectionTest, BufferCopiesAndOddLinesAreLeftOutWithoutEndingTheWalk)
{
    // A buffer copy right after 1.2 in screen order, with lines of its own.
    calc::test::AddTask(db, QStringLiteral("FF01000000000000"), 3, QStringLiteral("copie"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRInternalQuantity = 1 WHERE WPRIndex LIKE 'FF%'"));
    AddLine(db, {QStringLiteral("FF01000000000000"), 1, 1, 1000, 0, 0, 1});
    // In 1.2 a line with a 100 % discount and a Null quantity; 2.1.1 stays whole.
    AddLine(db, {kTask12, 3, 1, 50, 100, 0, 1});
    AddLine(db, {kTask12, 4, 1, 70, 0, 0, 1});
    db.Execute(QStringLiteral("UPDATE Minute SET TotalSupply = Quantity * PricePerUnit WHERE LineNumber > 2 OR "
                              "TaskIndex LIKE 'FF%'"));
    db.Execute(QStringLiteral("UPDATE Minute SET Quantity = NULL WHERE TaskIndex = ? AND LineNumber = 4"), {kTask12});

    const CollectionSums sums = CollectEstimate(walk);
    EXPECT_NEAR(sums.Supply[1], 30 + 2 * 18.51 + 35 + 20, 1e-9); // 2.1.1 counted, FF and the odd lines not
    ASSERT_EQ(sums.Skipped.size(), 2);
    EXPECT_TRUE(sums.Skipped[0].startsWith(kTask12 + QStringLiteral(", ")));
    EXPECT_TRUE(sums.Skipped[0].contains(QStringLiteral(" 3 : ")));
    EXPECT_TRUE(sums.Skipped[1].contains(QStringLiteral(" 4 : ")));
}

TEST_F(GlobalCollectionTest, NamesPastTheLastSlotGoToOthersWhileKnownNamesKeepTheirRows)
{
    walk.Mode.Suppliers = true;
    SetSupplier(kTask11, 1, QStringLiteral("Paint & Co-op"));
    SetSupplier(kTask12, 2, QStringLiteral("PAINT & co-op"));
    const CollectionSums few = CollectEstimate(walk);
    ASSERT_EQ(few.Suppliers.Count, 1);
    EXPECT_EQ(few.Suppliers.Names[0], QStringLiteral("Paint & Co-op")); // the spelling met first
    EXPECT_NEAR(few.Suppliers.Supply[0], 30 + 2 * 18.51, 1e-9);
    EXPECT_NEAR(few.Suppliers.Supply[OthersPosition], 35 + 20 + 200 + 0, 1e-9); // lines without a supplier

    // 249 other names first in 1.1, so that 1.2's "Newcomer" is the 251st; 2.1.1 names Paint again.
    for (int i = 0; i < NameSlotCount - 1; ++i)
        AddLine(db, {kTask11, 10 + i, 1, 1, 0, 0, 1});
    db.Execute(QStringLiteral("UPDATE Minute SET Supplier = 'S' || LineNumber, TotalSupply = 1 "
                              "WHERE TaskIndex = ? AND LineNumber >= 10"),
               {kTask11});
    SetSupplier(kTask12, 1, QStringLiteral("Newcomer"));
    db.Execute(QStringLiteral("UPDATE Minute SET Quantity = 1, TotalSupply = 5 WHERE TaskIndex = ? AND LineNumber = 1"),
               {kTask12});
    SetSupplier(kTask211, 1, QStringLiteral("paint & CO-OP"));
    const CollectionSums full = CollectEstimate(walk);
    EXPECT_TRUE(full.Suppliers.Full);
    EXPECT_EQ(full.Suppliers.Count, NameSlotCount);
    EXPECT_NEAR(full.Suppliers.Supply[0], 30 + 2 * 18.51 + 35, 1e-9); // the known name after the table filled
    EXPECT_NEAR(full.Suppliers.Supply[OthersPosition], 2 * 5 + 20 + 200, 1e-9);
}

TEST_F(GlobalCollectionTest, HatLinesGoToTheOptionSumsTimesTheHatsOwnQuantity)
{
    walk.Mode.Hat = walk.Mode.OptionMode = true;
    const QString hat = QStringLiteral("ZZZZZZZZZZZZZZZZ");
    AddLine(db, {hat, 1, 2, 50, 0, 0, 4});
    db.Execute(QStringLiteral("UPDATE Minute SET TotalSupply = 100 WHERE TaskIndex = ?"), {hat});
    // The last task in screen order has an option quantity of its own: the hat does not take it.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordValue05 = 7 WHERE WPRIndex = ?"), {kTask211});
    EXPECT_NEAR(CollectEstimate(walk).OptSupply[4], 100, 1e-9);

    calc::test::AddTask(db, hat, 99, QStringLiteral("chapeau"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordValue05 = 3 WHERE WPRIndex = ?"), {hat});
    const CollectionSums sums = CollectEstimate(walk);
    EXPECT_NEAR(sums.OptSupply[4], 300, 1e-9);
    EXPECT_EQ(sums.Supply[4], 0); // never in the main sums
}

TEST_F(GlobalCollectionTest, UserColumnsTakeEveryLineAndTheNoValueMarkerWins)
{
    walk.Mode.UserColumns = true;
    walk.Mode.ShownColumns[0] = walk.Mode.ShownColumns[1] = true;
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = 2, FreeUSERNumField02 = 1"));
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField02 = ? WHERE TaskIndex = ? AND LineNumber = 2"),
               {NoValueMarker, kTask12});
    const CollectionSums sums = CollectEstimate(walk);
    // Seven lines, 1.2's two twice, the empty line of 2.1.1 (quantity 0) too.
    EXPECT_NEAR(sums.Columns[0], 2 * (2 + 2 * 2 + 3), 1e-9);
    EXPECT_EQ(sums.Columns[1], NoValueMarker);
}

TEST_F(GlobalCollectionTest, ListColumnRowsFollowTheListValueWithinTheirBounds)
{
    sheet::Workbook book;
    book.insertSheets(1, SheetCount - 1);
    ListColumnPages::ColumnDefs defs{};
    startup::ColumnDefinition& list = defs[FirstUserColumn];
    list.PositionOfField = 3;
    list.ListBox = true;
    list.SummarySheet = 20;
    list.SummaryDataOne = 1; // TotalSupply
    list.SummaryDataTwo = 4; // the selling price, known in the selling-price pass only
    ListColumnPages pages(book, defs, 1, false);
    walk.ListColumns = &pages;
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = 600 WHERE TaskIndex = ?"), {kTask11});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = -3 WHERE TaskIndex = ?"), {kTask12});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = 7 WHERE TaskIndex = ?"), {kTask211});
    CollectEstimate(walk);
    const sheet::Sheet& page = book.sheet(20);
    EXPECT_NEAR(page.number(ListLastRow, 3), 30 + 200, 1e-9);
    EXPECT_NEAR(page.number(ListFirstRow, 3), 2 * (0 + 18.51), 1e-9);
    EXPECT_NEAR(page.number(ListFirstRow + 7, 3), 35 + 20, 1e-9);
    EXPECT_EQ(page.formula(ListFirstRow + 7, 4), QStringLiteral("NA()"));
    EXPECT_EQ(page.formula(ListTotalsRow, 3), QStringLiteral("SUM(C4:C503)"));
}

} // namespace
} // namespace environment
