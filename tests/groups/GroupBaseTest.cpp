/*
 * Checks the storage and list logic behind the groups without opening a window: numbering, copying
 * and deleting groups, the families tree, the settings and filter history files, and the rows of
 * the list. The database tests build a small base file, change it through a workspace, close it
 * and read the file again, so they see what was really stored. Failure cases provoke an error
 * after part of the work is done and check that nothing of it stays. The remaining tests work on
 * plain files or on lists in memory.
 */
#include "../articles/ArticleTestSupport.h"
#include "groups/GroupFamilies.h"
#include "groups/GroupList.h"
#include "groups/GroupSettings.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace groups;
using grouptest::AddCompositionRows;
using grouptest::CompositionOrders;
using grouptest::MakeGroupBase;

// Keeps the keys in the order given. The filter walks them beside the sorted rows, so callers list
// them in the rows' order.
GroupKeys Keys(const std::vector<const char*>& utf8)
{
    GroupKeys keys;
    for (const char* key : utf8)
        keys.append(key);
    return keys;
}

// Each test starts with its own folders. The workspace that opens the base is also the one passed
// to the functions under test: in DAO a transaction belongs to the workspace, so a base opened
// from another would not be covered by it.
class GroupBase : public testing::Test {
protected:
    void SetUp() override { articletest::SetUpArticleFolders(); }
    dao::Database OpenForWrite(const QString& path) { return workspace.OpenDatabase(path, true, false); }
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("GroupBaseTest"));
};

TEST_F(GroupBase, NewGroupNumbersFollowTheLargestFromOneThousandAndStartAt1001)
{
    const struct {
        std::vector<int> indexes;
        int expected;
    } cases[] = {{{}, 1001}, {{250}, 1000}, {{12, 250}, 1000}, {{1000}, 1001}, {{1500, 1003}, 1501}};
    // The expected number is one more than the largest, but at least 1000: 250 gives 1000, 1000
    // gives 1001, and 1500 gives 1501 whatever the order of the rows. An empty base is the
    // exception and starts at 1001.
    int n = 0;
    for (const auto& c : cases) {
        std::vector<GroupRecord> list;
        for (int index : c.indexes)
            list.push_back({QStringLiteral("G%1").arg(index), QStringLiteral("R%1").arg(index), {}, 0, index, false});
        const QString path = MakeGroupBase(2, QStringLiteral("Numbers%1.grp").arg(n++), list);
        dao::Database base = OpenForWrite(path);
        EXPECT_EQ(AddGroup(workspace, base, QStringLiteral("NOUVEAU")), c.expected);
        // After the insertion the next number has moved on by one, so the new group was really
        // stored under the number returned.
        EXPECT_EQ(NextGroupIndex(base), c.expected + 1);
        base.Close();
    }
}

TEST_F(GroupBase, DuplicationCopiesEveryRowPastGapsAndPastAThousandAndDeletionTakesTheRows)
{
    // One group numbered 1001, so the copy must get 1002, the number that the stale rows below
    // already carry.
    const QString path = MakeGroupBase(2, QStringLiteral("Dup.grp"), {{"SOURCE", "S1", "U", 10, 1001, false}});
    // Orders 1 to 1200 without 3. A copy that counted up until an order was missing would end
    // after 2, and one that read a single block of a thousand would lose the end.
    AddCompositionRows(path, 1001, 1200, 3);
    // Rows left by a deleted group of the next number are not inherited.
    AddCompositionRows(path, 1002, 2);
    dao::Database base = OpenForWrite(path);
    EXPECT_EQ(AddGroup(workspace, base, QStringLiteral("COPIE"), 1001), 1002);
    base.Close();
    // The 1199 orders of the source, each once: had the stale rows 1 and 2 stayed, they would
    // appear twice in the copy.
    std::vector<int> expected;
    for (int order = 1; order <= 1200; ++order)
        if (order != 3)
            expected.push_back(order);
    EXPECT_EQ(CompositionOrders(path, 1002), expected);
    // The source must keep its own rows; copying does not move them.
    EXPECT_EQ(CompositionOrders(path, 1001), expected);

    base = OpenForWrite(path);
    DeleteGroup(workspace, base, 1002);
    EXPECT_EQ(ReadGroups(base, NameOrder).size(), 1u);
    base.Close();
    // The composition rows go with the group, so a later group given the number 1002 finds none of
    // them.
    EXPECT_TRUE(CompositionOrders(path, 1002).empty());
}

