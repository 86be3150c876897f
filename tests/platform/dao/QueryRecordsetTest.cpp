// Recordsets from SQL (dynasets and snapshots) and statements run on a database.
#include "DaoTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace daotest;

namespace {

// Runs SQL recordsets, prepared statements and row readers on a small database and compares what
// comes back with fixed lists and error numbers. Apart from the test of neighbouring rows, each
// test starts from this function, which fills Groups with four records and TreeGroupsTable with
// one. Expected values in the tests derive from those records, so a change to a name, reference or
// price here shifts results further down. Column lists one field over a whole walk, and Number
// turns a failing call into its error number.
dao::Database GroupsDatabase()
{
    dao::Database db = NewDatabase("groups.grp");
    MakeTable(db, "Groups",
              {{"GroupName", dao::dbText, 50}, {"GroupReference", dao::dbText, 20}, {"Price", dao::dbDouble}});
    MakeTable(db, "TreeGroupsTable", {{"GroupName", dao::dbText, 50}, {"GroupReference", dao::dbText, 20}});
    const std::tuple<const char*, const char*, double> groups[] = {
        {"Socket", "EL-02", 12.5}, {"Lamp", "EL-01", 30}, {"Switch", "EL-03", 8}, {"Pipe", "PL-01", 4}};
    // The records go in as Socket, Lamp, Switch, Pipe, which is neither name order nor price
    // order, so a sorted result can only come from the query's own ORDER BY.
    for (const auto& [name, reference, price] : groups)
        db.Execute("INSERT INTO Groups VALUES (?, ?, ?)", {name, reference, price});
    db.Execute("INSERT INTO TreeGroupsTable VALUES ('Electricity', 'EL')");
    return db;
}

// The recordset is passed by value, yet the copy moves the caller's cursor: the first test sees
// its count go from 1 to 3 after this walk. The caller is left past the last record and must move
// before it reads a field again.
QStringList Column(dao::Recordset rs, const char* field)
{
    QStringList values;
    // BOF and EOF together mean there are no records, and then there is no first one to move to.
    // EOF alone is just a finished walk, which can start over.
    if (!(rs.BOF() && rs.EOF_()))
        rs.MoveFirst();
    for (; !rs.EOF_(); rs.MoveNext())
        values << rs(field).Value().toString();
    return values;
}

} // namespace

TEST(DaoQueryRecordset, DynasetOverOneTableIsUpdatable)
{
    dao::Database db = GroupsDatabase();
    // The pattern is in lower case and still matches EL-01, EL-02 and EL-03. Only Pipe, with
    // PL-01, is left out.
    dao::Recordset rs =
        db.OpenRecordset("SELECT * FROM Groups WHERE JETLIKE(GroupReference, ?) ORDER BY GroupName", {"el-*"});
    EXPECT_EQ(rs.Type(), dao::dbOpenDynaset);
    EXPECT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 1); // the records reached so far
    EXPECT_EQ(Column(rs, "GroupName"), QStringList({"Lamp", "Socket", "Switch"}));
    EXPECT_EQ(rs.RecordCount(), 3);

    // The listing above ended past the last record. From Lamp, one step leads to Socket, the
    // record whose price is changed.
    rs.MoveFirst();
    rs.MoveNext();
    rs.Edit();
    rs("Price").setValue(13);
    rs.Update();
    EXPECT_EQ(RawValue(PathOf("groups.grp"), "SELECT Price FROM Groups WHERE GroupName = 'Socket'").toDouble(), 13.0);

    // A new record comes at the end; a deleted one leaves the walk.
    rs.AddNew();
    // Cable would sort before Lamp, and XX-01 does not match the query's pattern. It still joins
    // at the end, because membership and order were settled when the query ran.
    rs("GroupName").setValue("Cable");
    rs("GroupReference").setValue("XX-01");
    rs.Update();
    rs.MoveFirst();
    rs.Delete();
    EXPECT_EQ(Column(rs, "GroupName"), QStringList({"Socket", "Switch", "Cable"}));
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveLast();
    // Positions count from 0, so the last of three records is at 2.
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    const QByteArray last = rs.Bookmark();
    rs.MoveFirst();
    rs.setBookmark(last);
    EXPECT_EQ(rs("GroupName").Value().toString(), "Cable");

    // A dynaset shows the current values of its records.
    db.Execute("UPDATE Groups SET Price = 99 WHERE GroupName = 'Cable'");
    EXPECT_EQ(rs("Price").Value().toDouble(), 99.0);
    db.Execute("DELETE FROM Groups WHERE GroupName = 'Cable'");
    // The cursor still stands on Cable, which was removed by a statement and not through the
    // recordset. Reading it gives the error of a deleted record, not that of a missing current
    // one.
    EXPECT_EQ(Number([&] { rs("Price").Value(); }), 3167);

    // Computed columns read but cannot be written.
    dao::Recordset computed = db.OpenRecordset("SELECT GroupName, Price * 2 AS Twice FROM Groups");
    computed.Edit();
    // Lamp is gone and Socket was inserted first, so the first row is Socket, at 13 * 2 = 26.
    EXPECT_EQ(computed("Twice").Value().toDouble(), 26.0);
    // Edit itself succeeds, since the other column belongs to a table. Only the write to the
    // computed column is refused, so the open edit has to be cancelled afterwards.
    EXPECT_EQ(Number([&] { computed("Twice").setValue(1); }), 3164);
    computed.CancelUpdate();

    // Requery runs the query again.
    rs.Requery();
    EXPECT_EQ(Column(rs, "GroupName"), QStringList({"Socket", "Switch"}));
    EXPECT_TRUE(rs.Restartable());
}

