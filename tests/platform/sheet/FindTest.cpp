/*
 * Checks finding and replacing text in sheet cells, and entering formulas again, on small
 * workbooks built in memory. The find and replace tests start from the same five cells and run
 * tables of cases, each pairing a search text and options with the expected outcome. Replacement
 * is then checked through recalculated values and sheet protection. The last test builds its own
 * two linked sheets, because it is about names and references that cross sheets.
 */
#include "SheetTestSupport.h"

#include "platform/sheet/Find.h"

using namespace sheet;

namespace {

// A1 "cable rouge", B1 =UPPER(A1), A2 12.5 shown "12.50", B2 "Cable", A3 =A2*2.
void FillFindSheet(Sheet& s)
{
    s.setText(1, 1, QStringLiteral("cable rouge"));
    s.setFormula(1, 2, QStringLiteral("UPPER(A1)"));
    s.setNumber(2, 1, 12.5);
    s.setNumberFormat(Range::cell(2, 1), QStringLiteral("0.00"));
    // B2 equals "cable" as a whole when case is ignored, while A1 merely contains it, so the pair
    // tells wholeCell and matchCase apart.
    s.setText(2, 2, QStringLiteral("Cable"));
    s.setFormula(3, 1, QStringLiteral("A2*2"));
}

// The four flags are positional, so their order here must stay that of the fields of FindOptions.
// A default Range sets no limit: the cases without one reach cells all over the filled block.
FindOptions Options(bool inFormulas, bool wholeCell, bool matchCase, bool byColumns, Range within = {})
{
    return FindOptions{inFormulas, wholeCell, matchCase, byColumns, within};
}

} // namespace

