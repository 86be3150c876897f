// The compact forms the cells are kept in: values, formula texts and the index of the
// formulas that refer to each cell.
#include "platform/sheet/Cell.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Dependents.h"

#include "SheetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace sheet;

TEST(CellStorageTest, TextValuesCopyMoveAndCompareAsTheirText)
{
    Value a = Value::text(QStringLiteral("prix unitaire"));
    Value b = a; // copy: its own text
    a = Value::number(3);
    EXPECT_TRUE(b.isText());
    EXPECT_EQ(b.asText(), QStringLiteral("prix unitaire"));
    EXPECT_FALSE(b.asBoolean());
    EXPECT_EQ(b.asNumber(), 0);
    Value c = std::move(b);
    EXPECT_TRUE(b.isEmpty()); // NOLINT(bugprone-use-after-move): a moved-from value is empty
    EXPECT_EQ(b.asText(), QString());
    EXPECT_EQ(c, Value::text(QStringLiteral("prix unitaire")));
    EXPECT_NE(c, Value::text(QStringLiteral("prix")));
    const Value& same = c;
    c = same; // self-assignment keeps the text
    EXPECT_EQ(c.asText(), QStringLiteral("prix unitaire"));
    // copies share the text: each outlives the others, whichever goes first
    Value d = c;
    Value e = d;
    c = Value::boolean(true);
    EXPECT_TRUE(c.asBoolean());
    EXPECT_EQ(a.asNumber(), 3);
    d = e; // two holders of one text
    e = Value::text(QStringLiteral("autre"));
    EXPECT_EQ(d.asText(), QStringLiteral("prix unitaire"));
    e = std::move(d);
    EXPECT_EQ(e.asText(), QStringLiteral("prix unitaire"));
}

// The text kept in the formula's own block: any length and any character, and a new
// text giving a new formula where the old one sat, the old one unchanged.
TEST(CellStorageTest, FormulaTextsReadBackAsWritten)
{
    for (const QString& text : {QString(), QStringLiteral("A1*2"), QStringLiteral("\"été\"&\"€\"&\"𝄞\""),
                                QStringLiteral("LEN(\"a\0b\")"), QStringLiteral("1+").repeated(40000) + u'1'}) {
        const auto f = FormulaCell::create(text, nullptr, 3, 4);
        EXPECT_EQ(f->text(), text);
        const auto moved = f->withText(QStringLiteral("B2"));
        EXPECT_EQ(moved->text(), QStringLiteral("B2"));
        EXPECT_EQ(std::pair(moved->row, moved->col), std::pair(3, 4));
        EXPECT_EQ(f->text(), text);
        EXPECT_EQ(f->withText(text)->text(), text);
    }
}

// The index against a plain model: per cell, the formulas in the order added, a formula
// not linked twice in a row, every link of a formula to a cell removed at once.
TEST(CellDependentsTest, LinksFollowAddsAndRemovesInOrder)
{
    std::vector<std::unique_ptr<FormulaCell>> formulas;
    for (int i = 0; i < 5; ++i)
        formulas.push_back(FormulaCell::create(QStringLiteral("A1"), nullptr, i + 1, 1));
    CellDependents index;
    std::map<std::uint64_t, std::vector<FormulaCell*>> model;
    std::mt19937 random(21);
    const std::uint64_t keys[] = {1, 2, (std::uint64_t(7) << 32) | 1, 4096};
    for (int step = 0; step < 4000; ++step) {
        const std::uint64_t key = keys[random() % 4];
        FormulaCell* f = formulas[random() % formulas.size()].get();
        auto& links = model[key];
        if (random() % 3 != 0) {
            index.add(key, f);
            if (links.empty() || links.back() != f)
                links.push_back(f);
        } else {
            index.remove(key, f);
            links.erase(std::remove(links.begin(), links.end(), f), links.end());
        }
        if (step % 500 == 0)
            index.compact();
        for (const std::uint64_t k : keys) {
            std::vector<FormulaCell*> seen;
            index.forEach(k, [&](FormulaCell* g) { seen.push_back(g); });
            ASSERT_EQ(seen, model[k]) << "step " << step << " key " << k;
        }
    }
    index.clear();
    int left = 0;
    index.forEach(keys[0], [&](FormulaCell*) { ++left; });
    EXPECT_EQ(left, 0);
}