TEST(DaoQueryRecordset, SnapshotsAndOtherQueriesAreReadOnlyCopies)
{
    dao::Database db = GroupsDatabase();
    dao::Recordset snapshot =
        db.OpenRecordset("SELECT GroupName, Price FROM Groups ORDER BY Price", {}, dao::dbOpenSnapshot);
    EXPECT_EQ(snapshot.Type(), dao::dbOpenSnapshot);
    EXPECT_EQ(Number([&] { snapshot.Edit(); }), 3027);
    db.Execute("UPDATE Groups SET Price = 0");
    // The list still holds the prices from before the update to 0.
    EXPECT_EQ(Column(snapshot, "Price"), QStringList({"4", "8", "12.5", "30"}));

    dao::Recordset united = db.OpenRecordset(
        "SELECT GroupName, GroupReference FROM Groups UNION SELECT GroupName, GroupReference FROM TreeGroupsTable "
        "ORDER BY GroupReference");
    EXPECT_FALSE(united.Updatable());
    EXPECT_EQ(Number([&] { united.AddNew(); }), 3027);
    EXPECT_EQ(Column(united, "GroupReference"), QStringList({"EL", "EL-01", "EL-02", "EL-03", "PL-01"}));
    // The last reference is PL-01. One step back is EL-03, the Switch, so these copies can be
    // walked in both directions.
    united.MoveLast();
    united.MovePrevious();
    EXPECT_EQ(united("GroupName").Value().toString(), "Switch");

    dao::Recordset computed = db.OpenRecordset("SELECT count(*) AS N, max(GroupName) AS Last FROM Groups");
    EXPECT_EQ(computed("N").Value().toInt(), 4);
    EXPECT_EQ(computed("Last").Value().toString(), "Switch");
    EXPECT_EQ(computed.Fields().Count(), 2);
    EXPECT_EQ(Number([&] { computed("Nothing"); }), 3265);

    // Reading a joined table's fields keeps their types.
    dao::Recordset joined = db.OpenRecordset("SELECT g.GroupName, g.Price FROM Groups g JOIN TreeGroupsTable t ON "
                                             "g.GroupReference LIKE t.GroupReference || '%'");
    EXPECT_EQ(joined("Price").Type(), dao::dbDouble);
    EXPECT_FALSE(joined.Updatable());
}

