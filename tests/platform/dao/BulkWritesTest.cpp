// Bulk writes: the rules of the fields checked once after a copy made without them.
#include "DaoTestSupport.h"

#include "platform/dao/BulkWrites.h"
#include "platform/dao/SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace daotest;

namespace {

// The error of writing the SQL value `literal` into field F of table T, its
// rules checked as the row is written (`checkedAfter` false) or by
// CheckFieldRules after a write without them.
int WriteError(const dao::Database& db, const QString& literal, bool checkedAfter)
{
    db.Execute("DELETE FROM T");
    dao::SetFieldRulesChecked(db, !checkedAfter);
    const int written = Number([&] { db.Execute("INSERT INTO T (F) VALUES (" + literal + ")"); });
    dao::SetFieldRulesChecked(db, true);
    if (!checkedAfter || written != 0)
        return written;
    return Number([&] { dao::CheckFieldRules(db, "T", {"F"}); });
}

// The error BrokenFieldRule gives the value `literal` stored in field F of table T
// without its rules; the write's own error when there is one.
int BrokenRuleError(const dao::Database& db, const QString& literal, dao::DataType type, int size, bool allowZeroLength)
{
    db.Execute("DELETE FROM T");
    dao::SetFieldRulesChecked(db, false);
    const int written = Number([&] { db.Execute("INSERT INTO T (F) VALUES (" + literal + ")"); });
    dao::SetFieldRulesChecked(db, true);
    if (written != 0)
        return written;
    dao::RowReader row = db.ReadRows("SELECT typeof(F), CASE WHEN typeof(F) = 'integer' THEN F END, "
                                     "CASE WHEN typeof(F) = 'real' THEN F END, F FROM T");
    EXPECT_TRUE(row.Next());
    const QString storage = row.Text(0);
    const QByteArray text = row.Utf8(3).toByteArray();
    dao::detail::StoredValue stored;
    stored.storage = storage == "integer" ? SQLITE_INTEGER
                     : storage == "real"  ? SQLITE_FLOAT
                     : storage == "text"  ? SQLITE_TEXT
                     : storage == "blob"  ? SQLITE_BLOB
                                          : SQLITE_NULL;
    stored.integer = row.Value(1).toLongLong();
    stored.real = row.Value(2).toDouble();
    stored.text = reinterpret_cast<const unsigned char*>(text.constData());
    stored.bytes = text.size();
    return dao::detail::BrokenFieldRule(stored, type, size, allowZeroLength);
}

} // namespace

TEST(BulkWrites, AWorkingFileIsWrittenWithoutAJournal)
{
    // Marked before it is made, or made as usual (left in WAL mode) and marked after.
    struct Case {
        const char* name;
        bool markedBeforeMade;
        bool exclusive;
    };
    for (const Case& c :
         {Case{"made.tmp", true, false}, Case{"left.tmp", false, true}, Case{"shared.tmp", false, false}}) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(c.name);
        QFile::remove(path);
        dao::SetWorkingFile(path, c.markedBeforeMade);
        NewDatabase(c.name).Close();
        dao::SetWorkingFile(path, true);
        dao::Workspace workspace = dao::DBEngine::CreateWorkspace("work");
        dao::Database db = workspace.OpenDatabase(path, c.exclusive);
        workspace.BeginTrans();
        MakeTable(db, "T", {{"A", dao::dbLong}});
        db.Execute("INSERT INTO T VALUES (1)");
        for (const char* sidecar : {"-wal", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(path + sidecar)) << sidecar;
        workspace.CommitTrans();
        // Its undo is kept all the same: a transaction rolled back leaves nothing.
        workspace.BeginTrans();
        db.Execute("INSERT INTO T VALUES (2)");
        workspace.Rollback();
        db.Close();
        dao::SetWorkingFile(path, false);
        EXPECT_EQ(RawValue(path, "SELECT count(*) FROM T").toInt(), 1);
    }
}