// Cells of whole rows, which the index keeps side by side: every cell of two sheets full
// from edge to edge keeps its own links while the table grows, and after half are removed.
TEST(CellDependentsTest, FullRowsKeepTheirLinksWhileTheTableGrows)
{
    std::vector<std::unique_ptr<FormulaCell>> formulas;
    for (int i = 0; i < 3; ++i)
        formulas.push_back(FormulaCell::create(QStringLiteral("A1"), nullptr, i + 1, 1));
    const auto key = [](std::uint64_t sheet, int row, int col) {
        return (sheet << 32) | (std::uint64_t(row) << 9) | std::uint64_t(col);
    };
    const auto formulaOf = [&](int row, int col) { return formulas[size_t(row + col) % 3].get(); };
    CellDependents index;
    for (std::uint64_t sheet = 1; sheet <= 2; ++sheet)
        for (int row = 1; row <= 300; ++row)
            for (int col = 1; col <= MaxCols; ++col) {
                index.add(key(sheet, row, col), formulaOf(row, col));
                if (sheet == 2)
                    index.add(key(sheet, row, col), formulas[0].get());
            }
    for (std::uint64_t sheet = 1; sheet <= 2; ++sheet)
        for (int row = 1; row <= 300; ++row)
            for (int col = 1; col <= MaxCols; ++col) {
                if (sheet == 2 && row % 2 == 0)
                    index.remove(key(sheet, row, col), formulaOf(row, col));
                std::vector<FormulaCell*> want{formulaOf(row, col)};
                if (sheet == 2 && want[0] != formulas[0].get())
                    want.push_back(formulas[0].get());
                if (sheet == 2 && row % 2 == 0)
                    want.erase(want.begin());
                std::vector<FormulaCell*> seen;
                index.forEach(key(sheet, row, col), [&](FormulaCell* f) { seen.push_back(f); });
                ASSERT_EQ(seen, want) << sheet << " " << row << " " << col;
            }
    int none = 0;
    index.forEach(key(1, 301, 1), [&](FormulaCell*) { ++none; });
    index.forEach(key(3, 1, 1), [&](FormulaCell*) { ++none; });
    EXPECT_EQ(none, 0);
}

// Rows inserted and deleted in one sheet of a crowded table: the moved cells keep their
// links under their new keys, the deleted ones and those left without formulas go, and the
// cells that stay (in the sheet above the edit and in the other sheet) are still found,
// also by the adds and removes that follow.
TEST(CellDependentsTest, RekeyedCellsKeepTheirLinksAndTheOthersStayFound)
{
    std::vector<std::unique_ptr<FormulaCell>> formulas;
    for (int i = 0; i < 4; ++i)
        formulas.push_back(FormulaCell::create(QStringLiteral("A1"), nullptr, i + 1, 1));
    constexpr int kRows = 120, kCols = 12;
    CellDependents index;
    std::map<std::uint64_t, std::vector<FormulaCell*>> model;
    std::mt19937 random(55);
    const auto link = [&](std::uint64_t key, FormulaCell* f) {
        index.add(key, f);
        auto& links = model[key];
        if (links.empty() || links.back() != f)
            links.push_back(f);
    };
    for (std::uint32_t sheet = 1; sheet <= 2; ++sheet)
        for (int row = 1; row <= kRows; ++row)
            for (int col = 1; col <= kCols; ++col)
                if (random() % 3 != 0)
                    link(CellKey(sheet, row, col), formulas[random() % formulas.size()].get());
    // cells whose last formula went: still in the table, dropped by the rekey
    for (int row = 1; row <= kRows; row += 7) {
        const std::uint64_t key = CellKey(1, row, 1);
        for (FormulaCell* f : model[key])
            index.remove(key, f);
        model.erase(key);
    }
    struct Edit {
        int pos, count;
        bool insert;
    };
    for (const Edit& e : {Edit{40, 3, true}, Edit{2, 1, false}, Edit{kRows - 5, 10, false}, Edit{1, 2, true}}) {
        SCOPED_TRACE(testing::Message() << (e.insert ? "insert " : "delete ") << e.count << " at " << e.pos);
        const auto moved = [&](std::uint64_t key) -> std::uint64_t {
            const int row = KeyRow(key);
            if (KeySheet(key) != 1 || row < e.pos)
                return key;
            if (e.insert)
                return CellKey(1, row + e.count, KeyCol(key));
            return row < e.pos + e.count ? 0 : CellKey(1, row - e.count, KeyCol(key));
        };
        index.rekey(1, moved);
        std::map<std::uint64_t, std::vector<FormulaCell*>> next;
        for (auto& [key, links] : model)
            if (const std::uint64_t k = moved(key); k != 0)
                next[k] = std::move(links);
        model = std::move(next);
        // a few more links, to cells kept, moved and new
        for (int i = 0; i < 40; ++i)
            link(CellKey(1 + random() % 2, 1 + int(random() % (kRows + 5)), 1 + int(random() % kCols)),
                 formulas[random() % formulas.size()].get());
        for (std::uint32_t sheet = 1; sheet <= 2; ++sheet)
            for (int row = 1; row <= kRows + 15; ++row)
                for (int col = 1; col <= kCols; ++col) {
                    const std::uint64_t key = CellKey(sheet, row, col);
                    std::vector<FormulaCell*> seen;
                    index.forEach(key, [&](FormulaCell* f) { seen.push_back(f); });
                    const auto it = model.find(key);
                    ASSERT_EQ(seen, it == model.end() ? std::vector<FormulaCell*>{} : it->second)
                        << sheet << " " << row << " " << col;
                }
    }
}

