// The row views of the environment's kind pages.
#include "estimate/minute/KindSheetRows.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace minute {
namespace {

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
    ShowKindRows(s, 4, KindRowView::Listed, false);
    EXPECT_FALSE(s.rowHidden(10));
}

TEST(KindSheetRows, LettersNameTheirView)
{
    EXPECT_EQ(KindRowViewOf(QString()), KindRowView::Valued);
    EXPECT_EQ(KindRowViewOf(QStringLiteral(" v ")), KindRowView::Valued);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("l")), KindRowView::Listed);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("A")), KindRowView::All);
    EXPECT_EQ(KindRowViewOf(QStringLiteral("X")), std::nullopt);
}

} // namespace
} // namespace minute
