#include "estimate/sheet/RoundedColumns.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

TEST(RoundedColumns, FormatsFollowTheShownDecimalsAndAlignments)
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

    sheet::Workbook book;
    book.insertSheet(2, QStringLiteral("Edition"));
    book.sheet(1).setNumberFormat(sheet::Range::cell(2, 4), QStringLiteral("@"));
    sheetcommands::FormatTheColsRounded(book, {4, 1, 3, 1});
    for (int number : {1, 2}) {
        const sheet::Sheet& s = book.sheet(number);
        EXPECT_EQ(s.format(3, 4).numberFormat, "#,##0.000;-#,##0.000;0");
        EXPECT_EQ(s.format(500, 4).alignment.horizontal, sheet::HAlign::Right);
        EXPECT_EQ(s.format(3, 9).numberFormat, "#,##0;-#,##0;0");
        EXPECT_EQ(s.format(3, 5).alignment.horizontal, sheet::HAlign::Left);
        EXPECT_NE(s.format(3, 10).numberFormat, "#,##0;-#,##0;0"); // column J untouched
    }
    EXPECT_EQ(book.sheet(1).format(2, 4).numberFormat, "@"); // the heading rows keep theirs
}
