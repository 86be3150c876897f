// The totals a recap reads from the lines of a minute.
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "platform/dao/Dao.h"
#include "printing/RecapTotals.h"

#include <gtest/gtest.h>

namespace {

using reports::RecapTotals;

const QString Key = QStringLiteral("0101000000000000");

// Line 1: 2 x 10 at currency 2 (rate 1.5), no coefficient (counts 1), 10 % off, forced price 4,
// yellow, user column 1 holds 5. Line 2: 1 x 3 forced to zero, marked "y", 2 units of labour
// kind 4 at a time coefficient 0.5, user column 1 in error. Line 3: yellow and unpriced.
// Line 4: green, 100 in supply kind 0.
dao::Database MakeMinute()
{
    const QString path = testsupport::Home() + QStringLiteral("Recap.DEV");
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Clears the table so that the five lines inserted below are the only ones the totals can
    // contain.
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const QString insert = QStringLiteral(
        "INSERT INTO Minute (TaskIndex, LineNumber, Quantity, PricePerUnit, LocalDouble, SupplyKind, PriceOff, "
        "CoeffOnPrice, FreeDouble2, TimePerUnit, TimeKind, CoeffOnTime, FreeField, FreeUSERNumField01) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.Execute(insert, {Key, 0, 9, 9, 0, 3, 0, 1, 0, 9, 4, 1, QString(), 9});
    // The amount is 2 x 10 x 1.5 = 30, less 10 %, which gives 27. The weighted amount uses the
    // forced price instead: 2 x 4 = 8.
    db.Execute(insert, {Key, 1, 2, 10, 2, 3, 10, 0, 4, 0, 0, 1, QStringLiteral("       Y  "), 5});
    // The -1 forces the price to zero for the weighted sum only; the plain amount still gets 1 x
    // 3. The odd number in the user column is the error value: it raises the error flag and is not
    // added to the sum.
    db.Execute(insert, {Key, 2, 1, 3, 0, 3, 0, 1, -1, 2, 4, 0.5, QStringLiteral("       y"), -0.000123456789});
    // A line with the marker price is counted as unpriced and adds neither amount nor quantity, so
    // the quantity of kind 3 stays 2 + 1 = 3.
    db.Execute(insert, {Key, 3, 1, discounts::NoPriceMarker, 0, 3, 0, 1, 0, 0, 0, 1, QStringLiteral("       Y"), 0});
    db.Execute(insert, {Key, 4, 1, 100, 0, 0, 0, 1, 0, 0, 0, 1, QStringLiteral("       G"), 0});
    return db;
}

reports::RecapRates Rates()
{
    reports::RecapRates rates;
    rates.CurrencyRates[2] = 1.5;
    rates.HoursRateUnitsPerHour[4] = 2;
    rates.HoursRateBaseValues[4] = 30;
    rates.UserColumnShown[0] = true;
    return rates;
}

TEST(RecapTotals, SumsTheLinesOfTheMarkerAndRangeByKindLeavingUnpricedLinesOut)
{
    dao::Database db = MakeMinute();
    dao::Recordset lines = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    // The index on task and line is chosen before the recordset is handed over, and the same
    // recordset then serves every case.
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    struct Case {
        const char* name;
        reports::RecapLineFilter filter;
        double kind3, quantity3, weighted3, kind0, time4, cost4, user1;
        bool userError;
        int unpriced;
    };
    const Case cases[] = {
        {"yellow", {QLatin1Char('Y'), 1, 0}, 27 + 3, 3, 8, 0, 2, 60, 5, true, 1},
        {"every line", {QLatin1Char(' '), 1, 0}, 27 + 3, 3, 8, 100, 2, 60, 5, true, 1},
        {"lines 2 to 3", {QLatin1Char(' '), 2, 3}, 3, 1, 0, 0, 2, 60, 0, true, 1},
        {"green", {QLatin1Char('G'), 1, 0}, 0, 0, 0, 100, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecapTotals t = reports::ReadRecapMinute(lines, Key, c.filter, Rates());
        EXPECT_DOUBLE_EQ(t.SupplyAmount[3], c.kind3);
        EXPECT_DOUBLE_EQ(t.SupplyQuantity[3], c.quantity3);
        EXPECT_DOUBLE_EQ(t.SupplyWeighted[3], c.weighted3);
        EXPECT_DOUBLE_EQ(t.SupplyAmount[0], c.kind0);
        EXPECT_DOUBLE_EQ(t.LabourTime[4], c.time4);
        // The cost is the time of 2 multiplied by the base value: 2 x 30 = 60.
        EXPECT_DOUBLE_EQ(t.LabourCost[4], c.cost4);
        EXPECT_DOUBLE_EQ(t.UserSum[0], c.user1);
        EXPECT_EQ(t.UserError[0], c.userError);
        EXPECT_EQ(t.UnpricedLines, c.unpriced);
    }
    // A task key without lines gives zero amounts rather than a failure.
    const RecapTotals none = reports::ReadRecapMinute(lines, QStringLiteral("0109000000000000"), {}, Rates());
    EXPECT_EQ(none.SupplyAmount, reports::RecapTable{});
}

TEST(RecapTotals, AddsATaskWeightedByItsShare)
{
    dao::Database db = MakeMinute();
    dao::Recordset lines = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    const RecapTotals task = reports::ReadRecapMinute(lines, Key, {QLatin1Char('Y'), 1, 0}, Rates());
    RecapTotals block;
    // Each call adds to what the block already holds: 30 x 2 + 30 x 0.5 = 75 for the supplies. The
    // error flag is carried over as it is, whatever the weight.
    block.add(task, 2);
    block.add(task, 0.5);
    EXPECT_DOUBLE_EQ(block.SupplyAmount[3], 30 * 2.5);
    EXPECT_DOUBLE_EQ(block.LabourCost[4], 60 * 2.5);
    EXPECT_DOUBLE_EQ(block.UserSum[0], 5 * 2.5);
    EXPECT_TRUE(block.UserError[0]);
    EXPECT_EQ(block.UnpricedLines, 2) << "lines are counted, not weighted";
}

} // namespace