TEST(DaoQueryRecordset, StatementsAndTheirErrors)
{
    dao::Database db = GroupsDatabase();
    EXPECT_EQ(db.Execute("UPDATE Groups SET Price = Price * 2 WHERE GroupReference LIKE 'EL%'"), 3);
    EXPECT_EQ(db.RecordsAffected(), 3);
    EXPECT_EQ(db.Execute("DELETE FROM Groups WHERE GroupName = ?", {"nothing"}), 0);
    EXPECT_EQ(db.Execute("CREATE TABLE Plain (A INTEGER)"), 0);
    EXPECT_EQ(db.TableDefs().Count(), 3); // a table made by SQL is a table like the others

    struct Case {
        const char* sql;
        QVariantList parameters;
        int error;
    };
    // A wrong number of parameters has two errors: 3061 for too few and 3001 for too many. An
    // unknown column also gives 3061, since a name that cannot be resolved counts as a parameter
    // without a value.
    const Case cases[] = {
        {"SELECT * FROM Groups", {}, 3065},
        {"DELETE FROM Groups WHERE GroupName = ?", {}, 3061},
        {"DELETE FROM Groups", {1}, 3001},
        {"DELETE FROM Nowhere", {}, 3078},
        {"DELETE FROM Groups WHERE Missing = 1", {}, 3061},
        {"DELETE FROM Groups WHERE", {}, 3075},
        {"DELETE FROM Groups; DELETE FROM TreeGroupsTable", {}, 3142},
        {"UPDATE Groups SET Price = NOSUCHFUNCTION(1)", {}, 3085},
        {"UPDATE Groups SET GroupName = \"Lamp\"", {}, 3061}, // double quotes name a column, never a text
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number([&] { db.Execute(c.sql, c.parameters); }), c.error) << c.sql;
    EXPECT_EQ(Number([&] { db.OpenRecordset("SELECT * FROM Nowhere"); }), 3078);
    // A table-type recordset needs the name of a table, so SQL text is refused even when it
    // selects one whole table.
    EXPECT_EQ(Number([&] { db.OpenRecordset("SELECT * FROM Groups", {}, dao::dbOpenTable); }), 3219);
    EXPECT_EQ(Number([&] { db.OpenRecordset("SELECT * FROM Groups WHERE Price > ?", {}); }), 3061);
    EXPECT_EQ(Number([&] { db.OpenRecordset("Nowhere", dao::dbOpenDynaset); }), 3078);
    // Outside input only ever travels as a parameter.
    const QString hostile = "x'); DROP TABLE Groups; --";
    EXPECT_EQ(db.Execute("INSERT INTO TreeGroupsTable VALUES (?, 'R')", {hostile}), 1);
    // This is a dynaset that has not been walked, so a count of 1 means that at least one record
    // was reached: the text was stored unchanged and is found again by equality.
    EXPECT_EQ(db.OpenRecordset("SELECT * FROM TreeGroupsTable WHERE GroupName = ?", {hostile}).RecordCount(), 1);
    EXPECT_EQ(db.TableDefs().Count(), 3);
}

TEST(DaoQueryRecordset, PreparedStatementWritesByRowIdDuringAWalkAndRunsAgainAfterAFailure)
{
    dao::Database db = GroupsDatabase();
    const dao::Statement write = db.Prepare("UPDATE Groups SET Price = ?, GroupReference = ? WHERE rowid = ?");
    // No index is set, so the walk follows row ids. The updates inside the loop leave those alone
    // and cannot move a record ahead of or behind the cursor.
    dao::Recordset groups = db.OpenRecordset("Groups", dao::dbOpenTable);
    int visited = 0;
    for (; !groups.EOF_(); groups.MoveNext(), ++visited) {
        const QString name = groups("GroupName").Value().toString();
        if (visited == 1) { // a run that fails changes nothing and leaves the statement ready
            // The reference has 21 characters for a field of 20. The same statement must then
            // succeed on the same record just below.
            EXPECT_EQ(Number([&] { write.Execute({0, QString(21, u'x'), groups.RowId()}); }), 3163);
        }
        // The values are bound in the order of the question marks: Socket gets price 6 and
        // reference So.
        EXPECT_EQ(write.Execute({name.size(), name.left(2), groups.RowId()}), 1);
    }
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(Number([&] { groups.RowId(); }), 3021);
    const char* byName = "SELECT * FROM Groups ORDER BY GroupName";
    EXPECT_EQ(Column(db.OpenRecordset(byName), "Price"), QStringList({"4", "4", "6", "6"}));
    EXPECT_EQ(Column(db.OpenRecordset(byName), "GroupReference"), QStringList({"La", "Pi", "So", "Sw"}));

    db.Close();
    // A statement may outlive its database, but running it then gives the same error as one that
    // was never prepared.
    EXPECT_EQ(Number([&] { write.Execute({1, "R", 1}); }), 3420);
    EXPECT_EQ(Number([&] { dao::Statement().Execute(); }), 3420);
}

