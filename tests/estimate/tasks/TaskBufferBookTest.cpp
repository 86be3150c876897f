#include "estimate/tasks/TaskBufferBook.h"

#include "estimate/tasks/TaskRecordsets.h"
#include "startup/LanguageTable.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

using test::TaskSpec;

// Root; A with A.1 and the option A.OPT; B.
class TaskBufferBookTest : public test::BranchWithOptionBook {
protected:
    void SetUp() override { openBranchWithOption(QStringLiteral("Buffer")); }
    // The labels of column A of the bordereau rows first..last that hold one.
    QStringList Labels(int first, int last) const
    {
        QStringList labels;
        for (int r = first; first > 0 && r <= last; ++r)
            if (const QString label = book_.sheet(2).text(r, 1); !label.isEmpty())
                labels << label;
        return labels;
    }
};

TEST_F(TaskBufferBookTest, ABranchTakesItsTaskRowsItsBlockAndItsOptionRows)
{
    const int grandTotal = int(book_.sheet(2).number(1, 13));
    struct Case {
        int position;
        int firstTaskRow, lastTaskRow;
        QStringList main;    // labels of the main block
        QStringList options; // labels of the option block
        bool endsOnSubTotal; // the main block ends on the task's sub-total row
    } cases[] = {
        {1, 4, 6, {"A", "A.1"}, {"A.OPT"}, true},
        {2, 5, 5, {"A.1"}, {}, false},
        {3, 6, 6, {}, {"A.OPT"}, false}, // an option task has no main block
        {4, 7, 7, {"B"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        BranchRows rows;
        ASSERT_TRUE(FindBranchRows(book_, tree_, c.position, 0, rows));
        EXPECT_EQ(rows.firstTaskRow, c.firstTaskRow);
        EXPECT_EQ(rows.lastTaskRow, c.lastTaskRow);
        EXPECT_FALSE(rows.wholeEstimate);
        EXPECT_EQ(Labels(rows.mainFirst, rows.mainLast), c.main);
        EXPECT_EQ(Labels(rows.optionFirst, rows.optionLast), c.options);
        EXPECT_LE(rows.mainLast, grandTotal);
        EXPECT_EQ(rows.optionFirst > grandTotal, !c.options.isEmpty());
        EXPECT_EQ(book_.sheet(2).text(rows.mainLast, 2).startsWith(startup::Text(6130)), c.endsOnSubTotal);
    }
    // The whole estimate: every row down to the grand total, and the options.
    BranchRows rows;
    ASSERT_TRUE(FindBranchRows(book_, tree_, 0, 0, rows));
    EXPECT_TRUE(rows.wholeEstimate);
    EXPECT_EQ(rows.lastTaskRow, 7);
    EXPECT_EQ(rows.mainLast, grandTotal);
    EXPECT_EQ(Labels(rows.optionFirst, rows.optionLast), QStringList{"A.OPT"});
}

TEST_F(TaskBufferBookTest, OptionRowsInsideTheFreeLinesAreRefused)
{
    BranchRows rows;
    const int grandTotal = int(book_.sheet(2).number(1, 13));
    const int optionRow = int(book_.sheet(1).number(6, 13));
    // Free lines reaching the option's row put it inside the main part.
    EXPECT_FALSE(FindBranchRows(book_, tree_, 1, optionRow - grandTotal - 2, rows));
    EXPECT_TRUE(FindBranchRows(book_, tree_, 1, optionRow - grandTotal - 3, rows));
    EXPECT_TRUE(FindBranchRows(book_, tree_, 2, 1000, rows)) << "a branch without options is never refused";
}

TEST_F(TaskBufferBookTest, TheBufferWorkbookHoldsTheRowsAtTheirPlaceWithTheirMarks)
{
    BranchRows rows;
    ASSERT_TRUE(FindBranchRows(book_, tree_, 1, 0, rows));
    sheet::Workbook buffer;
    buffer.sheet(1).setText(50, 1, "an earlier copy");
    FillTaskBufferBook(book_, rows, buffer);
    ASSERT_EQ(buffer.sheetCount(), 2);
    EXPECT_EQ(buffer.sheet(1).text(50, 1), "") << "each copy starts from an empty workbook";
    EXPECT_EQ(buffer.sheet(1).number(1, 1), 4);
    EXPECT_EQ(buffer.sheet(1).number(1, 2), 6);
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(buffer.sheet(1).text(r, 10), book_.sheet(1).text(r, 10)) << r;
        EXPECT_EQ(buffer.sheet(1).formula(r, 12), book_.sheet(1).formula(r, 12)) << r;
        EXPECT_EQ(buffer.sheet(1).format(r, 1).borders.top.style, sheet::LineStyle::None) << r;
    }
    EXPECT_EQ(buffer.sheet(2).number(1, 3), rows.optionFirst);
    EXPECT_EQ(buffer.sheet(2).number(1, 4), rows.optionLast);
    EXPECT_EQ(buffer.sheet(2).text(rows.optionFirst, 1), book_.sheet(2).text(rows.optionFirst, 1));
    // Cross-sheet formulas point into the buffer's own sheets.
    EXPECT_EQ(buffer.sheet(2).formula(rows.mainLast, 3), book_.sheet(2).formula(rows.mainLast, 3));
    EXPECT_TRUE(buffer.sheet(2).formula(rows.mainLast, 3).startsWith("Arborescence!"));
}

} // namespace
} // namespace tasks
