/*
 * Checks what is drawn, coloured, hidden or marked on the minute sheet around its plain cell
 * values. The bracket tests share a fixture that fills task lines, runs DrawMinuteGroupBrackets
 * and reads the resulting line objects back from the sheet. The other tests each build their own
 * workbook and cover stretched selections, the attribute text of a line, lock colours, scenario
 * columns and highlighter marks. Several of them run calls in sequence on one sheet, so a later
 * check depends on the state left by the earlier ones.
 */
#include "estimate/minute/HighlighterMarks.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteKindColumns.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/NomenclatureLockColours.h"
#include "estimate/minute/ScenarioColumns.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

using namespace minute;

namespace {

constexpr int LevelColumn = 6;
constexpr int StatusColumn = 12;
constexpr int Key = 2;

struct Bracket {
    double x1, y1, x2, y2;
    int weight;
    // The comparison of the coordinates is exact, with no tolerance. Expected values must
    // therefore come from arithmetic that gives the very same doubles as the drawing code, which
    // is why the tests go through x() and tick().
    bool operator==(const Bracket&) const = default;
};

// Lets a failed comparison print the coordinates and the weight in readable form.
std::ostream& operator<<(std::ostream& out, const Bracket& b)
{
    return out << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ") w" << b.weight;
}

// Each test gets a new fixture and so an empty workbook. The columns are preset for view M with a
// 10 point font; a test changes only the setting it is about.
class GroupBracketsTest : public testing::Test {
protected:
    GroupBracketsTest()
    {
        columns.ViewLetter = QStringLiteral("M");
        columns.LevelColumn = LevelColumn;
        columns.DescriptionColumn = 4;
        columns.QuantityColumn = 5;
        columns.StatusColumn = StatusColumn;
        columns.AttributesColumn = 11;
        columns.FontSize = 10;
    }
    sheet::Sheet& sheet() { return book.sheet(1); }
    // Lines of task `key` from `first` at the given levels (line numbers from 1).
    void lines(const QString& key, int first, const std::vector<int>& levels)
    {
        // A level of 0 leaves the level cell empty, which stands for a line outside any group.
        // Line numbers restart at 1 with each call, so two calls with different keys make two
        // separate tasks.
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int row = first + int(i);
            sheet().setText(row, Key, key);
            sheet().setNumber(row, LineNumberSheetColumn, double(i + 1));
            if (levels[i] != 0)
                sheet().setNumber(row, LevelColumn, levels[i]);
        }
    }
    std::vector<Bracket> brackets() const
    {
        // Returns ticks and vertical lines together, in the order in which the sheet holds them,
        // and includes lines that a test added itself.
        std::vector<Bracket> found;
        for (const sheet::DrawingObject& o : book.sheet(1).objects())
            if (o.kind == sheet::DrawingObject::Kind::Line)
                found.push_back({o.x1, o.y1, o.x2, o.y2, o.lineWeight});
        return found;
    }
    std::vector<Bracket> draw(int first, int last)
    {
        // With true the given rows are drawn. With false, as in the redraw test, the function
        // finds the rows from the active cell and reports them through first and last.
        DrawMinuteGroupBrackets(sheet(), columns, true, first, last);
        return brackets();
    }
    // Positions are counted in columns and rows from the sheet's corner, so column 6 spans 5 to 6
    // and the middle of row 10 is 9.5. Each level moves 0.08 column to the right: level 1 lies at
    // 5.08 and level 2 at 5.16. Ticks of all levels end at 5.76.
    static double x(int level) { return LevelColumn - 1 + 0.08 * level; }
    static Bracket tick(int row, int level, int weight = 15)
    {
        return {x(level), row - 0.5, LevelColumn - 0.24, row - 0.5, weight};
    }

    sheet::Workbook book;
    GroupBracketColumns columns;
};

