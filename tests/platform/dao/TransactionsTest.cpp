// Transactions of a workspace over its databases, and one file opened twice.
#include "DaoTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace daotest;

namespace {

// The table name is pasted into the SQL text, so a name that needs quoting must come already
// quoted. count(*) yields exactly one row, even for an empty table, so field 0 can be read without
// moving or testing for the end.
qint64 RowCount(const dao::Database& db, const QString& table)
{
    return db.OpenRecordset("SELECT count(*) FROM " + table)(0).Value().toLongLong();
}

} // namespace

// The level belongs to the workspace, so one BeginTrans covers both databases and one Rollback
// undoes the work in both. The first INSERT runs before any BeginTrans and is therefore the one
// row that the full rollbacks, and the final Close, must leave behind.
TEST(DaoTransactions, NestedOverEveryDatabaseOfTheWorkspace)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("estimate");
    dao::Database first = NewDatabase("first.dev", ws);
    dao::Database second = NewDatabase("second.dev", ws);
    MakeMinuteTable(first);
    MakeMinuteTable(second);
    first.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('A', 1)");

    ws.BeginTrans();
    first.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('A', 2)");
    // Level 2. The next Rollback undoes what follows, while the row ('A', 2) inserted at level 1
    // stays, so first still counts 2 rows afterwards.
    ws.BeginTrans();
    second.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('B', 1)");
    first.Execute("UPDATE Minute SET Quantity = 5");
    ws.Rollback(); // the inner level only
    EXPECT_EQ(RowCount(second, "Minute"), 0);
    EXPECT_EQ(first.OpenRecordset("SELECT max(Quantity) FROM Minute")(0).Value().toDouble(), 0.0);
    EXPECT_EQ(RowCount(first, "Minute"), 2);
    ws.BeginTrans();
    second.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('B', 2)");
    ws.CommitTrans();
    // The commit merely folded ('B', 2) into the outer level. It would become permanent when level
    // 1 commits, which does not happen here.
    EXPECT_EQ(ws.TransactionLevel(), 1);
    ws.Rollback(); // the outer level takes back what the inner one committed
    EXPECT_EQ(RowCount(first, "Minute"), 1);
    EXPECT_EQ(RowCount(second, "Minute"), 0);

    ws.BeginTrans();
    MakeTable(first, "Made", {{"A", dao::dbLong}});
    second.TableDefs()["Minute"].Fields()["Quantity"].setType(dao::dbLong);
    ws.Rollback(); // schema changes too
    // Error 3011 shows that the table itself went with the rollback, not just its contents.
    EXPECT_EQ(Number([&] { first.OpenRecordset("Made"); }), 3011);
    EXPECT_EQ(second.TableDefs()["Minute"].Fields()["Quantity"].Type(), dao::dbDouble);

    // At level 0 there is nothing to end, and both calls report that with 3034 instead of passing
    // silently.
    EXPECT_EQ(Number([&] { ws.CommitTrans(); }), 3034);
    EXPECT_EQ(Number([&] { ws.Rollback(); }), 3034);
    // Five levels are the deepest nesting: the loop goes from 0 to 5, and the sixth BeginTrans is
    // refused with 3003.
    for (int level = 0; level < 5; ++level)
        ws.BeginTrans();
    EXPECT_EQ(Number([&] { ws.BeginTrans(); }), 3003);
    first.Execute("DELETE FROM Minute");
    // Five levels are open here and Close drops them all, the DELETE included. The count is then
    // taken through a newly opened database, as it must show what the file holds.
    ws.Close(); // rolls back
    EXPECT_EQ(RowCount(dao::DBEngine::OpenDatabase(PathOf("first.dev")), "Minute"), 1);
}

// The database is created and closed first, so that the transaction begins with no database open
// in the workspace. OpenDatabase must then bring the newcomer into it; otherwise MakeTable would
// write outside the transaction and T would survive the Rollback.
TEST(DaoTransactions, ADatabaseOpenedDuringATransactionJoinsIt)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("late");
    NewDatabase("late.dev", ws).Close();
    ws.BeginTrans();
    dao::Database db = ws.OpenDatabase(PathOf("late.dev"));
    MakeTable(db, "T", {{"A", dao::dbLong}});
    ws.Rollback();
    EXPECT_EQ(db.TableDefs().Count(), 0);
}

