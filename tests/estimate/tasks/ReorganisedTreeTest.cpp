/*
 * Checks how a task tree given as a list of nodes becomes new keys, positions, minute lines and
 * links in an estimate database. A node names a task by its current position and its parent by
 * index in the same list. Planning turns the list into a plan or a refusal, and applying writes
 * the plan. The tests build a small estimate, run these steps and read the WordProc and Minute
 * tables back with SQL, generally finding a task by its label, since keys and positions are what
 * changes.
 */
#include "estimate/tasks/ReorganisedTree.h"

#include "estimate/tasks/TaskKeys.h"
#include "TaskFixture.h"

#include <QMap>

#include <gtest/gtest.h>

namespace tasks {
namespace {

using test::TaskSpec;

// Root; A (1) with A.1 (2) and A.2 (3); B (4) with B.1 (5); C (6).
const std::vector<TaskSpec> ReorganisedTasks = {
    {RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1")},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("A.2")},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("B")},
    {QStringLiteral("0102010000000000"), 5, QStringLiteral("B.1")},
    {QStringLiteral("0103000000000000"), 6, QStringLiteral("C")},
};

// Gives each test a fresh estimate with the tree above, one minute line per task below the root
// and one link between tasks, so a test may change the tree freely.
class ReorganisedTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        store_.workspace = dao::DBEngine::DefaultWorkspace();
        store_.database =
            store_.workspace.OpenDatabase(test::MakeEstimate(QStringLiteral("Reorganised"), ReorganisedTasks));
        store_.database.Execute(QStringLiteral("DELETE FROM Minute"));
        for (const TaskSpec& task : ReorganisedTasks)
            if (task.position > 0)
                store_.database.Execute(EmptyMinuteLineInsert(),
                                        {task.key, 1, QStringLiteral("line of ") + task.label});
        // C copies the minute of A.2.
        store_.database.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText01 = ?, WPRBordText02 = 'LINKED' "
                                               "WHERE WPRLabel = 'C'"),
                                {ReorganisedTasks[3].key});
    }
    // label -> "position key option"
    QMap<QString, QString> records() const
    {
        // Two tasks with one label would leave a single entry here. Comparing whole maps also
        // catches a task that is missing or one too many.
        QMap<QString, QString> found;
        dao::Recordset r = store_.database.OpenRecordset(
            QStringLiteral("SELECT WPRLabel, WPRPosOnScreen, WPRIndex, WPRIsAnOption FROM WordProc"), {},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.insert(r(0).Value().toString(), QStringLiteral("%1 %2 %3")
                                                      .arg(r(1).Value().toInt())
                                                      .arg(r(2).Value().toString())
                                                      .arg(r(3).Value().toInt()));
        return found;
    }
    // Finds a task's line by the description SetUp gave it and returns the key it now stands
    // under, or an empty string when the line is gone.
    QString minuteKeyOf(const QString& label) const
    {
        dao::Recordset r =
            store_.database.OpenRecordset(QStringLiteral("SELECT TaskIndex FROM Minute WHERE Description = ?"),
                                          {QStringLiteral("line of ") + label}, dao::dbOpenSnapshot);
        return r.EOF_() ? QString() : r(0).Value().toString();
    }
    // The column name goes into the SQL text because a column cannot be a bound parameter; the
    // label is bound. Numbers come back as text, so callers compare with "1" or "3".
    QString field(const QString& label, const QString& name) const
    {
        dao::Recordset r = store_.database.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRLabel = ?").arg(name), {label}, dao::dbOpenSnapshot);
        return r.EOF_() ? QString() : r(0).Value().toString();
    }
    // Writes the plan unless it is refused, and returns it either way so that the caller can check
    // the refusal. Node positions must be those in the database at the time of the call.
    ReorganisePlan apply(const std::vector<ReorganisedNode>& nodes)
    {
        const ReorganisePlan plan = PlanReorganisedTree(store_.database, nodes);
        if (plan.refusal == ReorganiseRefusal::None)
            ApplyReorganisePlan(store_, plan);
        return plan;
    }
    TaskStore store_;
};

