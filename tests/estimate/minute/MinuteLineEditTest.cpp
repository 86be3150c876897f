/*
 * Exercises line-by-line editing of a minute: inserting, deleting, filling a column down, and
 * copying through a buffer database into another estimate, plus the paging of printed rows. The
 * fixture numbers and describes its lines so that a description still tells the original line
 * after a renumbering. Tests therefore compare ordered pairs of line number and description before
 * and after an edit. A second task often stands beside the edited one to show that an edit stays
 * within its task.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "platform/printing/Printing.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

using namespace minute;

namespace {

const QString TaskA = QStringLiteral("0101000000000000");
const QString TaskB = QStringLiteral("0102000000000000");

// An estimate-schema database whose minutes are made line by line: line n of a
// task is described "<task digit>-n" and holds n in its totals.
class MinuteLineEdit : public testing::Test {
protected:
    void SetUp() override { startup::BuildMinuteFieldTable(); }

    // The tests pass different names, so none of them reuses the database file of another.
    dao::Database makeDatabase(const QString& name)
    {
        dao::Database db = dao::DBEngine::CreateDatabase(testsupport::Home() + name, dao::dbLangGeneral);
        database::BuildEstimateTables(db, true, false);
        return db;
    }
    // Lines 0..last of `task` (line 0 the header line).
    void addLines(const dao::Database& db, const QString& task, int last, int first = 0)
    {
        for (int n = first; n <= last; ++n) {
            AddEmptyMinuteLine(db, task, n);
            db.Execute(QStringLiteral("UPDATE Minute SET Description = ?, TotalSupply = ?, TotalTime = ?, "
                                      "TotalAmountForTime = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                       {describe(task, n), n, n * 0.5, n * 10, task, n});
        }
    }
    static QString describe(const QString& task, int n)
    {
        return task.mid(3, 1) + QLatin1Char('-') + QString::number(n);
    }
    // (line, description) of the lines of `task`, in order.
    QList<QPair<int, QString>> lines(const dao::Database& db, const QString& task)
    {
        QList<QPair<int, QString>> found;
        dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT LineNumber, Description FROM Minute WHERE "
                                                           "TaskIndex = ? ORDER BY LineNumber"),
                                            {task}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.append({r(0).Value().toInt(), r(1).Value().toString()});
        return found;
    }
    // The column name is put into the statement text because a parameter can stand for a value but
    // not for a column. A line that does not exist gives an invalid QVariant, which reads as 0 or
    // as an empty string.
    QVariant field(const dao::Database& db, const QString& task, int line, const QString& name)
    {
        dao::Recordset r =
            db.OpenRecordset(QStringLiteral("SELECT [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(name),
                             {task, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
};

TEST_F(MinuteLineEdit, InsertingOpensAGapBeforeTheLineAndStopsAtLine9999)
{
    dao::Database db = makeDatabase(QStringLiteral("insert.DEV"));
    addLines(db, TaskA, 8);
    addLines(db, TaskB, 3);
    EXPECT_EQ(InsertLinesFromHere(db, TaskA, 5, 3), 3);
    QList<QPair<int, QString>> expected;
    for (int n = 0; n <= 4; ++n)
        expected.append({n, describe(TaskA, n)});
    for (int n = 5; n <= 7; ++n)
        expected.append({n, QString()});
    for (int n = 5; n <= 8; ++n)
        expected.append({n + 3, describe(TaskA, n)});
    EXPECT_EQ(lines(db, TaskA), expected);
    EXPECT_EQ(lines(db, TaskB).size(), 4); // another task keeps its numbers

    struct Case {
        int last;
        int asked;
        int inserted;
    };
    // With the last line at 9997 there is room for 9999 - 9997 = 2 more, so two of the five asked
    // are inserted and the old last line ends at 9999. With the last line already at 9999 nothing
    // is inserted.
    for (const Case c : {Case{9997, 5, 2}, Case{9999, 3, 0}}) {
        db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {TaskA});
        // Three lines ending at c.last are enough, as the insertion starts at the middle one.
        addLines(db, TaskA, c.last, c.last - 2);
        EXPECT_EQ(InsertLinesFromHere(db, TaskA, c.last - 1, c.asked), c.inserted) << c.last;
        EXPECT_EQ(LastLineOf(db, TaskA), 9999) << c.last;
        EXPECT_EQ(field(db, TaskA, 9999, QStringLiteral("Description")).toString(), describe(TaskA, c.last));
    }
}

TEST_F(MinuteLineEdit, DeletingClosesTheGapKeepsALineOneAndGivesTheDeletedTotals)
{
    dao::Database db = makeDatabase(QStringLiteral("delete.DEV"));
    struct Case {
        int first;
        int asked;
        int deleted;
        QList<int> kept; // original numbers of the lines left, in order
    };
    const std::vector<Case> cases = {
        {7, 5, 2, {1, 2, 3, 4, 5, 6}},       // from the second-last line: two lines go
        {3, 2, 2, {1, 2, 5, 6, 7, 8}},       // in the middle: the following lines move up
        {1, 8, 8, {}},                       // every line: an empty line 1 is left
        {9, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, // past the last line: nothing
    };
    for (const Case& c : cases) {
        // Each case starts from fresh lines, since the previous one has renumbered what it left.
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        addLines(db, TaskA, 8);
        addLines(db, TaskB, 2);
        const DeletedMinuteLines result = DeleteMinuteLines(db, TaskA, c.first, c.asked);
        EXPECT_EQ(result.Count, c.deleted) << c.first;
        double supply = 0;
        for (int n = c.first; n < c.first + c.deleted; ++n)
            supply += n;
        EXPECT_DOUBLE_EQ(result.Totals.PxTotalFo, supply) << c.first;
        EXPECT_DOUBLE_EQ(result.Totals.NbHrsTotal, supply * 0.5) << c.first;
        EXPECT_DOUBLE_EQ(result.Totals.PxTotalMo, supply * 10) << c.first;
        QList<QPair<int, QString>> expected{{0, describe(TaskA, 0)}};
        for (int i = 0; i < c.kept.size(); ++i)
            expected.append({i + 1, describe(TaskA, c.kept[i])});
        if (c.kept.isEmpty())
            expected.append({1, QString()});
        EXPECT_EQ(lines(db, TaskA), expected) << c.first;
        EXPECT_EQ(lines(db, TaskB).size(), 3) << c.first;
    }
}

TEST_F(MinuteLineEdit, FillDownStopsAtTheTasksEndSkipsLockedLinesAndNeverCopiesTheSourceBase)
{
    EXPECT_EQ(FillDownKindOf(SlotDescription), FillDownKind::Text);
    EXPECT_EQ(FillDownKindOf(SlotQuantity), FillDownKind::Recalculated);
    EXPECT_EQ(FillDownKindOf(startup::FirstUserColumnSlot + 4), FillDownKind::Recalculated);
    // Slot numbers outside the table are refused in the same way as columns that may not be
    // filled.
    for (int refused : {int(SlotTotalCost), int(SlotDatabaseSource), int(SlotFreeField), -1, 1000})
        EXPECT_EQ(FillDownKindOf(refused), FillDownKind::Refused) << refused;

    dao::Database db = makeDatabase(QStringLiteral("fill.DEV"));
    addLines(db, TaskA, 8);
    addLines(db, TaskB, 2);
    // From the third-last line, five asked: the two lines that follow, not the next task's.
    FillDownResult result = FillMinuteColumnDown(db, TaskA, 6, SlotDescription, 5, {});
    EXPECT_EQ(result.Filled, 2);
    EXPECT_FALSE(result.Skipped);
    EXPECT_EQ(field(db, TaskA, 8, QStringLiteral("Description")).toString(), describe(TaskA, 6));
    EXPECT_EQ(field(db, TaskB, 1, QStringLiteral("Description")).toString(), describe(TaskB, 1));

    // A configuration line keeps its value but counts; a workbook line keeps its price.
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '   S' WHERE TaskIndex = ? AND LineNumber = 2"), {TaskA});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '        V' WHERE TaskIndex = ? AND LineNumber = 3"),
               {TaskA});
    db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = 7, DatabaseSource = '01 - Base.trb' WHERE "
                              "TaskIndex = ? AND LineNumber = 1"),
               {TaskA});
    // The locks are passed in by the caller; the first fill above ran with none set.
    FillDownLocks locks;
    locks.PriceColumn = true;
    result = FillMinuteColumnDown(db, TaskA, 1, SlotPricePerUnit, 3, locks);
    EXPECT_EQ(result.Filled, 1);
    EXPECT_TRUE(result.Skipped);
    EXPECT_TRUE(result.WorkbookLineSkipped);
    EXPECT_EQ(field(db, TaskA, 2, QStringLiteral("PricePerUnit")).toDouble(), 0);
    EXPECT_EQ(field(db, TaskA, 3, QStringLiteral("PricePerUnit")).toDouble(), 0);
    EXPECT_EQ(field(db, TaskA, 4, QStringLiteral("PricePerUnit")).toDouble(), 7);
    EXPECT_EQ(field(db, TaskA, 5, QStringLiteral("PricePerUnit")).toDouble(), 0);

    result = FillMinuteColumnDown(db, TaskA, 1, SlotDatabaseSource, 3, {});
    EXPECT_EQ(result.Filled, 0);
    EXPECT_EQ(field(db, TaskA, 4, QStringLiteral("DatabaseSource")).toString(), QString());
}

TEST_F(MinuteLineEdit, CopiedLinesPasteIntoAnotherEstimateAndTheBufferKeepsThem)
{
    dao::Database source = makeDatabase(QStringLiteral("source.DEV"));
    dao::Database target = makeDatabase(QStringLiteral("target.DEV"));
    dao::Database buffer = makeDatabase(QStringLiteral("GLBUFFER.TMP"));
    addLines(source, TaskA, 8);
    addLines(target, TaskB, 6);
    source.Execute(QStringLiteral("UPDATE Minute SET FreeField = '   S', FreeUSERNumField01 = 4 WHERE TaskIndex = ? "
                                  "AND LineNumber = 6"),
                   {TaskA});

    EXPECT_EQ(CopyLinesToBuffer(source, buffer, TaskA, 7, 5, CopyBufferKey, false, true), 3);
    EXPECT_EQ(lines(buffer, CopyBufferKey),
              (QList<QPair<int, QString>>{
                  {0, QString()}, {1, describe(TaskA, 5)}, {2, describe(TaskA, 6)}, {3, describe(TaskA, 7)}}));
    // The header line of the block describes it: the price field holds the number of lines, the
    // unit field carries the recalculation mark asked for by the last argument, and the cost is
    // supply plus amount for time, (5 + 6 + 7) + (50 + 60 + 70) = 198.
    EXPECT_EQ(field(buffer, CopyBufferKey, 0, QStringLiteral("PricePerUnit")).toDouble(), 3);
    EXPECT_EQ(field(buffer, CopyBufferKey, 0, QStringLiteral("Unit")).toString(), QStringLiteral("RECALC!"));
    EXPECT_DOUBLE_EQ(field(buffer, CopyBufferKey, 0, QStringLiteral("TotalCost")).toDouble(), 18 + 180);
    EXPECT_EQ(field(buffer, CopyBufferKey, 2, QStringLiteral("FreeField")).toString(), QStringLiteral("   S"));
    EXPECT_EQ(lines(source, TaskA).size(), 9); // the source is only read

    // A progress statement zeroes the pasted progress column; the buffer keeps its value.
    EXPECT_EQ(PasteBufferLines(buffer, target, CopyBufferKey, TaskB, 2, {QStringLiteral("FreeUSERNumField01")}), 3);
    QList<QPair<int, QString>> expected{{0, describe(TaskB, 0)}, {1, describe(TaskB, 1)}};
    for (int n = 5; n <= 7; ++n)
        expected.append({n - 3, describe(TaskA, n)});
    for (int n = 2; n <= 6; ++n)
        expected.append({n + 3, describe(TaskB, n)});
    EXPECT_EQ(lines(target, TaskB), expected);
    // The pasted lines belong to the target task, and none stays in the target under the buffer
    // key.
    EXPECT_EQ(lines(target, CopyBufferKey).size(), 0);
    EXPECT_EQ(field(target, TaskB, 3, QStringLiteral("FreeUSERNumField01")).toDouble(), 0);
    EXPECT_EQ(field(buffer, CopyBufferKey, 2, QStringLiteral("FreeUSERNumField01")).toDouble(), 4);
    EXPECT_EQ(lines(buffer, CopyBufferKey).size(), 4);

    // The same block again at the end of a nearly full minute: the one line that fits.
    target.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {TaskB});
    addLines(target, TaskB, 9998, 9996);
    EXPECT_EQ(PasteBufferLines(buffer, target, CopyBufferKey, TaskB, 9997, {}), 1);
    EXPECT_EQ(field(target, TaskB, 9997, QStringLiteral("Description")).toString(), describe(TaskA, 5));
    EXPECT_EQ(field(target, TaskB, 9999, QStringLiteral("Description")).toString(), describe(TaskB, 9998));

    // A copy that cuts into a configuration block stores its lines without flags.
    CopyLinesToBuffer(source, buffer, TaskA, 6, 6, CopyBufferKey, true, false);
    EXPECT_EQ(field(buffer, CopyBufferKey, 1, QStringLiteral("FreeField")).toString(), QString(10, QLatin1Char(' ')));
    EXPECT_EQ(field(buffer, CopyBufferKey, 0, QStringLiteral("Unit")).toString(), QString());
    // The size is 1 and not 4, so the new copy has replaced the earlier block under the same key.
    // A key with no block gives 0.
    EXPECT_EQ(BufferBlockSize(buffer, CopyBufferKey), 1);
    EXPECT_EQ(BufferBlockSize(buffer, QStringLiteral("GLOSSARY-----001")), 0);
}

TEST(MinutePrintPages, EveryPageOpensWithTheHeadings)
{
    // The first row is the heading "H", followed by body rows numbered from 1.
    const auto rowsOf = [](int count) {
        std::vector<QStringList> rows{{QStringLiteral("H")}};
        for (int i = 1; i <= count; ++i)
            rows.push_back({QString::number(i)});
        return rows;
    };
    struct Case {
        int bodyRows;
        int perPage;
        std::vector<int> pageSizes; // rows of each page, headings included
    };
    // The page limit counts the heading, so a limit of 3 leaves two body rows a page: five rows
    // split as 2, 2 and 1, giving sizes 3, 3 and 2. A limit of 1 leaves no room beside the
    // heading, yet each page still takes one body row. Without body rows there is one page with
    // the heading alone.
    const std::vector<Case> cases = {{0, 3, {1}}, {2, 3, {3}}, {4, 3, {3, 3}}, {5, 3, {3, 3, 2}}, {3, 1, {2, 2, 2}}};
    for (const Case& c : cases) {
        const auto pages = printing::PaginateRows(rowsOf(c.bodyRows), c.perPage);
        std::vector<int> sizes;
        for (const auto& page : pages) {
            sizes.push_back(int(page.size()));
            EXPECT_EQ(page.front(), QStringList{QStringLiteral("H")});
        }
        EXPECT_EQ(sizes, c.pageSizes) << c.bodyRows << " / " << c.perPage;
    }
    // No rows at all, not even a heading, gives no page.
    EXPECT_TRUE(printing::PaginateRows({}, 3).empty());
    const auto last = printing::PaginateRows(rowsOf(5), 3).back();
    EXPECT_EQ(last.back(), QStringList{QStringLiteral("5")});
}

} // namespace