TEST(DaoTransactions, RecordsetsReadTheRestoredRecordsAfterARollback)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("undo");
    dao::Database db = NewDatabase("undo.dev", ws);
    MakeMinuteTable(db);
    // Quantity equals the line number, so a value read later tells both which record it came from
    // and whether it is the original one.
    for (int line = 1; line <= 3; ++line)
        db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity) VALUES ('A', ?, ?)", {line, line});
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    rs.MoveNext();
    ws.BeginTrans();
    rs.Edit();
    rs("Quantity").setValue(20);
    rs.Update();
    rs.MoveNext();
    rs.Delete();
    ws.Rollback();
    rs.MovePrevious();
    EXPECT_EQ(rs("Quantity").Value().toDouble(), 2.0);
    rs.MoveNext();
    EXPECT_EQ(rs("LineNumber").Value().toInt(), 3);
}

TEST(DaoTransactions, AFileOpenedTwiceInAWorkspaceSharesOneConnection)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("twice");
    dao::Database first = NewDatabase("twice.dev", ws);
    MakeMinuteTable(first);
    dao::Database second = ws.OpenDatabase(PathOf("twice.dev"));
    ws.BeginTrans();
    first.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('A', 1)");
    EXPECT_EQ(RowCount(second, "Minute"), 1); // same connection: sees the open transaction

    // Another workspace is another user: it waits for the lock, then gives up.
    dao::DBEngine::SetLockTimeout(100);
    // The workspace is a temporary, yet the database opened through it stays usable for the rest
    // of the test. It counts 0 rows because the insert made through first is not committed.
    dao::Database other = dao::DBEngine::CreateWorkspace("other").OpenDatabase(PathOf("twice.dev"));
    EXPECT_EQ(RowCount(other, "Minute"), 0);
    EXPECT_EQ(Number([&] { other.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('B', 1)"); }), 3218);
    ws.CommitTrans();
    QCoreApplication::processEvents(); // idle: recordsets let go of their snapshots
    EXPECT_EQ(RowCount(other, "Minute"), 1);
    first.Close();
    EXPECT_EQ(RowCount(second, "Minute"), 1); // still open through the other handle
    // The timeout is set on the engine, not on a workspace, so the short one would carry over to
    // later tests in the same process. EXPECT checks do not leave the function, so this line is
    // reached even when one of them fails.
    dao::DBEngine::SetLockTimeout(5000);
}

namespace {

// Every row of Minute with its rowid, in rowid order, as one text per row.
QStringList MinuteRows(const QString& path)
{
    QStringList rows;
    // A workspace of its own means a separate connection, so the rows are those the file holds,
    // without changes still pending in a transaction of the caller.
    dao::Database db = dao::DBEngine::CreateWorkspace("reader").OpenDatabase(path, false, true);
    dao::Recordset rs = db.OpenRecordset("SELECT _rowid_, TaskIndex, LineNumber, Description, Quantity, Kind FROM "
                                         "Minute ORDER BY _rowid_",
                                         {}, dao::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        QStringList row;
        // The bound must match the number of fields in the SELECT above.
        for (int i = 0; i < 6; ++i) {
            const QVariant value = rs(i).Value();
            // The type name keeps equal values of different types apart, as "3/int" and
            // "3/double". A Null is the bare word, while a text saying Null becomes
            // "Null/QString".
            row << (value.isNull() ? QStringLiteral("Null") : value.toString() + "/" + value.typeName());
        }
        rows << row.join('|');
    }
    rs.Close();
    db.Close();
    return rows;
}

} // namespace

TEST(DaoUndoJournal, ChangesReachTheFileAtOnceAndRollBackPutsEveryRowBack)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("journal");
    dao::Database db = NewDatabase("journal.dev", ws);
    MakeMinuteTable(db);
    // These values are easily damaged on the way back: both kinds of quotes, Nulls, 0.1, which has
    // no exact binary form, and 1e-300, which a fixed number of decimals would turn into 0.
    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, Kind) VALUES "
               "('A', 1, 'l''eau \"froide\"', 0.1, 3), ('A', 2, NULL, 1e-300, NULL), ('B', 1, 'x', 2.5, 1)");
    const QStringList before = MinuteRows(PathOf("journal.dev"));

    ws.BeginUndoJournal();
    EXPECT_TRUE(ws.UndoJournalKept());
    db.Execute("UPDATE Minute SET Quantity = Quantity / 3, Description = 'é' WHERE TaskIndex = 'A'");
    db.Execute("DELETE FROM Minute WHERE TaskIndex = 'B'");
    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('B', 1)"); // the deleted key again
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    rs.Seek(u"=", {"A", 2});
    rs.Edit();
    rs("LineNumber").setValue(3);
    rs.Update();
    ws.BeginTrans(); // a transaction inside: what it rolls back never reaches the journal
    db.Execute("DELETE FROM Minute");
    ws.Rollback();
    // Read straight from the file: every change is there already.
    EXPECT_EQ(RawValue(PathOf("journal.dev"), "SELECT count(*) FROM Minute").toInt(), 3);
    EXPECT_EQ(RawValue(PathOf("journal.dev"), "SELECT group_concat(LineNumber || Description) FROM Minute "
                                              "WHERE TaskIndex = 'A' ORDER BY LineNumber")
                  .toString(),
              "1é,3é");

    ws.RollBackUndoJournal();
    EXPECT_FALSE(ws.UndoJournalKept());
    EXPECT_EQ(MinuteRows(PathOf("journal.dev")), before);
    rs.Seek(u"=", {"A", 2});
    EXPECT_FALSE(rs.NoMatch()) << "a recordset reads the rows put back";
    // The first rollback ended the journal, so a second one has nothing to undo and fails with
    // 3034, as a transaction call does at level 0.
    EXPECT_EQ(Number([&] { ws.RollBackUndoJournal(); }), 3034);

    // Ended: the changes stay, and later ones are not kept.
    ws.BeginUndoJournal();
    db.Execute("DELETE FROM Minute WHERE TaskIndex = 'B'");
    ws.EndUndoJournal();
    db.Execute("DELETE FROM Minute WHERE LineNumber = 2");
    // The list is in rowid order and ('A', 1) was inserted first, so mid(0, 1) is that row alone.
    EXPECT_EQ(MinuteRows(PathOf("journal.dev")), before.mid(0, 1));
    rs.Close();
}

