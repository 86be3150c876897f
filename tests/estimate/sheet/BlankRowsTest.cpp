/*
 * Sets the height of the blank row above each keyed task row from the line spacing and checks
 * which rows change. BlankRowsBook builds the bordereau and notes the normal row height before the
 * command runs. Each case uses a new book, because HideBlankRows changes heights in place and can
 * also rewrite the spacing passed to it.
 */
#include "estimate/sheet/BlankRows.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

namespace {

// A bordereau with task keys in J on rows 3, 6 and 9; row 8 a description row.
struct BlankRowsBook {
    BlankRowsBook()
    {
        book.insertSheet(2, QStringLiteral("Edition"));
        // The command works on the current sheet, so the bordereau has to be made current.
        book.setCurrentSheet(2);
        for (int row : {3, 6, 9})
            bordereau().setText(row, 10, QStringLiteral("0101000000000000"));
        bordereau().setText(8, 2, QStringLiteral("suite"));
        // Read from row 5 before any command; the tests use it as the untouched height of the
        // other rows too.
        defaultHeight = bordereau().rowHeightSetting(5);
    }
    sheet::Sheet& bordereau() { return book.sheet(2); }
    sheet::Workbook book;
    int defaultHeight = 0;
};

TEST(BlankRows, TheRowAboveEachTaskRowTakesTheHeightOfTheLineSpacing)
{
    struct Case {
        qint16 spacing;
        int height;
    };
    for (const Case c : {Case{1, 128}, Case{2, 64}, Case{3, 32}, Case{4, 0}}) {
        BlankRowsBook b;
        qint16 spacing = c.spacing;
        sheetcommands::HideBlankRows(b.book, spacing, 1, 100);
        // Rows 5 and 8 lie above the tasks of rows 6 and 9. Row 8 has text in column B but no key
        // in J, and still counts as the row to resize.
        EXPECT_EQ(b.bordereau().rowHeightSetting(5), c.height) << c.spacing;
        EXPECT_EQ(b.bordereau().rowHeightSetting(8), c.height) << c.spacing;
        EXPECT_EQ(b.bordereau().rowHeight(8), c.height) << c.spacing; // spacing 4 hides it
        // Neither a task row nor the heading above row 3.
        for (int row : {2, 6, 7})
            EXPECT_EQ(b.bordereau().rowHeightSetting(row), b.defaultHeight) << c.spacing << " row " << row;
        EXPECT_EQ(spacing, c.spacing);
    }
}

TEST(BlankRows, OnlyTheRangeGivenOnTheCurrentBordereauWithASpacingChanges)
{
    BlankRowsBook b;
    qint16 spacing = 2;
    // The range is matched against the task row: 6 to 6 changes row 5, which lies outside it, and
    // leaves row 8 alone.
    sheetcommands::HideBlankRows(b.book, spacing, 6, 6);
    EXPECT_EQ(b.bordereau().rowHeightSetting(5), 64);
    EXPECT_EQ(b.bordereau().rowHeightSetting(8), b.defaultHeight);

    // No spacing, an unknown spacing (reset to none), the task sheet current: nothing changes.
    struct Case {
        qint16 spacing;
        int current;
        qint16 after;
    };
    // In the last case the spacing is valid but sheet 1 is current, so the value keeps its 1
    // instead of being reset.
    for (const Case c : {Case{0, 2, 0}, Case{7, 2, 0}, Case{-1, 2, 0}, Case{1, 1, 1}}) {
        BlankRowsBook fresh;
        fresh.book.setCurrentSheet(c.current);
        qint16 value = c.spacing;
        sheetcommands::HideBlankRows(fresh.book, value, 1, 100);
        EXPECT_EQ(fresh.bordereau().rowHeightSetting(8), fresh.defaultHeight) << c.spacing;
        EXPECT_EQ(value, c.after);
    }
}

} // namespace
