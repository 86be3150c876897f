/*
 * Classifies the current selection as inside, outside or across the free area of a bordereau,
 * which is made of the free rows under the totals and the columns past Z. FreeAreaBook stores the
 * grand total's row in M1, and the bands give distances from that row. InFreeArea reads the
 * selection of the current sheet, so both have to be set before it is called.
 */
#include "estimate/sheet/FreeArea.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace sheetcommands;

namespace {

// A bordereau whose grand total is row 20, followed by 2 total rows and free rows 23 to 26.
constexpr int GrandTotal = 20;
// Counted from the grand total: total rows end at 20 + 2 = 22 and free rows at 20 + 6 = 26, which
// makes 23 the first free row.
constexpr FreeAreaBands Bands{2, 6};

struct FreeAreaBook {
    FreeAreaBook()
    {
        book.insertSheet(2, QStringLiteral("Edition"));
        book.sheet(2).setNumber(1, 13, GrandTotal);
        book.setCurrentSheet(2);
    }
    // Sets the selection on sheet 2 whichever sheet is current, so it only suits tests that leave
    // the bordereau current.
    FreeAreaAnswer answer(const sheet::Range& selection, const FreeAreaBands& bands = Bands)
    {
        book.sheet(2).setSelection(selection);
        return InFreeArea(book, bands);
    }
    sheet::Workbook book;
};

TEST(FreeArea, TheSelectionAgainstTheFreeRowsAndTheColumnsPastZ)
{
    struct Case {
        const char* name;
        sheet::Range selection;
        FreeAreaAnswer expected;
    };
    // Across is expected only when the rows straddle an edge of the free rows. A task row selected
    // from Z to AA is simply outside, since one column up to Z is enough to leave the free
    // columns. Reversed corners must give the same answer as ordered ones.
    const Case cases[] = {
        {"a free row", sheet::Range::cell(23, 2), InsideFreeArea},
        {"all the free rows", {23, 1, 26, 26}, InsideFreeArea},
        {"a task row", sheet::Range::cell(10, 2), OutsideFreeArea},
        {"a total row", sheet::Range::cell(21, 2), OutsideFreeArea},
        {"the grand total and its total rows", {20, 1, 22, 9}, OutsideFreeArea},
        {"the row after the free rows", sheet::Range::cell(27, 2), OutsideFreeArea},
        {"rows below the free rows", {27, 1, 40, 3}, OutsideFreeArea},
        {"from the grand total into the free rows", {20, 2, 24, 2}, AcrossFreeArea},
        {"from above the grand total to past the free rows", {5, 2, 30, 2}, AcrossFreeArea},
        {"from a free row to below them", {25, 2, 28, 2}, AcrossFreeArea},
        {"a task row past Z", sheet::Range::cell(10, 27), InsideFreeArea},
        {"a free row from Z to AA", {23, 26, 23, 27}, InsideFreeArea},
        {"a task row from Z to AA", {10, 26, 10, 27}, OutsideFreeArea},
        {"upside down", {24, 3, 23, 2}, InsideFreeArea},
    };
    FreeAreaBook b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(b.answer(c.selection), c.expected);
    }
}

TEST(FreeArea, WithoutFreeRowsOnlyColumnsPastZCountAndTheTaskSheetNever)
{
    FreeAreaBook b;
    // Equal bands leave no free row: the first would be 23 but the last is 22.
    const FreeAreaBands none{2, 2};
    EXPECT_EQ(b.answer(sheet::Range::cell(21, 2), none), OutsideFreeArea);
    EXPECT_EQ(b.answer(sheet::Range::cell(10, 30), none), InsideFreeArea);
    EXPECT_EQ(b.answer({10, 20, 10, 30}, none), OutsideFreeArea);

    b.book.setCurrentSheet(1);
    // Row 23, column 30 would be inside on the bordereau by its row as well as its column, so only
    // the current sheet can explain the answer.
    b.book.sheet(1).setSelection(sheet::Range::cell(23, 30));
    EXPECT_EQ(InFreeArea(b.book, Bands), OutsideFreeArea);
}

} // namespace
