/*
 * Tests the logic behind the list of shown columns without a dialog. A DefinerWork comes from the
 * fixture's load(), FillShownColumnList turns it into rows with letters, and DropOnShownList
 * changes the order in the work. After a drop the list has to be filled again from the previous
 * rows, and the tests look at positions and formulas only after that. Kind columns, which take
 * several letters under one header, are checked for adding, removing and moving.
 */
#include "ColumnsFixture.h"

#include "estimate/columns/ShownColumnList.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

using namespace columns;

namespace {

using ShownColumnListTest = ColumnsFixture;

// Reduces the rows to one string each; a kind header takes no letter and is shown as "-", so its
// place can still be checked.
QStringList Letters(const std::vector<ShownItem>& items)
{
    QStringList letters;
    for (const ShownItem& item : items)
        letters << (item.Kind == ShownItemKind::KindHeader ? QStringLiteral("-") : item.Letter);
    return letters;
}

// Gives the row of a column, usable as source or target of a drop, or -1 when it is not listed.
// Rows of kind columns are passed over.
int IndexOfSlot(const std::vector<ShownItem>& items, int slot)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Kind == ShownItemKind::Field && items[i].Slot == slot)
            return int(i);
    return -1;
}

// With E and F exchanged, a replacement done in two passes would turn E2*F2 into E2*E2; the
// expected F2*E2 proves that each reference moves once.
TEST(RewriteFormulaLetters, MovesEveryReferenceOnceAndLeavesTheRest)
{
    const std::map<QString, QString> swapEF{{QStringLiteral("E"), QStringLiteral("F")},
                                            {QStringLiteral("F"), QStringLiteral("E")}};
    // A reference is a letter followed by row 2 alone: AE2, E25 and text in quotes stay. A
    // whole-column range D1:D65536 is shortened to D2, but this by itself does not count as a
    // change.
    const struct {
        const char* formula;
        const char* expected;
        bool changed;
    } cases[] = {
        {"E2*F2", "F2*E2", true},
        {"=E2 * F2/100", "=F2 * E2/100", true},
        {"AE2+E25+E2", "AE2+E25+F2", true},
        {"$E$2+E2", "$E$2+F2", true}, // "$E$2": the row mark is not right after the letter
        {"SUM(D1:D65536)+E2", "SUM(D2)+F2", true},
        {"SUM(D1:D65536)", "SUM(D2)", false},
        {"65536+E2", "65536+F2", true},
        {"\"E2\"&E2", "\"E2\"&F2", true},
        {"G2*2", "G2*2", false},
    };
    for (const auto& c : cases) {
        const LetterRewrite r = RewriteFormulaLetters(QString::fromUtf8(c.formula), swapEF);
        EXPECT_EQ(r.Changed, c.changed) << c.formula;
        // The text is compared only for a changed formula, so the expected value of the other
        // cases is not checked.
        if (r.Changed) {
            EXPECT_EQ(r.Formula, QString::fromUtf8(c.expected)) << c.formula;
        }
    }
}

// Five columns and two kinds are listed. Letters start at D and run on through the sub-columns:
// kind 3 takes F to I, which pushes the third column to J.
TEST_F(ShownColumnListTest, ListsTheShownColumnsWithTheirLettersAndKindColumnsWhereTheirLocationsSay)
{
    DefinerWork work = load();
    ASSERT_EQ(AddKindColumn(work.Kinds, 3), 0);
    // The location is set by hand for the first kind only; the second keeps the one it was added
    // with.
    work.Kinds.location(0) = 4; // after the column at position 2
    ASSERT_EQ(AddKindColumn(work.Kinds, 102), 1);
    const auto items = FillShownColumnList(work, 0, {});
    EXPECT_EQ(Letters(items), (QStringList{"D", "E", "-", "F", "G", "H", "I", "J", "K", "L", "-", "M", "N", "O"}));
    // Rows 2 and 10 are the two headers: two columns, header, four sub-columns and three columns
    // come before the second.
    EXPECT_EQ(items[2].Text, startup::Text(662) + QStringLiteral(" 03] Cuivre"));
    EXPECT_EQ(items[10].Text, startup::Text(683) + QStringLiteral(" 02] Électricien"));
    EXPECT_EQ(items[3].Text, QStringLiteral("  ") + startup::Text(661) + QStringLiteral(" 03") + startup::Text(725));
    EXPECT_EQ(work.Kinds.location(0), 4);
    EXPECT_EQ(work.Kinds.location(1), LocationAfterLast + 1); // the kind just added goes at the end
    EXPECT_EQ(items[0].Slot, Description);
}

// The defaults are indexed by sub-column first and kind column second, so j picks the column that
// was just added.
TEST_F(ShownColumnListTest, AKindColumnJustAddedHasItsDefaultSubColumns)
{
    DefinerWork work = load();
    const int j = AddKindColumn(work.Kinds, 105);
    EXPECT_EQ(work.Kinds.Colors[0][std::size_t(j)], 0xFFFFFFu);
    EXPECT_EQ(work.Kinds.Colors[1][std::size_t(j)], startup::ComputedColumnGrey());
    EXPECT_EQ(work.Kinds.Widths[3][std::size_t(j)], 0);
    EXPECT_EQ(work.Kinds.Formats[3][std::size_t(j)], QStringLiteral("0"));
    // Nine more kinds join 105 and fill the ten places, so the next one is refused with -1.
    for (qint16 code = 1; code < 10; ++code)
        AddKindColumn(work.Kinds, code);
    EXPECT_EQ(AddKindColumn(work.Kinds, 20), -1); // an eleventh
    RemoveKindColumn(work.Kinds, 105);
    EXPECT_EQ(FindKindColumn(work.Kinds, 105), -1);
    // Removing a kind also clears the widths at its place.
    EXPECT_EQ(work.Kinds.Widths[0][std::size_t(j)], 0);
}