TEST_F(GroupBracketsTest, NestedLevelsGetTheirBracketsTicksAndHeaderStyles)
{
    lines(QStringLiteral("T"), 10, {1, 2, 2, 3, 2, 0});
    const std::vector<Bracket> drawn = draw(10, 15);
    // The order is part of the check. A header row, one followed by a deeper level, gets a tick of
    // weight 45 instead of 15. A vertical line comes only when its group closes, so the level 3
    // line stands before the tick of row 14, and the outer level 2 line comes last. Row 15 has no
    // level and gets no tick.
    const std::vector<Bracket> expected = {
        tick(10, 1, 45),
        tick(11, 2),
        tick(12, 2, 45),
        tick(13, 3),
        {x(3), 11.5, x(3), 12.5, 15}, // level 3: from the middle of its header row 12 to row 13
        tick(14, 2),
        {x(2), 9.5, x(2), 13.5, 15}, // level 2: header row 10 to row 14; level 1 gets no line
    };
    EXPECT_EQ(drawn, expected);
    for (const sheet::DrawingObject& o : sheet().objects())
        EXPECT_EQ(o.lineColor, 0x006000u);
    // Headers: row 10 at level 1, row 12 at level 2; rows 11, 13, 14 stay plain.
    const sheet::Font level1 = sheet().format(10, 4).font;
    EXPECT_TRUE(level1.bold && level1.underline);
    // Font sizes are in twentieths of a point: the 10 points of the fixture plus 2 for a header.
    EXPECT_EQ(level1.size, 12 * 20);
    EXPECT_EQ(level1.color, 0x006000u);
    const sheet::Font level2 = sheet().format(12, 4).font;
    EXPECT_TRUE(level2.bold && !level2.underline);
    EXPECT_TRUE(sheet().format(12, LevelColumn).font.bold);
    for (int row : {11, 13, 14})
        EXPECT_FALSE(sheet().format(row, 4).font.bold) << row;
}

TEST_F(GroupBracketsTest, LongGroupsAreDrawnInPiecesOfAHundredRowsAndFoldedRowsGetNoTick)
{
    // Rows 2 to 252 hold one header and 250 lines below it. Row 5 is folded, which leaves 250
    // ticks for 251 rows, while the vertical line runs past that row without a gap.
    std::vector<int> levels(251, 2);
    levels[0] = 1;
    lines(QStringLiteral("T"), 2, levels);
    sheet().setText(5, StatusColumn, QStringLiteral("H"));
    const std::vector<Bracket> drawn = draw(2, 252);
    std::vector<Bracket> vertical;
    int ticks = 0;
    for (const Bracket& b : drawn) {
        // Equal x values tell a vertical line from a tick, which runs across at one height.
        if (b.x1 == b.x2)
            vertical.push_back(b);
        else
            ++ticks;
        EXPECT_NE(b.y1, 4.5) << "a folded row has no tick";
    }
    // From the middle of header row 2 to the middle of the last row 252: 250 rows as 100 + 100 + 50.
    EXPECT_EQ(vertical,
              (std::vector<Bracket>{
                  {x(2), 1.5, x(2), 101.5, 15}, {x(2), 101.5, x(2), 201.5, 15}, {x(2), 201.5, x(2), 251.5, 15}}));
    EXPECT_EQ(ticks, 250);
}

TEST_F(GroupBracketsTest, ALevelNineAndADeepJumpAreNoHeaders)
{
    // Row 2 has level 9 and is followed by a lower level, so it heads nothing. Row 3 is followed
    // by level 4 and does get a header style, though an italic one on the description only.
    lines(QStringLiteral("T"), 2, {9, 3, 4, 0});
    draw(2, 5);
    EXPECT_FALSE(sheet().format(2, 4).font.bold);
    // Level 3 followed by level 4: italic description, plain level cell, two points larger, 0x006000.
    const sheet::CellFormat& description = sheet().format(3, 4);
    EXPECT_TRUE(description.font.italic);
    EXPECT_FALSE(description.font.bold);
    EXPECT_EQ(description.font.size, 12 * 20);
    EXPECT_EQ(description.font.color, 0x006000u);
    EXPECT_FALSE(sheet().format(3, LevelColumn).font.italic);
}

TEST_F(GroupBracketsTest, NothingIsDrawnOutsideTheMinuteViewsOrWithoutALevelColumn)
{
    lines(QStringLiteral("T"), 2, {1, 2, 0});
    // The views that draw nothing come first, because draw() returns each line on the sheet and
    // would also count what an earlier call had left there.
    for (const char* view : {"N", "A", "B"}) {
        columns.ViewLetter = QLatin1String(view);
        EXPECT_TRUE(draw(2, 4).empty()) << view;
    }
    columns.ViewLetter = QStringLiteral("H");
    columns.LevelColumn = 0;
    EXPECT_TRUE(draw(2, 4).empty());
    columns.LevelColumn = LevelColumn;
    EXPECT_FALSE(draw(2, 4).empty()) << "view H draws as M does";
}

