/*
 * Inserts rows and columns at the selection of a bordereau and checks where the existing cells end
 * up. RowsBook holds the sheet together with the context C_Insert needs, whose callback collects
 * the rows it reports in recorded. A test sets the selection first, since C_Insert takes both the
 * place and the number of lines from it.
 */
#include "estimate/sheet/BordereauRows.h"

#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace sheetcommands;

namespace {

const QString RowsKey = QStringLiteral("0101000000000000");

// A bordereau whose tasks stand on rows 6 and 10, each after a blank row; grand total on row 20.
struct RowsBook {
    RowsBook()
    {
        book.insertSheet(2, QStringLiteral("Edition"));
        book.setCurrentSheet(2);
        // M1 holds the row number of the grand total and must match the row given the root key
        // below.
        bill().setNumber(1, 13, 20);
        for (int row : {6, 10})
            bill().setText(row, 10, RowsKey);
        bill().setText(20, 10, QStringLiteral("0100000000000000"));
        // The callback captures this, so a RowsBook must not be copied or moved once built.
        context.recordRowFormat = [this](int row) { recorded.push_back(row); };
    }
    sheet::Sheet& bill() { return book.sheet(2); }
    sheet::Workbook book;
    BordereauRowsContext context{{0, 3}, 0, {}};
    std::vector<int> recorded;
};

TEST(BordereauRows, OnATaskAfterAHiddenBlankRowHalfTheRowsGoAboveIt)
{
    RowsBook b;
    b.bill().setRowHidden(5, 5, true);
    b.bill().setSelection(sheet::Range{6, 2, 10, 2}); // five rows, from the task row
    C_Insert(b.book, b.context);
    // Half of five is rounded up to three. The keys move from rows 6 and 10 to 9 and 13, and the
    // hidden blank row from 5 to 8, staying directly above its task.
    EXPECT_EQ(b.bill().text(9, 10), RowsKey) << "three rows went in above the blank row";
    EXPECT_TRUE(b.bill().rowHidden(8));
    EXPECT_EQ(b.bill().text(13, 10), RowsKey);
    EXPECT_EQ(b.recorded, std::vector<int>{5});
    EXPECT_EQ(b.bill().selection().areas.front(), sheet::Range::rows(5, 7));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST(BordereauRows, InsertedColumnsDropAsManyAtTheRightEdgeAndKeepTheOthers)
{
    RowsBook b;
    b.bill().setText(3, 254, QStringLiteral("kept"));
    b.bill().setText(3, 256, QStringLiteral("dropped"));
    // Two columns go in at 30, so column 254 moves to 256, the last one, while the text in 256
    // would land on 258 and is lost.
    b.bill().setSelection(sheet::Range::cols(30, 31));
    C_Insert(b.book, b.context);
    EXPECT_EQ(b.bill().text(3, 256), QStringLiteral("kept"));
    EXPECT_EQ(b.bill().colCount(), 256);
    // Only row insertions report a row format.
    EXPECT_TRUE(b.recorded.empty());
}

} // namespace