TEST(CellStorageTest, BordersOfARangeFollowEachCellsEdgesAndKeepTheRestOfItsFormat)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // A bold column through the range: the two formats meet every edge and the inside.
    s.modifyFormat({1, 2, 5, 2}, [](CellFormat& f) { f.font.bold = true; });
    BorderSpec spec;
    spec.outline = int(LineStyle::Thin);
    spec.insideVertical = int(LineStyle::Dotted);
    spec.insideHorizontal = int(LineStyle::Dashed);
    s.setBorders({1, 1, 5, 3}, spec);
    for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 3; ++col) {
            SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(row).arg(col).toStdString());
            const CellFormat& f = s.format(row, col);
            EXPECT_EQ(f.borders.left.style, col == 1 ? LineStyle::Thin : LineStyle::Dotted);
            EXPECT_EQ(f.borders.right.style, col == 3 ? LineStyle::Thin : LineStyle::Dotted);
            EXPECT_EQ(f.borders.top.style, row == 1 ? LineStyle::Thin : LineStyle::Dashed);
            EXPECT_EQ(f.borders.bottom.style, row == 5 ? LineStyle::Thin : LineStyle::Dashed);
            EXPECT_EQ(f.font.bold, col == 2);
        }
}

// An edit of a range goes through each distinct format once, however many the range holds
// (here more than it keeps without a table of its own); an edit that changes nothing leaves
// every cell on its format and adds none to the workbook.
TEST(CellStorageTest, EditsOfARangeOfManyFormatsKeepEachCellsOwn)
{
    constexpr int kCols = 40;
    Workbook wb;
    Sheet& s = wb.sheet(1);
    for (int col = 1; col <= kCols; ++col)
        s.modifyFormat(Range::cell(1, col), [col](CellFormat& f) { f.font.size = 100 + 20 * col; });
    s.modifyFormat({1, 1, 2, kCols}, [](CellFormat& f) { f.font.bold = true; });
    BorderSpec spec;
    spec.outline = int(LineStyle::Thin);
    spec.insideVertical = int(LineStyle::Dotted);
    s.setBorders({1, 1, 2, kCols}, spec);
    const std::uint32_t formats = wb.formats().size();
    s.modifyFormat({1, 1, 2, kCols}, [](CellFormat& f) { f.font.bold = true; });
    EXPECT_EQ(wb.formats().size(), formats);
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= kCols; ++col) {
            SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(row).arg(col).toStdString());
            const CellFormat& f = s.format(row, col);
            EXPECT_EQ(f.font.size, row == 1 ? 100 + 20 * col : CellFormat().font.size);
            EXPECT_TRUE(f.font.bold);
            EXPECT_EQ(f.borders.left.style, col == 1 ? LineStyle::Thin : LineStyle::Dotted);
            EXPECT_EQ(f.borders.top.style, row == 1 ? LineStyle::Thin : LineStyle::None);
        }
}

// Borders with a change of every cell's format in the same pass end as borders and then the
// change, over plain ranges (inner cells changed too) and over whole rows or columns, whose
// line formats take the change.
TEST(CellStorageTest, BordersWithAChangeEndAsBordersThenTheChange)
{
    const auto fill = [](Sheet& s) {
        for (int row = 1; row <= 6; ++row)
            for (int col = 1; col <= 5; col += 2)
                s.modifyFormat(Range::cell(row, col), [&](CellFormat& f) {
                    f.fill = {1, Color(row * 100), Color(col)};
                    f.font.color = Color(row + col);
                });
        s.setNumber(2, 2, 4);
        s.modifyFormat({4, 1, 4, MaxCols}, [](CellFormat& f) { f.font.bold = true; });
        s.modifyFormat({1, 3, MaxRows, 3}, [](CellFormat& f) { f.font.italic = true; });
    };
    const auto change = [](CellFormat& f) {
        f.fill = {};
        f.font.color = 0;
    };
    BorderSpec spec;
    spec.outline = int(LineStyle::Thin);
    const Range ranges[] = {{2, 1, 5, 4}, {3, 2, 3, 2}, {2, 1, 3, MaxCols}, {1, 2, MaxRows, 3}, {3, 2, MaxRows, 4}};
    for (const Range& range : ranges) {
        SCOPED_TRACE(testing::Message() << range.row1 << "," << range.col1 << ":" << range.row2 << "," << range.col2);
        Workbook once, twice;
        fill(once.sheet(1));
        fill(twice.sheet(1));
        once.sheet(1).setBorders(range, spec, change);
        twice.sheet(1).setBorders(range, spec);
        twice.sheet(1).modifyFormat(range, change);
        for (int row : {1, 2, 3, 4, 5, 6, 7, 500})
            for (int col : {1, 2, 3, 4, 5, 6, 200}) {
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
                EXPECT_TRUE(once.sheet(1).format(row, col) == twice.sheet(1).format(row, col));
            }
    }
}