TEST_F(GroupBracketsTest, ARedrawAfterATypedLevelReplacesOnlyThatTasksBrackets)
{
    // Task A fills rows 2 to 4 and gets three ticks and one bracket; task B starts with its header
    // line in row 5 and gets two ticks and one bracket from rows 6 and 7. The redraw must tell the
    // tasks apart by their key.
    lines(QStringLiteral("A"), 2, {1, 2, 2});
    lines(QStringLiteral("B"), 6, {1, 2});
    sheet().setText(5, Key, QStringLiteral("B")); // header line 0 of task B
    sheet().setNumber(5, LineNumberSheetColumn, 0);
    draw(2, 4);
    draw(6, 7);
    // The shape is a line lying within task A's rows, so neither its kind nor its place sets it
    // apart from a bracket. It must still survive the redraw.
    sheet::DrawingObject userShape;
    userShape.kind = sheet::DrawingObject::Kind::Line;
    userShape.y1 = 2;
    userShape.y2 = 3;
    const int userId = sheet().addObject(userShape);
    const std::size_t before = sheet().objects().size();
    // Task A's second line goes back to level 1; the redraw starts from the active cell.
    sheet().setNumber(3, LevelColumn, 1);
    sheet().setSelection(sheet::Range::cell(3, 4));
    int first = 0;
    int last = 0;
    DrawMinuteGroupBrackets(sheet(), columns, false, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    EXPECT_NE(sheet().object(userId), nullptr) << "the user's shapes stay";
    int taskB = 0;
    for (const sheet::DrawingObject& o : sheet().objects())
        taskB += o.y1 >= 5 ? 1 : 0;
    EXPECT_EQ(taskB, 3) << "task B keeps its two ticks and its bracket";
    // The count is unchanged because levels 1, 1, 2 again give three ticks and one bracket, so the
    // old drawings must have been removed and not just added to.
    EXPECT_EQ(sheet().objects().size(), before);
    // Task A's group now opens under row 3: its bracket runs from row 3 to row 4.
    int bracketsOfA = 0;
    // The test on x1 > 1 leaves out the user's line, and y2 < 5 leaves out the bracket of task B.
    for (const Bracket& b : brackets())
        if (b.x1 == b.x2 && b.x1 > 1 && b.y2 < 5) {
            ++bracketsOfA;
            EXPECT_EQ(b, (Bracket{x(2), 2.5, x(2), 3.5, 15}));
        }
    EXPECT_EQ(bracketsOfA, 1);
    EXPECT_FALSE(sheet().format(2, 4).font.bold) << "row 2 heads no group any more";
    EXPECT_TRUE(sheet().format(3, 4).font.bold);
}

TEST(KindRows, TheSelectionIsStretchedOverTheHiddenRowsOfItsMergedRows)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    // Numbers rows 2 to 9 in the index column, so the rows to count end at 9. With 3, 4 and 7
    // hidden, five shown rows remain: 2, 5, 6, 8 and 9.
    for (int row = 2; row <= 9; ++row)
        s.setNumber(row, WholeIndexColumn, row);
    s.setRowHidden(3, 4, true); // rows 3 and 4 joined row 2
    s.setRowHidden(7, 7, true);
    const auto select = [&](int row1, int row2, int col2) {
        s.setSelection(sheet::Range{row1, 1, row2, col2});
        return &s;
    };
    struct Case {
        bool rowsInColumns;
        int row2, col2, visible, expectedEnd;
    };
    // The fourth column is the number of shown rows that the selection should cover from row 2 on:
    // four of them are 2, 5, 6 and 8, so it ends on row 8. Asking for nine finds only five and
    // leaves the selection alone, as does a count of 0.
    const Case cases[] = {
        {true, 2, sheet::MaxCols, 2, 5},  // rows 2 and 5 are the two shown rows
        {true, 2, sheet::MaxCols, 4, 8},  // 2, 5, 6, 8
        {true, 3, sheet::MaxCols, 2, 3},  // already two rows long
        {true, 2, 200, 2, 2},             // not whole rows
        {false, 2, sheet::MaxCols, 2, 2}, // rows not shown in columns
        {true, 2, sheet::MaxCols, 9, 2},  // too few rows below
        {true, 2, sheet::MaxCols, 0, 2},
    };
    for (const Case& c : cases) {
        // The selection is set anew for each case, since the call before may have stretched it.
        ReextendMinuteSelection(*select(2, c.row2, c.col2), c.rowsInColumns, c.visible);
        EXPECT_EQ(s.selection().areas.front().row2, c.expectedEnd) << c.row2 << " " << c.visible;
        EXPECT_EQ(s.selection().areas.front().row1, 2);
    }
}

