/*
 * Exercises SearchSheet on small sheets built cell by cell, with the options passed in a
 * SheetSearch and the outcome read from the returned end reason and cell. The fixture gives each
 * test a fresh workbook and fixes the decimal separator to a comma, because typed numbers are read
 * with that global setting. The tests cover what counts as a match, the order in which cells are
 * visited, which lines are left out, and how a search finishes when it finds nothing, has nothing
 * to look at or is told to stop.
 */
#include "sheetdialogs/FindDlg.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace {

using sheetcommands::SearchEnd;
using sheetcommands::SearchSheet;
using sheetcommands::SheetSearch;

class SheetSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separator is a process-wide global, so the previous value is kept here and put back
        // in TearDown. Otherwise later tests would parse numbers with the comma.
        separator_ = startup::G().DecimalSeparator;
        startup::G().DecimalSeparator = QStringLiteral(",");
    }
    void TearDown() override { startup::G().DecimalSeparator = separator_; }
    sheet::Sheet& page() { return book.sheet(1); }
    sheet::Workbook book;

private:
    QString separator_;
};

// Numbers typed with the decimal comma match to the hundredth, rounded down.
TEST_F(SheetSearchTest, ANumberMatchesCellsAlikeToTheHundredthAndATextMatchesTextCellsOnly)
{
    // Rounded down to the hundredth, 12.51 stays 12.51 and 12.495 becomes 12.49, so neither
    // matches 12,5. The formula gives 12.5 and 12.503 becomes 12.50, so rows 5 and 6 do match. Row
    // 4 holds the same figures as text, which a search in numbers passes over.
    sheet::Sheet& s = page();
    s.setNumber(2, 1, 12.51);
    s.setNumber(3, 1, 12.495);
    s.setText(4, 1, QStringLiteral("12,5"));
    s.setFormula(5, 1, QStringLiteral("=25/2"));
    s.setNumber(6, 1, 12.503);
    s.setText(7, 1, QStringLiteral("xxABCxx"));
    s.setNumber(8, 1, 0.5);
    struct Case {
        QString text;
        bool inNumbers, matchCase, entireCell;
        sheet::CellRef from;
        SearchEnd end;
        sheet::CellRef found;
    };
    const Case cases[] = {
        {QStringLiteral("12,5"), true, false, false, {1, 1}, SearchEnd::Found, {5, 1}}, // a formula's result
        {QStringLiteral("12,5"), true, false, false, {5, 1}, SearchEnd::Found, {6, 1}},
        {QStringLiteral("12,5"), false, false, false, {1, 1}, SearchEnd::Found, {4, 1}}, // the text cell
        {QStringLiteral("abc"), false, false, false, {1, 1}, SearchEnd::Found, {7, 1}},
        {QStringLiteral("abc"), false, true, false, {1, 1}, SearchEnd::NotFound, {}},
        {QStringLiteral("abc"), false, false, true, {1, 1}, SearchEnd::NotFound, {}},
        {QStringLiteral("XXabcXX"), false, false, true, {1, 1}, SearchEnd::Found, {7, 1}},
        {QStringLiteral("0,5"), true, false, false, {1, 1}, SearchEnd::Found, {8, 1}},
        // The cell searched from is tested last of all, never at the start.
        {QStringLiteral("12,5"), true, false, false, {6, 1}, SearchEnd::Found, {5, 1}},
        {QStringLiteral("0,5"), true, false, false, {8, 1}, SearchEnd::NotFound, {}},
    };
    for (const Case& c : cases) {
        SheetSearch search;
        search.text = c.text;
        search.inNumbers = c.inNumbers;
        search.matchCase = c.matchCase;
        search.entireCell = c.entireCell;
        const auto result = SearchSheet(s, search, c.from);
        EXPECT_EQ(result.end, c.end) << c.text.toStdString() << " from row " << c.from.row;
        // The cell has a meaning only for a match, so it is not compared for the other endings.
        if (c.end == SearchEnd::Found) {
            EXPECT_EQ(result.cell, c.found) << c.text.toStdString() << " from row " << c.from.row;
        }
    }
}