TEST(BulkWrites, WritingOutTheRowsMidwayKeepsThemAndLeavesNoFileOpen)
{
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size(); };
    const QString path = PathOf("out.tmp");
    QFile::remove(path);
    dao::SetWorkingFile(path, true);
    NewDatabase("out.tmp").Close();
    const qsizetype before = openFiles();
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace("work");
    dao::Database db = workspace.OpenDatabase(path, true);
    workspace.BeginTrans();
    MakeTable(db, "T", {{"A", dao::dbLong}});
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
               "INSERT INTO T SELECT i FROM n");
    dao::StartWritingOut(db);
    db.Execute("INSERT INTO T VALUES (0)");
    workspace.CommitTrans();
    dao::StartWritingOut(db);
    db.Close();
    dao::SetWorkingFile(path, false);
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(RawValue(path, "SELECT count(*) || ' ' || sum(A) FROM T").toString(), "5001 12502500");
}

TEST(BulkWrites, TheCheckAfterACopyRefusesWhatEachWriteWould)
{
    struct Case {
        dao::DataType type;
        int size;
        bool allowZeroLength;
        const char* literal;
        int error;
    };
    const Case cases[] = {
        {dao::dbText, 3, true, "NULL", 0},
        {dao::dbText, 3, true, "'abc'", 0},
        {dao::dbText, 3, true, "'abcd'", 3163},
        {dao::dbText, 3, true, "'éèà'", 0}, // characters, not bytes
        {dao::dbText, 3, true, "'éèàç'", 3163},
        {dao::dbText, 3, true, "'ab' || char(0) || 'cdef'", 0}, // counted up to its first NUL
        {dao::dbText, 3, true, "CAST(x'80808080' AS TEXT)", 3163},
        {dao::dbText, 3, true, "CAST(x'c3a9a9a9' AS TEXT)", 0}, // a lead byte takes any continuation
        {dao::dbText, 3, true, "123", 0},                       // stored as a text
        {dao::dbText, 3, true, "1234", 3163},
        {dao::dbText, 3, true, "x'61'", 3421},
        {dao::dbText, 3, true, "''", 0},
        {dao::dbText, 3, false, "''", 3315},
        {dao::dbText, 3, false, "char(0) || 'a'", 3315},
        {dao::dbText, 3, false, "char(0) || 'abcd'", 3315}, // longer in bytes than its size, yet empty
        {dao::dbText, 3, false, "'a'", 0},
        {dao::dbMemo, 0, true, "''", 0},
        {dao::dbMemo, 0, false, "''", 3315},
        {dao::dbMemo, 0, true, "x'00'", 3421},
        {dao::dbLongBinary, 0, true, "x'00'", 0},
        {dao::dbLongBinary, 0, true, "'a'", 3421},
        {dao::dbBoolean, 0, true, "-1", 0},
        {dao::dbBoolean, 0, true, "1", 3421},
        {dao::dbBoolean, 0, true, "0.5", 3421},
        {dao::dbByte, 0, true, "255", 0},
        {dao::dbByte, 0, true, "256", 3349},
        {dao::dbByte, 0, true, "-1", 3349},
        {dao::dbByte, 0, true, "'7'", 0}, // taken as a number
        {dao::dbInteger, 0, true, "-32768", 0},
        {dao::dbInteger, 0, true, "32768", 3349},
        {dao::dbLong, 0, true, "2147483647", 0},
        {dao::dbLong, 0, true, "-2147483649", 3349},
        {dao::dbLong, 0, true, "'abc'", 3421},
        {dao::dbSingle, 0, true, "3.4028234663852886e38", 0},
        {dao::dbSingle, 0, true, "-3.4028234663852889e38", 3349},
        {dao::dbSingle, 0, true, "9e999", 3349},
        {dao::dbDouble, 0, true, "9e999", 0},
        {dao::dbDouble, 0, true, "'4.5x'", 3421},
        {dao::dbDouble, 0, true, "' 4.5 '", 0},
        {dao::dbDate, 0, true, "-657434", 0},
        {dao::dbDate, 0, true, "2958466.0000001", 3349},
        {dao::dbCurrency, 0, true, "922337203685477.5807", 0},
        {dao::dbCurrency, 0, true, "-922337203685477.75", 3349},
    };
    dao::Database db = NewDatabase("Rules.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1 size %2: %3").arg(int(c.type)).arg(c.size).arg(c.literal).toStdString());
        MakeTable(db, "T", {{"F", c.type, c.size, QVariant(), c.allowZeroLength}});
        EXPECT_EQ(WriteError(db, c.literal, false), c.error);
        EXPECT_EQ(WriteError(db, c.literal, true), c.error);
        EXPECT_EQ(BrokenRuleError(db, c.literal, c.type, c.size, c.allowZeroLength), c.error);
        db.TableDefs().Delete("T");
    }
    db.Close();
}