TEST(DaoUndoJournal, ADatabaseOpenedDuringTheJournalIsKeptToo)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("late journal");
    MakeMinuteTable(NewDatabase("late-journal.dev", ws));
    // The journal has to begin with no database open. The closed workspace can still be used: it
    // starts the journal and opens the file again.
    ws.Close();
    ws.BeginUndoJournal();
    dao::Database db = ws.OpenDatabase(PathOf("late-journal.dev"));
    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('A', 1)");
    ws.RollBackUndoJournal();
    EXPECT_TRUE(MinuteRows(PathOf("late-journal.dev")).isEmpty());
}

TEST(DaoUndoJournal, LaterUndoPointsFollowTheTablesAsTheyAreNow)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("many journals");
    dao::Database db = NewDatabase("many-journals.dev", ws);
    MakeMinuteTable(db);
    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES ('A', 1, 'a'), ('A', 2, 'b')");
    ws.BeginUndoJournal();
    db.Execute("UPDATE Minute SET Description = 'first' WHERE LineNumber = 1");
    ws.EndUndoJournal();

    // A field added and a table made between two undo points: both are kept by the next.
    dao::TableDef minute = db.TableDefs()["Minute"];
    minute.Fields().Append(minute.CreateField("Extra", dao::dbDouble));
    db.Execute("UPDATE Minute SET Extra = 7");
    dao::TableDef other = db.CreateTableDef("Other");
    other.Fields().Append(other.CreateField("Code", dao::dbText, 10));
    db.TableDefs().Append(other);
    // MinuteRows reads a fixed list of fields without Extra, which is why Extra is checked
    // separately at the end.
    const QStringList before = MinuteRows(PathOf("many-journals.dev"));

    ws.BeginUndoJournal();
    // One row updated, deleted, inserted again and updated; another updated twice.
    db.Execute("UPDATE Minute SET Extra = 8, Description = 'x' WHERE LineNumber = 1");
    db.Execute("DELETE FROM Minute WHERE LineNumber = 1");
    db.Execute("INSERT INTO Minute (_rowid_, TaskIndex, LineNumber, Extra) VALUES (1, 'A', 1, 9)");
    db.Execute("UPDATE Minute SET Extra = 10 WHERE LineNumber = 1");
    // Compared without regard to case, 'b' and 'B' are equal. If this update were passed over as
    // no change, the next one would record 'B' as the old text and the rollback would end there
    // instead of at 'b'.
    db.Execute("UPDATE Minute SET Extra = 11, Description = 'B' WHERE LineNumber = 2"); // its case only
    db.Execute("UPDATE Minute SET Extra = 12, Description = 'y' WHERE LineNumber = 2");
    db.Execute("INSERT INTO Other (Code) VALUES ('new')");
    ws.RollBackUndoJournal();

    EXPECT_EQ(MinuteRows(PathOf("many-journals.dev")), before);
    // "7.0" and not "7": the values must come back as reals, as the field stores them.
    EXPECT_EQ(RawValue(PathOf("many-journals.dev"), "SELECT group_concat(Extra) FROM Minute").toString(), "7.0,7.0");
    // The table was made before this journal began, so it stays and just its new row goes.
    EXPECT_EQ(RawValue(PathOf("many-journals.dev"), "SELECT count(*) FROM Other").toInt(), 0);
}