TEST_F(GroupBase, AFailedAddLeavesTheBaseAsItWas)
{
    const QString path = MakeGroupBase(2, QStringLiteral("Fail.grp"), {{"SOURCE", "S1", "U", 10, 1001, false}});
    // A name wider than the field fails after the stale rows were deleted: nothing of it stays.
    AddCompositionRows(path, 1002, 2);
    dao::Database base = OpenForWrite(path);
    EXPECT_NE(dao::ErrorNumberOf([&] { AddGroup(workspace, base, QString(300, QLatin1Char('X')), 1001); }), 0);
    base.Close();
    // The two stale rows are there again, which shows that their deletion was undone together with
    // the failed insertion.
    EXPECT_EQ(CompositionOrders(path, 1002), (std::vector<int>{1, 2}));
}

TEST_F(GroupBase, FamiliesNestByReferencePrefixAndGroupsNeverHoldChildren)
{
    // EL1 begins with both E and EL and belongs under the longer one. The reference el10 also
    // begins with EL1 if case is ignored, but EL1 is a group, so el10 goes under the family EL
    // beside it.
    const QString path = MakeGroupBase(2, QStringLiteral("Tree.grp"),
                                       {{"PRISE", "E1", "U", 0, 1001, false},
                                        {"POINT LUMINEUX", "EL1", "U", 0, 1002, false},
                                        {"DOUBLE ALLUMAGE", "el10", "U", 0, 1003, false},
                                        {"MOTEUR", "EM", "U", 0, 1004, false}},
                                       {{"E", "ELECTRICITE"}, {"EL", "ECLAIRAGE"}, {"P", "PLOMBERIE"}});
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
    const articles::FamiliesTree tree = BuildGroupFamiliesTree(base);
    base.Close();
    ASSERT_EQ(tree.nodes.size(), 7u);
    // Each node is written with its parent's text, so one comparison covers order, texts and
    // nesting, and a failure prints the whole tree. A parent of -1 marks a root.
    QStringList shape;
    for (const articles::FamilyNode& node : tree.nodes)
        shape << node.text + QStringLiteral(" < ") +
                     (node.parent < 0 ? QStringLiteral("root") : tree.nodes[std::size_t(node.parent)].text);
    EXPECT_EQ(shape,
              QStringList({"[E] Electricite < root", "[E1] Prise < [E] Electricite", "[EL] Eclairage < [E] Electricite",
                           "[EL1] Point Lumineux < [EL] Eclairage", "[el10] Double Allumage < [EL] Eclairage",
                           "[EM] Moteur < [E] Electricite", "[P] Plomberie < root"}));
    // Keys count from 1 while the nodes count from 0.
    EXPECT_EQ(tree.nodes[0].key, "A00001");
    // Groups are leaves and families are not, even though both stand in one list ordered by
    // reference.
    EXPECT_TRUE(tree.nodes[3].leaf);
    EXPECT_FALSE(tree.nodes[2].leaf);
    // Takes a node's text apart again into reference and name; empty brackets give just the name.
    EXPECT_EQ(SplitNodeText(QStringLiteral("[EL1] Point Lumineux")).reference, "EL1");
    EXPECT_EQ(SplitNodeText(QStringLiteral("[] Sans code")).name, "Sans code");
}

// Rows stored out of reference order each keep their own name, whether their row ids
// follow each other or a deleted row left a gap.
TEST_F(GroupBase, EachNodeOfTheTreeTakesTheNameOfItsOwnRow)
{
    // File names differ by turn, Order0 and Order1, and the trace tells which of the two failed.
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap);
        const QString path = MakeGroupBase(2, QStringLiteral("Order%1.grp").arg(gap),
                                           {{"ZÉRO", "Ç3", "U", 0, 1001, false},
                                            {"PERDU", "B0", "U", 0, 1002, false},
                                            {"UN", "A1", "U", 0, 1003, false},
                                            {"DEUX", "B2", "U", 0, 1004, false}},
                                           {{"B", "BÂTI"}, {"A", "ALPHA"}});
        if (gap) {
            dao::Database base = OpenForWrite(path);
            // B0 is the second of four rows, so the rows left no longer have consecutive ids.
            // Names matched by counting rows, not by each row's own id, would shift from here on.
            base.Execute(QStringLiteral("DELETE FROM Groups WHERE GroupReference = 'B0'"));
            base.Close();
        }
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
        const articles::FamiliesTree tree = BuildGroupFamiliesTree(base);
        base.Close();
        QStringList texts;
        for (const articles::FamilyNode& node : tree.nodes)
            texts << node.text;
        // Both lists are in reference order, which is not the order of insertion: the first row
        // stored, Ç3, comes last, so pairing names by position would show at once.
        EXPECT_EQ(texts,
                  gap ? QStringList({"[A] Alpha", "[A1] Un", "[B] Bâti", "[B2] Deux", "[Ç3] Zéro"})
                      : QStringList({"[A] Alpha", "[A1] Un", "[B] Bâti", "[B0] Perdu", "[B2] Deux", "[Ç3] Zéro"}));
    }
}

