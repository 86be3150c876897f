// Table-type recordsets: moves, seeks, bookmarks, clones and writes.
#include "DaoTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <utility>
#include <vector>

using namespace daotest;

namespace {

// Minute lines of three tasks: A (lines 1 to 3), B (lines 1, 2), D (line 5).
dao::Database MinuteDatabase(const QString& fileName = "minute.dev")
{
    dao::Database db = NewDatabase(fileName);
    MakeMinuteTable(db);
    const std::pair<const char*, int> lines[] = {{"B", 2}, {"A", 1}, {"D", 5}, {"A", 3}, {"B", 1}, {"A", 2}};
    for (const auto& [task, line] : lines)
        db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity) VALUES (?, ?, ?)", {task, line, line * 10.0});
    return db;
}

QString Where(const dao::Recordset& rs)
{
    if (rs.BOF() && rs.EOF_())
        return "empty";
    if (rs.BOF())
        return "BOF";
    if (rs.EOF_())
        return "EOF";
    return rs("TaskIndex").Value().toString() + rs("LineNumber").Value().toString();
}

QString WalkFromHere(dao::Recordset& rs)
{
    QStringList keys;
    for (; !rs.EOF_(); rs.MoveNext())
        keys << Where(rs);
    return keys.join(' ');
}

} // namespace

TEST(DaoTableRecordset, MovesAndTheirLimits)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    EXPECT_EQ(Where(rs), "A1"); // setting the index makes the first record current
    EXPECT_EQ(WalkFromHere(rs), "A1 A2 A3 B1 B2 D5");
    EXPECT_EQ(Number([&] { rs.MoveNext(); }), 3021);
    rs.MovePrevious();
    EXPECT_EQ(Where(rs), "D5");
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_EQ(Where(rs), "BOF");
    EXPECT_EQ(Number([&] { rs("Quantity").Value(); }), 3021);
    EXPECT_EQ(Number([&] { rs.MovePrevious(); }), 3021);
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "A1");
    rs.Move(4);
    EXPECT_EQ(Where(rs), "B2");
    rs.Move(-2);
    EXPECT_EQ(Where(rs), "A3");
    rs.Move(10);
    EXPECT_EQ(Where(rs), "EOF");
    rs.MoveLast();
    const QByteArray last = rs.Bookmark();
    rs.Move(-1, last);
    EXPECT_EQ(Where(rs), "B2");

    db.Execute("DELETE FROM Minute");
    dao::Recordset empty = db.OpenRecordset("Minute");
    EXPECT_EQ(Where(empty), "empty");
    EXPECT_EQ(Number([&] { empty.MoveFirst(); }), 3021);
    EXPECT_EQ(Number([&] { empty.MoveNext(); }), 3021);
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.AbsolutePosition(), -1);
}

TEST(DaoTableRecordset, SeekComparisonsOnFullAndPartialKeys)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    struct Case {
        const char* comparison;
        QVariantList keys;
        const char* found; // then the records after it
    };
    const Case cases[] = {
        {"=", {"A", 2}, "A2 A3 B1 B2 D5"},
        {"=", {"b"}, "B1 B2 D5"}, // the first record of the partial key
        {"=", {"C"}, "EOF"},
        {"=", {"A", 4}, "EOF"},
        {">=", {"A", 4}, "B1 B2 D5"},
        {">=", {"C"}, "D5"},
        {">", {"A"}, "B1 B2 D5"}, // past every record of the partial key
        {">", {"A", 3}, "B1 B2 D5"},
        {">", {"D", 5}, "EOF"},
        {"<=", {"B", 9}, "B2 D5"},
        {"<=", {"B"}, "B2 D5"},          // the last record of the partial key
        {"<=", {"B", 0}, "A3 B1 B2 D5"}, // may land on the previous task
        {"<", {"B"}, "A3 B1 B2 D5"},
        {"<", {"A", 1}, "BOF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + c.keys.first().toString().toStdString());
        rs.Seek(c.comparison, c.keys);
        const QString found = c.found;
        EXPECT_EQ(rs.NoMatch(), found == "EOF" || found == "BOF");
        if (rs.NoMatch())
            EXPECT_EQ(Where(rs), found);
        else
            EXPECT_EQ(WalkFromHere(rs), found);
    }
    // After a backward seek, moves go on from the record found, both ways.
    rs.Seek("<", {"B", 2});
    rs.MovePrevious();
    EXPECT_EQ(Where(rs), "A3");
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "B2");

    EXPECT_EQ(Number([&] { rs.Seek("=", {"A", 1, 2}); }), 3001);
    EXPECT_EQ(Number([&] { rs.Seek("~", {"A"}); }), 3001);
    EXPECT_EQ(Number([&] { rs.Seek("=", {"A", "not a number"}); }), 3464);
    rs.setIndex("");
    EXPECT_EQ(Number([&] { rs.Seek("=", {"A"}); }), 3019);
    EXPECT_EQ(Number([&] { rs.setIndex("NoSuchIndex"); }), 3015);
    dao::Recordset dynaset = db.OpenRecordset("Minute", dao::dbOpenDynaset);
    EXPECT_EQ(Number([&] { dynaset.Seek("=", {"A"}); }), 3251);
}