TEST(DaoUndoJournal, MovedRowsAndFieldsOfAWideTableComeBackWithTheirStorageClass)
{
    dao::Workspace ws = dao::DBEngine::CreateWorkspace("wide journal");
    dao::Database db = NewDatabase("wide-journal.dev", ws);
    QStringList columns;
    QStringList values{"_rowid_"};
    for (int i = 1; i <= 40; ++i) {
        columns << QStringLiteral("c%1").arg(i);
        // quote() and typeof() give text even for a NULL. Joining a bare NULL with || would make
        // the whole row NULL, and group_concat would leave it out.
        values << QStringLiteral("quote(c%1) || typeof(c%1)").arg(i);
    }
    // Columns declared without a type have no affinity, so SQLite keeps each value in the class it
    // was given: 1 as integer, 'a' as text, x'00' as blob, 2.5 as real.
    db.Execute("CREATE TABLE Wide (" + columns.join(',') + ")");
    db.Execute("INSERT INTO Wide (_rowid_, c1, c2, c20, c40) VALUES (1, 1, 'a', x'00', 2.5), (2, NULL, 3, 'b', 4)");
    const QString rows = "SELECT group_concat(" + values.join("||','||") +
                         ", ';') FROM (SELECT _rowid_, * FROM Wide "
                         "ORDER BY _rowid_)";
    const QString path = PathOf("wide-journal.dev");
    const std::string before = RawValue(path, rows).toString().toStdString();

    ws.BeginUndoJournal();
    // Fields of three groups, one set to itself, one of equal value in another storage class.
    db.Execute("UPDATE Wide SET _rowid_ = 5, c1 = 1.0, c2 = c2, c20 = 'z', c40 = 7 WHERE _rowid_ = 1");
    db.Execute("UPDATE Wide SET c40 = NULL WHERE _rowid_ = 5");
    // Rows 2 and 5 become 3 and 6, so the row that began as 1 has moved twice and the undo must
    // follow it back from 6 through 5 to 1.
    db.Execute("UPDATE Wide SET _rowid_ = _rowid_ + 1, c17 = 'm'");
    db.Execute("UPDATE Wide SET c1 = c1, c33 = c33"); // nothing changed
    EXPECT_EQ(RawValue(path, "SELECT group_concat(_rowid_ || typeof(c1) || c17) FROM Wide").toString(),
              "3nullm,6realm");
    ws.RollBackUndoJournal();

    EXPECT_EQ(RawValue(path, rows).toString().toStdString(), before);
}
