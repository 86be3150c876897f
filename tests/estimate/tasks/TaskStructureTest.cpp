/*
 * Runs the commands that create, delete, copy, cut, paste and renumber tasks on real database
 * files, then compares the stored rows. A branch goes from an estimate to the buffer database
 * under keys that start with FF, and comes back from there under new keys. Commands that cannot
 * run answer with a refusal, while a failing write comes out as a dao::Error. For the failures, a
 * writer that throws at a chosen step is handed to the command, and the WordProc and Minute tables
 * must then equal their earlier dump.
 */
#include "estimate/tasks/TaskStructure.h"

#include "estimate/tasks/EstimateContent.h"

#include "database/BufferDatabase.h"
#include "estimate/tasks/TaskKeys.h"
#include "startup/Globals.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tasks {
namespace {

using test::TaskSpec;

// A key holds one pair of hex digits per level, filled with zeros to 16 digits. K12 reads 01 for
// the root, 01 for task 1 and 02 for its second sub-task.
const QString K1 = QStringLiteral("0101000000000000");
const QString K11 = QStringLiteral("0101010000000000");
const QString K12 = QStringLiteral("0101020000000000");
const QString K2 = QStringLiteral("0102000000000000");

// Root; 1 with 1.1 and 1.2; 2.
std::vector<TaskSpec> Tree()
{
    return {{RootKey, 0, QString()},
            {K1, 1, QStringLiteral("1")},
            {K11, 2, QStringLiteral("1.1")},
            {K12, 3, QStringLiteral("1.2")},
            {K2, 4, QStringLiteral("2")}};
}

// A database writer that fails at step `failAt` (never when 0) and counts its steps.
class FailingWrites : public minute::WriteSteps {
public:
    explicit FailingWrites(int failAt = 0) : failAt_(failAt) {}
    // The count goes up before the write, so a failure at step n comes with n - 1 writes already
    // done, and those are what the command has to undo. Steps start at 1, which is why a failAt_
    // of 0 is not reached.
    qint64 Run(const dao::Database& database, const QString& sql, const QVariantList& parameters) override
    {
        if (++steps == failAt_)
            throw dao::Error(3035, QStringLiteral("injected failure"));
        return WriteSteps::Run(database, sql, parameters);
    }
    int steps = 0;

private:
    int failAt_;
};

// Every row of a table, as text, in a fixed order.
QStringList Dump(const dao::Database& db, const QString& table, const QString& order)
{
    QStringList rows;
    // The sort is needed because SQL promises no row order without it, and two dumps of equal
    // tables could then differ.
    dao::Recordset r =
        db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order), {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext()) {
        QStringList values;
        for (int i = 0; i < r.Fields().Count(); ++i)
            values << r(i).Value().toString();
        rows << values.join(u'|');
    }
    r.Close();
    return rows;
}

class TaskStructureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The globals come first: OpenBufferDatabase below is given neither path nor workspace,
        // and buffer_ pairs its database with TheWorkspace.
        startup::G().UserSettingsFolder = testsupport::Home();
        startup::G().TheWorkspace = dao::DBEngine::CreateWorkspace(QStringLiteral("Buffer"));
        estimate_ = open(QStringLiteral("Structure"), Tree());
        buffer_ = {startup::G().TheWorkspace, database::OpenBufferDatabase()};
    }
    void TearDown() override
    {
        buffer_.database.Close();
        for (TaskStore& store : opened_)
            store.database.Close();
    }
    // An estimate of these tasks whose leaves carry minute lines 0 to 2.
    TaskStore open(const QString& name, const std::vector<TaskSpec>& tasks)
    {
        const QString path = test::MakeEstimate(name, tasks);
        // One workspace per estimate: in DAO a transaction belongs to its workspace, so undoing
        // the writes of one estimate leaves the others alone.
        TaskStore store{dao::DBEngine::CreateWorkspace(name), {}};
        store.database = store.workspace.OpenDatabase(path);
        // Removes what the creator put in Minute, so that the line counts in the tests come from
        // the inserts below.
        store.database.Execute(QStringLiteral("DELETE FROM Minute"));
        for (const TaskSpec& t : tasks) {
            // A leaf has no deeper task that starts with its own pairs. For K1, at depth 2, the
            // prefix is 0101, which K11 shares at depth 3. Without the depth test a task would
            // match itself and no leaf would be found.
            const bool leaf = std::none_of(tasks.begin(), tasks.end(), [&](const TaskSpec& o) {
                return ReturnIndent(o.key) > ReturnIndent(t.key) &&
                       o.key.startsWith(t.key.left(2 * ReturnIndent(t.key)));
            });
            // The loop ends at once for a task with sub-tasks, which therefore owns no lines. The
            // root gets lines when it is the sole task.
            for (int line = 0; leaf && line <= 2; ++line)
                store.database.Execute(
                    QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)"),
                    {t.key, line, t.label + QStringLiteral(" line %1").arg(line)});
        }
        opened_.push_back(store);
        return store;
    }
    // Key, position and label of every task in screen order.
    QStringList tasks(const TaskStore& store) const
    {
        // Rows read "key position label", which lets tests cut them apart at the spaces. An empty
        // label leaves a trailing space, hence the expected " 0 " after the root's key.
        QStringList rows;
        dao::Recordset r = store.database.OpenRecordset(
            QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRLabel FROM WordProc ORDER BY WPRPosOnScreen"), {},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(r(0).Value().toString())
                        .arg(r(1).Value().toInt())
                        .arg(r(2).Value().toString());
        r.Close();
        return rows;
    }
    QStringList lines(const dao::Database& db, const QString& key) const
    {
        // An empty list means that the key has no lines; it does not tell whether the task exists.
        QStringList found;
        dao::Recordset r =
            db.OpenRecordset(QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber"),
                             {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        r.Close();
        return found;
    }
    QVariant field(const TaskStore& store, const QString& key, const QString& name) const
    {
        // The column name goes into the SQL text because a parameter can stand for a value but not
        // for a column.
        dao::Recordset r = store.database.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(name), {key}, dao::dbOpenSnapshot);
        // A missing record gives an invalid QVariant, which converts to 0 or to an empty string.
        const QVariant value = r.EOF_() ? QVariant() : r(0).Value();
        r.Close();
        return value;
    }
    QStringList state(const dao::Database& db) const
    {
        // Covers the tasks and the minute lines; a change in another table does not show in this
        // comparison.
        return Dump(db, QStringLiteral("WordProc"), QStringLiteral("WPRIndex")) +
               Dump(db, QStringLiteral("Minute"), QStringLiteral("TaskIndex, LineNumber"));
    }
    // Runs `command` failing at every one of its steps in turn: each failure
    // must leave `watched` as it was; then runs it whole.
    template <class Command> void failEveryStep(const dao::Database& watched, Command command)
    {
        // Taken once, before the first round: since every failed round must restore this state, it
        // also serves for the rounds that follow.
        const QStringList before = state(watched);
        for (int n = 1;; ++n) {
            FailingWrites failing(n);
            try {
                // The command must let the error out after undoing its writes. If it swallowed the
                // error, the loop would take the round for a complete run and stop.
                command(failing);
            } catch (const dao::Error& error) {
                EXPECT_EQ(error.Number(), 3035);
                // The assertion leaves the helper at the first damaged state, as later rounds
                // would start from altered tables.
                ASSERT_EQ(state(watched), before) << "failure at step " << n;
                continue;
            }
            // A command of k writes fails k times and completes at n = k + 1, so this asks for at
            // least three writes. With fewer, the rounds would hardly test a partial change.
            EXPECT_GT(n, 3) << "the command runs in several steps";
            return;
        }
    }

    // Copies of the stores made by open(), kept so that TearDown can close them. The buffer is not
    // among them and is closed separately. The size also numbers the files of tests that open
    // several estimates.
    std::vector<TaskStore> opened_;
    TaskStore estimate_;
    TaskStore buffer_;
};

TEST_F(TaskStructureTest, NewTasksTakeThePairAfterTheHighestAtTheirLevelAndTheirPlace)
{
    // Key and position follow different rules. Beside K11 the new pair is 03 because K12 holds 02,
    // yet the task goes to position 3, before K12, so key order and screen order can differ. The
    // label counts on from the selected task and may repeat an existing one, as the second "2"
    // does.
    const struct {
        QString selected;
        bool subTask;
        QString key;
        int position;
        QString label;
    } cases[] = {
        {K1, false, QStringLiteral("0103000000000000"), 4, QStringLiteral("2")},    // after 1's branch
        {K11, false, QStringLiteral("0101030000000000"), 3, QStringLiteral("1.2")}, // after a leaf
        {K1, true, QStringLiteral("0101030000000000"), 2, QStringLiteral("1.1")},   // first under a parent
        {K2, true, QStringLiteral("0102010000000000"), 5, QStringLiteral("2.1")},   // first under a leaf
    };
    for (const auto& c : cases) {
        // Each case changes its tree, so it gets an estimate of its own. The fixture has already
        // opened one, which makes the first name New1.
        TaskStore store = open(QStringLiteral("New%1").arg(opened_.size()), Tree());
        const NewTaskResult result =
            CreateTask(store, c.selected, c.subTask, {QStringLiteral(".1"), QStringLiteral("U")});
        ASSERT_EQ(result.refusal, StructureRefusal::None) << c.key.toStdString();
        EXPECT_EQ(result.key, c.key);
        EXPECT_EQ(result.position, c.position);
        EXPECT_EQ(result.label, c.label);
        const QStringList rows = tasks(store);
        ASSERT_EQ(rows.size(), 6);
        for (int p = 0; p < rows.size(); ++p)
            EXPECT_EQ(rows[p].section(u' ', 1, 1).toInt(), p) << "positions stay contiguous";
        EXPECT_EQ(rows[c.position], c.key + QStringLiteral(" %1 ").arg(c.position) + c.label);
    }
}

TEST_F(TaskStructureTest, NewTaskRecordAndMinuteLines)
{
    // A task at a level: two empty minute lines, line 0 carrying the label.
    NewTaskResult result = CreateTask(estimate_, K2, false, {QStringLiteral(".1"), QStringLiteral("U")});
    EXPECT_EQ(lines(estimate_.database, result.key), (QStringList{QStringLiteral("3"), QString()}));
    EXPECT_EQ(field(estimate_, result.key, QStringLiteral("WPRQuantity")).toDouble(), 1);
    // The first sub-task of a leaf takes over its minute and values.
    estimate_.database.Execute(
        QStringLiteral("UPDATE WordProc SET WPRPricePerUnit = 12.5, WPRUnit = 'm2' WHERE WPRIndex = ?"), {K2});
    result = CreateTask(estimate_, K2, true, {QStringLiteral(".1"), QStringLiteral("U")});
    EXPECT_EQ(lines(estimate_.database, result.key),
              (QStringList{QStringLiteral("2.1"), QStringLiteral("2 line 1"), QStringLiteral("2 line 2")}));
    // The minute is moved, not copied: K2 has become a parent and keeps no lines.
    EXPECT_TRUE(lines(estimate_.database, K2).isEmpty());
    EXPECT_EQ(field(estimate_, result.key, QStringLiteral("WPRPricePerUnit")).toDouble(), 12.5);
    // The update above set WPRPricePerUnit alone, so 12.5 here shows that the taken-over price is
    // stored as the forced price too.
    EXPECT_EQ(field(estimate_, result.key, QStringLiteral("WPRForcedPricePerUnit")).toDouble(), 12.5);
    EXPECT_EQ(field(estimate_, result.key, QStringLiteral("WPRUnit")).toString(), QStringLiteral("m2"));
    // A second sub-task: its own lines; the first keeps the taken-over minute.
    const NewTaskResult second = CreateTask(estimate_, K2, true, {QStringLiteral(".1"), QStringLiteral("U")});
    // The pair counts on to 02, but the task is placed first under its parent: K2 is at 4, so it
    // takes 5 and pushes the earlier sub-task to 6.
    EXPECT_EQ(second.key, QStringLiteral("0102020000000000"));
    EXPECT_EQ(second.position, 5);
    EXPECT_EQ(lines(estimate_.database, result.key).size(), 3);
    EXPECT_EQ(lines(estimate_.database, second.key).size(), 2);
}

TEST_F(TaskStructureTest, NewTasksOfOptionsAreOptions)
{
    const NewTaskTexts texts{QStringLiteral(".1"), QStringLiteral("U")};
    // 1 an option leaf; 2 an option with a sub-task inside it.
    TaskStore store =
        open(QStringLiteral("OptionKinds"), {{RootKey, 0, QString()},
                                             {K1, 1, QStringLiteral("1"), 0, 0, 1},
                                             {K2, 2, QStringLiteral("2"), 0, 0, 1},
                                             {QStringLiteral("0102010000000000"), 3, QStringLiteral("2.1"), 0, 0, 3}});
    // The mark depends on what the selected task already has: K1 has no sub-task when the second
    // case runs, K2 has one marked 3. Quantity is 0 in these cases, where a task beside a regular
    // one starts at 1.
    const struct {
        QString selected;
        bool subTask;
        int option;
    } cases[] = {
        {K1, false, 1}, // beside an option: an option of quantity 0
        {K1, true, 2},  // first sub-task of an option leaf
        {K2, true, 3},  // a further sub-task inside an option
    };
    for (const auto& c : cases) {
        const NewTaskResult result = CreateTask(store, c.selected, c.subTask, texts);
        ASSERT_EQ(result.refusal, StructureRefusal::None);
        EXPECT_EQ(field(store, result.key, QStringLiteral("WPRIsAnOption")).toInt(), c.option)
            << result.key.toStdString();
        EXPECT_EQ(field(store, result.key, QStringLiteral("WPRQuantity")).toDouble(), 0);
    }
}

TEST_F(TaskStructureTest, NewTaskRefusals)
{
    const NewTaskTexts texts{QStringLiteral(".1"), QStringLiteral("U")};
    EXPECT_EQ(CreateTask(estimate_, RootKey, false, texts).refusal, StructureRefusal::Root);
    EXPECT_EQ(CreateTask(estimate_, QStringLiteral("01"), true, texts).refusal, StructureRefusal::NotATaskKey);
    // Eight pairs are the limit. A task that uses all eight cannot take a sub-task, while one with
    // seven still can, and gets 02 as its eighth pair because 01 is taken.
    TaskStore deep = open(QStringLiteral("Deep"), {{RootKey, 0, QString()},
                                                   {QStringLiteral("0101010101010100"), 1, QStringLiteral("7")},
                                                   {QStringLiteral("0101010101010101"), 2, QStringLiteral("8")}});
    EXPECT_EQ(CreateTask(deep, QStringLiteral("0101010101010101"), true, texts).refusal, StructureRefusal::TooDeep);
    EXPECT_EQ(CreateTask(deep, QStringLiteral("0101010101010100"), true, texts).key,
              QStringLiteral("0101010101010102"));
    // A level whose highest pair is FE is full even with lower pairs free.
    TaskStore full = open(QStringLiteral("Full"), {{RootKey, 0, QString()},
                                                   {K1, 1, QStringLiteral("1")},
                                                   {QStringLiteral("01FE000000000000"), 2, QStringLiteral("2")}});
    // The dump shows that the refusal comes without a trace in either table, not merely with the
    // right result code.
    const QStringList before = state(full.database);
    EXPECT_EQ(CreateTask(full, K1, false, texts).refusal, StructureRefusal::LevelFull);
    EXPECT_EQ(state(full.database), before);
}

TEST_F(TaskStructureTest, DeleteRemovesTheBranchAndRenumbers)
{
    ASSERT_EQ(DeleteBranch(estimate_, K1), StructureRefusal::None);
    // K2 keeps its key and moves from position 4 to 1, since the three tasks of K1's branch stood
    // before it.
    EXPECT_EQ(tasks(estimate_), (QStringList{RootKey + QStringLiteral(" 0 "), K2 + QStringLiteral(" 1 2")}));
    EXPECT_TRUE(lines(estimate_.database, K11).isEmpty());
    EXPECT_TRUE(lines(estimate_.database, K12).isEmpty());
    EXPECT_EQ(lines(estimate_.database, K2).size(), 3);
    // The only regular first-level task stays.
    EXPECT_EQ(DeleteBranch(estimate_, K2), StructureRefusal::OnlyFirstLevel);
    EXPECT_EQ(DeleteBranch(estimate_, RootKey), StructureRefusal::Root);
}

TEST_F(TaskStructureTest, DeletingAnOnlySubTaskGivesItsMinuteToTheParent)
{
    ASSERT_EQ(DeleteBranch(estimate_, K11), StructureRefusal::None);
    EXPECT_EQ(lines(estimate_.database, K12).size(), 3) << "one of two sub-tasks: the parent stays a parent";
    EXPECT_TRUE(lines(estimate_.database, K1).isEmpty());
    ASSERT_EQ(DeleteBranch(estimate_, K12), StructureRefusal::None);
    EXPECT_EQ(lines(estimate_.database, K1),
              (QStringList{QStringLiteral("1.2 line 0"), QStringLiteral("1.2 line 1"), QStringLiteral("1.2 line 2")}));
    // -1 is how DAO stores True.
    EXPECT_EQ(field(estimate_, K1, QStringLiteral("WPRIsAMinute")).toInt(), -1);
    EXPECT_EQ(tasks(estimate_).size(), 3);
}

TEST_F(TaskStructureTest, OptionsAreNeitherDeletedNorCut)
{
    TaskStore options =
        open(QStringLiteral("Options"), {{RootKey, 0, QString()},
                                         {K1, 1, QStringLiteral("1")},
                                         {K2, 2, QStringLiteral("2"), 0, 0, 1},
                                         {QStringLiteral("0102010000000000"), 3, QStringLiteral("2.1"), 0, 0, 3}});
    // The option itself, marked 1, and a task inside it, marked 3, are both refused; the row count
    // at the end confirms that nothing was removed.
    EXPECT_EQ(DeleteBranch(options, K2), StructureRefusal::Option);
    EXPECT_EQ(DeleteBranch(options, QStringLiteral("0102010000000000")), StructureRefusal::Option);
    EXPECT_EQ(CutBranchToBuffer(options, buffer_, K2), StructureRefusal::Option);
    EXPECT_EQ(tasks(options).size(), 4);
}

TEST_F(TaskStructureTest, CopyFillsTheBufferAndLeavesGlossaryAndOtherLines)
{
    const QString glossaryKey = QString::fromLatin1(database::kGlossaryImageKey);
    // Adds a line that belongs to no task, in the same table as the buffered minutes. Emptying
    // that table before a copy would lose it.
    buffer_.database.Execute(
        QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('GLOSSARY-----12', 1)"));
    const QStringList estimateBefore = state(estimate_.database);
    CopyBranchToBuffer(estimate_.database, buffer_, K1);
    EXPECT_EQ(state(estimate_.database), estimateBefore);
    EXPECT_EQ(Dump(buffer_.database, QStringLiteral("WordProc"), QStringLiteral("WPRIndex")).size(), 3);
    // In the buffer the leading pair 01 becomes FF, and positions start above 20000: K11, the
    // second task of the branch, is at 20002.
    EXPECT_EQ(field(buffer_, QStringLiteral("FF01010000000000"), QStringLiteral("WPRPosOnScreen")).toInt(), 20002);
    EXPECT_EQ(lines(buffer_.database, QStringLiteral("FF01010000000000")).size(), 3);
    EXPECT_EQ(lines(buffer_.database, glossaryKey).size(), database::GlossaryImageLineCount);
    EXPECT_EQ(lines(buffer_.database, QStringLiteral("GLOSSARY-----12")).size(), 1);
    // A second copy replaces the buffered tasks.
    CopyBranchToBuffer(estimate_.database, buffer_, K2);
    EXPECT_EQ(Dump(buffer_.database, QStringLiteral("WordProc"), QStringLiteral("WPRIndex")).size(), 1);
    EXPECT_EQ(lines(buffer_.database, glossaryKey).size(), database::GlossaryImageLineCount);
}

TEST_F(TaskStructureTest, TheHatMinuteIsNeverCopiedToTheBuffer)
{
    estimate_.database.Execute(
        QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 0, 'hat')"),
        {minute::HatMinuteKey});
    // Both keys must be turned down with false and leave the buffer alone: the hat key although it
    // has a line to copy, and a key that already starts with FF.
    const QStringList before = state(buffer_.database);
    EXPECT_FALSE(minute::CopyFullMinuteToBuffer(estimate_.database, buffer_.database, minute::HatMinuteKey));
    EXPECT_FALSE(minute::CopyFullMinuteToBuffer(estimate_.database, buffer_.database, QStringLiteral("FF01")));
    EXPECT_EQ(state(buffer_.database), before);
    EXPECT_EQ(lines(estimate_.database, minute::HatMinuteKey), QStringList{QStringLiteral("hat")});
}

TEST_F(TaskStructureTest, PasteAfterABranchAndUnderALeafGiveNewKeysPositionsAndMinutes)
{
    CopyBranchToBuffer(estimate_.database, buffer_, K1);
    PasteResult pasted = PasteBranch(estimate_, buffer_.database, K2, false);
    ASSERT_EQ(pasted.refusal, StructureRefusal::None);
    EXPECT_EQ(pasted.firstPosition, 5);
    // The first five rows are skipped because they were there before. The top task takes the free
    // pair 03 and its sub-tasks keep their last pairs 01 and 02. Labels arrive as they were
    // copied, so 1 and 1.1 now occur twice.
    EXPECT_EQ(tasks(estimate_).mid(5),
              (QStringList{QStringLiteral("0103000000000000 5 1"), QStringLiteral("0103010000000000 6 1.1"),
                           QStringLiteral("0103020000000000 7 1.2")}));
    EXPECT_EQ(lines(estimate_.database, QStringLiteral("0103010000000000")),
              (QStringList{QStringLiteral("1.1 line 0"), QStringLiteral("1.1 line 1"), QStringLiteral("1.1 line 2")}));
    EXPECT_EQ(field(estimate_, QStringLiteral("0103010000000000"), QStringLiteral("WPRDataIsWrong")).toInt(), -1);
    // The buffer is left as it was: a second paste gives other keys.
    pasted = PasteBranch(estimate_, buffer_.database, QStringLiteral("0101000000000000"), false);
    // Pairs 01 to 03 are taken, which gives 04. K1's branch fills positions 1 to 3, so the paste
    // starts at 4 and K2 moves from 4 to 7.
    EXPECT_EQ(pasted.topKey, QStringLiteral("0104000000000000"));
    EXPECT_EQ(pasted.firstPosition, 4) << "right after the target's branch";
    EXPECT_EQ(tasks(estimate_).at(4), QStringLiteral("0104000000000000 4 1"));
    EXPECT_EQ(tasks(estimate_).at(7), QStringLiteral("0102000000000000 7 2"));
    // Under a leaf: its own minute goes, the branch becomes its first sub-tasks one level deeper.
    pasted = PasteBranch(estimate_, buffer_.database, K2, true);
    ASSERT_EQ(pasted.refusal, StructureRefusal::None);
    EXPECT_TRUE(lines(estimate_.database, K2).isEmpty());
    // K2 is at 7 after the second paste, so the branch starts at 8 and its own sub-tasks get a
    // fourth pair.
    EXPECT_EQ(tasks(estimate_).at(8), QStringLiteral("0102010000000000 8 1"));
    EXPECT_EQ(tasks(estimate_).at(9), QStringLiteral("0102010100000000 9 1.1"));
    QStringList positions;
    for (const QString& row : tasks(estimate_))
        positions << row.section(u' ', 1, 1);
    // Three pastes of three tasks on top of five give 14 rows, which must be numbered 0 to 13
    // without a gap or a double.
    for (int p = 0; p < positions.size(); ++p)
        EXPECT_EQ(positions[p].toInt(), p);
}

TEST_F(TaskStructureTest, PastedLinkedTasksLoseTheirLinks)
{
    // The link is written before the copy, so the buffered record carries it and the paste has
    // something to clear.
    estimate_.database.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordText01 = ?, "
                                              "WPRBordValue01 = 7 WHERE WPRIndex = ?"),
                               {K2, K11});
    CopyBranchToBuffer(estimate_.database, buffer_, K1);
    const PasteResult pasted = PasteBranch(estimate_, buffer_.database, K2, false);
    EXPECT_TRUE(pasted.linksBroken);
    EXPECT_EQ(field(estimate_, QStringLiteral("0103010000000000"), QStringLiteral("WPRBordText02")).toString(),
              QString());
    EXPECT_EQ(field(estimate_, QStringLiteral("0103010000000000"), QStringLiteral("WPRBordValue01")).toDouble(), 0);
    EXPECT_EQ(field(estimate_, K11, QStringLiteral("WPRBordValue01")).toDouble(), 7) << "the source keeps its link";
}