TEST(FindTest, FindsInFormulasOrShownTextsByRowsOrColumnsGoingRound)
{
    Workbook wb;
    FillFindSheet(wb.sheet(1));
    struct Case {
        const char* what;
        FindOptions options;
        // The search begins after this cell and comes back to it last: "cable" from A1 gives B2,
        // although A1 matches too.
        CellRef from;
        std::optional<CellRef> found;
    } cases[] = {
        {"cable", Options(true, false, false, false), {1, 1}, CellRef{2, 2}},
        {"cable", Options(false, false, false, false), {1, 1}, CellRef{1, 2}}, // shown "CABLE ROUGE"
        {"Cable", Options(true, true, true, false), {2, 2}, CellRef{2, 2}},    // itself, last
        {"cable", Options(true, true, true, false), {1, 1}, std::nullopt},
        {"12.50", Options(false, true, false, false), {1, 1}, CellRef{2, 1}},
        {"12.50", Options(true, true, false, false), {1, 1}, std::nullopt}, // typed "12.5"
        {"a2", Options(true, false, false, false), {1, 1}, CellRef{3, 1}},
        {"a", Options(true, false, false, false), {1, 1}, CellRef{1, 2}},
        {"a", Options(true, false, false, true), {1, 1}, CellRef{3, 1}},
        {"a", Options(true, false, false, false), {3, 1}, CellRef{1, 1}}, // round to the top
        {"cable", Options(false, false, false, false, Range{1, 2, 2, 2}), {2, 2}, CellRef{1, 2}},
        {"zzz", Options(true, false, false, false), {1, 1}, std::nullopt},
        {"", Options(true, false, false, false), {1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = FindNext(wb.sheet(1), QString::fromUtf8(c.what), c.from.row, c.from.col, c.options);
        EXPECT_EQ(found.has_value(), c.found.has_value()) << c.what;
        // A result present on one side only has already failed above; this guard keeps the empty
        // one from being dereferenced.
        if (found && c.found) {
            EXPECT_EQ(*found, *c.found) << c.what << " found at " << found->row << "," << found->col;
        }
    }
}

TEST(FindTest, ReplacesInFormulasAndConstantsAsTypedAndLeavesRefusedCells)
{
    // The search text is literal: "*2" changes A3 alone, with no wildcard meaning for the star. A
    // cell whose new formula is refused keeps its entry and is not counted, hence 0 for "(".
    struct Case {
        const char* what;
        const char* with;
        FindOptions options;
        int changed;
        std::vector<std::pair<CellRef, const char*>> entries; // what the cells hold after
    } cases[] = {
        {"*2", "*3", Options(true, false, false, false), 1, {{{3, 1}, "=A2*3"}}},
        {"cable", "fil", Options(true, true, false, false), 1, {{{2, 2}, "fil"}, {{1, 1}, "cable rouge"}}},
        {"CABLE", "fil", Options(true, false, true, false), 0, {{{2, 2}, "Cable"}}},
        {"cable", "fil", Options(true, false, false, false), 2, {{{1, 1}, "fil rouge"}, {{2, 2}, "fil"}}},
        {"12", "13", Options(true, false, false, false), 1, {{{2, 1}, "13.5"}}},
        {"(", "", Options(true, false, false, false), 0, {{{1, 2}, "=UPPER(A1)"}}}, // would not compile
        {"cable",
         "fil",
         Options(true, false, false, false, Range{2, 1, 3, 2}),
         1,
         {{{1, 1}, "cable rouge"}, {{2, 2}, "fil"}}},
    };
    for (const Case& c : cases) {
        // A new workbook for each case, since replacements would otherwise carry over into the
        // next one.
        Workbook wb;
        Sheet& s = wb.sheet(1);
        FillFindSheet(s);
        EXPECT_EQ(ReplaceAll(s, QString::fromUtf8(c.what), QString::fromUtf8(c.with), c.options), c.changed) << c.what;
        for (const auto& [at, entry] : c.entries)
            EXPECT_EQ(s.entryText(at.row, at.col), QString::fromUtf8(entry)) << c.what;
    }

    // values follow the replaced formula and the number typed; calculation stays automatic
    Workbook wb;
    Sheet& s = wb.sheet(1);
    FillFindSheet(s);
    ReplaceAll(s, QStringLiteral("12"), QStringLiteral("10"), Options(true, false, false, false));
    ReplaceAll(s, QStringLiteral("*2"), QStringLiteral("*3"), Options(true, false, false, false));
    // A2 went from 12.5 to 10.5 and A3 from A2*2 to A2*3, so 10.5 * 3 = 31.5.
    EXPECT_TRUE(SameValue(s.value(3, 1), Value::number(31.5)));
    EXPECT_TRUE(wb.autoRecalc());

    // a protected sheet's locked cells are left
    s.setProtected(true);
    // Ignoring case, A1 and B2 both match; no cell was unlocked, so neither changes and the count
    // is 0.
    EXPECT_EQ(ReplaceAll(s, QStringLiteral("Cable"), QStringLiteral("x"), Options(true, false, false, false)), 0);
    EXPECT_FALSE(ReplaceInCell(s, 2, 2, QStringLiteral("Cable"), QStringLiteral("x"), FindOptions{}));
}

TEST(FindTest, FormulasEnteredAgainKeepTheirTextsAndFollowTheirPrecedents)
{
    Workbook wb;
    Sheet& one = wb.sheet(1);
    Sheet& two = wb.insertSheet(2, QStringLiteral("Deux"));
    one.setNumber(1, 1, 2);
    // Taux is not defined yet at this point; the formula gets its value from the definition below.
    one.setFormula(1, 2, QStringLiteral("A1*Taux"));
    two.setFormula(1, 1, QStringLiteral("Sheet1!B1+1"));
    wb.defineName(QStringLiteral("Taux"), QStringLiteral("=10"));
    wb.setAutoRecalc(false);
    // The count covers the formulas of the given sheet, here B1 alone; the workbook overload below
    // also counts the one on Deux.
    EXPECT_EQ(ReenterFormulas(one), 1);
    EXPECT_FALSE(wb.autoRecalc());
    wb.setAutoRecalc(true);
    EXPECT_EQ(ReenterFormulas(wb), 2);
    EXPECT_EQ(one.formula(1, 2), QStringLiteral("A1*Taux"));
    EXPECT_EQ(two.formula(1, 1), QStringLiteral("Sheet1!B1+1"));
    // B1 is 2 * 10 = 20, and Deux adds 1.
    EXPECT_TRUE(SameValue(two.value(1, 1), Value::number(21)));
    // Changing the precedent after the formulas were entered again shows that their links still
    // hold, within the sheet and across to Deux.
    one.setNumber(1, 1, 3);
    EXPECT_TRUE(SameValue(one.value(1, 2), Value::number(30)));
    EXPECT_TRUE(SameValue(two.value(1, 1), Value::number(31)));
}
