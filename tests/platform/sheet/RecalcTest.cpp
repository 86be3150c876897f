#include "SheetTestSupport.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace sheet;

namespace {

// Built aside in one bulk and taken over, as a rebuilt workbook is: calculated in full
// inside the bulk, its dependencies made by the workbook that takes it over.
void TakeOverBuiltAside(Workbook& book, const std::function<void(Workbook&)>& build)
{
    Workbook aside;
    aside.beginBulkWrite();
    build(aside);
    aside.recalcAll();
    book.takeOver(aside);
    aside.endBulkWrite();
}

} // namespace

// Formulas referring to formulas further down, on another sheet or inside a range are
// calculated after them, however long the chain; the workbook taking them over then
// follows every link.
TEST(RecalcTest, AFullPassCalculatesPrecedentsFirstAndTheTakenOverLinksFollow)
{
    constexpr int chain = 500; // deeper than a formula brings its precedents up to date itself
    Workbook book;
    TakeOverBuiltAside(book, [](Workbook& wb) {
        Sheet& s = wb.sheet(1);
        Sheet& other = wb.insertSheet(2, QStringLiteral("Other"));
        for (int row = 1; row < chain; ++row)
            s.setFormula(row, 1, QStringLiteral("A%1+1").arg(row + 1));
        s.setFormula(chain, 1, QStringLiteral("Other!B1*2"));
        other.setFormula(1, 2, QStringLiteral("B2+B3"));
        other.setNumber(2, 2, 3);
        other.setNumber(3, 2, 4);
        s.setFormula(1, 3, QStringLiteral("SUM(A1:A%1)").arg(chain));
        s.setFormula(1, 4, QStringLiteral("C1-A1"));
    });
    Sheet& s = book.sheet(1);
    Sheet& other = book.sheet(2);
    const auto sumOfChain = [](double last) { return chain * last + double(chain) * (chain - 1) / 2; };
    EXPECT_EQ(s.number(1, 1), 14 + chain - 1);
    EXPECT_EQ(s.number(1, 3), sumOfChain(14));
    EXPECT_EQ(s.number(1, 4), sumOfChain(14) - (14 + chain - 1));
    EXPECT_EQ(book.circularReference().sheet, 0);

    other.setNumber(3, 2, 5);
    EXPECT_EQ(s.number(chain, 1), 16);
    EXPECT_EQ(s.number(1, 1), 16 + chain - 1);
    EXPECT_EQ(s.number(1, 4), sumOfChain(16) - (16 + chain - 1));
}

// A full pass done again goes in sheet, row and column order when the last one found every
// formula's precedents calculated before its turn, and walks again once formulas are
// rewritten: a chain longer than a formula brings its precedents up to date itself, turned
// round, still calculates from its end; an emptied workbook keeps nothing of its formulas.
TEST(RecalcTest, AFullPassAgainKeepsToCellOrderOnlyWhileNoFormulaChanges)
{
    constexpr int chain = 500;
    Workbook book;
    book.setAutoRecalc(false);
    Sheet& s = book.sheet(1);
    s.setNumber(1, 1, 1);
    for (int row = 2; row <= chain; ++row)
        s.setFormula(row, 1, QStringLiteral("A%1+1").arg(row - 1));
    book.recalcAll();
    EXPECT_EQ(s.number(chain, 1), chain);
    s.setNumber(1, 1, 2);
    book.recalcAll();
    EXPECT_EQ(s.number(chain, 1), chain + 1);

    for (int row = 1; row < chain; ++row)
        s.setFormula(row, 1, QStringLiteral("A%1+1").arg(row + 1));
    s.setNumber(chain, 1, 1);
    book.recalcAll();
    EXPECT_EQ(s.number(1, 1), chain);
    s.setNumber(chain, 1, 2);
    book.recalcAll();
    EXPECT_EQ(s.number(1, 1), chain + 1);

    book.clear();
    book.recalcAll();
    EXPECT_FALSE(book.sheet(1).hasFormula(1, 1));
}

// Views hear of a full pass once a sheet, the box of its formulas, whether the pass walks the
// formulas or goes in cell order as it does the second time.
TEST(RecalcTest, AFullPassTellsViewsTheBoxOfEachSheetsFormulas)
{
    Workbook book;
    book.setAutoRecalc(false);
    Sheet& s = book.sheet(1);
    Sheet& other = book.insertSheet(2, QStringLiteral("Other"));
    s.setNumber(1, 1, 3);
    s.setFormula(2, 2, QStringLiteral("A1+1"));
    s.setFormula(5, 4, QStringLiteral("B2*2"));
    s.setFormula(7, 1, QStringLiteral("D5-1"));
    s.setNumber(9, 6, 1);
    other.setFormula(3, 3, QStringLiteral("Sheet1!A7+1"));
    std::vector<std::pair<int, Range>> heard;
    QObject::connect(&book, &Workbook::cellsChanged,
                     [&](int sheet, const Range& range) { heard.emplace_back(sheet, range); });
    const std::vector<std::pair<int, Range>> boxes{{1, Range{2, 1, 7, 4}}, {2, Range::cell(3, 3)}};
    for (const char* pass : {"walked", "in cell order"}) {
        SCOPED_TRACE(pass);
        heard.clear();
        book.recalcAll();
        EXPECT_EQ(heard, boxes);
        EXPECT_EQ(other.number(3, 3), 8);
    }
}