TEST(LineAttributes, FontsAndMarksChangeOnlyTheirOwnPositions)
{
    const QString stored = QStringLiteral("ab FR  ZVY");
    // The fonts sit in the fifth to seventh characters and the mark in the eighth. For a font, -1
    // keeps the character, 0 blanks it and 1 writes X. Short texts are padded to ten characters,
    // and the letters around the changed position stay.
    EXPECT_EQ(WithFonts(stored, -1, 1, -1), QStringLiteral("ab FRX ZVY"));
    EXPECT_EQ(WithFonts(QStringLiteral("   SXXXY"), 0, -1, 2), QStringLiteral("   S XXY  "));
    EXPECT_EQ(WithMark(stored, HighlighterLetter(Yellow)), QStringLiteral("ab FR  YVY"));
    EXPECT_EQ(WithMark(QString(), HighlighterLetter(0)), QString(10, ' '));
    // Colours 1 to 6 each have a letter; 7 gives a blank, as 0 does above, so such a value clears
    // the mark.
    const std::pair<int, char> letters[] = {{1, 'R'}, {2, 'B'}, {3, 'Y'}, {4, 'O'}, {5, 'G'}, {6, 'P'}, {7, ' '}};
    for (const auto& [colour, letter] : letters)
        EXPECT_EQ(HighlighterLetter(colour), QLatin1Char(letter)) << colour;
}

TEST(NomenclatureLockColours, PriceStatesCalculationsAndDrivenQuantities)
{
    // Slot s in column s + 4; user slot 40 in column 60.
    ColumnMap map;
    // Gives each slot a column of its own, so an expected column points to exactly one field. Slot
    // 40 is then placed apart in column 60 to serve as the substitute price column.
    for (int slot = 0; slot <= SlotFreeDouble2; ++slot)
        map.FieldColumns[std::size_t(slot)] = qint16(slot + 4);
    map.FieldColumns[40] = 60;
    const auto col = [](int slot) { return slot + 4; };
    RowProtectionSettings settings;
    settings.ProtectedCellColor = 0xFF0000;
    settings.LockedColumnColor = 0x00FF00;
    struct Case {
        const char* attributes;
        bool locked;
        qint16 priceSubstitute;
        std::vector<std::pair<int, sheet::Color>> expected; // column, text colour
    };
    const sheet::Color none = sheet::AutoColor;
    // The fourth character selects the price state: R colours the quantity, S and T the unit
    // price. U takes the locked colour across the row, even in column 100, but only when group
    // changes are locked. V or Y in the ninth colours the price off, and a 2 in the tenth also
    // colours the quantity. With a substitute price slot, column 60 takes the colour and the
    // normal price column stays automatic.
    const Case cases[] = {
        {"          ", true, 0, {{col(SlotPricePerUnit), none}, {col(SlotQuantity), none}}},
        {"   R      ", false, 0, {{col(SlotPricePerUnit), 0}, {col(SlotQuantity), 0xFF0000}, {col(SlotPriceOff), 0}}},
        {"   S      ", false, 0, {{col(SlotPricePerUnit), 0xFF0000}, {col(SlotTimeKind), 0}}},
        {"   T      ", false, 0, {{col(SlotPricePerUnit), 0xFF0000}, {col(SlotFreeDouble2), 0}}},
        {"   W      ", true, 0, {{col(SlotQuantity), none}}},
        {"   U      ", false, 0, {{col(SlotQuantity), none}}},
        {"   U      ", true, 0, {{col(SlotQuantity), 0x00FF00}, {100, 0x00FF00}}},
        {"         1", false, 0, {{col(SlotQuantity), none}, {col(SlotPricePerUnit), none}}},
        {"        Y ",
         false,
         0,
         {{col(SlotPricePerUnit), 0xFF0000},
          {col(SlotPriceOff), 0xFF0000},
          {col(SlotTimePerUnit), 0xFF0000},
          {col(SlotQuantity), none}}},
        {"        V2", false, 0, {{col(SlotQuantity), 0xFF0000}}},
        {"        Y ", false, 40, {{col(SlotPricePerUnit), none}, {60, 0xFF0000}}},
        // shorter attributes read blank past their end
        {"", true, 0, {{col(SlotPricePerUnit), none}, {col(SlotQuantity), none}}},
        {"   R", false, 0, {{col(SlotPricePerUnit), 0}, {col(SlotQuantity), 0xFF0000}}},
        {"        V", false, 0, {{col(SlotPriceOff), 0xFF0000}, {col(SlotQuantity), none}}},
    };
    for (const Case& c : cases) {
        // A new workbook for each case keeps colours of the previous one from showing through; the
        // two settings that vary are set again as well.
        sheet::Workbook book;
        settings.GroupChangeIsLocked = c.locked;
        settings.Substitutes.PricePerUnit = c.priceSubstitute;
        PaintRowLockColours(book.sheet(1), map, settings, 1, QLatin1String(c.attributes));
        for (const auto& [column, expected] : c.expected)
            EXPECT_EQ(book.sheet(1).format(1, column).font.color, expected) << c.attributes << " column " << column;
    }
}