// Drops are made one after the other on the same work, so the expected formulas accumulate.
TEST_F(ShownColumnListTest, DropsReorderColumnsAndFormulasFollowTheLetters)
{
    DefinerWork work = load();
    // The formula names columns by letter, so a reordering must change the letters for it to go on
    // meaning the same columns.
    work.ColumnWork[User2].ColumnFormula = QStringLiteral("E2*F2+SUM(D1:D65536)");
    work.ColumnWork[User2].FormulaOnGroups = QStringLiteral("F2");
    auto items = FillShownColumnList(work, 0, {});
    // Quantity (E) onto the item right below it: the two swap.
    ASSERT_TRUE(DropOnShownList(work, items, IndexOfSlot(items, Quantity), IndexOfSlot(items, PricePerUnit)));
    // The rows from before the drop are handed in because they still hold the old letters, against
    // which the new ones are matched to rewrite the formulas.
    items = FillShownColumnList(work, 0, items);
    EXPECT_EQ(IndexOfSlot(items, PricePerUnit), 1);
    EXPECT_EQ(IndexOfSlot(items, Quantity), 2);
    // Quantity went from E to F and the price from F to E, while D stayed and its range was only
    // shortened.
    EXPECT_EQ(work.ColumnWork[User2].ColumnFormula, QStringLiteral("F2*E2+SUM(D2)"));
    EXPECT_EQ(work.ColumnWork[User2].FormulaOnGroups, QStringLiteral("E2"));
    // User column 2 onto Description: it stands just before it.
    ASSERT_TRUE(DropOnShownList(work, items, IndexOfSlot(items, User2), IndexOfSlot(items, Description)));
    items = FillShownColumnList(work, 0, items);
    EXPECT_EQ(IndexOfSlot(items, User2), 0);
    // User2 now takes D and moves the others on by one: D becomes E, E becomes F and F becomes G.
    EXPECT_EQ(work.ColumnWork[User2].ColumnFormula, QStringLiteral("G2*F2+SUM(E2)"));
    // Description onto the last item or empty space: at the end.
    for (int target : {int(items.size()) - 1, -1}) {
        ASSERT_TRUE(DropOnShownList(work, items, IndexOfSlot(items, Description), target));
        items = FillShownColumnList(work, 0, items);
        EXPECT_EQ(IndexOfSlot(items, Description), int(items.size()) - 1) << target;
    }
}

// A kind column moves as a block by its header, and its sub-columns are no valid target.
TEST_F(ShownColumnListTest, KindColumnsFollowAndRefuseDrops)
{
    DefinerWork work = load();
    AddKindColumn(work.Kinds, 3);
    auto items = FillShownColumnList(work, 0, {});
    // Five columns fill rows 0 to 4, so the header of the only kind is row 5.
    const int header = 5;
    ASSERT_EQ(items[header].Kind, ShownItemKind::KindHeader);
    // A drop onto a kind item changes nothing.
    const DefinerWork before = work;
    EXPECT_FALSE(DropOnShownList(work, items, IndexOfSlot(items, Quantity), header + 1));
    EXPECT_EQ(work, before);
    // The kind header onto Quantity: the kind column stands just before it.
    ASSERT_TRUE(DropOnShownList(work, items, header, IndexOfSlot(items, Quantity)));
    items = FillShownColumnList(work, 0, items);
    EXPECT_EQ(items[1].Kind, ShownItemKind::KindHeader);
    // Description, the header and four sub-columns now come before Quantity, hence row 6.
    EXPECT_EQ(IndexOfSlot(items, Quantity), 6);
    // Description dragged down past the kind column: it stays after the column it followed.
    ASSERT_TRUE(DropOnShownList(work, items, IndexOfSlot(items, Description), IndexOfSlot(items, User1)));
    items = FillShownColumnList(work, 0, items);
    // The kind column had stood between Description and Quantity; with Description gone it leads
    // the list and keeps its place before Quantity.
    EXPECT_EQ(items[0].Kind, ShownItemKind::KindHeader);
    EXPECT_EQ(IndexOfSlot(items, Quantity), 5);
    EXPECT_EQ(IndexOfSlot(items, Description), 7);
}

// Starts from stored definitions that contradict the rules and checks that loading corrects the
// working copy.
TEST_F(ShownColumnListTest, LoadDropsListFormulasAndHidesStoredCompanions)
{
    auto& defs = startup::G().Estimates.ViewColumnDefs[0];
    defs[User1].ListBox = true;
    defs[User1].ColumnFormula = QStringLiteral("E2");
    // Slot 10 is stored as shown at position 9, but loading sets it back to 0, not shown.
    defs[10].PositionOfField = 9;
    defs[10].HAlign = 6;
    DefinerWork work = load(true);
    EXPECT_TRUE(work.ColumnWork[User1].ColumnFormula.isEmpty());
    EXPECT_EQ(work.ColumnWork[10].PositionOfField, 0);
    EXPECT_EQ(work.ColumnWork[35].ShownFieldName, startup::Text(1657));
    const std::vector<int> available = AvailableFieldSlots(work.ColumnWork);
    // Hidden on loading, slot 10 is still offered for adding, unlike the slots below.
    EXPECT_NE(std::find(available.begin(), available.end(), 10), available.end());
    for (int never : {0, 25, 29, 32, 33, 35, 95, Description})
        EXPECT_EQ(std::find(available.begin(), available.end(), never), available.end()) << never;
    EXPECT_EQ(available.back(), 94);
}

} // namespace