// In manual mode, cells changed while no formula reads any: the formulas placed after them
// read them as they are, the recalculation keeps those results, and the changes made once they
// are read (one cell, a row) wait for it.
TEST(RecalcTest, ManualChangesBeforeAnyFormulaReachTheFormulasPlacedAfter)
{
    Workbook book;
    book.setAutoRecalc(false);
    Sheet& s = book.sheet(1);
    s.setNumber(1, 1, 2);
    std::vector<std::pair<int, Value>> row{{2, Value::number(3)}};
    s.setRowValues(1, row);
    s.setFormula(1, 3, QStringLiteral("A1*B1"));
    s.setFormula(1, 4, QStringLiteral("C1+A1"));
    EXPECT_EQ(s.number(1, 3), 6);
    EXPECT_EQ(s.number(1, 4), 8);
    book.recalc();
    EXPECT_EQ(s.number(1, 3), 6);
    EXPECT_EQ(s.number(1, 4), 8);
    row = {{2, Value::number(4)}};
    s.setRowValues(1, row);
    EXPECT_EQ(s.number(1, 3), 6);
    book.recalc();
    EXPECT_EQ(s.number(1, 3), 8);
    EXPECT_EQ(s.number(1, 4), 10);
    s.setNumber(1, 1, 5);
    EXPECT_EQ(s.number(1, 3), 8);
    book.recalc();
    EXPECT_EQ(s.number(1, 3), 20);
    EXPECT_EQ(s.number(1, 4), 25);
}

// A whole column holds more cells than the workbook has formulas: a full pass still finds
// the formulas in it, however long their chain, and calculates each once, before the SUM.
TEST(RecalcTest, AFullPassCalculatesTheFormulasOfAWholeColumnFirst)
{
    constexpr int chain = 300; // deeper than a formula brings its precedents up to date itself
    Workbook wb;
    Sheet& s = wb.sheet(1);
    wb.beginBulkWrite();
    s.setFormula(1, 1, QStringLiteral("SUM(B:B)"));
    for (int row = 1; row < chain; ++row)
        s.setFormula(row, 2, QStringLiteral("B%1+1").arg(row + 1));
    s.setFormula(chain, 2, QStringLiteral("C1"));
    s.setNumber(1, 3, 1);
    const quint64 before = wb.evaluationCount();
    wb.endBulkWrite();
    EXPECT_EQ(wb.evaluationCount() - before, quint64(chain) + 1);
    EXPECT_EQ(s.number(1, 2), chain);
    EXPECT_EQ(s.number(1, 1), chain * (chain + 1) / 2);
}

// A formula that only reads one cell holds that cell's value once a full pass is done,
// whether the cell is a constant, empty, or a formula calculated before or after it.
TEST(RecalcTest, AFullPassGivesAReferenceTheValueOfItsCell)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    Sheet& other = wb.insertSheet(2, QStringLiteral("Other"));
    wb.beginBulkWrite();
    s.setNumber(1, 1, 5);
    s.setText(2, 1, QStringLiteral("text"));
    s.setFormula(4, 1, QStringLiteral("1/0"));
    s.setFormula(5, 1, QStringLiteral("A1*2"));
    s.setFormula(6, 3, QStringLiteral("A1+1"));
    other.setFormula(1, 1, QStringLiteral("Sheet1!A1*3"));
    s.setNumber(8, 1, 42);
    const struct {
        int row;
        const char* formula;
        Value expected;
    } cases[] = {
        {1, "A1", N(5)},               // a number
        {2, "A2", T("text")},          // a text
        {3, "A3", N(0)},               // an empty cell
        {4, "A4", E(CellError::Div0)}, // an error calculated before it
        {5, "A5", N(10)},              // a formula calculated before it
        {6, "C6", N(6)},               // a formula further on
        {7, "Other!A1", N(15)},        // a formula of a later sheet
        {8, "$A$7:$A$9", N(42)},       // a range: the cell of its row
        {9, "Z100", N(0)},             // no row there
    };
    for (const auto& c : cases)
        s.setFormula(c.row, 2, QString::fromLatin1(c.formula));
    const quint64 before = wb.evaluationCount();
    wb.endBulkWrite();
    EXPECT_EQ(wb.evaluationCount() - before, std::size(cases) + 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_TRUE(SameValue(s.value(c.row, 2), c.expected));
    }
}