TEST(ScenarioColumns, NamesAreCutAtTheBlankNearestTheirMiddle)
{
    // The first name has 20 characters and blanks at 6, 11 and 16; 11 is nearest to the middle, so
    // the cut falls after base and the blank itself is dropped. A name without a blank stays whole
    // in the first part.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Option base sans mur", "Option base", "sans mur"},
        {"Toiture", "Toiture", ""},
        {"", "", ""},
        {"Variante avec isolation renforcee", "Variante avec", "isolation renforcee"},
        {"Sous-sol complet", "Sous-sol", "complet"},
    };
    for (const auto& [name, first, second] : cases)
        EXPECT_EQ(SplitScenarioName(QLatin1String(name)),
                  std::pair(QString::fromLatin1(first), QString::fromLatin1(second)))
            << name;
}

TEST(ScenarioColumns, TheSwitchesShowTheSharingAndScenarioBlocksOrCutTheSheetBack)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    // Column 4 is the pattern for the scenario columns, which take over its width and number
    // format, and column 1 is the pattern for their headings. Both are set before the first switch
    // so that the copies can be recognised.
    s.setColWidth(4, 4, 1100);
    s.setText(1, 4, QStringLiteral("Qte"));
    s.modifyFormat({1, 1, 2, 1}, [](sheet::CellFormat& f) {
        f.fill = {1, 0x123456, 0x123456};
        f.font.bold = true;
        f.font.size = 170; // 8.5 points
    });
    for (int row = 3; row <= 6; ++row)
        s.setNumber(row, 4, row);
    s.setNumberFormat({3, 4, 6, 4}, QStringLiteral("0.000"));
    ScenarioColumnSwitches switches;
    switches.ScenarioNames = {QStringLiteral("Option base sans mur"), QStringLiteral("Toiture")};

    switches.TheShareColsAreShown = true;
    ShowScenarioAndShareColumns(s, switches);
    // The shared column is 41, and the sheet ends there while the columns between stay hidden.
    EXPECT_EQ(s.colCount(), 41);
    EXPECT_FALSE(s.colHidden(41));
    EXPECT_TRUE(s.colHidden(12) && s.colHidden(40) && s.colHidden(42));
    EXPECT_EQ(s.text(1, 41), startup::Text(5028));
    EXPECT_EQ(s.text(2, 41), startup::Text(5395));
    // The cells below the heading are unlocked so that they can be typed in while the sheet is
    // protected; the heading stays locked.
    EXPECT_FALSE(s.format(4, 41).locked);
    EXPECT_TRUE(s.format(1, 41).locked);

    switches.TheSimColsAreShown = true;
    switches.TheShareColsAreShown = false;
    ShowScenarioAndShareColumns(s, switches);
    // With two names the block starts at column 42, one column for each scenario in order, and the
    // sheet reaches to column 46. The sharing column is hidden again because its switch is now
    // off.
    EXPECT_EQ(s.colCount(), 46);
    EXPECT_TRUE(s.colHidden(41));
    EXPECT_EQ(s.colWidth(43), 1100);
    EXPECT_EQ(s.format(5, 42).numberFormat, QStringLiteral("0.000"));
    EXPECT_EQ(s.text(1, 42), QStringLiteral("Option base"));
    EXPECT_EQ(s.text(2, 42), QStringLiteral("sans mur"));
    EXPECT_EQ(s.text(1, 43), QStringLiteral("Toiture"));
    EXPECT_EQ(s.format(1, 44).fill.foreground, 0x123456u);
    // The pattern heading has size 170, or 8.5 points, and the copy gets 180, which is 9 points.
    EXPECT_EQ(s.format(2, 44).font.size, 180) << "the heading font in whole points";
    EXPECT_TRUE(s.format(2, 44).font.bold);

    switches.TheSimColsAreShown = false;
    // Puts the active cell in column 12, beyond the 9 columns that remain when both switches are
    // off; it has to be moved back to column 9.
    s.setSelection(sheet::Range::cell(4, 12));
    ShowScenarioAndShareColumns(s, switches);
    EXPECT_EQ(s.colCount(), 9);
    EXPECT_EQ(s.activeCell().col, 9);
    EXPECT_TRUE(s.isProtected());
}