TEST(BulkWrites, TheCheckAfterACopyFindsTheFirstBrokenRuleOfAWideTable)
{
    dao::Database db = NewDatabase("Wide.mdb");
    dao::TableDef table = db.CreateTableDef("T");
    QStringList written;
    for (int i = 0; i < 150; ++i) {
        written << QString("F%1").arg(i);
        table.Fields().Append(table.CreateField(written.last(), i % 2 ? dao::dbText : dao::dbLong, 5));
    }
    db.TableDefs().Append(table);
    dao::SetFieldRulesChecked(db, false);
    db.Execute("INSERT INTO T (F0, F1) VALUES (1, 'a')");
    db.Execute("INSERT INTO T (F0, F121, F130) VALUES (1, 'abcdef', 1e12)");
    dao::SetFieldRulesChecked(db, true);
    EXPECT_EQ(Number([&] { dao::CheckFieldRules(db, "T", written); }), 3163);
    // Not written: checked on the first row only, where it is empty.
    EXPECT_EQ(Number([&] { dao::CheckFieldRules(db, "T", written.mid(0, 100)); }), 0);
    // Until the first row breaks it, before a later row breaks a written field.
    dao::SetFieldRulesChecked(db, false);
    db.Execute("UPDATE T SET F130 = 1e12 WHERE F1 = 'a'");
    db.Execute("UPDATE T SET F3 = 'abcdef' WHERE F1 IS NULL");
    dao::SetFieldRulesChecked(db, true);
    EXPECT_EQ(Number([&] { dao::CheckFieldRules(db, "T", written.mid(0, 100)); }), 3349);
    db.Close();
}

TEST(BulkWrites, RowsKeyedByTextAreFoundByTheExactTextOfTheirKey)
{
    dao::Database db = NewDatabase("Keyed.mdb");
    db.Execute("CREATE TEMP TABLE K (Key, Number, Label)");
    db.Execute("INSERT INTO temp.K VALUES ('ab', 1.5, 'un'), ('ab', 2.5, 'deux'), ('12', 3, NULL), "
               "(x'6364', 4, 'blob'), (5, 5, 'nombre'), ('é', 6, 'accent')");
    // A key as SQL, the column asked for, and the value found with its type.
    struct Case {
        const char* key;
        int column;
        const char* found;
    };
    const Case cases[] = {
        // The first row of a key.
        {"'ab'", 1, "real:1.5"},
        {"'ab'", 2, "text:'un'"},
        {"'12'", 1, "integer:3"},
        {"'12'", 2, "null:NULL"},
        {"'é'", 2, "text:'accent'"},
        // Only the same text: not a number, a blob of its bytes, the key in another case or without its accent.
        {"12", 1, "null:NULL"},
        {"x'6162'", 1, "null:NULL"},
        {"'AB'", 1, "null:NULL"},
        {"'e'", 1, "null:NULL"},
        {"NULL", 1, "null:NULL"},
        // Rows keyed by a blob or a number are not held.
        {"'cd'", 1, "null:NULL"},
        {"'5'", 1, "null:NULL"},
        // No such column.
        {"'ab'", 0, "null:NULL"},
        {"'ab'", 3, "null:NULL"},
    };
    {
        const dao::TextKeyedRows rows(db, "keyed", "SELECT Key, Number, Label FROM temp.K");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.column));
            dao::RowReader found = db.ReadRows(
                QString("SELECT typeof(keyed(%1, %2)) || ':' || quote(keyed(%1, %2))").arg(c.key).arg(c.column));
            ASSERT_TRUE(found.Next());
            EXPECT_EQ(found.Value(0).toString(), QString::fromUtf8(c.found));
        }
    }
    // Gone with the object.
    EXPECT_EQ(Number([&] { db.ReadRows("SELECT keyed('ab', 1)").Next(); }), 3085);
    // Many rows: every key found with its own row, no other.
    db.Execute("CREATE TEMP TABLE Many (Key, Number)");
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
               "INSERT INTO temp.Many SELECT 'k' || i, i FROM n");
    {
        const dao::TextKeyedRows rows(db, "many", "SELECT Key, Number FROM temp.Many");
        dao::RowReader found = db.ReadRows("SELECT COUNT(*), SUM(many(Key, 1) = Number), "
                                           "many('k0', 1) IS NULL, many('k5001', 1) IS NULL FROM temp.Many");
        ASSERT_TRUE(found.Next());
        EXPECT_EQ(found.Value(0).toInt(), 5000);
        EXPECT_EQ(found.Value(1).toInt(), 5000);
        EXPECT_TRUE(found.Value(2).toBool());
        EXPECT_TRUE(found.Value(3).toBool());
    }
    db.Close();
}