// Short ranges take a link per cell, more than the references counted when the index
// is sized: it grows as they are added, and every cell reaches its formulas.
TEST(RecalcTest, ShortRangesTakenOverInNumbersReachTheirFormulas)
{
    constexpr int formulas = 3000;
    Workbook book;
    TakeOverBuiltAside(book, [](Workbook& wb) {
        Sheet& s = wb.sheet(1);
        for (int row = 1; row <= formulas + 15; ++row)
            s.setNumber(row, 1, 1);
        for (int row = 1; row <= formulas; ++row)
            s.setFormula(row, 2, QStringLiteral("SUM(A%1:A%2)").arg(row).arg(row + 15));
    });
    Sheet& s = book.sheet(1);
    EXPECT_EQ(s.number(formulas, 2), 16);
    for (const int row : {1, 16, formulas / 2, formulas + 15}) {
        SCOPED_TRACE(row);
        s.setNumber(row, 1, 101);
        const int first = std::max(1, row - 15), last = std::min(row, formulas);
        EXPECT_EQ(s.number(first, 2), 116);
        EXPECT_EQ(s.number(last, 2), 116);
        if (first > 1) {
            EXPECT_EQ(s.number(first - 1, 2), 16);
        }
        if (last < formulas) {
            EXPECT_EQ(s.number(last + 1, 2), 16);
        }
        s.setNumber(row, 1, 1);
    }
}

// A formula referring to itself, or to one that refers back to it (with or without
// arithmetic of its own), is found circular by a full pass and calculated once, or
// iterated up to the limit.
TEST(RecalcTest, AFullPassFindsCircularReferencesAndIteratesThem)
{
    struct Case {
        const char* a1;
        const char* b1;
        bool iterate;
        double a1Value, b1Value;
    };
    const Case cases[] = {
        {"A1+1", "A1*2", false, 1, 2},  {"A1+1", "A1*2", true, 10, 20}, {"B1+1", "A1+1", false, 1, 2},
        {"B1+1", "A1+1", true, 19, 18}, {"B1+1", "A1", false, 1, 1}, // B1 reads A1 once A1 is brought up to date
        {"B1+1", "A1", true, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a1) + " " + c.b1 + (c.iterate ? " iterated" : ""));
        Workbook wb;
        wb.setIteration(c.iterate, 10, 0.001);
        Sheet& s = wb.sheet(1);
        wb.beginBulkWrite();
        s.setFormula(1, 1, QString::fromLatin1(c.a1));
        s.setFormula(1, 2, QString::fromLatin1(c.b1));
        wb.endBulkWrite();
        const Workbook::CircularRef found = wb.circularReference();
        EXPECT_EQ(std::tuple(found.sheet, found.row, found.col), std::tuple(1, 1, 1));
        EXPECT_EQ(s.number(1, 1), c.a1Value);
        EXPECT_EQ(s.number(1, 2), c.b1Value);
    }
}

// A full pass also brings up to date, once, the formulas a formula reaches only as it is
// calculated (through INDIRECT, further down the sheet): it reads their new values, and
// they are not calculated again when their turn comes.
TEST(RecalcTest, AFullPassCalculatesFormulasReachedOnlyWhenCalculatedOnce)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    wb.beginBulkWrite();
    s.setFormula(1, 1, QStringLiteral("INDIRECT(\"B\"&3)*2"));
    s.setFormula(2, 1, QStringLiteral("A1+B2"));
    s.setFormula(2, 2, QStringLiteral("INDIRECT(\"B3\")+1"));
    s.setFormula(3, 2, QStringLiteral("B4+B5"));
    s.setNumber(4, 2, 3);
    s.setFormula(5, 2, QStringLiteral("B4*10"));
    const quint64 before = wb.evaluationCount();
    wb.endBulkWrite();
    EXPECT_EQ(wb.evaluationCount() - before, 5u);
    EXPECT_EQ(s.number(1, 1), 66);
    EXPECT_EQ(s.number(2, 2), 34);
    EXPECT_EQ(s.number(2, 1), 100);

    s.setNumber(4, 2, 1);
    EXPECT_EQ(s.number(1, 1), 22);
    EXPECT_EQ(s.number(2, 1), 34);
}

// Clearing a range calculates what depends on its cells once, after they are all cleared:
// the formulas inside it are gone, not calculated first; in manual mode it all waits.
TEST(RecalcTest, AClearCalculatesTheFormulasOutsideItOnce)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        Workbook wb;
        Sheet& s = wb.sheet(1);
        s.setNumber(2, 1, 4);
        s.setNumber(2, 2, 5);
        s.setFormula(2, 3, QStringLiteral("A2*B2"));
        s.setFormula(2, 4, QStringLiteral("C2+A2"));
        s.setFormula(2, 5, QStringLiteral("SUM(A2:D2)+1"));
        s.setFormula(3, 1, QStringLiteral("D2+B2"));
        s.setNumber(1, 1, 7); // left as it is
        EXPECT_EQ(s.number(2, 5), 54);
        wb.setAutoRecalc(automatic);
        const quint64 before = wb.evaluationCount();
        s.clear({2, 1, 2, 4}, ClearKind::Contents);
        EXPECT_EQ(wb.evaluationCount() - before, automatic ? 2u : 0u);
        if (!automatic)
            wb.setAutoRecalc(true);
        EXPECT_EQ(s.number(2, 5), 1);
        EXPECT_EQ(s.number(3, 1), 0);
        EXPECT_FALSE(s.hasFormula(2, 3));
        EXPECT_EQ(s.number(1, 1), 7);
    }
}
