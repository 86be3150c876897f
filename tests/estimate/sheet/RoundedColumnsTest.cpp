/*
 * Checks how a decimals option becomes a number format, and which cells of a task sheet and its
 * bill receive it. The fixture plants the user's own formats in both sheets, the tests run the
 * formatter once or more on that book, and the formats are read back. On the bill, the total's row
 * in M1 and the options heading decide which rows are touched.
 */
#include "estimate/sheet/RoundedColumns.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The option is one more than the number of decimals and is held between 1 and 7: 3 gives two
// decimals, 0 gives none as 1 does, and 9 gives six as 7 does.
TEST(RoundedColumns, FormatsFollowTheShownDecimals)
{
    struct Case {
        int shown;
        const char* format;
    };
    const Case cases[] = {{1, "#,##0;-#,##0;0"},
                          {3, "#,##0.00;-#,##0.00;0"},
                          {7, "#,##0.000000;-#,##0.000000;0"},
                          {0, "#,##0;-#,##0;0"},
                          {9, "#,##0.000000;-#,##0.000000;0"}};
    for (const Case& c : cases)
        EXPECT_EQ(sheetcommands::RoundedNumberFormat(c.shown), c.format) << c.shown;
}

// A bill of tasks on rows 3 to 5, its grand total on row 6 (M1), free rows 7 to 9,
// the options heading on row 10 and an option on row 11; the user's own formats
// in the free rows, the coefficient column and a free column.
using Cell = std::pair<int, int>;
const Cell UserCells[] = {{2, 4}, {7, 5}, {8, 9}, {4, 7}, {40, 7}, {5, 27}};

class RoundedColumnsBook : public ::testing::Test {
protected:
    static constexpr const char* UserFormat = "0.0%";
    void SetUp() override
    {
        book.insertSheet(2, QStringLiteral("Edition"));
        sheet::Sheet& bill = book.sheet(2);
        bill.setNumber(1, 13, 6);
        bill.setText(10, 1, startup::Text(5139));
        bill.setText(11, 1, QStringLiteral("O.1"));
        for (sheet::Sheet* s : {&book.sheet(1), &bill})
            for (const auto& [row, col] : UserCells)
                s->setNumberFormat(sheet::Range::cell(row, col), QString::fromLatin1(UserFormat));
        // Gives the task sheet a used row 11, so its formatted rows have to run from 3 down to
        // there.
        book.sheet(1).setText(11, 1, QStringLiteral("1.9"));
    }
    sheet::Workbook book;
};

TEST_F(RoundedColumnsBook, OnlyTheBillsQuantityAndPriceCellsTakeTheOptions)
{
    // The first option sets the format of column 4, the second that of price columns 5, 6, 8 and
    // 9; column 7 must be skipped.
    sheetcommands::FormatTheColsRounded(book, {4, 1, 3, 1, false});
    const QString quantity = sheetcommands::RoundedNumberFormat(4);
    const QString price = sheetcommands::RoundedNumberFormat(1);
    const sheet::Sheet& bill = book.sheet(2);
    for (int row : {3, 5, 6, 10, 11}) {
        EXPECT_EQ(bill.format(row, 4).numberFormat, quantity) << row;
        EXPECT_EQ(bill.format(row, 4).alignment.horizontal, sheet::HAlign::Right) << row;
        for (int col : {5, 6, 8, 9}) {
            EXPECT_EQ(bill.format(row, col).numberFormat, price) << row << ',' << col;
            EXPECT_EQ(bill.format(row, col).alignment.horizontal, sheet::HAlign::Left) << row << ',' << col;
        }
    }
    for (const auto& [row, col] : UserCells)
        EXPECT_EQ(bill.format(row, col).numberFormat, UserFormat) << row << ',' << col;
    EXPECT_NE(bill.format(9, 6).numberFormat, price); // a free row

    // The task sheet has no free rows: the user format in row 8 is replaced here, while on the
    // bill it stays.
    const sheet::Sheet& tasks = book.sheet(1);
    EXPECT_EQ(tasks.format(3, 4).numberFormat, quantity);
    EXPECT_EQ(tasks.format(8, 9).numberFormat, price);
    EXPECT_EQ(tasks.format(11, 5).numberFormat, price);
    for (const auto& [row, col] : {Cell{2, 4}, Cell{4, 7}, Cell{5, 27}})
        EXPECT_EQ(tasks.format(row, col).numberFormat, UserFormat) << row << ',' << col;
}

TEST_F(RoundedColumnsBook, TheVatRowsFollowTheGrandTotal)
{
    // With the last option on, the two rows after the total on row 6 take the price format, even
    // over the user's own; row 9 does not.
    sheetcommands::FormatTheColsRounded(book, {4, 1, 3, 1, true});
    EXPECT_EQ(book.sheet(2).format(7, 5).numberFormat, sheetcommands::RoundedNumberFormat(1));
    EXPECT_EQ(book.sheet(2).format(8, 9).numberFormat, sheetcommands::RoundedNumberFormat(1));
    EXPECT_NE(book.sheet(2).format(9, 5).numberFormat, sheetcommands::RoundedNumberFormat(1));
}

TEST_F(RoundedColumnsBook, ABillWithoutItsOptionsHeadingBelowTheTotalsIsLeftAlone)
{
    sheet::Sheet& bill = book.sheet(2);
    bill.setText(10, 1, QString());
    // First no heading at all, then one on row 4, above the total on row 6. Neither pass may
    // format either sheet, so one book serves both.
    for (int headingRow : {0, 4}) {
        if (headingRow)
            bill.setText(headingRow, 1, startup::Text(5139));
        sheetcommands::FormatTheColsRounded(book, {4, 1, 3, 1, false});
        for (int number : {1, 2})
            EXPECT_NE(book.sheet(number).format(3, 5).numberFormat, sheetcommands::RoundedNumberFormat(1))
                << headingRow;
    }
}

} // namespace