TEST(DaoTableRecordset, NullKeysSortFirstAndCanBeSought)
{
    dao::Database db = NewDatabase("nullkeys.dev");
    MakeTable(db, "T", {{"K1", dao::dbText, 10}, {"K2", dao::dbLong}, {"V", dao::dbLong}}, {{"ByKeys", {"K1", "K2"}}});
    const QVariant null;
    const std::tuple<QVariant, QVariant, int> rows[] = {{"b", 2, 1},     {null, 1, 2},   {"a", null, 3}, {"a", 1, 4},
                                                        {null, null, 5}, {"b", null, 6}, {"a", 1, 7}};
    for (const auto& [k1, k2, v] : rows)
        db.Execute("INSERT INTO T VALUES (?, ?, ?)", {k1, k2, v});
    dao::Recordset rs = db.OpenRecordset("T");
    rs.setIndex("ByKeys");
    const auto values = [&rs] {
        QStringList result;
        for (; !rs.EOF_(); rs.MoveNext())
            result << rs("V").Value().toString();
        return result.join(' ');
    };
    EXPECT_EQ(values(), "5 2 3 4 7 6 1");
    rs.MoveLast();
    QStringList backward;
    for (; !rs.BOF(); rs.MovePrevious())
        backward << rs("V").Value().toString();
    EXPECT_EQ(backward.join(' '), "1 6 7 4 3 2 5");
    rs.Seek("=", {"a", null});
    EXPECT_EQ(values(), "3 4 7 6 1");
    rs.Seek(">", {"a", null});
    EXPECT_EQ(values(), "4 7 6 1");
    rs.Seek("<", {"a", 1});
    EXPECT_EQ(rs("V").Value().toInt(), 3);
    rs.Seek("<=", {null});
    EXPECT_EQ(rs("V").Value().toInt(), 2);
    rs.MovePrevious();
    EXPECT_EQ(rs("V").Value().toInt(), 5);
    rs.Seek("<", {null});
    EXPECT_TRUE(rs.NoMatch());
}