// Borders down columns whose formats change from row to row, some rows alike and some not,
// more formats than an edit keeps without a table: each cell gets its own edges on its own
// format, the first and last rows too.
TEST(CellStorageTest, BordersDownColumnsOfChangingFormatsFollowEachCell)
{
    constexpr int kRows = 7;
    constexpr int kCols = 12;
    const auto size = [](int row, int col) { return row % 3 == 0 ? 200 : 100 + 20 * col + (row == 4 ? 10 : 0); };
    Workbook wb;
    Sheet& s = wb.sheet(1);
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= kCols; ++col)
            s.modifyFormat(Range::cell(row, col), [&](CellFormat& f) { f.font.size = size(row, col); });
    BorderSpec spec;
    spec.outline = int(LineStyle::Thick);
    spec.insideVertical = int(LineStyle::Thin);
    spec.insideHorizontal = int(LineStyle::Hair);
    s.setBorders({1, 1, kRows, kCols}, spec);
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= kCols; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            const CellFormat& f = s.format(row, col);
            EXPECT_EQ(f.font.size, size(row, col));
            EXPECT_EQ(f.borders.left.style, col == 1 ? LineStyle::Thick : LineStyle::Thin);
            EXPECT_EQ(f.borders.right.style, col == kCols ? LineStyle::Thick : LineStyle::Thin);
            EXPECT_EQ(f.borders.top.style, row == 1 ? LineStyle::Thick : LineStyle::Hair);
            EXPECT_EQ(f.borders.bottom.style, row == kRows ? LineStyle::Thick : LineStyle::Hair);
        }
}

// A range edit through rows holding cells before, inside and after the range, with gaps of
// one and of several columns: the range's missing cells are made between the others, which
// keep their values, texts and formulas (still reading their cells) and their order.
TEST(CellStorageTest, RangeEditsMakeTheMissingCellsAmongTheRowsOthers)
{
    constexpr int kFirst = 3;
    constexpr int kLast = 11;
    const std::vector<std::vector<int>> layouts = {
        {}, {1}, {20}, {1, 2, 12, 13}, {3, 11}, {4, 10}, {1, 5, 6, 9, 14}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 15},
    };
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // a text in even columns, a formula reading column 1 (kept empty) plus the column elsewhere
    const auto write = [&](int row, int col) {
        if (col % 2 == 0)
            s.setText(row, col, QStringLiteral("r%1c%2").arg(row).arg(col));
        else
            s.setFormula(row, col, QStringLiteral("A%1+%2").arg(row).arg(col));
    };
    for (size_t i = 0; i < layouts.size(); ++i)
        for (const int col : layouts[i])
            if (col != 1)
                write(int(i) + 1, col);
    const int rows = int(layouts.size());
    BorderSpec spec;
    spec.outline = int(LineStyle::Thin);
    spec.insideVertical = int(LineStyle::Dotted);
    s.setBorders({1, kFirst, rows, kLast}, spec);
    for (int row = 1; row <= rows; ++row)
        s.setNumber(row, 1, 100 * row);
    wb.recalcAll();
    for (int row = 1; row <= rows; ++row) {
        const std::vector<int>& written = layouts[size_t(row - 1)];
        std::vector<int> cols;
        s.visitCells({row, 1, row, MaxCols}, [&](int, const Cell& cell) { cols.push_back(cell.col); });
        std::vector<int> expected = {1};
        for (int col = 2; col <= 20; ++col)
            if ((col >= kFirst && col <= kLast) || std::count(written.begin(), written.end(), col))
                expected.push_back(col);
        EXPECT_EQ(cols, expected) << "row " << row;
        for (int col = 2; col <= 20; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            const bool wasWritten = std::count(written.begin(), written.end(), col) > 0;
            if (!wasWritten)
                EXPECT_TRUE(s.value(row, col).isEmpty());
            else if (col % 2 == 0)
                EXPECT_EQ(s.text(row, col), QStringLiteral("r%1c%2").arg(row).arg(col));
            else
                EXPECT_EQ(s.number(row, col), 100 * row + col);
            const bool inside = col >= kFirst && col <= kLast;
            EXPECT_EQ(s.format(row, col).borders.left.style, !inside         ? LineStyle::None
                                                             : col == kFirst ? LineStyle::Thin
                                                                             : LineStyle::Dotted);
        }
    }
}