TEST(GroupFamiliesTree, NodeKeysPassFiveDigitsAndTextsTakeTheTrimmedCodeAndProperCaseLabel)
{
    articles::FamiliesTree tree;
    articles::FamilyNodePlacer placer(tree);
    placer.add(QStringLiteral("  el "), QStringLiteral("éclairage  EXTÉRIEUR"));
    // 100000 leaves after the one family make 100001 nodes, enough for the keys to grow from five
    // digits to six.
    for (int n = 2; n <= 100001; ++n)
        placer.add(QStringLiteral("EL%1").arg(n), QString(), true);
    ASSERT_EQ(tree.nodes.size(), 100001u);
    EXPECT_EQ(tree.nodes[0].text, QStringLiteral("[el] Éclairage  Extérieur"));
    EXPECT_EQ(tree.nodes[1].text, QStringLiteral("[EL2] "));
    // The prefix match ignores case and the blanks around the family's code: EL2 lands under the
    // code typed as "  el ".
    EXPECT_EQ(tree.nodes[1].parent, 0);
    // A key is A and the node's position plus one, filled with zeros to five digits: position 8
    // gives A00009 and 99998 gives A99999. Position 99999 gives A100000, longer but not cut, so
    // keys stay unique.
    const std::pair<std::size_t, const char*> keys[] = {{0, "A00001"},     {8, "A00009"},      {9, "A00010"},
                                                        {99998, "A99999"}, {99999, "A100000"}, {100000, "A100001"}};
    for (const auto& [node, key] : keys)
        EXPECT_EQ(tree.nodes[node].key, QLatin1String(key)) << node;
}

TEST_F(GroupBase, FamiliesAreReplacedWholeOrNotAtAll)
{
    const QString path = MakeGroupBase(2, QStringLiteral("Fam.grp"), {}, {{"E", "ELEC"}});
    dao::Database base = OpenForWrite(path);
    // The new list replaces the old one: two families are left, not three, and E is gone.
    SaveFamilies(workspace, base, {{"P", "PLOMBERIE"}, {"PL", "LAVABOS"}});
    EXPECT_EQ(ReadFamilies(base).size(), 2u);
    // A code wider than the field fails: the families saved before stay.
    EXPECT_NE(dao::ErrorNumberOf([&] { SaveFamilies(workspace, base, {{"Z", "A"}, {QString(40, 'X'), "B"}}); }), 0);
    // Z had a valid code and came before the one that failed, yet it must not be found here: the
    // old families return and nothing of the new list stays.
    const std::vector<Family> kept = ReadFamilies(base);
    base.Close();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].code, "P");
}