// Tasks change parent here as well as order. The first number of a node is the position before the
// move, the second the index of the parent in this list: {5, 2} is B.1 under the node at index 2,
// which is A. A third value of true makes the task an option.
TEST_F(ReorganisedTreeTest, MovedBranchesTakeTheKeysAndPositionsOfTheirPlacesWithMinutesAndLinks)
{
    // C first, B.1 moved under A after A.1, A.2 under B as an option.
    const std::vector<ReorganisedNode> nodes = {
        {0, -1}, {6, 0}, {1, 0}, {2, 2}, {5, 2}, {4, 0}, {3, 5, true},
    };
    ASSERT_EQ(apply(nodes).refusal, ReorganiseRefusal::None);
    // The new position is the node's index in the list, and the last used pair of the key is its
    // rank among its siblings: A.2, at index 6, is the first child of the third branch, hence
    // position 6 and key 0103 01.
    const QMap<QString, QString> expected = {
        {QString(), QStringLiteral("0 0100000000000000 0")},
        {QStringLiteral("C"), QStringLiteral("1 0101000000000000 0")},
        {QStringLiteral("A"), QStringLiteral("2 0102000000000000 0")},
        {QStringLiteral("A.1"), QStringLiteral("3 0102010000000000 0")},
        {QStringLiteral("B.1"), QStringLiteral("4 0102020000000000 0")},
        {QStringLiteral("B"), QStringLiteral("5 0103000000000000 0")},
        {QStringLiteral("A.2"), QStringLiteral("6 0103010000000000 1")},
    };
    EXPECT_EQ(records(), expected);
    for (const QString label : {"C", "A", "A.1", "B.1", "B", "A.2"})
        EXPECT_EQ(minuteKeyOf(label), field(label, QStringLiteral("WPRIndex"))) << label.toStdString();
    // C was linked to A.2 by its key, 0101020000000000, so the link has to follow A.2 to the new
    // one.
    EXPECT_EQ(field(QStringLiteral("C"), QStringLiteral("WPRBordText01")), QStringLiteral("0103010000000000"));
}

// A first moved last: A, B and C take each other's keys in a cycle, A.1 a free key, B.1 the key A.1 leaves.
TEST_F(ReorganisedTreeTest, KeysTakenInACycleOrAChainKeepTheirMinutes)
{
    // A goes from 0101 to 0103, C from 0103 to 0102 and B from 0102 to 0101, so whichever is
    // rewritten first meets a key still in use. {2, 4} and {3, 4} name A as parent, now at index
    // 4.
    const std::vector<ReorganisedNode> nodes = {
        {0, -1}, {4, 0}, {5, 1}, {6, 0}, {1, 0}, {2, 4}, {3, 4},
    };
    const QMap<QString, QString> expected = {
        {QString(), QStringLiteral("0 0100000000000000 0")},
        {QStringLiteral("B"), QStringLiteral("1 0101000000000000 0")},
        {QStringLiteral("B.1"), QStringLiteral("2 0101010000000000 0")},
        {QStringLiteral("C"), QStringLiteral("3 0102000000000000 0")},
        {QStringLiteral("A"), QStringLiteral("4 0103000000000000 0")},
        {QStringLiteral("A.1"), QStringLiteral("5 0103010000000000 0")},
        {QStringLiteral("A.2"), QStringLiteral("6 0103020000000000 0")},
    };
    ASSERT_EQ(apply(nodes).refusal, ReorganiseRefusal::None);
    EXPECT_EQ(records(), expected);
    for (const QString label : {"A", "A.1", "A.2", "B", "B.1", "C"})
        EXPECT_EQ(minuteKeyOf(label), field(label, QStringLiteral("WPRIndex"))) << label.toStdString();
    EXPECT_EQ(field(QStringLiteral("C"), QStringLiteral("WPRBordText01")), QStringLiteral("0103020000000000"));

    // Back, with A.1 and A.2 holding one key: their shared minute goes with the first of them.
    store_.database.Execute(QStringLiteral("UPDATE WordProc SET WPRIndex = '0103010000000000' WHERE WPRLabel = 'A.2'"));
    store_.database.Execute(
        QStringLiteral("UPDATE Minute SET TaskIndex = '0103010000000000', LineNumber = 2 WHERE TaskIndex = ?"),
        {QStringLiteral("0103020000000000")});
    // Positions are now those the first move wrote: 4 is A, 5 and 6 are A.1 and A.2, 1 is B, 2 is
    // B.1 and 3 is C. The list puts the first order back.
    ASSERT_EQ(apply({{0, -1}, {4, 0}, {5, 1}, {6, 1}, {1, 0}, {2, 4}, {3, 0}}).refusal, ReorganiseRefusal::None);
    EXPECT_EQ(records(), (QMap<QString, QString>{
                             {QString(), QStringLiteral("0 0100000000000000 0")},
                             {QStringLiteral("A"), QStringLiteral("1 0101000000000000 0")},
                             {QStringLiteral("A.1"), QStringLiteral("2 0101010000000000 0")},
                             {QStringLiteral("A.2"), QStringLiteral("3 0101020000000000 0")},
                             {QStringLiteral("B"), QStringLiteral("4 0102000000000000 0")},
                             {QStringLiteral("B.1"), QStringLiteral("5 0102010000000000 0")},
                             {QStringLiteral("C"), QStringLiteral("6 0103000000000000 0")},
                         }));
    // Both lines stand under A.1's new key. A.2, the later of the two in the list, has a key of
    // its own again but no line.
    EXPECT_EQ(minuteKeyOf(QStringLiteral("A.1")), QStringLiteral("0101010000000000"));
    EXPECT_EQ(minuteKeyOf(QStringLiteral("A.2")), QStringLiteral("0101010000000000"));
    EXPECT_EQ(minuteKeyOf(QStringLiteral("B.1")), QStringLiteral("0102010000000000"));
}

