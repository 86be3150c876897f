/*
 * Checks that trimming a workbook drops the row heights and column widths set beyond the last used
 * cell, without disturbing what the user sees. Each case marks the used area with two texts, adds
 * settings outside it, trims and reads them back.
 */
#include "TestSupport.h"

#include "estimate/sheet/TrailingRows.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace sheetcommands;

namespace {

TEST(TrailingRows, TrailingLinesGoHiddenOnesStayHiddenAndSpareEnvironmentColumnsStay)
{
    struct Case {
        const char* name;
        int book;
        int sheet;
        int lastCol;    // the last used column (a cell in row 1)
        int widenedCol; // a column given a width after it
        bool widthKept;
    };
    // Sheets 3 and 4 of the environment book keep five columns after the last used one: with
    // column 12 last, 13 to 17 stay and 18 goes.
    const Case cases[] = {
        {"estimate workbook", EstimateBookIndex, 2, 12, 13, false},
        {"environment page", EnvironmentBookIndex, 1, 12, 13, false},
        {"environment sheet 3 keeps five spare columns", EnvironmentBookIndex, 3, 12, 17, true},
        {"environment sheet 4: the sixth column goes", EnvironmentBookIndex, 4, 12, 18, false},
        {"environment sheet 3 used past column 250", EnvironmentBookIndex, 3, 251, 253, true},
        {"a sheet used to column 256", EstimateBookIndex, 1, 256, 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet::Workbook book;
        book.insertSheets(2, 7);
        sheet::Sheet& s = book.sheet(c.sheet);
        s.setText(1, c.lastCol, "last column");
        s.setText(20, 1, "last row");
        s.setColWidth(c.widenedCol, c.widenedCol, 3000);
        s.setRowHeight(40, 40, 900);
        // These hidden columns and rows reach past the used area in most cases, so trimming must
        // hide them again or leave them hidden.
        s.setColHidden(230, 256, true);
        s.setRowHidden(60, 70, true);
        s.setProtected(true);
        book.setCurrentSheet(5);

        RemoveBottomLinesRightCols(book, c.book);

        EXPECT_EQ(s.colWidthSetting(c.widenedCol) == 3000, c.widthKept);
        EXPECT_NE(s.rowHeightSetting(40), 900) << "rows below the last used row go";
        EXPECT_EQ(s.text(20, 1), "last row");
        EXPECT_EQ(s.text(1, c.lastCol), "last column");
        EXPECT_TRUE(s.colHidden(230) && s.colHidden(256) && !s.colHidden(229)) << "what the user sees stays";
        EXPECT_TRUE(s.rowHidden(60) && s.rowHidden(70) && !s.rowHidden(71));
        EXPECT_TRUE(s.isProtected());
        EXPECT_EQ(book.currentSheet(), 5);
    }
}

TEST(TrailingRows, TheEstimateWorkbookTrimsOnlyItsTwoSheets)
{
    sheet::Workbook book;
    book.insertSheets(2, 2);
    // The same width goes on all three sheets, so the third shows that trimming stops after the
    // second.
    for (int number = 1; number <= 3; ++number)
        book.sheet(number).setColWidth(40, 40, 3000);
    RemoveBottomLinesRightCols(book, EstimateBookIndex);
    EXPECT_NE(book.sheet(1).colWidthSetting(40), 3000);
    EXPECT_NE(book.sheet(2).colWidthSetting(40), 3000);
    EXPECT_EQ(book.sheet(3).colWidthSetting(40), 3000);
}

} // namespace
