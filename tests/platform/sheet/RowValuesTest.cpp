// Writing a row's values in one go leaves the workbook as writing them one by one does.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include "SheetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <utility>
#include <vector>

using namespace sheet;

namespace {

using Writes = std::vector<std::pair<int, Value>>;

enum class Mode { AutoRecalc, ManualRecalc, BulkWrite };

// Row 4 and columns 3 and 7 have formats of their own; A1 and A9 read the rows written.
void Prepare(Workbook& wb)
{
    Sheet& s = wb.sheet(1);
    s.modifyFormat(Range::cols(3, 3), [](CellFormat& f) { f.font.size = 140; });
    s.modifyFormat(Range::cols(7, 7), [](CellFormat& f) { f.font.italic = true; });
    s.modifyFormat(Range::rows(4, 4), [](CellFormat& f) { f.numberFormat = QStringLiteral("0.0"); });
    s.setFormula(1, 1, QStringLiteral("SUM(A2:Z6)"));
    s.setFormula(9, 1, QStringLiteral("COUNTA(A2:Z6)&\"/\"&E2"));
}

// The sheet after `setup`, then `writes` to `row` (one by one, or all at once), then a change
// of B1 that the formulas removed by the writes no longer read.
QString Written(Mode mode, const std::function<void(Sheet&)>& setup, int row, Writes writes, bool together)
{
    Workbook wb;
    Prepare(wb);
    Sheet& s = wb.sheet(1);
    setup(s);
    wb.setAutoRecalc(mode != Mode::ManualRecalc);
    if (mode == Mode::BulkWrite)
        wb.beginBulkWrite();
    if (together) {
        s.setRowValues(row, writes);
        EXPECT_TRUE(writes.empty());
    } else {
        for (const auto& [col, value] : writes)
            s.setValue(row, col, value);
    }
    if (mode == Mode::BulkWrite)
        wb.endBulkWrite();
    if (mode == Mode::ManualRecalc)
        wb.recalc();
    const QString written = Dump(s);
    s.setNumber(1, 2, 1000);
    if (mode == Mode::ManualRecalc)
        wb.recalc();
    return written + QStringLiteral("\nthen ") + Dump(s);
}

void Cells(Sheet& s, int row, const std::vector<int>& cols)
{
    for (const int col : cols)
        s.setNumber(row, col, col * 10);
}

} // namespace

TEST(RowValuesTest, WritesLeaveTheSheetAsSingleWritesDo)
{
    const auto none = [](Sheet&) {};
    std::vector<int> descending(40);
    std::iota(descending.rbegin(), descending.rend(), 1);
    Writes wide;
    for (const int col : descending)
        wide.emplace_back(col, col % 3 ? N(col) : T("t"));
    struct Case {
        const char* name;
        std::function<void(Sheet&)> setup;
        int row;
        Writes writes;
    };
    const std::vector<Case> cases = {
        {"into an empty row, columns out of order", none, 2, {{5, N(1)}, {2, T("a")}, {9, N(3)}, {3, T("c")}}},
        {"before, between and after cells held",
         [](Sheet& s) {
             Cells(s, 2, {1, 4, 6, 12});
         },
         2,
         {{8, N(1)}, {2, T("b")}, {14, N(2)}, {4, T("over")}, {5, N(3)}, {13, N(4)}, {3, N(5)}}},
        {"over formulas, with values and empty ones",
         [](Sheet& s) {
             s.setFormula(2, 3, QStringLiteral("B1*2"));
             s.setFormula(2, 5, QStringLiteral("B1+1"));
             s.setFormula(2, 7, QStringLiteral("B1-1"));
             s.modifyFormat(Range::cell(2, 7), [](CellFormat& f) { f.locked = false; });
         },
         2,
         {{5, Value()}, {3, N(8)}, {7, Value()}}},
        {"empty values over own, inherited and missing formats",
         [](Sheet& s) {
             Cells(s, 2, {2, 3, 5, 6});
             s.modifyFormat(Range::cell(2, 5), [](CellFormat& f) { f.font.bold = true; });
         },
         2,
         {{6, Value()}, {5, Value()}, {3, Value()}, {4, Value()}, {2, Value()}, {8, N(1)}}},
        {"the row's format before the columns'",
         [](Sheet& s) {
             Cells(s, 4, {2, 3});
             s.modifyFormat(Range::cell(4, 3), [](CellFormat& f) { f.font.bold = true; });
         },
         4,
         {{7, N(1)}, {3, Value()}, {2, Value()}, {5, T("x")}}},
        {"the columns' formats under cells of their own",
         [](Sheet& s) { Cells(s, 3, {3}); },
         3,
         {{7, T("i")}, {3, Value()}, {8, N(2)}, {1, N(1)}}},
        {"a column twice: the last value stays",
         [](Sheet& s) { Cells(s, 2, {6}); },
         2,
         {{4, N(1)}, {6, Value()}, {4, Value()}, {6, T("back")}, {3, Value()}, {3, N(9)}, {4, T("y")}, {4, Value()}}},
        {"the last row emptied",
         [](Sheet& s) {
             Cells(s, 12, {2, 5});
         },
         12,
         {{5, Value()}, {2, Value()}}},
        {"empty values past the last row", none, 30, {{3, Value()}, {2, Value()}}},
        {"a wide row written from the right",
         [](Sheet& s) {
             Cells(s, 5, {3, 17, 41});
         },
         5, wide},
    };
    for (const Mode mode : {Mode::AutoRecalc, Mode::ManualRecalc, Mode::BulkWrite})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << int(mode));
            EXPECT_EQ(Written(mode, c.setup, c.row, c.writes, true), Written(mode, c.setup, c.row, c.writes, false));
        }
}