TEST(GroupSettingsFile, ReadsBoundsAndDefaults)
{
    articletest::SetUpArticleFolders();
    // The path takes the base's file name without folder or extension and a two-digit number, so 3
    // is written as 03.
    const QString path = GroupSettingsPath(QStringLiteral("/x/Groupes Elec.GRP"), 3);
    EXPECT_TRUE(path.endsWith(QStringLiteral("Groupes Elec - 03.stg")));
    const struct {
        QByteArray content;
        int order, mode, width, splitter;
        bool option4;
    } cases[] = {
        {"", 0, BrowseMode, MinimumWidth, DefaultSplitter, false},
        // Edit mode comes back as browse; a small window and splitter are raised.
        {" 1\r\n 100\r\n 100\r\n 1\r\n-1\r\n0\r\n0\r\n0\r\n 8000\r\n 5000\r\n 300\r\n-1\r\n", 1, BrowseMode,
         MinimumWidth, 500, true},
        // Single pick stays; its splitter is kept as it is; an 11-line file leaves the fourth box unticked.
        {" 2\r\n 100\r\n 100\r\n 2\r\n0\r\n-1\r\n0\r\n0\r\n 14000\r\n 8000\r\n 300\r\n", 2, SinglePickMode, 14000, 300,
         false},
        {" 7\r\n-5\r\n", 0, BrowseMode, MinimumWidth, DefaultSplitter, false},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(path, c.content);
        // The two numbers are the screen's width and height, against which the window's place is
        // bounded.
        const GroupWindowSettings s = ReadGroupSettings(path, 20000, 15000);
        EXPECT_EQ(s.listOrder, c.order) << c.content.constData();
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.splitter, c.splitter);
        EXPECT_EQ(s.options[3], c.option4);
        EXPECT_GE(s.top, 0);
    }
    GroupWindowSettings written;
    written.listOrder = 1;
    written.top = 30000; // beyond the screen: pulled back 1000 inside it
    written.options = {true, false, true, false};
    ASSERT_TRUE(WriteGroupSettings(path, written));
    const GroupWindowSettings back = ReadGroupSettings(path, 20000, 15000);
    // 15000 high less 1000 gives 14000. The file keeps what was written; the bound is applied on
    // reading.
    EXPECT_EQ(back.top, 14000);
    EXPECT_EQ(back.options, written.options);
}

TEST(GroupFilterHistory, DatedCopiesShareOneFileAndPatternsAreNotRepeated)
{
    // A date in brackets at the end of the name is left out of the path, so the dated copies of a
    // base find the same history, while the number after the name keeps histories apart.
    articletest::SetUpArticleFolders();
    EXPECT_TRUE(
        FilterHistoryPath(QStringLiteral("/b/Tarifs [0605].GRP"), 9).endsWith(QStringLiteral("/Tarifs - 09.FLG")));
    EXPECT_EQ(FilterHistoryPath(QStringLiteral("/b/Tarifs.GRP"), 9),
              FilterHistoryPath(QStringLiteral("/b/Tarifs [0605].GRP"), 9));
    EXPECT_NE(FilterHistoryPath(QStringLiteral("/b/Tarifs.GRP"), 9),
              FilterHistoryPath(QStringLiteral("/b/Tarifs.GRP"), 8));

    const QString path = FilterHistoryPath(QStringLiteral("/b/Tarifs.GRP"), 9);
    // The first line stands for no filter and is not a pattern, so reading begins with P1*. Of the
    // thirty patterns, only the first FilterHistorySize are taken.
    QByteArray thirty = "(aucun filtre)\r\n";
    for (int i = 1; i <= 30; ++i)
        thirty += QByteArray("P") + QByteArray::number(i) + "*\r\n";
    testsupport::WriteFile(path, thirty);
    const QStringList read = ReadFilterHistory(path, startup::Text(6346));
    ASSERT_EQ(read.size(), FilterHistorySize);
    EXPECT_EQ(read.first(), "P1*");

    // The result tells whether the pattern was added. " el* " matches EL* once trimmed and with
    // case ignored, so it is not, and the empty entry is dropped. Both lists read back last entry
    // first, with the added CH* at the end.
    EXPECT_FALSE(WriteFilterHistory(path, {"EL*", "", "PL*"}, QStringLiteral(" el* ")));
    EXPECT_EQ(ReadFilterHistory(path, startup::Text(6346)), QStringList({"PL*", "EL*"}));
    EXPECT_TRUE(WriteFilterHistory(path, {"PL*", "EL*"}, QStringLiteral("CH*")));
    EXPECT_EQ(ReadFilterHistory(path, startup::Text(6346)), QStringList({"EL*", "PL*", "CH*"}));
}