TEST(DaoQueryRecordset, TableOpenedAsDynasetOrSnapshot)
{
    dao::Database db = GroupsDatabase();
    dao::Recordset dynaset = db.OpenRecordset("Groups", dao::dbOpenDynaset);
    EXPECT_TRUE(dynaset.Updatable());
    dynaset.MoveLast();
    EXPECT_EQ(dynaset.RecordCount(), 4);
    // The clone has a position of its own over the same records. It edits Socket while the
    // original stands on the last record, and the original sees the new price once it moves to the
    // first.
    dao::Recordset clone = dynaset.Clone();
    clone.MoveFirst();
    clone.Edit();
    clone("Price").setValue(1);
    clone.Update();
    dynaset.MoveFirst();
    EXPECT_EQ(dynaset("Price").Value().toDouble(), 1.0);
    dao::Recordset snapshot = db.OpenRecordset("Groups", dao::dbOpenSnapshot);
    EXPECT_FALSE(snapshot.Updatable());
    EXPECT_EQ(Column(snapshot, "GroupName").size(), 4);
}

TEST(DaoQueryRecordset, RowReaderWalksTheRowsAsASnapshotReadsThem)
{
    dao::Database db = GroupsDatabase();
    // A price above 5 leaves out Pipe and keeps Switch, Socket and Lamp. The Absent column puts a
    // null in each row, so each accessor is compared on text, number and null.
    const QString sql = "SELECT GroupName, Price, NULL AS Absent FROM Groups WHERE Price > ? ORDER BY Price";
    dao::Recordset snapshot = db.OpenRecordset(sql, {5}, dao::dbOpenSnapshot);
    dao::RowReader rows = db.ReadRows(sql, {5});
    EXPECT_EQ(rows.ColumnCount(), 3);
    EXPECT_EQ(Number([&] { rows.Value(0); }), 3021); // before the first row
    EXPECT_EQ(Number([&] { rows.Text(0); }), 3021);
    EXPECT_EQ(Number([&] { rows.Integer(0); }), 3021);
    EXPECT_EQ(Number([&] { rows.Number(1); }), 3021);
    for (; !snapshot.EOF_(); snapshot.MoveNext()) {
        ASSERT_TRUE(rows.Next());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows.Value(i), snapshot(i).Value());
            EXPECT_EQ(rows.Text(i), snapshot(i).Value().toString());
            // Qt compares a null string equal to an empty one, so the check above cannot tell them
            // apart and this one is needed.
            EXPECT_EQ(rows.Text(i).isNull(), snapshot(i).Value().toString().isNull());
            // Here -1 stands for null on both sides, which works because no value in these rows is
            // negative.
            EXPECT_EQ(rows.Number(i).value_or(-1), snapshot(i).Value().isNull() ? -1 : snapshot(i).Value().toDouble());
        }
    }
    // These calls must come while the reader still stands on the last row. After the next call to
    // Next the error would be 3021, for having no row, and not 3265 for the column.
    EXPECT_EQ(Number([&] { rows.Text(3); }), 3265);
    EXPECT_EQ(Number([&] { rows.Utf8(3); }), 3265);
    EXPECT_EQ(Number([&] { rows.Number(3); }), 3265);
    EXPECT_FALSE(rows.Next());
    EXPECT_EQ(Number([&] { rows.Value(0); }), 3021);
    EXPECT_EQ(Number([&] { db.ReadRows(sql); }), 3061);
    EXPECT_EQ(Number([&] { db.ReadRows(sql, {1, 2}); }), 3001);
}