TEST_F(TaskStructureTest, PasteRefusals)
{
    // Has to run before the copy below, while the buffer holds no task yet.
    EXPECT_EQ(PasteBranch(estimate_, buffer_.database, K2, false).refusal, StructureRefusal::EmptyBuffer);
    CopyBranchToBuffer(estimate_.database, buffer_, K1);
    EXPECT_EQ(PasteBranch(estimate_, buffer_.database, RootKey, false).refusal, StructureRefusal::Root);
    TaskStore deep = open(QStringLiteral("DeepPaste"),
                          {{RootKey, 0, QString()}, {QStringLiteral("0101010101010100"), 1, QStringLiteral("7")}});
    // The target uses seven pairs. The top of K1's branch would still fit as the eighth, but its
    // sub-tasks would need a ninth, so the height of the whole branch counts.
    EXPECT_EQ(PasteBranch(deep, buffer_.database, QStringLiteral("0101010101010100"), true).refusal,
              StructureRefusal::TooDeep);
    TaskStore option =
        open(QStringLiteral("OptionPaste"),
             {{RootKey, 0, QString()}, {K1, 1, QStringLiteral("1")}, {K2, 2, QStringLiteral("2"), 0, 0, 1}});
    // The buffer still holds the regular branch K1, so the refusal comes from the target alone.
    EXPECT_EQ(PasteBranch(option, buffer_.database, K2, false).refusal, StructureRefusal::OptionTarget);
    // Now the buffered branch is itself an option: it is refused as a sub-task but accepted beside
    // a regular task.
    CopyBranchToBuffer(option.database, buffer_, K2);
    EXPECT_EQ(PasteBranch(estimate_, buffer_.database, K1, true).refusal, StructureRefusal::OptionAsSubTasks);
    EXPECT_EQ(PasteBranch(estimate_, buffer_.database, K1, false).refusal, StructureRefusal::None);
}

