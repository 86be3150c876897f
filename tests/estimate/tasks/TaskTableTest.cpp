/*
 * Exercises the repair of an estimate's task table and the tree filled from it. The fixture writes
 * an estimate from a list of specs, opens its recordsets and runs CheckTaskTable; the tests then
 * read the table back as key@position strings. A message box that a repair raises is queued on the
 * scripted UI beforehand, so the expectation has to precede the check. The tree tests go on from
 * there: they add nodes by hand or fill them from a recordset, then look at image numbers, keys
 * and item roles in a QTreeWidget.
 */
#include "estimate/tasks/TaskTable.h"

#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "TaskFixture.h"

#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tasks {
namespace {

using test::TaskSpec;

// Key and position of every record in screen order.
QStringList Table(TaskRecordsets& records)
{
    QStringList rows;
    dao::Recordset& t = records.TaskRecordset;
    // The walk follows the current index, so it must be set before MoveFirst for the rows to come
    // in screen order.
    t.setIndex(QStringLiteral("ScreenIndex"));
    for (t.MoveFirst(); !t.EOF_(); t.MoveNext())
        rows << t("WPRIndex").Value().toString() + QLatin1Char('@') + t("WPRPosOnScreen").Value().toString();
    return rows;
}

class TaskTableTest : public testing::Test {
protected:
    // Returns the report of CheckTaskTable while records_ stays open on the repaired table, so a
    // test can read the rows afterwards. With kb left at 0 the size warning cannot arise, as its
    // limit starts at 30,000.
    TaskTableCheck check(const std::vector<TaskSpec>& specs, qint64 kb = 0)
    {
        records_.open(workspace_, test::MakeEstimate(QStringLiteral("Check"), specs));
        return CheckTaskTable(records_, kb);
    }
    dao::Workspace workspace_ = dao::DBEngine::DefaultWorkspace();
    TaskRecordsets records_;
};

TEST_F(TaskTableTest, LoneRootGetsAFirstTaskWithItsValues)
{
    // The values of a root that stands alone move down to the new first task: label R, quantity 3
    // and the row format turn up on the second record, while the root is left with an empty label,
    // quantity 1 and the default format.
    const TaskTableCheck c = check({{RootKey, 0, QStringLiteral("R"), 3, 7, 0, QStringLiteral(" 1|~|x|~|")}});
    EXPECT_TRUE(c.firstTaskCreated);
    EXPECT_EQ(c.rootKey, RootKey);
    EXPECT_EQ(Table(records_), QStringList({RootKey + "@0", FirstTaskKey + "@1"}));
    dao::Recordset& t = records_.TaskRecordset;
    t.MoveFirst();
    EXPECT_EQ(t("WPRLabel").Value().toString(), QString());
    EXPECT_EQ(t("WPRQuantity").Value().toDouble(), 1);
    // ReadRowFormatString gives the text padded with spaces to 128 characters, so the default is
    // padded likewise before comparing; the task's own format is trimmed below instead.
    EXPECT_EQ(ReadRowFormatString(t), DefaultRowFormatString.leftJustified(128, QLatin1Char(' ')));
    t.MoveNext();
    EXPECT_EQ(t("WPRLabel").Value().toString(), QStringLiteral("R"));
    EXPECT_EQ(t("WPRQuantity").Value().toDouble(), 3);
    EXPECT_EQ(ReadRowFormatString(t).trimmed(), QStringLiteral("1|~|x|~|"));
}

TEST_F(TaskTableTest, EmptyTableGetsARootAndAFirstTask)
{
    // Not even a root record exists here, so both rows come from the check itself.
    const TaskTableCheck c = check({});
    EXPECT_TRUE(c.firstTaskCreated);
    EXPECT_EQ(Table(records_), QStringList({RootKey + "@0", FirstTaskKey + "@1"}));
}

TEST_F(TaskTableTest, RepairsAskOnceThenGoOn)
{
    // A gap at level 3, a key of another root, a buffer copy, three duplicates and a position gap.
    testsupport::Ui().expectBox(startup::Text(6553), ui::vbOK);
    // Several kinds of fault, yet a single box is queued: after OK to the first question the other
    // repairs go on unasked. 0101000100000000 closes its gap and becomes 0101000000000000, the
    // three 0102 records shrink to one, and the 0201 and FF01 records go, which leaves positions 0
    // to 2.
    const TaskTableCheck c = check({{RootKey, 0, QString()},
                                    {QStringLiteral("0101000100000000"), 1, QStringLiteral("GAP")},
                                    {QStringLiteral("0102000000000000"), 3, QStringLiteral("D")},
                                    {QStringLiteral("0102000000000000"), 4, QStringLiteral("D")},
                                    {QStringLiteral("0102000000000000"), 5, QStringLiteral("D")},
                                    {QStringLiteral("0201000000000000"), 6, QStringLiteral("OTHER")},
                                    {QStringLiteral("FF01000000000000"), 20001, QStringLiteral("COPY")}});
    EXPECT_TRUE(c.positionsRenumbered);
    // Tasks remain below the root after the repairs, so none has to be created.
    EXPECT_FALSE(c.firstTaskCreated);
    EXPECT_EQ(Table(records_), QStringList({RootKey + "@0", QStringLiteral("0101000000000000@1"),
                                            QStringLiteral("0102000000000000@2")}));
    dao::Recordset& t = records_.TaskRecordset;
    for (t.MoveFirst(); !t.EOF_(); t.MoveNext()) {
        // The surviving records, root included, come out marked as wrong and with their
        // WPRPRDataFromMinute value at zero.
        EXPECT_NE(t("WPRDataIsWrong").Value().toInt(), 0);
        EXPECT_EQ(t("WPRPRDataFromMinute").Value().toDouble(), 0);
    }
}

// A sound table is left unread; each single fault among sound tasks is still found and repaired.
TEST_F(TaskTableTest, EachSingleFaultIsRepaired)
{
    // The key of B holds a letter, so that 010a can repeat it in another case. It also sorts after
    // 0103 although B stands before C on screen, so a table listed by key instead of position
    // would not match.
    const QString root = RootKey + "@0", a = QStringLiteral("0101000000000000"), b = QStringLiteral("010A000000000000");
    const QString c = QStringLiteral("0103000000000000");
    struct Case {
        const char* name;
        TaskSpec fault;
        int question; // 0: none asked
        // Expected rows in the form Table gives, key@position.
        QStringList after;
    };
    // Each fault is the fourth record, after a sound root, A and B. Renumbering follows the
    // existing screen order: C at -1 comes out at 0, ahead of even the root, which moves to 1.
    // When B and C share position 2, C keeps it and B moves to 3.
    const Case cases[] = {
        {"none", {c, 3, "C"}, 0, {root, a + "@1", b + "@2", c + "@3"}},
        {"gap", {QStringLiteral("0103000001000000"), 3, "C"}, 6553, {root, a + "@1", b + "@2", c + "@3"}},
        {"gap in the last pair",
         {QStringLiteral("0103000000000001"), 3, "C"},
         6553,
         {root, a + "@1", b + "@2", c + "@3"}},
        {"duplicate in another case", {QStringLiteral("010a000000000000"), 3, "C"}, 6554, {root, a + "@1", b + "@2"}},
        {"key of another root", {QStringLiteral("0201000000000000"), 3, "C"}, 6556, {root, a + "@1", b + "@2"}},
        {"position gap", {c, 5, "C"}, 6555, {root, a + "@1", b + "@2", c + "@3"}},
        {"position twice", {c, 2, "C"}, 6555, {root, a + "@1", c + "@2", b + "@3"}},
        {"position below zero", {c, -1, "C"}, 6555, {c + "@0", RootKey + "@1", a + "@2", b + "@3"}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // The same recordsets serve all the cases, so those of the previous estimate are closed
        // before the next one is opened. On the first pass nothing has been opened yet.
        records_.CloseWPRForQuit();
        if (one.question)
            testsupport::Ui().expectBox(startup::Text(one.question), ui::vbOK);
        const std::vector<TaskSpec> specs = {{RootKey, 0, QString()}, {a, 1, "A"}, {b, 2, "B"}, one.fault};
        records_.open(workspace_, test::MakeEstimate(QString::fromLatin1(one.name), specs));
        const TaskTableCheck result = CheckTaskTable(records_, 0);
        // Only the question about positions goes with renumbering. A dropped duplicate or foreign
        // key was last at 3, so the rest still run from 0 to 2 without a gap.
        EXPECT_EQ(result.positionsRenumbered, one.question == 6555);
        EXPECT_EQ(Table(records_), one.after);
    }
}

TEST_F(TaskTableTest, CancelStopsTheOpeningAndKeepsEarlierRepairs)
{
    testsupport::Ui().expectBox(startup::Text(6556), ui::vbCancel);
    // The key of another root is the only fault, so refusing its repair leaves all three records
    // in place, the foreign one included.
    EXPECT_THROW(check({{RootKey, 0, QString()},
                        {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
                        {QStringLiteral("0201000000000000"), 2, QStringLiteral("B")}}),
                 RepairRefused);
    EXPECT_EQ(Table(records_).size(), 3);
}

// Builds a root and count - 1 sound tasks directly under it, at positions 1, 2, 3 and so on. The
// second key pair is the position in two hexadecimal digits, so count must not exceed 256: a third
// digit would make the key longer than 16 characters.
std::vector<TaskSpec> FlatTasks(int count)
{
    std::vector<TaskSpec> specs{{RootKey, 0, QString()}};
    for (int i = 1; i < count; ++i) {
        const QString pair = QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        specs.push_back({QStringLiteral("01") + pair + QString(12, QLatin1Char('0')), i, QString()});
    }
    return specs;
}

TEST_F(TaskTableTest, SizeWarningAboveThirtyThousandPlusTwoHundredPerRecord)
{
    testsupport::Ui().expectBox(startup::Text(3961), ui::vbOK);
    check(FlatTasks(40), 40000); // 30,000 + 8,000 < 40,000
    // Sound tasks: kept as they are.
    const QStringList rows = Table(records_);
    // The 40 records include the root, so the last task is number 39, hexadecimal 27, hence key
    // 0127.
    ASSERT_EQ(rows.size(), 40);
    EXPECT_EQ(rows[1], FirstTaskKey + "@1");
    EXPECT_EQ(rows[39], QStringLiteral("0127000000000000@39"));
}

TEST_F(TaskTableTest, NoSizeWarningAtTheLimit)
{
    check(FlatTasks(50), 40000); // 30,000 + 10,000 is not exceeded
}

TEST(TaskTreeTest, ImagesDepthAndStops)
{
    // Parents are added before their children. The image depends on the last argument and on the
    // parent: a plain task under the root gets 1, an option of kind 1 gets 7, one of kind 3 gets
    // 11, and a plain task under that option has 13 as its selected image.
    TaskTree tree;
    tree.add(0, RootKey, QString(), 0);
    tree.add(1, QStringLiteral("0101000000000000"), QString(), 0);
    tree.add(2, QStringLiteral("0101010000000000"), QString(), 1); // option under a plain task
    tree.add(3, QStringLiteral("0102000000000000"), QString(), 3);
    tree.add(4, QStringLiteral("0102010000000000"), QString(), 0); // plain task under an option
    EXPECT_EQ(tree.node(1)->image, 1);
    EXPECT_EQ(tree.node(1)->selectedImage, 2);
    EXPECT_EQ(tree.node(2)->image, 7);
    EXPECT_EQ(tree.node(3)->image, 11);
    EXPECT_EQ(tree.node(3)->expandedImage, 12);
    EXPECT_EQ(tree.node(4)->selectedImage, 13);
    // Nodes are numbered parent first, so a subtree is an unbroken run of indexes and its end is
    // enough to delimit it; the root's run ends at 4.
    EXPECT_EQ(tree.lastDescendant(0), 4);
    EXPECT_TRUE(tree.hasChildren(1));
    EXPECT_FALSE(tree.hasChildren(2));
    // The parent of this key, 0102010100000000, was never added; the nearest ancestor in the tree
    // is two levels up.
    EXPECT_THROW(tree.add(5, QStringLiteral("0102010101000000"), QString(), 0), TreeFillError);
    try {
        TaskTree orphan;
        orphan.add(0, QStringLiteral("0101000000000000"), QString(), 0);
    } catch (const TreeFillError& error) {
        EXPECT_EQ(error.number(), 32001);
    }
}

TEST(TaskTreeTest, FillStopsAtBufferPositionsAndShowsKeys)
{
    TaskRecordsets records;
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    records.open(workspace, test::MakeEstimate(QStringLiteral("Tree"),
                                               {{RootKey, 0, QStringLiteral("R")},
                                                {FirstTaskKey, 1, QStringLiteral("A")},
                                                {QStringLiteral("FF01000000000000"), 20001, QStringLiteral("C")}}));
    records.assign();
    const TaskTree tree = FillTaskTree(records.TaskRecordset);
    // The record at position 20001 ends the fill, so only two of the three become nodes.
    EXPECT_EQ(tree.count(), 2);
    QTreeWidget view;
    ShowTaskTree(view, tree, true);
    ASSERT_NE(FindTreeItem(view, 1), nullptr);
    // The shown key is the node's index followed by A, not the record's 16-digit key.
    EXPECT_EQ(FindTreeItem(view, 1)->data(0, Qt::UserRole).toString(), QStringLiteral("1A"));
    EXPECT_EQ(FindTreeItem(view, 1)->parent(), FindTreeItem(view, 0));
    // The note loses its outer blanks, while the carriage return and the line feed each turn into
    // a space, hence the two spaces between the words.
    EXPECT_EQ(AnnotatedText(QStringLiteral("A"), QStringLiteral(" one\r\ntwo ")), QStringLiteral("A [one  two] "));
}

// The items keep their node roles as any item would: read back, changed with the
// view told once per real change, beside the item's other roles.
TEST(TaskTreeTest, ShownItemsKeepTheirRolesAndSignalChanges)
{
    TaskTree tree;
    tree.add(0, RootKey, QStringLiteral("R"), 0);
    tree.add(1, FirstTaskKey, QStringLiteral("A"), 0);
    tree.add(2, QStringLiteral("0101010000000000"), QStringLiteral("B"), 1);
    QTreeWidget view;
    // The returned items are indexed like the tree's nodes. With true the branches are shown open,
    // so item 1 displays its expanded image; with false, further down, only the root is opened.
    const std::vector<QTreeWidgetItem*> items = ShowTaskTree(view, tree, true);
    ASSERT_EQ(items.size(), size_t(3));
    QTreeWidgetItem* option = items[2];
    EXPECT_EQ(option->text(0), QStringLiteral("B"));
    EXPECT_EQ(option->data(0, NodeKeyRole).toString(), QStringLiteral("2A"));
    EXPECT_EQ(option->data(0, ImageRole).toInt(), 7);
    EXPECT_EQ(option->data(0, ShownImageRole).toInt(), 7);
    EXPECT_FALSE(option->icon(0).isNull());
    EXPECT_EQ(items[1]->data(0, ShownImageRole).toInt(), items[1]->data(0, ExpandedImageRole).toInt());
    // The node roles belong to column 0; another column yields an invalid value.
    EXPECT_FALSE(option->data(1, ImageRole).isValid());

    QTreeWidget topOpened;
    const std::vector<QTreeWidgetItem*> closed = ShowTaskTree(topOpened, tree, false);
    EXPECT_EQ(closed[0]->data(0, ShownImageRole).toInt(), 2); // the root, opened
    EXPECT_EQ(closed[1]->data(0, ShownImageRole).toInt(), 1); // a closed branch
    EXPECT_EQ(closed[2]->data(0, ShownImageRole).toInt(), 7);

    // Attached after the tree is shown, so the count covers only the changes made below.
    QSignalSpy changes(&view, &QTreeWidget::itemChanged);
    option->setData(0, SelectedImageRole, 7); // as it is
    EXPECT_EQ(changes.count(), 0);
    option->setData(0, SelectedImageRole, 13);
    // An ordinary Qt role counts as a change too, which brings the total to 2.
    option->setData(0, Qt::ToolTipRole, QStringLiteral("tip"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(option->data(0, SelectedImageRole).toInt(), 13);
    EXPECT_EQ(option->data(0, Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    EXPECT_EQ(option->data(0, ImageRole).toInt(), 7);
}

} // namespace
} // namespace tasks