TEST(HighlighterMarks, TaskRowsAreFilledOverTheirFirstFourColumnsOnly)
{
    sheet::Workbook book;
    sheet::Sheet& tasks = book.sheet(1);
    // The rows are passed last first, so the call has to put them in order: 8 and 5 mark rows 5 to
    // 8.
    MarkTaskRows(tasks, 8, 5, Yellow);
    for (int row = 4; row <= 9; ++row)
        for (int col = 1; col <= 5; ++col) {
            const bool marked = row >= 5 && row <= 8 && col <= 4;
            EXPECT_EQ(tasks.format(row, col).fill.pattern, marked ? 2 : 0) << row << "," << col;
            if (marked) {
                EXPECT_EQ(tasks.format(row, col).fill.foreground, 0x0FFFFFu);
            }
        }
    // The eraser works on the given row only: row 6 loses its pattern and gets a white background,
    // while row 7 keeps its mark.
    MarkTaskRows(tasks, 6, 6, EraserMarker);
    EXPECT_EQ(tasks.format(6, 2).fill.pattern, 0);
    EXPECT_EQ(tasks.format(6, 2).fill.background, 0xFFFFFFu);
    EXPECT_EQ(tasks.format(7, 2).fill.pattern, 2);
}

TEST(HighlighterMarks, BillMarksCopyTheirTemplateAndTheEraserDeletesOnlyMarks)
{
    sheet::Workbook book;
    sheet::Sheet& bill = book.sheet(1);
    // Marks are copies of template drawings, so without AddHighlighterTemplates there is nothing
    // to copy and the outcome says so.
    EXPECT_EQ(MarkBill(bill, Blue, {1, 3, 3, 4}, {4, 2}), BillMarkOutcome::NoTemplates);
    AddHighlighterTemplates(bill);
    sheet::DrawingObject link;
    link.kind = sheet::DrawingObject::Kind::Rectangle;
    link.x1 = 0;
    link.y1 = 3;
    link.x2 = 5;
    link.y2 = 5;
    // The rectangle lies over the cell erased below but is not a mark. It is kept by id because
    // the object list grows and shrinks in the meantime.
    const int linkId = bill.addObject(link);

    ASSERT_EQ(MarkBill(bill, Blue, {1, 3, 3, 4}, {4, 2}), BillMarkOutcome::Marked);
    // Read straight away, because the next mark is added behind it and back() then means that one.
    // The colour table starts at index 0 while the markers start at 1, hence the minus one.
    const sheet::DrawingObject& blue = bill.objects().back();
    EXPECT_TRUE(blue.visible);
    EXPECT_EQ(blue.lineColor, TaskMarkColours[Blue - 1]);
    // A thin drawing is widened to 0.1 column and 0.5 row.
    ASSERT_EQ(MarkBill(bill, Green, {2, 6, 2.02, 6.1}, {4, 2}), BillMarkOutcome::Marked);
    const sheet::DrawingObject& green = bill.objects().back();
    EXPECT_DOUBLE_EQ(green.x2, 2.1);
    EXPECT_DOUBLE_EQ(green.y2, 6.5);
    // A drawing that starts left of the first column is refused with its own outcome.
    EXPECT_EQ(MarkBill(bill, Green, {-1, 6, 2, 7}, {4, 2}), BillMarkOutcome::OutsideCells);
    const std::size_t withMarks = bill.objects().size();

    // The active cell in both marks (the blue one ends in the column just left of it) erases both.
    ASSERT_EQ(MarkBill(bill, EraserMarker, {}, {4, 2}), BillMarkOutcome::Erased);
    EXPECT_EQ(bill.objects().size(), withMarks - 1) << "the green mark does not cover row 4";
    // The green mark starts at height 6, the lower edge of row 6, and lies in column 3, so this
    // cell reaches it.
    MarkBill(bill, EraserMarker, {}, {6, 3});
    EXPECT_EQ(bill.objects().size(), withMarks - 2);
    EXPECT_NE(bill.object(linkId), nullptr);
    EXPECT_EQ(MarkBill(bill, Pink, {1, 1, 2, 2}, {1, 1}), BillMarkOutcome::Marked) << "the templates stay";
}

} // namespace