TEST_F(TaskStructureTest, CutPastesIntoAnotherEstimateAndAfterTheBufferIsReopened)
{
    ASSERT_EQ(CutBranchToBuffer(estimate_, buffer_, K1), StructureRefusal::None);
    EXPECT_EQ(tasks(estimate_), (QStringList{RootKey + QStringLiteral(" 0 "), K2 + QStringLiteral(" 1 2")}));
    EXPECT_TRUE(lines(estimate_.database, K11).isEmpty());
    EXPECT_EQ(lines(buffer_.database, QStringLiteral("FF01020000000000")).size(), 3);

    TaskStore other = open(QStringLiteral("Other"), {{RootKey, 0, QString()}, {K1, 1, QStringLiteral("A")}});
    ASSERT_EQ(PasteBranch(other, buffer_.database, K1, false).refusal, StructureRefusal::None);
    // K1 is the one task there, so the branch takes pair 02 and positions 2 to 4; task 1.2 is its
    // third row.
    EXPECT_EQ(tasks(other).at(4), QStringLiteral("0102020000000000 4 1.2"));

    // A restart: the buffer file is closed and opened again.
    buffer_.database.Close();
    // The paste below can succeed only if the cut branch was stored in the buffer file itself, not
    // just held by the closed handle.
    buffer_.database = database::OpenBufferDatabase();
    ASSERT_EQ(PasteBranch(estimate_, buffer_.database, K2, false).refusal, StructureRefusal::None);
    // The cut left pair 01 free, but the new key still follows the highest pair in use, K2's 02.
    // K2 stands at position 1, so the paste starts at 2.
    EXPECT_EQ(tasks(estimate_).at(2), QStringLiteral("0103000000000000 2 1"));
    EXPECT_EQ(lines(estimate_.database, QStringLiteral("0103020000000000")).size(), 3);
}