// An index of five text fields as the article bases have: forward seeks land on
// the first record at or after the key in index order, whatever the fields
// after a difference hold (ties, empty texts, Null, case).
TEST(DaoTableRecordset, ForwardSeeksOnAFiveFieldKey)
{
    dao::Database db = NewDatabase("fivekeys.dev");
    MakeTable(db, "T",
              {{"K1", dao::dbText, 10},
               {"K2", dao::dbText, 10},
               {"K3", dao::dbText, 10},
               {"K4", dao::dbText, 10},
               {"K5", dao::dbText, 10},
               {"V", dao::dbLong}},
              {{"ByKeys", {"K1", "K2", "K3", "K4", "K5"}}});
    const QVariant null;
    const std::vector<std::pair<QVariantList, int>> rows = {
        {{"R1", "b", "", "", ""}, 1},  {{"R1", "a", "", "", ""}, 2}, {{"R1", "a", "", "", ""}, 3},
        {{"R1", null, "", "", ""}, 4}, {{"R1", "", "", "", ""}, 5},  {{"R2", "a", null, "", ""}, 6},
        {{"r2", "a", "x", "", ""}, 7}, {{null, "z", "", "", ""}, 8}, {{"R3", "", "", "", ""}, 9},
    };
    for (const auto& [keys, v] : rows)
        db.Execute("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", QVariantList(keys) << v);
    dao::Recordset rs = db.OpenRecordset("T");
    rs.setIndex("ByKeys");
    const auto walk = [&rs] {
        QStringList values;
        for (; !rs.EOF_(); rs.MoveNext())
            values << rs("V").Value().toString();
        return values.join(' ');
    };
    EXPECT_EQ(walk(), "8 4 5 2 3 1 6 7 9");
    struct Case {
        const char* comparison;
        QVariantList keys;
        const char* walked; // from the record found; "" for no match
    };
    const Case cases[] = {
        {">=", {"R1", "", "", "", ""}, "5 2 3 1 6 7 9"},
        {">=", {"R1", "a", "", "", ""}, "2 3 1 6 7 9"}, // the first of two equal keys
        {">=", {"r1", "A", "", "", ""}, "2 3 1 6 7 9"},
        {">=", {"R1", "a", "", "", "x"}, "1 6 7 9"},
        {">=", {"R2", "", "", "", ""}, "6 7 9"}, // decided before the Null
        {">=", {"R2", "a", "", "", ""}, "7 9"},  // a Null field sorts before the key's empty text
        {">=", {"R3", "", "", "", ""}, "9"},     // the last key
        {">=", {"R3", "", "", "", "a"}, ""},
        {">=", {"R1", null, "", "", ""}, "4 5 2 3 1 6 7 9"}, // a key holding Null
        {">=", {null, "z", "", "", ""}, "8 4 5 2 3 1 6 7 9"},
        {">=", {"R1", "b"}, "1 6 7 9"},
        {">", {"R1", "a", "", "", ""}, "1 6 7 9"},
        {">", {"R1", "a"}, "1 6 7 9"},
        {">", {"R3", "", "", "", ""}, ""},
        {"=", {"R1", "a", "", "", ""}, "2 3 1 6 7 9"}, // the walk goes on past the equal keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + QVariant(c.keys).toStringList().join('|').toStdString());
        rs.Seek(c.comparison, c.keys);
        EXPECT_EQ(rs.NoMatch(), QString(c.walked).isEmpty());
        EXPECT_EQ(walk(), c.walked);
    }
}

TEST(DaoTableRecordset, BookmarksClonesAndSharedReferences)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    rs.Seek("=", {"B", 1});
    const QByteArray mark = rs.Bookmark();

    dao::Recordset same = rs; // a second reference: one cursor
    same.MoveNext();
    EXPECT_EQ(Where(rs), "B2");
    EXPECT_EQ(same.Index(), "IndexOnTaskAndLine");

    dao::Recordset clone = rs.Clone(); // its own cursor, no current record, no index
    EXPECT_EQ(clone.Index(), "");
    EXPECT_EQ(Number([&] { clone("Quantity").Value(); }), 3021);
    clone.setBookmark(mark);
    EXPECT_EQ(Where(clone), "B1");
    EXPECT_EQ(Where(rs), "B2");
    clone.setIndex("IndexOnTaskAndLine");
    clone.MoveLast();
    EXPECT_EQ(Where(rs), "B2");

    rs.setBookmark(mark);
    EXPECT_EQ(Where(rs), "B1");
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "B2"); // moves go on in index order from a bookmark
    EXPECT_EQ(Number([&] { rs.setBookmark("nonsense"); }), 3159);
    clone.setBookmark(mark);
    clone.Delete();
    EXPECT_EQ(Number([&] { rs.setBookmark(mark); }), 3167);
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(Number([&] { rs.Bookmark(); }), 3021);
}

// The database counts the recordsets still open: closed ones, dropped ones and
// those of a closed database no longer count; a second reference is no new recordset.
TEST(DaoTableRecordset, TheDatabaseCountsItsOpenRecordsets)
{
    dao::Database db = MinuteDatabase();
    EXPECT_EQ(db.RecordsetsCount(), 0);
    dao::Recordset table = db.OpenRecordset("Minute");
    dao::Recordset same = table;
    dao::Recordset clone = table.Clone();
    EXPECT_EQ(db.RecordsetsCount(), 2);
    {
        dao::Recordset query = db.OpenRecordset("SELECT * FROM Minute", {}, dao::dbOpenSnapshot);
        EXPECT_EQ(db.RecordsetsCount(), 3);
    }
    EXPECT_EQ(db.RecordsetsCount(), 2);
    clone.Close();
    EXPECT_EQ(db.RecordsetsCount(), 1);
    table = db.OpenRecordset("Minute"); // replaces the first; `same` still holds it
    EXPECT_EQ(db.RecordsetsCount(), 2);
    same = table;
    EXPECT_EQ(db.RecordsetsCount(), 1);
    db.Close();
    EXPECT_EQ(Number([&] { db.RecordsetsCount(); }), 3420);
}