// An edit finds its result among the formats the same format was edited into before; what it
// finds is what a search of the whole table finds, for formats that differ in any one member
// and for more edits of one format than it remembers.
TEST(CellStorageTest, EditedFormatsAreTheOnesTheTableHolds)
{
    const std::vector<std::function<void(CellFormat&)>> edits = {
        [](CellFormat& f) { f.font.name = QStringLiteral("Times"); },
        [](CellFormat& f) { f.font.size = 160; },
        [](CellFormat& f) { f.font.bold = true; },
        [](CellFormat& f) { f.font.italic = true; },
        [](CellFormat& f) { f.font.underline = true; },
        [](CellFormat& f) { f.font.strikeout = true; },
        [](CellFormat& f) { f.font.color = 0x0000FF; },
        [](CellFormat& f) { f.font.charset = 2; },
        [](CellFormat& f) { f.font.outline = true; },
        [](CellFormat& f) { f.font.shadow = true; },
        [](CellFormat& f) { f.alignment.horizontal = HAlign::Right; },
        [](CellFormat& f) { f.alignment.vertical = VAlign::Top; },
        [](CellFormat& f) { f.alignment.wrap = true; },
        [](CellFormat& f) { f.alignment.orientation = 90; },
        [](CellFormat& f) { f.fill.pattern = 1; },
        [](CellFormat& f) { f.fill.foreground = 0xFFFFFF; },
        [](CellFormat& f) { f.fill.background = 0x00FF00; },
        [](CellFormat& f) { f.borders.left.style = LineStyle::Thin; },
        [](CellFormat& f) { f.borders.right.color = 0xFF0000; },
        [](CellFormat& f) { f.borders.top.style = LineStyle::Double; },
        [](CellFormat& f) { f.borders.bottom.style = LineStyle::Hair; },
        [](CellFormat& f) { f.numberFormat = QStringLiteral("0.00"); },
        [](CellFormat& f) { f.locked = false; },
        [](CellFormat& f) { f.hidden = true; },
    };
    FormatTable table;
    const std::uint32_t bold = table.intern([] {
        CellFormat f;
        f.font.bold = true;
        return f;
    }());
    // Three rounds over every edit from two starting formats, then back and forth between two.
    std::vector<size_t> order;
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < edits.size(); ++i)
            order.push_back(i);
    for (int k = 0; k < 6; ++k)
        order.push_back(k % 2 ? size_t(3) : edits.size() - 1);
    for (const size_t i : order)
        for (const std::uint32_t from : {0u, bold}) {
            SCOPED_TRACE(testing::Message() << "edit " << i << " from " << from);
            CellFormat f = table.at(from);
            edits[i](f);
            const std::uint32_t index = table.internEdit(from, f);
            const std::uint32_t size = table.size();
            EXPECT_EQ(table.at(index), f);
            EXPECT_EQ(table.intern(f), index);
            EXPECT_EQ(table.size(), size);
        }
    // each edit but the bold one made a format of its own from each start: from the default
    // format the bold edit makes the bold one, from the bold one it changes nothing
    EXPECT_EQ(table.size(), 2 + 2 * (edits.size() - 1));
}

// An edit kept from range to range makes of each cell what the same change made range by range
// does, formats added in the same order; kept on after the table is cleared (and filled in
// another order), or for another workbook's table, it finds the formats there again.
TEST(CellStorageTest, AnEditKeptFromRangeToRangeMakesWhatEachRangesEditMakes)
{
    const auto change = [](CellFormat& f) {
        f.font.size += 20;
        f.locked = false;
    };
    const auto fill = [](Sheet& s, bool hiddenFirst) {
        if (hiddenFirst)
            s.modifyFormat({9, 9, 9, 9}, [](CellFormat& f) { f.hidden = true; });
        s.modifyFormat({1, 1, 6, 1}, [](CellFormat& f) { f.font.bold = true; });
        s.modifyFormat({3, 1, 6, 3}, [](CellFormat& f) { f.numberFormat = QStringLiteral("0.0"); });
        s.modifyFormat(Range::cols(4, 4), [](CellFormat& f) { f.font.italic = true; });
    };
    const std::vector<Range> ranges = {{1, 1, 2, 4}, {3, 2, 3, 5}, {2, 1, 6, 2}, {5, 3, 6, 4}};
    FormatEdit edit(change);
    Workbook kept, other;
    for (const auto& [book, hiddenFirst] : {std::pair{&kept, false}, {&kept, true}, {&other, false}}) {
        SCOPED_TRACE(testing::Message() << (book == &kept ? "kept" : "other") << " " << hiddenFirst);
        Workbook each;
        fill(each.sheet(1), hiddenFirst);
        book->clear();
        fill(book->sheet(1), hiddenFirst);
        for (const Range& range : ranges) {
            each.sheet(1).modifyFormat(range, change);
            book->sheet(1).modifyFormat(range, edit);
        }
        ASSERT_EQ(book->formats().size(), each.formats().size());
        for (int row = 1; row <= 6; ++row)
            for (int col = 1; col <= 5; ++col) {
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
                EXPECT_EQ(book->sheet(1).formatIndex(row, col), each.sheet(1).formatIndex(row, col));
                EXPECT_EQ(book->sheet(1).format(row, col), each.sheet(1).format(row, col));
            }
    }
}

// An edit kept on a table assigned a copy that grew apart from it finds the copy's formats.
TEST(CellStorageTest, AnEditKeptOnATableAssignedACopyFindsTheCopysFormats)
{
    FormatEdit edit([](CellFormat& f) { f.locked = false; });
    CellFormat bold;
    bold.font.bold = true;
    CellFormat italic;
    italic.font.italic = true;
    FormatTable table;
    FormatTable copy = table;
    const std::uint32_t first = table.intern(bold);
    EXPECT_TRUE(table.at(edit.apply(table, first)).font.bold);
    ASSERT_EQ(copy.intern(italic), first);
    table = copy;
    const CellFormat edited = table.at(edit.apply(table, first));
    EXPECT_TRUE(edited.font.italic);
    EXPECT_FALSE(edited.font.bold);
    EXPECT_FALSE(edited.locked);
}