// Six siblings put in another order: each takes the key of its rank, whose holder moves
// away in a chain or a cycle, and both lines of each minute follow it.
TEST(ReorganisedTreeOrders, EverySiblingTakesTheKeyOfItsRankWithItsLines)
{
    // Each row lists old positions by new rank: in the first, S2 takes rank 1 and S1 rank 6. The
    // last row is a cycle of four keys between two that stay put.
    const std::vector<std::vector<int>> orders = {
        {2, 3, 4, 5, 6, 1}, // the first last: one cycle through every key
        {6, 1, 2, 3, 4, 5}, // the last first
        {6, 5, 4, 3, 2, 1}, // reversed: three swaps
        {2, 1, 4, 3, 6, 5}, // neighbours swapped
        {1, 3, 5, 2, 4, 6}, // the first and the last in place
    };
    std::vector<TaskSpec> specs = {{RootKey, 0, QString()}};
    for (int i = 1; i <= 6; ++i)
        specs.push_back({KeyAtLevel(RootKey, 2, i), i, QStringLiteral("S%1").arg(i)});
    for (const std::vector<int>& order : orders) {
        QString name = QStringLiteral("Order");
        for (const int position : order)
            name += QString::number(position);
        TaskStore store{dao::DBEngine::DefaultWorkspace(), {}};
        store.database = store.workspace.OpenDatabase(test::MakeEstimate(name, specs));
        store.database.Execute(QStringLiteral("DELETE FROM Minute"));
        for (int i = 1; i <= 6; ++i)
            for (int line = 0; line < 2; ++line)
                store.database.Execute(EmptyMinuteLineInsert(), {specs[size_t(i)].key, line, specs[size_t(i)].label});
        // The siblings all have the root, at index 0, as parent, so a node's index is also its new
        // rank.
        std::vector<ReorganisedNode> nodes = {{0, -1}};
        for (const int position : order)
            nodes.push_back({position, 0});
        const ReorganisePlan plan = PlanReorganisedTree(store.database, nodes);
        ASSERT_EQ(plan.refusal, ReorganiseRefusal::None) << name.toStdString();
        ApplyReorganisePlan(store, plan);
        for (int rank = 1; rank <= 6; ++rank) {
            const QString label = QStringLiteral("S%1").arg(order[size_t(rank - 1)]);
            const QString key = KeyAtLevel(RootKey, 2, rank);
            dao::Recordset task = store.database.OpenRecordset(
                QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc WHERE WPRLabel = ?"), {label},
                dao::dbOpenSnapshot);
            EXPECT_EQ(task(0).Value().toString(), key) << name.toStdString() << " " << label.toStdString();
            EXPECT_EQ(task(1).Value().toInt(), rank) << name.toStdString() << " " << label.toStdString();
            // The smallest and largest descriptions both equal the label only if no other task's
            // line stands under this key; the count of 2 shows that none was lost or doubled.
            dao::Recordset lines = store.database.OpenRecordset(
                QStringLiteral("SELECT count(*), min(Description), max(Description) FROM Minute WHERE TaskIndex = ?"),
                {key}, dao::dbOpenSnapshot);
            EXPECT_EQ(QStringLiteral("%1 %2 %3")
                          .arg(lines(0).Value().toInt())
                          .arg(lines(1).Value().toString(), lines(2).Value().toString()),
                      QStringLiteral("2 %1 %1").arg(label))
                << name.toStdString();
        }
        store.database.Close();
    }
}