TEST_F(TaskStructureTest, CuttingAnOnlySubTaskLeavesItsMinuteWithTheParent)
{
    // Leaves K12 as the last sub-task of K1, the case in which a removal hands the minute to the
    // parent.
    ASSERT_EQ(DeleteBranch(estimate_, K11), StructureRefusal::None);
    ASSERT_EQ(CutBranchToBuffer(estimate_, buffer_, K12), StructureRefusal::None);
    // Unlike the cut of a whole branch, this one brings no lines to the buffer: K1 takes all
    // three, as after a plain deletion.
    EXPECT_TRUE(lines(buffer_.database, QStringLiteral("FF01020000000000")).isEmpty());
    EXPECT_EQ(lines(estimate_.database, K1).size(), 3);
}

TEST_F(TaskStructureTest, RenumberFollowsTheTree)
{
    // The old labels are arbitrary, so the expected ones can come from the depths alone. The last
    // row has an ordinary key but a buffer position, 20001, and must keep its label, as must the
    // root.
    TaskStore store =
        open(QStringLiteral("Renumber"), {{RootKey, 0, QStringLiteral("root")},
                                          {K1, 1, QStringLiteral("x")},
                                          {K11, 2, QStringLiteral("y")},
                                          {K12, 3, QStringLiteral("z")},
                                          {QStringLiteral("0101020100000000"), 4, QStringLiteral("w")},
                                          {K2, 5, QStringLiteral("v")},
                                          {QStringLiteral("0103000000000000"), 20001, QStringLiteral("buf")}});
    ASSERT_TRUE(RenumberTaskLabels(store, QStringLiteral("1"), QStringLiteral(".1")));
    QStringList labels;
    for (const QString& row : tasks(store))
        labels << row.section(u' ', 2);
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("root"), QStringLiteral("1"), QStringLiteral("1.1"), QStringLiteral("1.2"),
                           QStringLiteral("1.2.1"), QStringLiteral("2"), QStringLiteral("buf")}));
    // With nothing but the root there is no label to give, and the answer is false.
    TaskStore lone = open(QStringLiteral("Lone"), {{RootKey, 0, QStringLiteral("root")}});
    EXPECT_FALSE(RenumberTaskLabels(lone, QStringLiteral("1"), QStringLiteral(".1")));
}