// Fonts, and formats through them, that differ in any one member differ; copies are equal.
TEST(CellStorageTest, FontsDifferingInAnyOneMemberDiffer)
{
    const std::vector<std::function<void(Font&)>> edits = {
        [](Font& f) { f.name = QStringLiteral("Times"); },
        [](Font& f) { f.size = 160; },
        [](Font& f) { f.bold = true; },
        [](Font& f) { f.italic = true; },
        [](Font& f) { f.underline = true; },
        [](Font& f) { f.strikeout = true; },
        [](Font& f) { f.color = 0x0000FF; },
        [](Font& f) { f.charset = 2; },
        [](Font& f) { f.outline = true; },
        [](Font& f) { f.shadow = true; },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "edit " << i);
        CellFormat format;
        edits[i](format.font);
        const CellFormat copy = format;
        EXPECT_FALSE(format.font == Font());
        EXPECT_FALSE(format == CellFormat());
        EXPECT_TRUE(copy.font == format.font);
    }
}

// A range edit over cells that exist and cells that do not: the cells it makes start from
// the format of their row, else of their column, and the cells that were there keep their
// values and formulas.
TEST(CellStorageTest, RangeEditsMakeMissingCellsFromTheirRowOrColumnFormat)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.modifyFormat(Range::cols(2, 2), [](CellFormat& f) { f.font.italic = true; });
    s.modifyFormat(Range::rows(3, 3), [](CellFormat& f) { f.numberFormat = QStringLiteral("0.0"); });
    s.setNumber(2, 1, 5);
    s.setText(3, 3, QStringLiteral("x"));
    s.setFormula(4, 2, QStringLiteral("A2*2"));
    s.setNumber(4, 5, 7); // beyond the range: stays where it is
    BorderSpec spec;
    spec.outline = int(LineStyle::Medium);
    s.setBorders({2, 1, 4, 3}, spec);
    s.modifyFormat({2, 1, 4, 3}, [](CellFormat& f) { f.locked = false; });
    for (int row = 2; row <= 4; ++row)
        for (int col = 1; col <= 3; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            const CellFormat& f = s.format(row, col);
            EXPECT_NE(s.cellAt(row, col), nullptr);
            EXPECT_EQ(f.font.italic, col == 2 && row != 3);
            EXPECT_EQ(f.numberFormat, row == 3 ? QStringLiteral("0.0") : QStringLiteral("General"));
            EXPECT_EQ(f.borders.top.style, row == 2 ? LineStyle::Medium : LineStyle::None);
            EXPECT_EQ(f.borders.right.style, col == 3 ? LineStyle::Medium : LineStyle::None);
            EXPECT_FALSE(f.locked);
        }
    EXPECT_EQ(s.number(2, 1), 5);
    EXPECT_EQ(s.text(3, 3), QStringLiteral("x"));
    EXPECT_EQ(s.formula(4, 2), QStringLiteral("A2*2"));
    EXPECT_EQ(s.number(4, 2), 10);
    EXPECT_EQ(s.number(4, 5), 7);
    EXPECT_TRUE(s.format(4, 5).locked);
    EXPECT_EQ(s.cellAt(4, 4), nullptr);
    EXPECT_EQ(s.cellAt(1, 2), nullptr);
}

// A range edit over rows that lack cells in different places, under columns with and without
// formats of their own (the first and last columns of the range among them) and a row with
// its own format: each cell made starts from the format of its row, else of its column.
TEST(CellStorageTest, RangeEditsGiveEachMadeCellItsOwnColumnsFormat)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    const std::vector<int> formatted = {2, 4, 5, 8, 9};
    for (const int col : formatted)
        s.modifyFormat(Range::cols(col, col), [col](CellFormat& f) { f.font.size = 100 + 20 * col; });
    s.modifyFormat(Range::rows(4, 4), [](CellFormat& f) { f.font.size = 90; });
    s.setNumber(2, 2, 1);
    s.setNumber(3, 5, 1);
    s.setNumber(3, 8, 1);
    s.setNumber(5, 3, 1);
    s.setNumber(5, 9, 1);
    s.modifyFormat({1, 2, 5, 8}, [](CellFormat& f) { f.locked = false; });
    BorderSpec spec;
    spec.outline = int(LineStyle::Thin);
    s.setBorders({1, 1, 5, 9}, spec);
    for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 9; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            const bool ownColumn = std::find(formatted.begin(), formatted.end(), col) != formatted.end();
            const CellFormat& f = s.format(row, col);
            EXPECT_EQ(f.font.size, row == 4 ? 90 : ownColumn ? 100 + 20 * col : CellFormat().font.size);
            EXPECT_EQ(f.locked, col == 1 || col == 9);
            EXPECT_EQ(f.borders.left.style, col == 1 ? LineStyle::Thin : LineStyle::None);
        }
}