// Views hear of the span written; a column outside the sheet writes nothing.
TEST(RowValuesTest, ViewsHearOfTheSpanAndBadColumnsWriteNothing)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setNumber(2, 4, 1);
    std::vector<Range> heard;
    QObject::connect(&wb, &Workbook::cellsChanged, [&](int, const Range& range) { heard.push_back(range); });
    Writes writes = {{6, N(1)}, {3, Value()}, {4, T("a")}};
    s.setRowValues(2, writes);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (Range{2, 3, 2, 6}));

    Writes bad = {{5, N(1)}, {MaxCols + 1, N(2)}};
    EXPECT_EQ(ErrorOf([&] { s.setRowValues(2, bad); }), ErrBadReference);
    EXPECT_EQ(s.cellAt(2, 5), nullptr);
    EXPECT_EQ(s.text(2, 4), QStringLiteral("a"));
}

// The formulas reading the row are calculated once for all its values, to the values written one by one.
TEST(RowValuesTest, FormulasReadingTheRowAreCalculatedOnce)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setFormula(1, 1, QStringLiteral("SUM(B2:F2)"));
    s.setFormula(3, 1, QStringLiteral("B2*C2+A1"));
    Writes writes = {{2, N(2)}, {3, N(5)}, {6, T("x")}, {4, N(1)}};
    const quint64 before = wb.evaluationCount();
    s.setRowValues(2, writes);
    EXPECT_EQ(wb.evaluationCount() - before, 2u);
    EXPECT_EQ(s.number(1, 1), 8);
    EXPECT_EQ(s.number(3, 1), 18);
}

// A row's formats set in one go leave the sheet as setting them one by one does; views hear of the
// span once, and a column outside the sheet sets nothing.
TEST(RowValuesTest, RowFormatsAsSingleSetsWithOneReport)
{
    const auto sheetWith = [](Workbook& wb, bool together) {
        Prepare(wb);
        Sheet& s = wb.sheet(1);
        Cells(s, 2, {2, 5, 9});
        const std::uint32_t plain = s.formatIndex(2, 2);
        s.modifyFormat(Range::cell(2, 2), [](CellFormat& f) { f.font.bold = true; });
        const std::uint32_t bold = s.formatIndex(2, 2);
        // before, over, between and after the cells held, out of order, a column twice
        std::vector<std::pair<int, std::uint32_t>> formats = {{7, bold},  {5, bold},  {1, plain},
                                                              {12, bold}, {7, plain}, {3, bold}};
        // and into an empty row from left to right
        std::vector<std::pair<int, std::uint32_t>> empty = {{2, bold}, {3, plain}, {8, bold}};
        for (auto [row, sets] : {std::pair{2, &formats}, std::pair{5, &empty}})
            if (together) {
                s.setRowFormats(row, *sets);
                EXPECT_TRUE(sets->empty());
            } else {
                for (const auto& [col, index] : *sets)
                    s.setFormatIndex(row, col, index);
            }
        return Dump(s);
    };
    Workbook single, together;
    EXPECT_EQ(sheetWith(together, true), sheetWith(single, false));

    Workbook wb;
    Sheet& s = wb.sheet(1);
    std::vector<Range> heard;
    QObject::connect(&wb, &Workbook::cellsChanged, [&](int, const Range& range) { heard.push_back(range); });
    std::vector<std::pair<int, std::uint32_t>> formats = {{6, 0}, {3, 0}};
    s.setRowFormats(2, formats);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (Range{2, 3, 2, 6}));

    std::vector<std::pair<int, std::uint32_t>> bad = {{5, 0}, {MaxCols + 1, 0}};
    EXPECT_EQ(ErrorOf([&] { s.setRowFormats(2, bad); }), ErrBadReference);
    EXPECT_EQ(s.cellAt(2, 5), nullptr);
}