// A relabelled leaf's line 0 takes its header (label and third lines) with its new key, its
// former description kept as its family; a leaf kept where it is takes its header too.
TEST_F(ReorganisedTreeTest, RelabelledLeavesTakeTheirHeadersWithTheirKeys)
{
    for (const int position : {2, 3, 5, 6})
        store_.database.Execute(EmptyMinuteLineInsert(),
                                {ReorganisedTasks[size_t(position)].key, 0, ReorganisedTasks[size_t(position)].label});
    // The family starts as the old label, so the part after the slash in the checks below tells
    // which task a line came from.
    store_.database.Execute(QStringLiteral("UPDATE Minute SET Familly = Description WHERE LineNumber = 0"));
    store_.database.Execute(
        QStringLiteral("UPDATE WordProc SET WPRThirdLines = 'Pose \"collée\"' WHERE WPRLabel = 'A.2'"));
    const auto lineZero = [&](const char* key) {
        dao::Recordset r = store_.database.OpenRecordset(
            QStringLiteral("SELECT Description || '/' || Familly FROM Minute WHERE TaskIndex = ? AND LineNumber = 0"),
            {QString::fromLatin1(key)}, dao::dbOpenSnapshot);
        return r.EOF_() ? QString() : r(0).Value().toString();
    };
    // The flags left false are option, marked and added, in that order.
    const auto relabelled = [](int position, int parent, const char* label) {
        return ReorganisedNode{position, parent, false, false, false, QString::fromLatin1(label)};
    };
    // A first moved last: A, B and C in a cycle of keys, the leaves of A and B numbered again.
    ASSERT_EQ(apply({{0, -1},
                     relabelled(4, 0, "A"),
                     relabelled(5, 1, "A.1"),
                     {6, 0},
                     relabelled(1, 0, "C"),
                     relabelled(2, 4, "C.1"),
                     relabelled(3, 4, "C.2")})
                  .refusal,
              ReorganiseRefusal::None);
    EXPECT_EQ(lineZero("0101010000000000"), QStringLiteral("A.1/B.1"));
    EXPECT_EQ(lineZero("0102000000000000"), QStringLiteral("C/C"));
    EXPECT_EQ(lineZero("0103010000000000"), QStringLiteral("C.1/A.1"));
    // With third lines, the header is the label, " - " and that text, whose double quotes have
    // become single ones.
    EXPECT_EQ(lineZero("0103020000000000"), QStringLiteral("C.2 - Pose 'collée'/A.2"));

    // C relabelled in its place.
    ASSERT_EQ(apply({{0, -1}, {1, 0}, {2, 1}, relabelled(3, 0, "Z"), {4, 0}, {5, 4}, {6, 4}}).refusal,
              ReorganiseRefusal::None);
    // The key is unchanged, so a new label alone is enough to rewrite the header. The next check
    // shows that a task not relabelled keeps its own.
    EXPECT_EQ(lineZero("0102000000000000"), QStringLiteral("Z/C"));
    EXPECT_EQ(lineZero("0101010000000000"), QStringLiteral("A.1/B.1"));
}

TEST_F(ReorganisedTreeTest, MarkedBranchGoesWithItsMinutesAndThePositionsCloseUp)
{
    // A is marked and its two sub-tasks are not, yet they go with it. Marked nodes still count for
    // the parent indexes: {5, 4} is B.1 under B, which is at index 4 because A's three nodes come
    // before it.
    const std::vector<ReorganisedNode> nodes = {
        {0, -1}, {1, 0, false, true}, {2, 1}, {3, 1}, {4, 0}, {5, 4, true}, {6, 0},
    };
    ASSERT_EQ(apply(nodes).refusal, ReorganiseRefusal::None);
    const QMap<QString, QString> expected = {
        {QString(), QStringLiteral("0 0100000000000000 0")},
        {QStringLiteral("B"), QStringLiteral("1 0101000000000000 0")},
        {QStringLiteral("B.1"), QStringLiteral("2 0101010000000000 1")},
        {QStringLiteral("C"), QStringLiteral("3 0102000000000000 0")},
    };
    EXPECT_EQ(records(), expected);
    for (const QString label : {"A", "A.1", "A.2"})
        EXPECT_TRUE(minuteKeyOf(label).isEmpty()) << label.toStdString();
    EXPECT_EQ(minuteKeyOf(QStringLiteral("B.1")), QStringLiteral("0101010000000000"));
}