TEST(DaoTableRecordset, EachEditWritesTheFieldsItChangedAndNoOthers)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    rs.Seek("=", {"A", 1});
    // Edits of one record in turn, each of other fields than the one before.
    const std::vector<std::vector<std::pair<const char*, QVariant>>> edits = {
        {{"Quantity", 1.5}},
        {{"Description", "first"}},
        {{"Quantity", 2.5}},
        {{"Kind", 3}, {"Quantity", 4.0}},
        {{"Kind", 5}},
        {{"Description", "second"}, {"Flag", true}},
        {{"Kind", 7}, {"Quantity", 8.0}},
    };
    for (const auto& edit : edits) {
        rs.Edit();
        for (const auto& [field, value] : edit)
            rs(field).setValue(value);
        rs.Update();
    }
    EXPECT_EQ(RawValue(PathOf("minute.dev"), "SELECT Description || '|' || Quantity || '|' || Kind || '|' || Flag || "
                                             "'|' || LineNumber FROM Minute WHERE TaskIndex = 'A' AND LineNumber = 1")
                  .toString(),
              "second|8.0|7|-1|1");
    EXPECT_EQ(RawValue(PathOf("minute.dev"), "SELECT count(*) FROM Minute WHERE Description <> ''").toInt(), 1);
}

TEST(DaoTableRecordset, AnEditOfChangesOnlyLeavesTheFileAsAFullEditWould)
{
    // Each edit sets every listed field of line A1, some to what it holds: the
    // same in storage, or only alike (case, sign of zero, a number's type).
    const std::vector<std::vector<std::pair<const char*, QVariant>>> edits = {
        {{"Description", "Été"}, {"Quantity", 10.0}, {"Kind", 0}},
        {{"Description", "Été"}, {"Quantity", 10}, {"Kind", 2.0}, {"Flag", false}},
        {{"Description", "ÉTÉ"}, {"Quantity", 2.0}, {"Kind", 2}},
        {{"Description", "ÉTÉ"}, {"Quantity", -0.0}, {"Flag", true}},
        {{"Quantity", 0.0}, {"Kind", 9}, {"Kind", 2}},
        {{"Description", QVariant()}, {"Quantity", QVariant()}},
        {{"Description", QVariant()}, {"Quantity", QVariant()}, {"Flag", true}},
        {{"Description", QString(QChar(0xD800))}},
        {{"Description", QString(QChar(0xD800))}},
    };
    // What the edit reads back before its update, and the file after the edits.
    QVariantList read[2];
    QByteArray files[2];
    for (const bool changesOnly : {false, true}) {
        const QString name = changesOnly ? "changes.dev" : "full.dev";
        dao::Database db = MinuteDatabase(name);
        dao::Recordset rs = db.OpenRecordset("Minute");
        rs.setIndex("IndexOnTaskAndLine");
        for (const auto& edit : edits) {
            rs.Seek("=", {"A", 1});
            rs.Edit(changesOnly);
            for (const auto& [field, value] : edit)
                rs(field).setValue(value);
            for (const char* field : {"Description", "Quantity", "Kind", "Flag"})
                read[changesOnly] << rs(field).Value();
            // Null as read, from the buffer (set fields) and from the record (the others).
            for (int position = 0; position < rs.Fields().Count(); ++position)
                EXPECT_EQ(rs.IsNull(position), rs(position).Value().isNull()) << position;
            rs.Update();
        }
        rs.Seek("=", {"A", 1});
        EXPECT_EQ(rs("Kind").Value(), 2);
        rs.Close();
        db.Close();
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        files[changesOnly] = file.readAll();
    }
    EXPECT_EQ(read[0], read[1]);
    EXPECT_EQ(files[0], files[1]);
}

