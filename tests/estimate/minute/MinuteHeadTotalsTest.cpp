/*
 * Builds a small estimate database and a worksheet side by side, then checks what
 * ShowGroupHeadTotals writes into the row of a group head. HeadRows supplies both: six records for
 * one task, and a status column whose letters tell a head row from its companion rows. The test
 * calls run in sequence on the same sheet, so each one overwrites or leaves what the previous one
 * wrote.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteHeadTotals.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace minute;

namespace {

const QString kKey = QStringLiteral("0101000000000000");
// Lies clear of columns 4 to 8, which receive the totals.
constexpr int kStatusColumn = 20;

// Head line 2 (row 5) with companions 3, 4 and 5 (rows 6 to 8); line 6 (row 9) stands alone.
struct HeadRows {
    dao::Database db;
    dao::Recordset table;
    sheet::Workbook book;
    ColumnMap map;

    explicit HeadRows(const QString& name)
    {
        const QString path = testsupport::Home() + name + QStringLiteral(".DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Leaves the six inserted lines as the whole table, whatever the new database holds.
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        const QString insert = QStringLiteral(
            "INSERT INTO Minute (TaskIndex, LineNumber, TotalSupply, TotalTime, TotalAmountForTime, TotalCost, "
            "LineSellingPrice) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int line = 1; line <= 6; ++line)
            db.Execute(insert, {kKey, line, line * 10.0, line * 1.0, line * 40.0, line * 50.0,
                                line == 2 ? QVariant() : QVariant(line * 60.0)});
        table = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        // Seek works on the current index, and its key values follow the index order: task, then
        // line.
        table.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        int column = 4;
        for (int slot : {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost, SlotLineSellingPrice})
            map.FieldColumns[std::size_t(slot)] = qint16(column++);
        map.TheIndexForGroupedStatus = kStatusColumn;
        sheet::Sheet& s = book.sheet(1);
        s.setText(5, kStatusColumn, QStringLiteral("C"));
        for (int row = 6; row <= 8; ++row)
            s.setText(row, kStatusColumn, QStringLiteral("H"));
        s.setText(9, kStatusColumn, QStringLiteral("C"));
    }

    // Reads the columns in the order in which the constructor mapped the slots.
    std::vector<double> Row(int row) const
    {
        std::vector<double> values;
        for (int column = 4; column <= 8; ++column)
            values.push_back(book.sheet(1).number(row, column));
        return values;
    }
};

} // namespace

TEST(GroupHeadTotals, TheHeadShowsItsLineAndCompanionsAndTheDebugModeShowsEachLine)
{
    HeadRows rows(QStringLiteral("heads"));
    rows.table.Seek(u"=", {kKey, 6});
    // Lines 2 to 5; the head's Null selling price counts 0.
    EXPECT_EQ(ShowGroupHeadTotals(rows.book.sheet(1), rows.map, rows.table, kKey, 2, 5, false), 4);
    // The line numbers add up to 2 + 3 + 4 + 5 = 14, hence 140, 14, 560 and 700; the selling price
    // is 60 * (3 + 4 + 5) = 720.
    EXPECT_EQ(rows.Row(5), (std::vector<double>{140, 14, 560, 700, 720}));
    for (int row = 6; row <= 8; ++row)
        EXPECT_EQ(rows.Row(row), (std::vector<double>(5, 0)));
    // The caller's current record is kept.
    EXPECT_EQ(rows.table(u"LineNumber").Value().toInt(), 6);

    EXPECT_EQ(ShowGroupHeadTotals(rows.book.sheet(1), rows.map, rows.table, kKey, 2, 5, true), 4);
    EXPECT_EQ(rows.Row(5), (std::vector<double>{20, 2, 80, 100, 0}));
    EXPECT_EQ(rows.Row(7), (std::vector<double>{40, 4, 160, 200, 240}));
    // A head without companions shows its own line; a row that is no head is left alone.
    EXPECT_EQ(ShowGroupHeadTotals(rows.book.sheet(1), rows.map, rows.table, kKey, 6, 9, false), 1);
    EXPECT_EQ(rows.Row(9), (std::vector<double>{60, 6, 240, 300, 360}));
    // Row 4 has no status letter, so the call reports 0 lines and writes nothing.
    EXPECT_EQ(ShowGroupHeadTotals(rows.book.sheet(1), rows.map, rows.table, kKey, 1, 4, false), 0);
    EXPECT_EQ(rows.Row(4), (std::vector<double>(5, 0)));
}