// By columns, the search goes down column 1, then column 2 and so on, which gives rows 7, 5, 2 and
// 3 for the four cells. By rows it gives rows 2, 3, 5 and 7. Either way it wraps round to the
// first match after the last one.
TEST_F(SheetSearchTest, TheOrderTheHiddenLinesAndTheColumnLimitOfTheEstimateWorkbook)
{
    sheet::Sheet& s = page();
    for (auto [row, col] : {std::pair{2, 3}, {5, 2}, {3, 12}, {7, 1}})
        s.setText(row, col, QStringLiteral("béton"));
    // This cell never matches, but it stretches the used area past the match in column 12, so the
    // wrap does not happen right at a match.
    s.setText(9, 14, QStringLiteral("fin"));
    struct Case {
        bool byColumns, estimateBook;
        sheet::CellRef from;
        std::vector<sheet::CellRef> found; // each search from the cell found before
    };
    const Case cases[] = {
        {true, false, {1, 1}, {{7, 1}, {5, 2}, {2, 3}, {3, 12}, {7, 1}}},
        {false, false, {1, 1}, {{2, 3}, {3, 12}, {5, 2}, {7, 1}, {2, 3}}},
        // From column 9 or before the estimate workbook's columns past I are left out...
        {true, true, {1, 1}, {{7, 1}, {5, 2}, {2, 3}, {7, 1}}},
        // ... but from column 10 or beyond they are searched.
        {true, true, {1, 10}, {{3, 12}, {7, 1}}},
    };
    for (const Case& c : cases) {
        SheetSearch search;
        search.text = QStringLiteral("BÉTON");
        search.byColumns = c.byColumns;
        search.estimateBook = c.estimateBook;
        sheet::CellRef from = c.from;
        for (const sheet::CellRef& expected : c.found) {
            const auto result = SearchSheet(s, search, from);
            ASSERT_EQ(result.end, SearchEnd::Found) << c.byColumns << c.estimateBook;
            EXPECT_EQ(result.cell, expected)
                << c.byColumns << c.estimateBook << " after " << from.row << "," << from.col;
            // Each search starts from the previous match, as repeated "find next" would, so one
            // wrong cell also shifts the searches after it.
            from = result.cell;
        }
    }

    // Hidden rows and columns are passed over.
    s.setRowHidden(5, 5, true);
    // Row 5 hides the match at (5,2) and column 3 the one at (2,3). From (7,1), the next visible
    // match is then (3,12).
    s.setColHidden(3, 3, true);
    SheetSearch search;
    search.text = QStringLiteral("béton");
    EXPECT_EQ(SearchSheet(s, search, {7, 1}).cell, (sheet::CellRef{3, 12}));
    search.byColumns = false;
    EXPECT_EQ(SearchSheet(s, search, {1, 1}).cell, (sheet::CellRef{3, 12}));
}

// A pass ends where it started even when that cell is hidden or beyond the used cells.
TEST_F(SheetSearchTest, AFruitlessPassEndsWhenItsEndCellIsHiddenOrOutsideTheUsedCells)
{
    sheet::Sheet& s = page();
    s.setText(2, 2, QStringLiteral("a"));
    s.setText(6, 5, QStringLiteral("b"));
    s.setRowHidden(4, 4, true);
    s.setColHidden(3, 3, true);
    struct Case {
        sheet::CellRef from;
        bool byColumns;
    };
    // The used cells end at row 6, column 5. The starts are in a hidden row, in a hidden column,
    // and beyond the last row, the last column or both. A loop that waited to visit its start cell
    // again would never end for these.
    for (const Case& c : {Case{{4, 2}, true}, Case{{4, 2}, false}, Case{{2, 3}, true}, Case{{2, 3}, false},
                          Case{{40, 2}, true}, Case{{3, 60}, false}, Case{{30, 30}, true}, Case{{30, 30}, false}}) {
        SheetSearch search;
        search.text = QStringLiteral("absent");
        search.byColumns = c.byColumns;
        EXPECT_EQ(SearchSheet(s, search, c.from).end, SearchEnd::NotFound)
            << c.from.row << "," << c.from.col << " by columns " << c.byColumns;
    }
    SheetSearch search;
    search.text = QStringLiteral("b");
    // A hidden start cell does not keep the search from reaching visible matches after it.
    EXPECT_EQ(SearchSheet(s, search, {4, 2}).cell, (sheet::CellRef{6, 5}));
}

TEST_F(SheetSearchTest, AnEmptySheetAndAStopRequestEndTheSearch)
{
    SheetSearch search;
    search.text = QStringLiteral("x");
    EXPECT_EQ(SearchSheet(page(), search, {1, 1}).end, SearchEnd::EmptySheet);
    page().setText(50, 3, QStringLiteral("x"));
    int asked = 0;
    // The callback answers true the second time it is asked. The match is as far down as row 50,
    // so the stop comes before it is reached, and the count of 2 shows that the search does not
    // ask again once stopped.
    const auto stop = [&] { return ++asked == 2; };
    EXPECT_EQ(SearchSheet(page(), search, {1, 1}, stop).end, SearchEnd::Stopped);
    EXPECT_EQ(asked, 2);
}

} // namespace