// The filter walks the list and the keys side by side: a key shows one row of its text
// whatever the case, accents and outer blanks, and keys past the list's rows still count.
TEST(GroupListRows, FilterShowsOneRowForEachKeyAndCountsEveryKey)
{
    // The rows are already in name order, which the walk relies on. PRISE appears twice to show
    // how repeated names are handled, and TABLEAU has a trailing blank.
    GroupList list;
    list.setGroups({{"CABLE", "C1", {}, 0, 1, false},
                    {"éclairage", "E1", {}, 0, 2, false},
                    {"PRISE", "P1", {}, 0, 3, false},
                    {"PRISE", "P2", {}, 0, 4, false},
                    {"TABLEAU ", "T1", {}, 0, 5, false}},
                   NameOrder);
    const struct {
        std::vector<const char*> keys;
        const char* shown; // one digit a row
    } cases[] = {
        {{"ÉCLAIRAGE", "PRISE "}, "01100"},
        {{"A", "CABLE", "prise", "Prise", "tableau", "ZZ", "ZZZ"}, "10111"},
        {{"B", "D", "PRISES"}, "00000"},
        {{}, "00000"},
    };
    for (const auto& c : cases) {
        // In the first case the single PRISE key shows only the first of the two rows. In the
        // second, prise and Prise take one row each, and A, ZZ and ZZZ match nothing.
        const GroupKeys keys = Keys(c.keys);
        // The result is the number of keys and not of rows shown: the second case has seven keys
        // but shows four rows.
        EXPECT_EQ(list.filter(keys), int(c.keys.size())) << c.shown;
        QString shown;
        for (int i = 0; i < list.count(); ++i)
            shown += list.row(i).hidden ? u'0' : u'1';
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
}

TEST(GroupListRows, SearchLandsOnVisibleRowsAndQuantitiesAreTyped)
{
    GroupList list;
    list.setGroups({{"CABLE", "C1", {}, 0, 1, false},
                    {"ECLAIRAGE", "E1", {}, 0, 2, false},
                    {"PRISE", "P1", {}, 0, 3, false},
                    {"TABLEAU", "T1", {}, 0, 4, false}},
                   NameOrder);
    const struct {
        const char* text;
        int row;
    } searches[] = {{"", 0}, {"A", 0}, {"ec", 1}, {"PRISES", 3}, {"ZZZ", 3}};
    // The search lands on the first row whose name is not before the text, or on the last row if
    // there is none. PRISES comes after PRISE and so lands on TABLEAU, row 3; ZZZ is past
    // everything and lands there too.
    for (const auto& s : searches)
        EXPECT_EQ(list.searchRow(QString::fromLatin1(s.text)), s.row) << s.text;
    // Hides rows 1 and 3. E would land on ECLAIRAGE, but that is hidden, so the search goes on to
    // PRISE, and ZZZ stops at the last visible row.
    EXPECT_EQ(list.filter(Keys({"CABLE", "PRISE"})), 2);
    EXPECT_EQ(list.searchRow(QStringLiteral("E")), 2); // only visible rows
    EXPECT_EQ(list.searchRow(QStringLiteral("ZZZ")), 2);
    list.clearFilter();

    // Characters are appended one at a time. The decimal separator is passed in, and a second one
    // is ignored, so 1 2 , , 5 gives 12,5.
    list.typeQuantity(1, u'1', QStringLiteral(","));
    list.typeQuantity(1, u'2', QStringLiteral(","));
    list.typeQuantity(1, u',', QStringLiteral(","));
    list.typeQuantity(1, u',', QStringLiteral(","));
    list.typeQuantity(1, u'5', QStringLiteral(","));
    EXPECT_EQ(list.row(1).quantity, "12,5");
    list.typeQuantity(2, u'5', QStringLiteral(","));
    EXPECT_EQ(list.row(2).quantity, "5");
    // With the 5 already there, twelve more digits would make thirteen; typing past QuantityWidth
    // must leave the text as it is.
    for (int i = 0; i < 12; ++i)
        list.typeQuantity(2, u'9', QStringLiteral(","));
    EXPECT_EQ(list.row(2).quantity.size(), QuantityWidth);
    // Marking a row that has no quantity gives it 1.
    list.toggleMark(0);
    EXPECT_EQ(list.row(0).quantity, "1");
    // Typing a quantity marks the row as well. The rows were marked in the order 1, 2, 0 and come
    // back reversed; typing more into row 2 did not change its place.
    EXPECT_EQ(list.markedRowsLatestFirst(), (std::vector<int>{0, 2, 1}));
    list.toggleMark(0);
    EXPECT_EQ(list.markedCount(), 2);
    list.clearMarks();
    EXPECT_EQ(list.markedCount(), 0);
}

} // namespace