TEST(DaoTableRecordset, WritesAndTheCurrentRecord)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    rs.Seek("=", {"A", 2});

    // AddNew + Update leave the current record where it was.
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), dao::dbEditAdd);
    rs("TaskIndex").setValue("C");
    rs("LineNumber").setValue(1);
    rs.Update();
    EXPECT_EQ(Where(rs), "A2");
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(Where(rs), "C1");
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "D5");

    // An edit of the key: the record stays current at its new place.
    rs.Seek("=", {"A", 1});
    rs.Edit();
    rs("LineNumber").setValue(9);
    EXPECT_EQ(rs("LineNumber").Value().toInt(), 9);
    rs.Update();
    EXPECT_EQ(Where(rs), "A9");
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "B1");
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_EQ(Where(rs), "A3");

    // A duplicate key fails at Update and leaves the edit pending.
    rs.Edit();
    rs("LineNumber").setValue(2);
    EXPECT_EQ(Number([&] { rs.Update(); }), 3022);
    EXPECT_EQ(rs.EditMode(), dao::dbEditInProgress);
    rs.CancelUpdate();
    EXPECT_EQ(Where(rs), "A3");
    EXPECT_EQ(Number([&] { rs.CancelUpdate(); }), 3020);
    EXPECT_EQ(Number([&] { rs.Update(); }), 3020);
    EXPECT_EQ(Number([&] { rs("Quantity").setValue(1); }), 3020);

    // A move drops a pending edit.
    rs.Edit();
    rs("Quantity").setValue(999);
    rs.MoveNext();
    rs.MovePrevious();
    EXPECT_EQ(rs("Quantity").Value().toDouble(), 30.0);

    // Delete: the record is gone, moves go on from where it was.
    rs.Delete();
    EXPECT_EQ(Number([&] { rs("Quantity").Value(); }), 3167);
    EXPECT_EQ(Number([&] { rs.Edit(); }), 3167);
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "A9");
    EXPECT_EQ(rs.RecordCount(), 6);

    // Another recordset on the table sees the changes at once.
    dao::Recordset other = db.OpenRecordset("Minute");
    other.setIndex("IndexOnTaskAndLine");
    other.Seek("=", {"A", 9});
    rs.Edit();
    rs("Quantity").setValue(1.5);
    rs.Update();
    EXPECT_EQ(other("Quantity").Value().toDouble(), 1.5);
    db.Execute("UPDATE Minute SET Quantity = 2.5 WHERE LineNumber = 9");
    EXPECT_EQ(rs("Quantity").Value().toDouble(), 2.5);
}

// Edits of the record at hand that leave the index's fields keep the walk: the moves go on to
// the same records both ways, each record written reads back its new values, and a write
// through another recordset on the way is seen.
TEST(DaoTableRecordset, AWalkGoesOnOverEditsOfItsRecords)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    dao::Recordset other = db.OpenRecordset("Minute");
    other.setIndex("IndexOnTaskAndLine");
    QStringList walked;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
        const double quantity = rs("Quantity").Value().toDouble();
        walked << Where(rs) + QLatin1Char(':') + QString::number(quantity);
        rs.Edit();
        rs("Quantity").setValue(quantity + 1);
        rs("Description").setValue(Where(rs));
        rs.Update();
        EXPECT_EQ(rs("Quantity").Value().toDouble(), quantity + 1);
        if (Where(rs) == "B1") {
            other.Seek("=", {"D", 5});
            other.Edit();
            other("Quantity").setValue(7.0);
            other.Update();
        }
    }
    EXPECT_EQ(walked.join(' '), "A1:10 A2:20 A3:30 B1:10 B2:20 D5:7");
    rs.MoveLast();
    QStringList back;
    for (; !rs.BOF(); rs.MovePrevious()) {
        rs.Edit();
        rs("Kind").setValue(1);
        rs.Update();
        back << Where(rs);
    }
    EXPECT_EQ(back.join(' '), "D5 B2 B1 A3 A2 A1");
    EXPECT_EQ(RawValue(PathOf("minute.dev"), "SELECT group_concat(Description || Quantity || Kind, ' ') FROM "
                                             "(SELECT * FROM Minute ORDER BY TaskIndex, LineNumber)")
                  .toString(),
              "A111.01 A221.01 A331.01 B111.01 B221.01 D58.01");
}