TEST(BulkWrites, CopiedValuesKeepTheRulesTheirColumnDeclares)
{
    dao::Database old = NewDatabase("OldRules.mdb");
    MakeTable(old, "O",
              {{"A", dao::dbText, 10},
               {"B", dao::dbLong},
               {"C", dao::dbText, 5, QVariant(), false},
               {"D", dao::dbText, 20},
               {"E", dao::dbDouble},
               {"G", dao::dbText, 10, QVariant(), false},
               {"H", dao::dbText, 10},
               {"I", dao::dbInteger},
               {"K", dao::dbText, 5, QVariant(), false}});
    old.Execute("INSERT INTO O (A, C, K) VALUES ('a', NULL, 'k')");
    old.Execute("CREATE TABLE Plain (A \"Text(10)\")");
    old.Close();
    dao::Database db = NewDatabase("NewRules.mdb");
    MakeTable(db, "T",
              {{"A", dao::dbText, 10},
               {"B", dao::dbLong, 0, 0},
               {"C", dao::dbText, 5, QString(""), false},
               {"D", dao::dbText, 10},
               {"E", dao::dbDouble, 0, 0},
               {"G", dao::dbText, 10},
               {"H", dao::dbText, 10, QVariant(), false},
               {"I", dao::dbInteger, 0, 0},
               {"K", dao::dbText, 5, QString(""), false}});
    db.Execute("ATTACH DATABASE ? AS old", {PathOf("OldRules.mdb")});
    struct Case {
        const char* from;
        const char* field;
        bool defaulted;
        bool kept;
    };
    const Case cases[] = {
        {"O", "A", false, true},
        // Defaults as the table stores them: a whole number in a real field.
        {"O", "B", true, true},
        {"O", "E", true, true},
        // A type SQLite spells its own way.
        {"O", "I", true, true},
        // An empty default where the field wants a text: kept where no value is empty.
        {"O", "C", false, true},
        {"O", "C", true, false},
        {"O", "K", true, true},
        // A column of more rules; of another size, of fewer rules, or without its rules as constraints.
        {"O", "G", false, true},
        {"O", "D", false, false},
        {"O", "H", false, false},
        {"Plain", "A", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "." + c.field + (c.defaulted ? " defaulted" : ""));
        const QStringList kept = dao::FieldsKeepingRules(db, "T", "old", c.from, {{c.field, c.field, c.defaulted}});
        EXPECT_EQ(kept, c.kept ? QStringList{c.field} : QStringList());
    }
    db.Close();
}