TEST_F(ReorganisedTreeTest, OptionInsideAnOptionTaskIsWrittenThree)
{
    const std::vector<ReorganisedNode> nodes = {
        {0, -1}, {1, 0, true}, {2, 1, true}, {3, 1}, {4, 0}, {5, 4}, {6, 0},
    };
    ASSERT_EQ(apply(nodes).refusal, ReorganiseRefusal::None);
    // The value depends on the parent: an option right under the root is 1, an option under an
    // option is 3, and a plain sub-task of an option stays 0.
    EXPECT_EQ(field(QStringLiteral("A"), QStringLiteral("WPRIsAnOption")), QStringLiteral("1"));
    EXPECT_EQ(field(QStringLiteral("A.1"), QStringLiteral("WPRIsAnOption")), QStringLiteral("3"));
    EXPECT_EQ(field(QStringLiteral("A.2"), QStringLiteral("WPRIsAnOption")), QStringLiteral("0"));
}

// Added nodes: a leaf gets an empty minute, a node given sub-tasks none; a marked one is dropped.
TEST_F(ReorganisedTreeTest, AddedNodesBecomeTasksAtTheirPlaces)
{
    // An added node has no record yet, so its position is 0 like the root's; the fifth value, the
    // added flag, tells the two apart.
    const auto added = [](int parent, const char* label, bool marked = false) {
        return ReorganisedNode{0, parent, false, marked, true, QString::fromLatin1(label)};
    };
    // A.1, new A.1b, A.2 under A; new D holding B.1; B; C; new X marked.
    const std::vector<ReorganisedNode> nodes = {
        {0, -1}, {1, 0}, {2, 1}, added(1, "A.1b"), {3, 1}, added(0, "D"), {5, 5}, {4, 0}, {6, 0}, added(0, "X", true),
    };
    // Planned here and not through apply(), which does not pass the last argument, the unit given
    // to added tasks.
    const ReorganisePlan plan = PlanReorganisedTree(store_.database, nodes, QStringLiteral("u"));
    ASSERT_EQ(plan.refusal, ReorganiseRefusal::None);
    ApplyReorganisePlan(store_, plan);
    // A.1b takes the key A.2 had and A.2 moves on to the next; D does the same to B. X left no
    // record.
    const QMap<QString, QString> expected = {
        {QString(), QStringLiteral("0 0100000000000000 0")},
        {QStringLiteral("A"), QStringLiteral("1 0101000000000000 0")},
        {QStringLiteral("A.1"), QStringLiteral("2 0101010000000000 0")},
        {QStringLiteral("A.1b"), QStringLiteral("3 0101020000000000 0")},
        {QStringLiteral("A.2"), QStringLiteral("4 0101030000000000 0")},
        {QStringLiteral("D"), QStringLiteral("5 0102000000000000 0")},
        {QStringLiteral("B.1"), QStringLiteral("6 0102010000000000 0")},
        {QStringLiteral("B"), QStringLiteral("7 0103000000000000 0")},
        {QStringLiteral("C"), QStringLiteral("8 0104000000000000 0")},
    };
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(field(QStringLiteral("A.1b"), QStringLiteral("WPRUnit")), QStringLiteral("u"));
    const auto minuteLines = [&](const QString& key) {
        dao::Recordset r = store_.database.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM Minute WHERE TaskIndex = ?"), {key}, dao::dbOpenSnapshot);
        return r(0).Value().toInt();
    };
    // The empty minute of a new leaf is two lines. D has B.1 below it and gets none, and B's line,
    // which stood under this second key before, has moved on with B.
    EXPECT_EQ(minuteLines(QStringLiteral("0101020000000000")), 2);
    EXPECT_EQ(minuteLines(QStringLiteral("0102000000000000")), 0);
    EXPECT_EQ(minuteKeyOf(QStringLiteral("B.1")), QStringLiteral("0102010000000000"));
    // C's link follows A.2's new key.
    EXPECT_EQ(field(QStringLiteral("C"), QStringLiteral("WPRBordText01")), QStringLiteral("0101030000000000"));
}