// The columns' formats a cell without its own takes stay those of the columns as they are
// after every change of them: a format set or taken off, columns inserted or deleted before.
TEST(CellStorageTest, CellsWithoutFormatsFollowTheirColumnsThroughColumnChanges)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    const auto sizeAt = [&](int col) { return s.format(2, col).font.size; };
    const int plain = CellFormat().font.size;
    s.modifyFormat(Range::cols(3, 3), [](CellFormat& f) { f.font.size = 300; });
    EXPECT_EQ(sizeAt(3), 300);
    s.setNumber(1, 3, 1); // a cell made under the column
    EXPECT_EQ(s.format(1, 3).font.size, 300);
    s.insertCols(2, 2);
    EXPECT_EQ(sizeAt(3), plain);
    EXPECT_EQ(sizeAt(5), 300);
    s.setNumber(4, 5, 1);
    EXPECT_EQ(s.format(4, 5).font.size, 300);
    s.deleteCols(1, 1);
    EXPECT_EQ(sizeAt(4), 300);
    EXPECT_EQ(sizeAt(5), plain);
    s.clear(Range::cols(4, 4), ClearKind::Formats);
    EXPECT_EQ(sizeAt(4), plain);
    s.modifyFormat({3, 4, 3, 4}, [](CellFormat& f) { f.locked = false; });
    EXPECT_EQ(s.format(3, 4).font.size, plain);
}

// An outline changes the edges of its range only: inner cells keep the borders they had,
// inner cells that did not exist are made, and a row of many cells grows to hold them.
TEST(CellStorageTest, AnOutlineLeavesTheInnerCellsBordersAsTheyWere)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    BorderSpec dotted;
    dotted.outline = dotted.insideVertical = dotted.insideHorizontal = int(LineStyle::Dotted);
    s.setBorders({2, 2, 3, 3}, dotted);
    s.setNumber(2, 40, 1);
    BorderSpec frame;
    frame.outline = int(LineStyle::Thick);
    s.setBorders({1, 1, 4, 40}, frame);
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 40; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            ASSERT_NE(s.cellAt(row, col), nullptr);
            const Borders& b = s.format(row, col).borders;
            const bool inner = row >= 2 && row <= 3 && col >= 2 && col <= 3;
            const LineStyle kept = inner ? LineStyle::Dotted : LineStyle::None;
            EXPECT_EQ(b.left.style, col == 1 ? LineStyle::Thick : kept);
            EXPECT_EQ(b.right.style, col == 40 ? LineStyle::Thick : kept);
            EXPECT_EQ(b.top.style, row == 1 ? LineStyle::Thick : kept);
            EXPECT_EQ(b.bottom.style, row == 4 ? LineStyle::Thick : kept);
        }
    EXPECT_EQ(s.number(2, 40), 1);
}

// Cells written in any column order, on rows of alternating widths: each holds what was
// written to its column, a row lists its cells by column, formulas know where they are
// (their values follow a change of the cells they read), and cells emptied then written
// again come back. Texts and formulas carry blocks of their own through every move.
TEST(CellStorageTest, CellsWrittenInAnyColumnOrderKeepTheirContentAndOrder)
{
    constexpr int kWide = 60;
    std::mt19937 random(7);
    std::vector<int> shuffled(kWide);
    std::iota(shuffled.begin(), shuffled.end(), 1);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int> descending(kWide);
    std::iota(descending.rbegin(), descending.rend(), 1);
    std::vector<int> ends; // from the edges inward
    for (int k = 0; k < kWide / 2; ++k)
        ends.insert(ends.end(), {k + 1, kWide - k});
    const std::vector<std::vector<int>> orders = {descending, shuffled, ends};

    Workbook wb;
    wb.setAutoRecalc(false);
    Sheet& s = wb.sheet(1);
    constexpr int kRows = 24;
    const auto width = [](int row) { return row % 2 ? kWide : 9; };
    // column 1 a number, even columns a text, others a formula reading column 1 of the row
    const auto expected = [](int row, int col) {
        if (col == 1)
            return N(row);
        if (col % 2 == 0)
            return Value::text(QStringLiteral("r%1c%2").arg(row).arg(col));
        return N(row * col);
    };
    for (int row = 1; row <= kRows; ++row) {
        const std::vector<int>& order = orders[size_t(row) % orders.size()];
        for (const int col : order) {
            if (col > width(row))
                continue;
            if (col == 1)
                s.setNumber(row, col, row);
            else if (col % 2 == 0)
                s.setText(row, col, expected(row, col).asText());
            else
                s.setFormula(row, col, QStringLiteral("A%1*%2").arg(row).arg(col));
        }
        // a range edit through the written cells and past the row's end
        s.modifyFormat({row, 5, row, kWide + 3}, [](CellFormat& f) { f.font.italic = true; });
    }
    // emptied cells written again, in the middle of full rows
    for (int row = 1; row <= kRows; row += 2)
        for (const int col : {30, 2, 31}) {
            s.setValue(row, col, Value());
            s.clear(Range::cell(row, col));
        }
    for (int row = 1; row <= kRows; row += 2) {
        s.setText(row, 30, expected(row, 30).asText());
        s.setFormula(row, 31, QStringLiteral("A%1*31").arg(row));
        s.setText(row, 2, expected(row, 2).asText());
        s.modifyFormat({row, 30, row, 31}, [](CellFormat& f) { f.font.italic = true; });
    }
    for (int row = 1; row <= kRows; ++row)
        s.setNumber(row, 1, row); // the formulas of the row now read it as written
    wb.recalcAll();

    for (int row = 1; row <= kRows; ++row) {
        std::vector<int> cols;
        s.visitCells(Range{row, 1, row, MaxCols}, [&](int, const Cell& cell) { cols.push_back(cell.col); });
        std::vector<int> want(kWide + 3); // the range edit made the cells after the row's own
        std::iota(want.begin(), want.end(), 1);
        ASSERT_EQ(cols, want) << "row " << row;
        for (int col = 1; col <= width(row); ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            EXPECT_TRUE(SameValue(s.value(row, col), expected(row, col)));
            const bool formula = col > 1 && col % 2 == 1;
            EXPECT_EQ(s.formula(row, col), formula ? QStringLiteral("A%1*%2").arg(row).arg(col) : QString());
            EXPECT_EQ(s.format(row, col).font.italic, col >= 5);
        }
    }
    // a change of column 1 reaches the formulas of its row only
    wb.setAutoRecalc(true);
    s.setNumber(3, 1, 10);
    EXPECT_TRUE(SameValue(s.value(3, 31), N(310)));
    EXPECT_TRUE(SameValue(s.value(5, 31), N(5 * 31)));
}

