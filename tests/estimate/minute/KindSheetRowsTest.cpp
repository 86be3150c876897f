// The row views of the environment's kind pages.
#include "estimate/minute/KindSheetRows.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <vector>

namespace minute {
namespace {

// Sets a single cell on row 10 and checks which rows stay visible. Column 31 of sheet 3 and column
// 9 of sheet 8 count as a value only when extended is true, while column 4 counts on sheet 3 but
// not on sheet 4. The All view shows the row even where its column does not count.
TEST(KindSheetRows, ValuedAndListedRowsFollowEachPagesColumns)
{
    struct Case {
        int sheet;
        int col; // the cell set on row 10
        bool extended;
        KindRowView view;
        bool shown;
    };
    const Case cases[] = {
        {3, 4, false, KindRowView::Valued, true},  {3, 31, false, KindRowView::Valued, false},
        {3, 31, true, KindRowView::Valued, true},  {4, 4, false, KindRowView::Valued, false},
        {4, 18, true, KindRowView::Valued, true},  {8, 9, true, KindRowView::Valued, true},
        {8, 9, false, KindRowView::Valued, false}, {8, 9, false, KindRowView::All, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("sheet %1 column %2").arg(c.sheet).arg(c.col).toStdString());
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        s.setNumber(10, c.col, 3);
        ShowKindRows(s, c.sheet, c.view, c.extended);
        EXPECT_EQ(!s.rowHidden(10), c.shown);
        // Row 11 is empty, so only All may leave it visible. Row 4 is empty too but has to stay
        // visible in each case, so the hiding must start below it.
        EXPECT_TRUE(s.rowHidden(11) == (c.view != KindRowView::All));
        EXPECT_FALSE(s.rowHidden(4));
    }
    // Listed: a name shows the row; on the labour page the never-named text does not.
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.setText(10, 2, startup::Text(663));
    s.setText(11, 2, QStringLiteral("Maçon"));
    ShowKindRows(s, 3, KindRowView::Listed, false);
    EXPECT_TRUE(s.rowHidden(10));
    EXPECT_FALSE(s.rowHidden(11));
    EXPECT_EQ(s.text(KindRowViewLetterRow, 1), QStringLiteral("L"));
    // Reuses the sheet on which row 10 was just hidden, so this call also has to show rows again
    // and not merely hide more of them.
    ShowKindRows(s, 4, KindRowView::Listed, false);
    EXPECT_FALSE(s.rowHidden(10));
}

// Blanks around the letter and its case are ignored, and an empty text counts as Valued. An
// unknown letter gives nullopt, which lets a caller tell it from an empty cell.
TEST(KindSheetRows, LettersNameTheirView)
{
    EXPECT_EQ(KindRowViewOf(QString()), KindRowView::Valued);
    EXPECT_EQ(KindRowViewOf(QStringLiteral(" v ")), KindRowView::Valued);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("l")), KindRowView::Listed);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("A")), KindRowView::All);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("X")), std::nullopt);
}

TEST(KindSheetRows, ColumnViewsShowTheColumnsOfThePriceModeAndKeepTheirLetters)
{
    struct Case {
        int sheet;
        KindColumnView view;
        int mode;
        bool extended;
        std::vector<int> shown, hidden;
    };
    using enum KindColumnView;
    // On sheet 3 the narrow view changes with the mode: mode 0 shows column 21, mode 1 shows 9 and
    // 10 instead, and mode 2 shows 9 without 10. In the full view column 31 appears only with
    // extended.
    const Case cases[] = {
        {3, Narrow, 0, false, {1, 2, 6, 20, 21, 22}, {3, 4, 5, 7, 8, 18, 19, 23, 31, 34}},
        {3, Narrow, 1, false, {1, 2, 6, 9, 10, 20, 22}, {3, 5, 7, 8, 11, 18, 19, 23, 31, 34}},
        {3, Narrow, 2, false, {9, 20}, {10, 11}},
        {3, Full, 0, false, {1, 3, 8, 18, 23}, {10, 31}},
        {3, Full, 1, true, {1, 9, 10, 11, 19, 23, 31, 34}, {18}},
        {3, Full, 2, false, {9, 11}, {10, 31}},
        {3, Full, 7, true, {2, 3, 31, 34}, {1, 4}}, // unknown mode: columns 1 to 23 untouched
        {4, Narrow, 0, false, {1, 2}, {3, 6, 18, 21}},
        {4, Narrow, 2, false, {6, 7}, {3, 5, 8, 9, 18}},
        {4, Full, 1, true, {1, 9, 18, 21}, {}},
        {4, Full, 2, false, {7, 9}, {8, 18}},
        {8, Narrow, 1, true, {1, 2, 6, 7}, {3, 5, 8, 9}},
        {8, Full, 0, true, {1, 7, 8, 9}, {}},
        {8, Full, 0, false, {1, 7}, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("sheet %1 button %2 mode %3").arg(c.sheet).arg(int(c.view)).arg(c.mode).toStdString());
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        // Everything hidden but columns 2 and 3 (and 8, 9), rows 20 to 30 hidden by a row view.
        s.setColHidden(1, 40, true);
        // A mix of shown and hidden columns reveals changes in both directions. Under the unknown
        // mode 7 it must survive: 2 and 3 stay shown, 1 and 4 stay hidden.
        s.setColHidden(2, 3, false);
        s.setColHidden(8, 9, false);
        s.setRowHidden(20, 30, true);
        ShowKindColumns(s, c.sheet, c.view, c.mode, c.extended);
        for (int col : c.shown)
            EXPECT_FALSE(s.colHidden(col)) << "column " << col;
        for (int col : c.hidden)
            EXPECT_TRUE(s.colHidden(col)) << "column " << col;
        EXPECT_EQ(s.text(KindColumnViewLetterRow, 1), c.view == Narrow ? QStringLiteral("E") : QStringLiteral("A"));
        EXPECT_EQ(s.rowHidden(25), c.view == Full) << "the narrow view shows every kind row";
        // The narrow view also switches the rows to All and records that letter; the full view
        // leaves the hidden rows and the empty row letter as they were.
        EXPECT_EQ(s.text(KindRowViewLetterRow, 1), c.view == Narrow ? QStringLiteral("A") : QString());
        EXPECT_EQ(s.rowHeightSetting(3), 1200);
        if (c.sheet == 4) {
            EXPECT_NEAR(s.colWidthChars256(2), c.view == Narrow ? 18000 : 10715, 20);
        }
        if (c.sheet == 8) {
            // Only the full view together with extended keeps columns 8 and 9 of this sheet; the
            // other cases end it at column 7.
            EXPECT_EQ(s.colCount(), c.view == Full && c.extended ? 9 : 7);
        }
    }
    // Any other sheet is left alone.
    sheet::Workbook book;
    ShowKindColumns(book.sheet(1), 5, KindColumnView::Narrow, 0, false);
    EXPECT_EQ(book.sheet(1).text(KindColumnViewLetterRow, 1), QString());
}

} // namespace
} // namespace minute