TEST_F(ReorganisedTreeTest, RefusedTreesChangeNothing)
{
    const QMap<QString, QString> before = records();
    const std::vector<ReorganisedNode> chain = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
    struct Case {
        const char* name;
        std::vector<ReorganisedNode> nodes;
        ReorganiseRefusal refusal;
    };
    // The list has to name each task once, with a parent ahead of its children. In "a task twice"
    // the number of nodes is right but position 3 is missing; in "a child before its parent" the
    // node at index 1 names index 4. Marking A, B and C marks every task, because their sub-tasks
    // go with them.
    const std::vector<Case> cases = {
        {"every task marked",
         {{0, -1}, {1, 0, false, true}, {2, 1}, {3, 1}, {4, 0, false, true}, {5, 4}, {6, 0, false, true}},
         ReorganiseRefusal::EveryTaskMarked},
        {"a node missing", {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 4}}, ReorganiseRefusal::NotTheTree},
        {"a task twice", {{0, -1}, {1, 0}, {2, 1}, {2, 1}, {4, 0}, {5, 4}, {6, 0}}, ReorganiseRefusal::NotTheTree},
        {"a child before its parent",
         {{0, -1}, {2, 4}, {1, 0}, {3, 2}, {4, 0}, {5, 4}, {6, 0}},
         ReorganiseRefusal::NotTheTree},
        {"a node that is no task",
         {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 4}, {9, 0}},
         ReorganiseRefusal::NotTheTree},
    };
    // The cases share one database, which works as long as a refusal leaves it unchanged. apply()
    // does not write a refused plan, so the comparison shows that planning itself leaves the
    // records alone.
    for (const Case& c : cases) {
        EXPECT_EQ(apply(c.nodes).refusal, c.refusal) << c.name;
        EXPECT_EQ(records(), before) << c.name;
    }
    EXPECT_EQ(apply(chain).refusal, ReorganiseRefusal::None); // seven levels below the root fit
}

// Tries the last value that fits and the first that does not, for both limits. A key has sixteen
// digits, two per level, and the root takes the first two, which leaves seven levels.
TEST(ReorganisedTreeLimits, DepthAndSiblingCountAreBounded)
{
    struct Case {
        int depth;    // levels of a chain under the root
        int siblings; // first-level tasks
        ReorganiseRefusal refusal;
    };
    for (const Case c : {Case{7, 1, ReorganiseRefusal::None}, Case{8, 1, ReorganiseRefusal::TooDeep},
                         Case{1, 254, ReorganiseRefusal::None}, Case{1, 255, ReorganiseRefusal::LevelFull}}) {
        std::vector<TaskSpec> specs = {{RootKey, 0, QString()}};
        std::vector<ReorganisedNode> nodes = {{0, -1}};
        for (int i = 1; i <= c.siblings; ++i) {
            specs.push_back({KeyAtLevel(RootKey, 2, i), i, QString::number(i)});
            nodes.push_back({i, 0});
        }
        // The chain hangs under the first task, made deeper in the tree than the records allow.
        for (int d = 2; d <= c.depth; ++d) {
            const int position = int(specs.size());
            // The stored chain tasks are first-level siblings; their depth comes from the node
            // list alone. Their ranks run down from 253, for d = 2, and so stay clear of the first
            // task's rank 1.
            specs.push_back({KeyAtLevel(RootKey, 2, 255 - d), position, QStringLiteral("d%1").arg(d)});
            // nodes.size() is the index this node will get. With one sibling, d = 2 gives 2 - 1 =
            // 1, the first task, and d = 3 gives 3 - 1 = 2, the node added just before.
            nodes.push_back({position, int(nodes.size()) - (d == 2 ? c.siblings : 1)});
        }
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(
            test::MakeEstimate(QStringLiteral("Limits%1-%2").arg(c.depth).arg(c.siblings), specs));
        EXPECT_EQ(PlanReorganisedTree(db, nodes).refusal, c.refusal) << c.depth << " " << c.siblings;
        db.Close();
    }
}

} // namespace
} // namespace tasks