// Formulas are carved from blocks shared by many of them: formulas taken over by another
// workbook, made anew by a structure edit, removed with their rows or cleared keep the
// others as they were, whatever their text (one longer than a block included), and whichever
// blocks or slabs they were carved from.
TEST(CellStorageTest, FormulasKeepTheirTextsThroughTakeOverRewritesAndRemovals)
{
    constexpr int kRows = 60000; // formulas for blocks made one by one, then cut from slabs, each made ahead
    const QString longText = QStringLiteral("LEN(\"%1\")").arg(QString(70000, u'x')); // longer than a block
    Workbook book;
    {
        Workbook aside;
        Sheet& s = aside.sheet(1);
        for (int row = 1; row <= kRows; ++row) {
            s.setNumber(row, 1, row);
            s.setFormula(row, 2, QStringLiteral("A%1*2").arg(row));
            s.setFormula(row, 3, QStringLiteral("\"é\"&B%1").arg(row));
        }
        s.setFormula(kRows, 4, longText);
        book.takeOver(aside);
        aside.sheet(1).setFormula(1, 1, QStringLiteral("1+1")); // the emptied workbook's own
    }
    Sheet& s = book.sheet(1);
    s.insertRows(1, 1);         // every formula made anew with its new text
    s.deleteRows(2, kRows / 2); // and half of them gone with their rows
    for (int row = 2; row <= kRows / 2 + 1; row += 2)
        s.clear(Range::cell(row, 3));
    for (int row = 2; row <= kRows / 2 + 1; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const int number = row + kRows / 2 - 1; // as first written
        EXPECT_EQ(s.formula(row, 2), QStringLiteral("A%1*2").arg(row));
        EXPECT_TRUE(SameValue(s.value(row, 2), N(2 * number)));
        EXPECT_EQ(s.formula(row, 3), row % 2 ? QStringLiteral("\"é\"&B%1").arg(row) : QString());
        EXPECT_TRUE(SameValue(s.value(row, 3), row % 2 ? Value::text(QStringLiteral("é%1").arg(2 * number)) : Value()));
    }
    EXPECT_EQ(s.formula(kRows / 2 + 1, 4), longText);
    EXPECT_TRUE(SameValue(s.value(kRows / 2 + 1, 4), N(70000)));
}

// A setting taken off a span of lines (up to the whole sheet) leaves each line's other
// settings, drops the lines left with none and makes no line; one put on a span makes each.
TEST(CellStorageTest, LineSettingsTakenOffASpanKeepEachLinesOthers)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setRowHidden(2, 3, true);
    s.setRowHeight(3, 3, 600);
    s.setRowHeading(4, QStringLiteral("."));
    s.setRowHidden(MaxRows, MaxRows, true);
    s.modifyFormat(Range::rows(5, 5), [](CellFormat& f) { f.locked = false; });
    s.setColHidden(2, 2, true);
    s.setColHidden(1, MaxCols, false);
    s.setRowHidden(1, MaxRows, false);
    EXPECT_EQ(s.rowInfo(2), nullptr);
    EXPECT_EQ(s.rowInfo(MaxRows), nullptr);
    ASSERT_NE(s.rowInfo(3), nullptr);
    EXPECT_EQ(s.rowInfo(3)->size, 600);
    EXPECT_FALSE(s.rowInfo(3)->hidden);
    ASSERT_NE(s.rowInfo(4), nullptr);
    EXPECT_EQ(s.rowInfo(4)->heading, QStringLiteral("."));
    EXPECT_TRUE(s.colInfos().empty());
    s.clear(Range::rows(1, MaxRows));
    EXPECT_EQ(s.rowInfo(5), nullptr);
    EXPECT_EQ(s.rowInfos().size(), 2u);
    s.setRowHidden(7, 9, true);
    EXPECT_EQ(s.rowInfos().size(), 5u);
    EXPECT_TRUE(s.rowHidden(8));
}