TEST_F(TaskStructureTest, AFailureAtAnyStepLeavesTheEstimateAsItWas)
{
    const NewTaskTexts texts{QStringLiteral(".1"), QStringLiteral("U")};
    CopyBranchToBuffer(estimate_.database, buffer_, K1);
    // Each call ends with a complete run, so the next one starts from the changed tree: K2 has a
    // sub-task by the time a branch is pasted under it, and K1 is not deleted until the end.
    failEveryStep(estimate_.database, [&](minute::WriteSteps& w) { CreateTask(estimate_, K2, true, texts, w); });
    failEveryStep(estimate_.database, [&](minute::WriteSteps& w) { CreateTask(estimate_, K1, false, texts, w); });
    failEveryStep(estimate_.database,
                  [&](minute::WriteSteps& w) { PasteBranch(estimate_, buffer_.database, K2, false, w); });
    failEveryStep(estimate_.database,
                  [&](minute::WriteSteps& w) { PasteBranch(estimate_, buffer_.database, K2, true, w); });
    failEveryStep(estimate_.database, [&](minute::WriteSteps& w) { DeleteBranch(estimate_, K1, w); });
    // The buffer keeps its last complete copy when a copy fails, and a copy
    // never touches the estimate's own lines, whatever step fails.
    failEveryStep(buffer_.database,
                  [&](minute::WriteSteps& w) { CopyBranchToBuffer(estimate_.database, buffer_, K2, {}, w); });
    failEveryStep(estimate_.database,
                  [&](minute::WriteSteps& w) { CopyBranchToBuffer(estimate_.database, buffer_, K2, {}, w); });
    // A cut failing in its copy or in its deletion leaves the estimate whole.
    failEveryStep(estimate_.database, [&](minute::WriteSteps& w) { CutBranchToBuffer(estimate_, buffer_, K2, w); });
}

TEST_F(TaskStructureTest, ReplacingTheContentTakesBothTablesOrNothing)
{
    // The source has fewer tasks than the estimate, so any row left over from the old content
    // would show in the comparison.
    TaskStore other = open(QStringLiteral("Source"), {{RootKey, 0, QString()}, {K1, 1, QStringLiteral("X")}});
    ReplaceWholeContent(estimate_, other.database);
    EXPECT_EQ(state(estimate_.database), state(other.database));

    // A source without a Minute table: the estimate keeps its content.
    TaskStore broken = open(QStringLiteral("Broken"), Tree());
    // WordProc can still be read from this source, so the test catches a replacement that keeps
    // the new tasks although their minutes failed.
    broken.database.Execute(QStringLiteral("DROP TABLE Minute"));
    const QStringList before = state(estimate_.database);
    EXPECT_THROW(ReplaceWholeContent(estimate_, broken.database), dao::Error);
    EXPECT_EQ(state(estimate_.database), before);
}

} // namespace
} // namespace tasks