TEST(DaoTableRecordset, CountsAndPositions)
{
    dao::Database db = MinuteDatabase();
    dao::Recordset rs = db.OpenRecordset("Minute");
    rs.setIndex("IndexOnTaskAndLine");
    EXPECT_EQ(rs.RecordCount(), 6);
    const char* order[] = {"A1", "A2", "A3", "B1", "B2", "D5"};
    for (int i = 0; i < 6; ++i) {
        rs.setAbsolutePosition(i);
        EXPECT_EQ(Where(rs), order[i]);
        EXPECT_EQ(rs.AbsolutePosition(), i);
        EXPECT_DOUBLE_EQ(rs.PercentPosition(), i * 20.0);
    }
    rs.setPercentPosition(60);
    EXPECT_EQ(Where(rs), "B1");
    rs.MoveNext();
    EXPECT_EQ(Where(rs), "B2");
    EXPECT_EQ(Number([&] { rs.setAbsolutePosition(6); }), 3001);
    EXPECT_EQ(Number([&] { rs.setPercentPosition(101); }), 3001);
    rs.AddNew();
    rs("TaskIndex").setValue("0");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 7);
    EXPECT_EQ(rs.AbsolutePosition(), 5); // B2, now after the new first record
}

TEST(DaoTableRecordset, ChunksOfMemoAndBinaryFields)
{
    dao::Database db = NewDatabase("chunks.dev");
    MakeTable(db, "Files", {{"Name", dao::dbText, 50}, {"Text", dao::dbMemo}, {"Bytes", dao::dbLongBinary}});
    dao::Recordset rs = db.OpenRecordset("Files");
    rs.AddNew();
    rs("Name").setValue("a");
    const QString piece(32768, QChar(u'é'));
    rs("Text").AppendChunk(piece);
    rs("Text").AppendChunk(QString("end"));
    rs("Bytes").AppendChunk(QByteArray(3, '\x01'));
    rs("Bytes").AppendChunk(QByteArray(2, '\x02'));
    rs.Update();
    rs.MoveFirst();
    EXPECT_EQ(rs("Text").FieldSize(), 32771);
    EXPECT_EQ(rs("Text").GetChunk(32768, 10).toString(), "end");
    EXPECT_EQ(rs("Bytes").FieldSize(), 5);
    EXPECT_EQ(rs("Bytes").GetChunk(2, 2).toByteArray(), QByteArray("\x01\x02"));
    rs.Edit();
    rs("Text").AppendChunk(QString("new")); // the first append of an edit replaces
    rs.Update();
    EXPECT_EQ(rs("Text").Value().toString(), "new");

    // A file kept one character per byte comes back byte for byte, NULs included.
    QString bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += QChar(i % 256);
    rs.Edit();
    for (qsizetype at = 0; at < bytes.size(); at += 32768)
        rs("Text").AppendChunk(bytes.mid(at, 32768));
    rs.Update();
    QString back;
    for (qint64 at = 0; at < rs("Text").FieldSize(); at += 32768)
        back += rs("Text").GetChunk(at, 32768).toString();
    EXPECT_EQ(back, bytes);
    rs.Edit();
    EXPECT_EQ(Number([&] { rs("Name").AppendChunk(QString("x")); }), 3259);
}

TEST(DaoTableRecordset, ReadOnlyRecordsetsAndDatabases)
{
    dao::Database db = MinuteDatabase("ro.dev");
    dao::Recordset readOnly = db.OpenRecordset("Minute", dao::dbOpenTable, dao::dbReadOnly);
    EXPECT_FALSE(readOnly.Updatable());
    EXPECT_EQ(Number([&] { readOnly.AddNew(); }), 3027);
    EXPECT_EQ(Number([&] { readOnly.Edit(); }), 3027);
    EXPECT_EQ(Number([&] { readOnly.Delete(); }), 3027);
    dao::Recordset clone = readOnly.Clone();
    clone.MoveLast();
    db.Close();
    EXPECT_EQ(Number([&] { readOnly.MoveNext(); }), 3420); // closing the database closed its recordsets
    EXPECT_EQ(Number([&] { clone("Quantity").Value(); }), 3420);

    dao::Database again = dao::DBEngine::OpenDatabase(PathOf("ro.dev"), false, true);
    EXPECT_FALSE(again.Updatable());
    EXPECT_EQ(Number([&] { again.Execute("DELETE FROM Minute"); }), 3027);
    EXPECT_EQ(Number([&] { again.OpenRecordset("Minute").Delete(); }), 3027);
    EXPECT_EQ(again.OpenRecordset("Minute").RecordCount(), 6);
}