TEST(DaoQueryRecordset, NeighbouringEqualRowsCompareAsTheIndexesDo)
{
    dao::Database db = NewDatabase("pairs.mdb");
    struct Case {
        QVariant first[2];
        QVariant second[2];
        bool equal;
    };
    const Case cases[] = {
        {{"Élan", 1}, {"ELAN", 1.0}, true},                            // case, accents, integer and real
        {{QVariant(), 2}, {QVariant(), 2}, true},                      // empty values alike
        {{QVariant(), 2}, {"", 2}, false},                             // empty value and empty text
        {{"1", 2}, {1, 2}, false},                                     // text and number
        {{"Tube", 2}, {"Tube", 2.5}, false},                           // last column
        {{"Tube", QByteArray("a")}, {"Tube", QByteArray("A")}, false}, // bytes as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first[0].toString() + " / " + c.second[0].toString()).toStdString());
        // Both queries take the same four values in this order. UNION ALL is essential, since
        // UNION would merge equal rows before they could be compared.
        const QVariantList values = {c.first[0], c.first[1], c.second[0], c.second[1]};
        // Two rows, then the same pair apart, a third row between them.
        EXPECT_EQ(db.HasNeighbouringEqualRows("SELECT ?, ? UNION ALL SELECT ?, ?", values), c.equal);
        EXPECT_FALSE(db.HasNeighbouringEqualRows("SELECT ?, ? UNION ALL SELECT 'x', 0 UNION ALL SELECT ?, ?", values));
    }
    EXPECT_FALSE(db.HasNeighbouringEqualRows("SELECT 1 WHERE 0"));
    EXPECT_EQ(Number([&] { db.HasNeighbouringEqualRows("SELECT ?"); }), 3061);
}

TEST(DaoQueryRecordset, RowReaderKeepsItsRowsThroughEventsWritesAndClose)
{
    dao::Database db = GroupsDatabase();
    const QString sql = "SELECT GroupName FROM Groups ORDER BY Price";
    const QStringList byPrice{"Pipe", "Switch", "Socket", "Lamp"};
    // The reader is taken by reference, so the caller's own walk is used up. The row it stands on
    // is not in the list, hence the comparisons with mid(1).
    const auto rest = [](dao::RowReader& rows) {
        QStringList names;
        while (rows.Next())
            names << rows.Value(0).toString();
        return names;
    };

    // Events run in the middle of the walk: the statement stays.
    dao::RowReader idle = db.ReadRows(sql);
    ASSERT_TRUE(idle.Next());
    QCoreApplication::processEvents();
    EXPECT_EQ(idle.Value(0).toString(), "Pipe");
    EXPECT_EQ(rest(idle), byPrice.mid(1));

    // A write reads the rest first: the walk sees the rows as they were.
    dao::RowReader written = db.ReadRows(sql);
    ASSERT_TRUE(written.Next());
    // All four names change while the reader stands on Pipe. The current row has to be kept as
    // well as those to come, whichever accessor reads it.
    db.Execute("UPDATE Groups SET GroupName = 'Changed'");
    EXPECT_EQ(written.Value(0).toString(), "Pipe");
    EXPECT_EQ(written.Text(0), "Pipe");
    EXPECT_EQ(written.Utf8(0), "Pipe");
    EXPECT_EQ(rest(written), byPrice.mid(1));

    // Closing the database ends the walk.
    dao::RowReader closed = db.ReadRows(sql);
    ASSERT_TRUE(closed.Next());
    db.Close();
    // The row reached before the close stays readable, with the name given by the update above.
    // Three rows were still to come, but Next reports the end.
    EXPECT_EQ(closed.Value(0).toString(), "Changed");
    EXPECT_FALSE(closed.Next());
}
