/*
 * Builds workbooks in memory, gives rows and columns a size beyond their content and checks which
 * sizes survive one trimming call. The book index passed with the workbook, together with the
 * sheet number, decides which sheets are trimmed and whether spare columns stay. A removed size is
 * checked only as differing from the value set, so no default size is assumed.
 */
#include "TestSupport.h"

#include "estimatefile/TrailingRows.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace estimatefile;

namespace {

TEST(TrailingRows, SizesOfTheLinesAfterTheLastUsedOnesGoSpareEnvironmentColumnsStay)
{
    struct Case {
        const char* name;
        int book;
        int sheet;
        int lastCol;    // the last used column (a cell in row 1)
        int widenedCol; // a column given a width after it
        bool widthKept;
    };
    // With column 12 the last used, environment sheet 3 keeps 13 to 17, so the width on 17 stays;
    // on sheet 4 the width on 18 is one column too far. In the last case the width is on the used
    // column itself.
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
        // Protection and a current sheet that no case trims are set first, so a trim that changes
        // either without restoring it fails below.
        s.setProtected(true);
        book.setCurrentSheet(5);

        RemoveBottomLinesRightCols(book, c.book);

        EXPECT_EQ(s.colWidthSetting(c.widenedCol) == 3000, c.widthKept);
        EXPECT_NE(s.rowHeightSetting(40), 900) << "rows below the last used row go";
        EXPECT_EQ(s.text(20, 1), "last row");
        EXPECT_EQ(s.text(1, c.lastCol), "last column");
        EXPECT_TRUE(s.isProtected());
        EXPECT_EQ(book.currentSheet(), 5);
    }
}

TEST(TrailingRows, EmptyLinesThatShowASettingCountAsUsed)
{
    sheet::Workbook book;
    book.insertSheets(2, 1);
    sheet::Sheet& s = book.sheet(2);
    s.setText(3, 3, "last cell");
    // Hidden columns 10 to 26 and unlocked columns 27 to 40 move the last used column from 3 to
    // 40.
    s.setColHidden(10, 26, true);
    s.modifyFormat(sheet::Range::cols(27, 40), [](sheet::CellFormat& f) { f.locked = false; });
    s.setColWidth(30, 30, 2000);
    s.setColWidth(45, 45, 2000);
    s.setRowHidden(50, 50, true);
    s.setRowHeight(45, 45, 900);
    s.setRowHeight(60, 60, 900);

    RemoveBottomLinesRightCols(book, EstimateBookIndex);

    EXPECT_TRUE(s.colHidden(10) && s.colHidden(26));
    EXPECT_FALSE(s.format(100, 40).locked) << "a column's own format stays";
    EXPECT_EQ(s.colWidthSetting(30), 2000);
    EXPECT_NE(s.colWidthSetting(45), 2000);
    EXPECT_TRUE(s.rowHidden(50));
    EXPECT_EQ(s.rowHeightSetting(45), 900);
    EXPECT_NE(s.rowHeightSetting(60), 900);
}

TEST(TrailingRows, TheEstimateWorkbookTrimsOnlyItsTwoSheets)
{
    sheet::Workbook book;
    book.insertSheets(2, 2);
    // These sheets hold no cell, so this also covers trimming an empty sheet.
    for (int number = 1; number <= 3; ++number)
        book.sheet(number).setColWidth(40, 40, 3000);
    RemoveBottomLinesRightCols(book, EstimateBookIndex);
    EXPECT_NE(book.sheet(1).colWidthSetting(40), 3000);
    EXPECT_NE(book.sheet(2).colWidthSetting(40), 3000);
    EXPECT_EQ(book.sheet(3).colWidthSetting(40), 3000);
}

} // namespace
