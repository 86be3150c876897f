#include "estimate/bordereau/SpecialFormulas.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A bordereau of two chapters: 01 holds the leaf 0101, the sub-chapter 0102 (two leaves,
// a description row between them) and the leaf 0103; 02 holds the single leaf 0201.
// A parent's first row holds "NODE", its closing row its key.
class SpecialFormulas : public ::testing::Test {
protected:
    void SetUp() override
    {
        while (book.sheetCount() < 2)
            book.insertSheet(book.sheetCount() + 1);
        struct Row {
            int row;
            const char* key;
            int position;
        };
        const Row rows[] = {{3, "NODE", 0},
                            {4, "0101000000000000", 2},
                            {5, "NODE", 0},
                            {6, "0102010000000000", 4},
                            {8, "0102020000000000", 5},
                            {9, "0102000000000000", 3},
                            {10, "0103000000000000", 6},
                            {11, "0100000000000000", 1},
                            {12, "NODE", 0},
                            {13, "0201000000000000", 8},
                            {14, "0200000000000000", 7}};
        sheet::Sheet& bill = book.sheet(2);
        for (const Row& r : rows) {
            bill.setText(r.row, 10, QLatin1String(r.key));
            bill.setNumber(r.row, 11, r.position);
        }
        bill.setText(7, 2, QStringLiteral("description"));
    }
    void write(bool multiply)
    {
        const std::set<int> parents{1, 3, 7};
        bordereau::WriteSpecialFormulas(book, SpecialColumn, multiply,
                                        [&](int position) { return parents.count(position) > 0; });
    }
    static constexpr int SpecialColumn = 30; // AD
    sheet::Workbook book;
};

TEST_F(SpecialFormulas, ParentsSumTheirDirectSubTasksAndTheQuantityAppliesBelowTheTopLevel)
{
    struct Case {
        bool multiply;
        const char* row9;  // the sub-chapter
        const char* row11; // chapter 01: direct sub-tasks separated by grandchildren
        const char* row14; // chapter 02: a single sub-task
    };
    const Case cases[] = {
        {false, "SUM(AD8:AD6)", "AD10+AD9+AD4", "SUM(AD13:AD13)"},
        {true, "(SUM(AD8:AD6))*D9", "AD10+AD9+AD4", "SUM(AD13:AD13)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiply);
        write(c.multiply);
        const sheet::Sheet& bill = book.sheet(2);
        EXPECT_EQ(bill.formula(9, SpecialColumn), QLatin1String(c.row9));
        EXPECT_EQ(bill.formula(11, SpecialColumn), QLatin1String(c.row11));
        EXPECT_EQ(bill.formula(14, SpecialColumn), QLatin1String(c.row14));
        // Leaves, description rows and first rows of parents are never written.
        for (int row : {3, 4, 5, 6, 7, 8, 10, 12, 13})
            EXPECT_TRUE(bill.text(row, SpecialColumn).isEmpty()) << row;
    }
}

} // namespace
