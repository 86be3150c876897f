// Table definitions: what a file keeps of them, and the changes made to them.
#include "DaoTestSupport.h"

#include "platform/dao/BulkWrites.h"

#include <QFileInfo>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace daotest;

namespace {

// The article-like table of the program: five five-field indexes, primary
// and not unique.
void MakeArticles(const dao::Database& db, const QString& name, int descriptionSize, int referenceSize)
{
    // Nothing is in the database until the last line of this function appends the finished
    // definition. Fields go in before the indexes that name them.
    dao::TableDef table = db.CreateTableDef(name);
    // Name, type and size of each field. Only the two sizes passed in differ between calls, so two
    // tables made here have the same fields in the same order. Size 0 goes with the types that
    // take no length.
    const std::tuple<const char*, dao::DataType, int> fields[] = {{"Description", dao::dbText, descriptionSize},
                                                                  {"Reference", dao::dbText, referenceSize},
                                                                  {"Familly", dao::dbText, 20},
                                                                  {"UserDefinedField", dao::dbText, 20},
                                                                  {"Supplier", dao::dbText, 20},
                                                                  {"HardPrice", dao::dbDouble, 0},
                                                                  {"BaseDate", dao::dbDate, 0},
                                                                  {"SpreadSheet", dao::dbMemo, 0}};
    for (const auto& [fieldName, type, size] : fields) {
        dao::Field field = table.CreateField(fieldName, type, size);
        field.setAllowZeroLength(true);
        table.Fields().Append(field);
    }
    const QStringList keys = {"Description", "Reference", "Supplier", "Familly", "UserDefinedField"};
    // Gives two indexes, IndexOnDescription and IndexOnReference. Each starts with its own field
    // and goes on with the other four in the order of keys, so the second one runs Reference,
    // Description, Supplier, Familly, UserDefinedField.
    for (const QString& first : {QString("Description"), QString("Reference")}) {
        dao::Index index = table.CreateIndex("IndexOn" + first);
        // Both indexes of the table are marked primary, and neither is unique, so records with
        // equal keys are accepted.
        index.setPrimary(true);
        index.setUnique(false);
        index.Fields().Append(index.CreateField(first));
        for (const QString& key : keys) {
            // The leading field is already in the index, and skipping it here keeps it from being
            // there twice.
            if (key != first)
                index.Fields().Append(index.CreateField(key));
        }
        table.Indexes().Append(index);
    }
    db.TableDefs().Append(table);
}

} // namespace

// The definition is written and closed in an inner block, then read through a newly opened
// database, so the expectations rest on what the file keeps and not on objects still in memory.
TEST(DaoSchema, AReopenedFileKnowsItsTables)
{
    const QString path = PathOf("schema.dev");
    {
        dao::Database db = NewDatabase("schema.dev");
        dao::TableDef table = db.CreateTableDef("WordProc");
        dao::Field key = table.CreateField("WPRIndex", dao::dbText, 16);
        key.setAllowZeroLength(true);
        key.setDefaultValue("\"\""); // the engine's expression for the empty text
        table.Fields().Append(key);
        dao::Field position = table.CreateField("WPRPosOnScreen", dao::dbInteger);
        // A default may be given as a number, as here, or as an expression in text, as for
        // WPRCoeff below. Both read back as values: 0 and 1.0f.
        position.setDefaultValue(0);
        position.setAttributes(dao::dbFixedField);
        table.Fields().Append(position);
        dao::Field label = table.CreateField("WPRLabel", dao::dbText, 25);
        label.setAllowZeroLength(true);
        // Required and zero length allowed go together: the field refuses Null but takes an empty
        // text, which is what the new record at the end gives it.
        label.setRequired(true);
        table.Fields().Append(label);
        dao::Field coeff = table.CreateField("WPRCoeff", dao::dbSingle);
        coeff.setDefaultValue("1");
        table.Fields().Append(coeff);
        // These fields get no settings of their own, so they show what a plain field reads back
        // as: its type's size, not required, no zero length, no default.
        for (const auto& [name, type] : {std::pair{"WPRByTotal", dao::dbBoolean},
                                         {"WPRDataMemo", dao::dbMemo},
                                         {"Picture", dao::dbLongBinary},
                                         {"Kind", dao::dbByte},
                                         {"Line", dao::dbLong},
                                         {"Total", dao::dbDouble},
                                         {"When", dao::dbDate},
                                         {"Money", dao::dbCurrency}})
            table.Fields().Append(table.CreateField(name, type));
        dao::Index master = table.CreateIndex("MasterIndex");
        master.setPrimary(true);
        master.setUnique(true);
        master.Fields().Append(master.CreateField("WPRIndex"));
        master.Fields().Append(master.CreateField("WPRPosOnScreen"));
        table.Indexes().Append(master);
        // Same two fields as MasterIndex in the opposite order, unique but not primary.
        dao::Index screen = table.CreateIndex("ScreenIndex");
        screen.setUnique(true);
        screen.Fields().Append(screen.CreateField("WPRPosOnScreen"));
        screen.Fields().Append(screen.CreateField("WPRIndex"));
        table.Indexes().Append(screen);
        db.TableDefs().Append(table);
        db.Close();
    }
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    ASSERT_EQ(db.TableDefs().Count(), 1);
    // Asked for in lower case: the lookup ignores case, while Name() gives the spelling the table
    // was created with.
    dao::TableDef table = db.TableDefs()["wordproc"];
    EXPECT_EQ(table.Name(), "WordProc");
    // Name, type, size, zero length allowed, required, default, in the order the fields were
    // appended. The size is the declared length for text, the width in bytes for numbers and
    // dates, and 0 for the two long types.
    const std::tuple<const char*, dao::DataType, int, bool, bool, QVariant> expected[] = {
        {"WPRIndex", dao::dbText, 16, true, false, QString("")},
        {"WPRPosOnScreen", dao::dbInteger, 2, false, false, 0},
        {"WPRLabel", dao::dbText, 25, true, true, QVariant()},
        {"WPRCoeff", dao::dbSingle, 4, false, false, 1.0f},
        {"WPRByTotal", dao::dbBoolean, 1, false, false, QVariant()},
        {"WPRDataMemo", dao::dbMemo, 0, false, false, QVariant()},
        {"Picture", dao::dbLongBinary, 0, false, false, QVariant()},
        {"Kind", dao::dbByte, 1, false, false, QVariant()},
        {"Line", dao::dbLong, 4, false, false, QVariant()},
        {"Total", dao::dbDouble, 8, false, false, QVariant()},
        {"When", dao::dbDate, 8, false, false, QVariant()},
        {"Money", dao::dbCurrency, 8, false, false, QVariant()},
    };
    // Stops the test on a wrong count, since the loop below reads the fields by position.
    ASSERT_EQ(table.Fields().Count(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const auto& [name, type, size, allowZero, required, preset] = expected[i];
        const dao::Field field = table.Fields()[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(field.Name(), name);
        EXPECT_EQ(field.OrdinalPosition(), i);
        EXPECT_EQ(field.Type(), type);
        EXPECT_EQ(field.Size(), size);
        EXPECT_EQ(field.AllowZeroLength(), allowZero);
        EXPECT_EQ(field.Required(), required);
        // An invalid QVariant means that there is no default. WPRIndex differs from that: its
        // default is the empty text, read back as the value and not as the quoted expression.
        EXPECT_EQ(field.DefaultValue(), preset);
    }
    EXPECT_EQ(table.Fields()["wprposonscreen"].Attributes(), dao::dbFixedField);
    // Number runs the call and gives the number of the error it raised; 3265 is the one for a name
    // the collection does not hold.
    EXPECT_EQ(Number([&] { table.Fields()["Nothing"]; }), 3265);
    ASSERT_EQ(table.Indexes().Count(), 2);
    const dao::Index master = table.Indexes()["MasterIndex"];
    EXPECT_TRUE(master.Primary());
    EXPECT_TRUE(master.Unique());
    ASSERT_EQ(master.Fields().Count(), 2);
    EXPECT_EQ(master.Fields()[1].Name(), "WPRPosOnScreen");
    EXPECT_FALSE(table.Indexes()["ScreenIndex"].Primary());
    // The declared SQLite types keep the engine's names.
    const QString create = RawValue(path, "SELECT sql FROM sqlite_schema WHERE name = 'WordProc'").toString();
    // Yes/No stands in quotes because a slash cannot be part of a bare SQL type name. The others,
    // even the two words of Long binary, need none.
    for (const char* declared : {"\"WPRIndex\" Text(16)", "\"WPRDataMemo\" Memo", "\"WPRByTotal\" \"Yes/No\"",
                                 "\"Picture\" Long binary", "\"WPRCoeff\" Single", "\"Kind\" Byte"})
        EXPECT_TRUE(create.contains(declared)) << declared;
    // New records take the defaults.
    dao::Recordset rs = db.OpenRecordset("WordProc");
    // Only the required label is set; what the other fields hold afterwards comes from their
    // defaults.
    rs.AddNew();
    rs("WPRLabel").setValue("");
    rs.Update();
    // In DAO an added record does not become the current one after Update, so the recordset has to
    // be moved to it.
    rs.MoveFirst();
    EXPECT_EQ(rs("WPRIndex").Value(), QVariant(QString("")));
    EXPECT_EQ(rs("WPRCoeff").Value(), QVariant(1.0f));
    // Total has no default and so stays Null, which reads as an invalid QVariant.
    EXPECT_FALSE(rs("Total").Value().isValid());
}

TEST(DaoSchema, DefinitionErrors)
{
    dao::Database db = NewDatabase("errors.dev");
    MakeTable(db, "Existing", {{"A", dao::dbLong}});
    // Runs a whole definition, from its creation to the final append, so an error raised at any of
    // these steps reaches the caller. A null indexField means a table without an index.
    const auto appendTable = [&](const QString& name, std::initializer_list<const char*> fields,
                                 const char* indexField) {
        dao::TableDef table = db.CreateTableDef(name);
        for (const char* field : fields)
            table.Fields().Append(table.CreateField(field, dao::dbLong));
        if (indexField) {
            dao::Index index = table.CreateIndex("I");
            index.Fields().Append(index.CreateField(indexField));
            table.Indexes().Append(index);
        }
        db.TableDefs().Append(table);
    };
    // Table names clash regardless of case: "existing" meets "Existing".
    EXPECT_EQ(Number([&] { appendTable("existing", {"A"}, nullptr); }), 3010);
    EXPECT_EQ(Number([&] { appendTable("Bad.Name", {"A"}, nullptr); }), 3125);
    EXPECT_EQ(Number([&] { appendTable("NoFields", {}, nullptr); }), 3264);
    EXPECT_EQ(Number([&] { appendTable("BadIndex", {"A"}, "B"); }), 3265);
    // rowid is SQLite's own name for a row's key, so it is refused with the same number as a name
    // with a dot in it.
    EXPECT_EQ(Number([&] { appendTable("Reserved", {"rowid"}, nullptr); }), 3125);
    EXPECT_EQ(Number([&] { appendTable("Twice", {"A", "a"}, nullptr); }), 3367);
    // The clash is found beyond ASCII too, é against É, and between fields that are not
    // neighbours. SQLite's own comparison of column names would let this pair through.
    EXPECT_EQ(Number([&] { appendTable("TwiceAccented", {"Unité", "Prix1", "Prix2", "UNITÉ"}, nullptr); }), 3367);
    EXPECT_EQ(Number([&] { db.TableDefs().Delete("Missing"); }), 3265);
    MakeTable(db, "Other", {{"A", dao::dbLong}}, {{"ByA", {"A"}}});
    dao::TableDef other = db.TableDefs()["Other"];
    // Renaming onto a taken name gives 3012, where creating a table under one gives 3010.
    EXPECT_EQ(Number([&] { other.setName("EXISTING"); }), 3012);
    // A field added to a table already in the database gives 3191 for a taken name; the same clash
    // inside a new definition gave 3367 above. The different type does not matter.
    EXPECT_EQ(Number([&] { other.Fields().Append(other.CreateField("a", dao::dbText, 5)); }), 3191);
    dao::Index again = other.CreateIndex("ByA");
    again.Fields().Append(again.CreateField("A"));
    EXPECT_EQ(Number([&] { other.Indexes().Append(again); }), 3284);
    db.TableDefs().Delete("Other");
    EXPECT_EQ(Number([&] { db.OpenRecordset("Missing"); }), 3011);
    // Only Existing is left, so none of the refused definitions left a table behind.
    EXPECT_EQ(db.TableDefs().Count(), 1);
}

// An index's SQLite name is "table:index", numbered on when SQLite already has
// that name, whose case it ignores for ASCII letters only.
TEST(DaoSchema, IndexSqlNamesStayUnique)
{
    const QString path = PathOf("names.dev");
    dao::Database db = NewDatabase("names.dev");
    // Its index takes the SQLite name "A:B:C", which index c of table "a:b" would also get but for
    // case.
    MakeTable(db, "A", {{"K", dao::dbLong}}, {{"B:C", {"K"}}});
    // A table, not an index, but SQLite keeps both in one set of names, so "a:b:D" is taken as
    // well.
    MakeTable(db, "A:B:D", {{"K", dao::dbLong}});
    MakeTable(db, "a:b", {{"K", dao::dbLong}}, {{"c", {"K"}}, {"D", {"K"}}});
    // Ä and ä are different letters to SQLite, so index x of table "ä" can be named "ä:x" beside
    // this table without a number.
    MakeTable(db, "Ä:x", {{"K", dao::dbLong}});
    MakeTable(db, "ä", {{"K", dao::dbLong}}, {{"x", {"K"}}});
    dao::TableDef numbered = db.TableDefs()["a:b"];
    ASSERT_EQ(numbered.Indexes().Count(), 2);
    // The number is part of the SQLite name only; the index is still found by the name it was
    // given.
    EXPECT_EQ(numbered.Indexes()["c"].Fields()[0].Name(), "K");
    db.Close();
    // Indexes that SQLite makes by itself have no SQL text and are left out by the condition. The
    // rowid order lists the others as they were created.
    EXPECT_EQ(RawValue(path, "SELECT group_concat(name, '|') FROM (SELECT name FROM sqlite_schema "
                             "WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid)"),
              QVariant(QString("A:B:C|a:b:c:2|a:b:D:2|ä:x")));
}

TEST(DaoSchema, DeleteRenameAndChangeFields)
{
    dao::Database db = NewDatabase("changes.dev");
    MakeTable(db, "T",
              {{"Code", dao::dbText, 40}, {"Note", dao::dbText, 20}, {"Qty", dao::dbText, 10}, {"Keep", dao::dbLong}},
              {{"ByCode", {"Code"}, true}});
    // The lengths matter below: "first" fits in 5 characters and "second" does not, and neither
    // code can be read as a number, while both quantities can.
    db.Execute("INSERT INTO T VALUES ('A-1', 'first', '12', 1)");
    db.Execute("INSERT INTO T VALUES ('B-2', 'second', '7', 2)");
    dao::TableDef table = db.TableDefs()["T"];

    // Widening keeps values, order and indexes.
    table.Fields()["Code"].setSize(50);
    EXPECT_EQ(table.Fields()["Code"].Size(), 50);
    // The refusal of a second A-1 shows that the index ByCode outlived the change of size and is
    // still unique.
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO T VALUES ('A-1', '', '1', 3)"); }), 3022);

    // A narrowing that would cut a value, or a type change that cannot
    // convert one, fails and leaves the table as it was.
    EXPECT_EQ(Number([&] { table.Fields()["Note"].setSize(5); }), 3163);
    EXPECT_EQ(Number([&] { table.Fields()["Code"].setType(dao::dbLong); }), 3421);
    // Fetched again from the database, so this sees the stored definition and not the object on
    // which the change failed.
    EXPECT_EQ(db.TableDefs()["T"].Fields()["Note"].Size(), 20);
    EXPECT_EQ(db.TableDefs()["T"].Fields()["Code"].Type(), dao::dbText);

    // A type change converts the values.
    table.Fields()["Qty"].setType(dao::dbLong);
    // The type is joined to the value: a converted 12 gives "integer12", where a value left as
    // text would give "text12".
    EXPECT_EQ(RawValue(PathOf("changes.dev"), "SELECT typeof(Qty) || Qty FROM T WHERE Code = 'A-1'").toString(),
              "integer12");

    // Deleting: not a field of an index; the others keep their order and values.
    EXPECT_EQ(Number([&] { table.Fields().Delete("Code"); }), 3280);
    // Note is in no index and can go, unlike Code, which ByCode uses.
    table.Fields().Delete("Note");
    dao::TableDef after = db.TableDefs()["T"];
    ASSERT_EQ(after.Fields().Count(), 3);
    EXPECT_EQ(after.Fields()[1].Name(), "Qty");
    // Positions close up after a deletion: Keep moves from 3 to 2.
    EXPECT_EQ(after.Fields()[2].OrdinalPosition(), 2);

    // Renaming a field keeps its values; renaming a table keeps everything.
    after.Fields()["Keep"].setName("Kept");
    after.setName("Renamed");
    // The old name is gone at once, with the same error as for a table that never existed.
    EXPECT_EQ(Number([&] { db.OpenRecordset("T"); }), 3011);
    dao::Recordset rs = db.OpenRecordset("Renamed");
    rs.setIndex("ByCode");
    // The stored code is "B-2", so finding it also shows that the index compares without regard to
    // case, and that it came along with the renamed table.
    rs.Seek("=", {"b-2"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Kept").Value().toInt(), 2);
    EXPECT_EQ(rs("Qty").Value().toInt(), 7);
    // Not while a recordset is open on the table.
    EXPECT_EQ(Number([&] { db.TableDefs()["Renamed"].setName("Other"); }), 3211);
    // The open recordset is what blocked the rename above, so it is closed before the table is
    // deleted.
    rs.Close();
    db.TableDefs().Delete("Renamed");
    EXPECT_EQ(db.TableDefs().Count(), 0);
}

TEST(DaoSchema, FieldsAppendedToATableWithRecords)
{
    dao::Database db = NewDatabase("append.dev");
    MakeTable(db, "T", {{"A", dao::dbLong}});
    db.Execute("INSERT INTO T (A) VALUES (1)");
    dao::TableDef table = db.TableDefs()["T"];
    dao::Field added = table.CreateField("B", dao::dbDouble);
    // The default counts for records added from now on. The record already in the table is not
    // filled in and holds Null.
    added.setDefaultValue(5);
    table.Fields().Append(added);
    dao::Index index = table.CreateIndex("ByB");
    index.Fields().Append(index.CreateField("B"));
    // The index is added when a record already exists, and has to take in that record as well as
    // later ones.
    table.Indexes().Append(index);
    // B is not named here and still gets 5, so the default also works for records added by SQL.
    db.Execute("INSERT INTO T (A) VALUES (2)");
    dao::Recordset rs = db.OpenRecordset("T");
    rs.setIndex("ByB");
    EXPECT_FALSE(rs("B").Value().isValid()); // the old record holds Null, first in the index
    rs.MoveNext();
    EXPECT_EQ(rs("B").Value().toDouble(), 5.0);
    EXPECT_EQ(rs("A").Value().toInt(), 2);
}

TEST(DaoSchema, ArticlesTableWideningAsTheChecksDoIt)
{
    dao::Database db = NewDatabase("articles.trb");
    MakeArticles(db, "Articles", 250, 40);
    // The three records differ only in HardPrice, which is 0, 1 and 2; all fields of both indexes
    // are equal.
    for (int i = 0; i < 3; ++i) // duplicate keys are accepted by these indexes
        db.Execute("INSERT INTO Articles (Description, Reference, Supplier, HardPrice) VALUES ('Cable', 'R1', 'S', ?)",
                   {i});
    // Frees the name for the wider table. The steps must keep this order: rename, create, copy,
    // and only then delete the old table, which holds the sole copy of the records until the copy
    // is done.
    db.TableDefs()["Articles"].setName("ArticlesBefore");
    MakeArticles(db, "Articles", 255, 50);
    // SELECT * matches fields by position, not by name, so both tables need the same fields in the
    // same order. Execute gives the number of records copied.
    EXPECT_EQ(db.Execute("INSERT INTO Articles SELECT * FROM ArticlesBefore"), 3);
    db.TableDefs().Delete("ArticlesBefore");
    dao::TableDef articles = db.TableDefs()["Articles"];
    EXPECT_EQ(articles.Fields()["Reference"].Size(), 50);
    EXPECT_EQ(articles.Indexes().Count(), 2);
    EXPECT_EQ(articles.RecordCount(), 3);
    dao::Recordset rs = db.OpenRecordset("Articles");
    rs.setIndex("IndexOnReference");
    // A key may name just the first fields of the index, here two of five, in index order:
    // Reference, then Description. Case is ignored again.
    rs.Seek("=", {"r1", "CABLE"});
    EXPECT_FALSE(rs.NoMatch());
}

TEST(DaoSchema, VersionAndCompaction)
{
    dao::Database old = dao::DBEngine::CreateDatabase(PathOf("old.dev"), dao::dbLangGeneral, dao::dbVersion20);
    EXPECT_EQ(old.Version(), "2.0");
    MakeMinuteTable(old);
    // Fifty records with 200 characters each; the deletion below leaves those numbered 0 to 9.
    // SQLite keeps the freed pages in the file, and this is the space that compaction can win
    // back.
    for (int i = 0; i < 50; ++i)
        old.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES ('T', ?, ?)",
                    {i, QString(200, QChar(u'x'))});
    old.Execute("DELETE FROM Minute WHERE LineNumber >= 10");
    old.Close();
    EXPECT_EQ(dao::DBEngine::OpenDatabase(PathOf("old.dev")).Version(), "2.0");

    // Nobody may hold the source.
    dao::Database holder = dao::DBEngine::CreateWorkspace("other").OpenDatabase(PathOf("old.dev"), true);
    EXPECT_EQ(Number([&] { dao::DBEngine::CompactDatabase(PathOf("old.dev"), PathOf("new.dev")); }), 3356);
    holder.Close();
    // The refused attempt must leave no file, as the next call would otherwise fail with 3204 for
    // a target that exists.
    EXPECT_FALSE(QFileInfo::exists(PathOf("new.dev")));

    // The version is chosen for the copy: the source stays 2.0 and the new file says 3.0.
    dao::DBEngine::CompactDatabase(PathOf("old.dev"), PathOf("new.dev"), dao::dbLangGeneral, dao::dbVersion30);
    EXPECT_LT(QFileInfo(PathOf("new.dev")).size(), QFileInfo(PathOf("old.dev")).size());
    dao::Database compacted = dao::DBEngine::OpenDatabase(PathOf("new.dev"));
    EXPECT_EQ(compacted.Version(), "3.0");
    EXPECT_EQ(RawValue(PathOf("new.dev"), "SELECT Value FROM _dao_info WHERE Key = 'Locale'").toString(),
              dao::dbLangGeneral.toString());
    EXPECT_EQ(compacted.TableDefs()["Minute"].RecordCount(), 10);
    EXPECT_EQ(compacted.TableDefs()["Minute"].Indexes()["IndexOnTaskAndLine"].Fields().Count(), 2);
    // An existing target is never overwritten, neither by compaction nor, further down, by
    // creating or copying a database. A missing source gives 3024 and a missing folder 3044.
    EXPECT_EQ(Number([&] { dao::DBEngine::CompactDatabase(PathOf("old.dev"), PathOf("new.dev")); }), 3204);
    EXPECT_EQ(Number([&] { dao::DBEngine::CompactDatabase(PathOf("none.dev"), PathOf("x.dev")); }), 3024);
    EXPECT_EQ(Number([&] { dao::DBEngine::CreateDatabase(PathOf("new.dev"), dao::dbLangGeneral); }), 3204);
    EXPECT_EQ(Number([&] { dao::DBEngine::CreateDatabase(PathOf("no/such/folder.dev"), dao::dbLangGeneral); }), 3044);

    // The copy without compaction: the same records, the version as asked, its free pages kept.
    compacted.Close();
    dao::CopyDatabase(PathOf("old.dev"), PathOf("copy.dev"), {}, dao::dbVersion30);
    // Equal sizes show that the free pages were copied too, where the compacted file came out
    // smaller.
    EXPECT_EQ(QFileInfo(PathOf("copy.dev")).size(), QFileInfo(PathOf("old.dev")).size());
    dao::Database copy = dao::DBEngine::OpenDatabase(PathOf("copy.dev"));
    EXPECT_EQ(copy.Version(), "3.0");
    EXPECT_EQ(copy.TableDefs()["Minute"].RecordCount(), 10);
    copy.Close();
    EXPECT_EQ(Number([&] { dao::CopyDatabase(PathOf("old.dev"), PathOf("copy.dev")); }), 3204);
}

// A copy large enough to be handed to the disk in parts while it is written.
TEST(DaoSchema, CompactionWrittenOutOnTheWayKeepsEveryRow)
{
    dao::Database big = NewDatabase("big.dev");
    MakeMinuteTable(big);
    big.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                "INSERT INTO Minute (TaskIndex, LineNumber, Description) SELECT 'T' || (i / 100), i % 100, "
                "printf('Ligne %d', i) FROM n");
    // Closed first, because compaction refuses a source that is still open elsewhere.
    big.Close();
    dao::DBEngine::CompactDatabase(PathOf("big.dev"), PathOf("big-compacted.dev"));
    const QString copied = PathOf("big-compacted.dev");
    EXPECT_EQ(
        RawValue(copied, "SELECT count(*) || ' ' || sum(LineNumber) || ' ' || max(Description) FROM Minute").toString(),
        "300000 14850000 Ligne 99999");
    EXPECT_EQ(RawValue(copied, "SELECT integrity_check FROM pragma_integrity_check").toString(), "ok");
}

// A table made by SQL outside the layer: each declared type reads as the
// nearest type of the engine, by its first word, then by what it contains.
TEST(DaoSchema, DeclaredTypesOfOtherTablesReadAsTheNearestType)
{
    // Declared type, then the type and size it reads as. Text lengths are held between 1 and 255:
    // 300 becomes 255, 0 becomes 1, and no length at all gives 255. Spaces or a tab before the
    // bracket do not matter. "character varying(8)" is a memo in spite of its length, since its
    // first word is not one of the text types.
    const struct {
        const char* declared;
        dao::DataType type;
        int size;
    } cases[] = {
        {"VARCHAR(20)", dao::dbText, 20},
        {"nvarchar  ( 300 )", dao::dbText, 255},
        {"text", dao::dbText, 255},
        {"Text(0)", dao::dbText, 1},
        {"CHAR\t(4)", dao::dbText, 4},
        {"clob", dao::dbMemo, 0},
        {"character varying(8)", dao::dbMemo, 0},
        {"Long binary", dao::dbLongBinary, 0},
        {"", dao::dbLongBinary, 0},
        {"\"Yes/No\"", dao::dbBoolean, 1},
        {"TINYINT", dao::dbByte, 1},
        {"smallint(5)", dao::dbInteger, 2},
        {"Long", dao::dbLong, 4},
        {"unsigned big int", dao::dbLong, 4},
        {"Single", dao::dbSingle, 4},
        {"DOUBLE PRECISION", dao::dbDouble, 8},
        {"numeric", dao::dbDouble, 8},
        {"DateTime", dao::dbDate, 8},
        {"money", dao::dbCurrency, 8},
    };
    dao::Database db = NewDatabase("declared.dev");
    QString columns;
    // Columns are named C0, C1 and so on, with a comma before each but the first. The case with
    // the empty type becomes a bare "C8", which SQLite allows.
    for (int i = 0; i < int(std::size(cases)); ++i)
        columns += QString(i ? ", C%1 %2" : "C%1 %2").arg(i).arg(QString::fromUtf8(cases[i].declared));
    db.Execute("CREATE TABLE Other (" + columns + ")");
    const dao::TableDef table = db.TableDefs()["Other"];
    ASSERT_EQ(table.Fields().Count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].declared);
        EXPECT_EQ(table.Fields()[i].Type(), cases[i].type);
        EXPECT_EQ(table.Fields()[i].Size(), cases[i].size);
    }
}

TEST(DaoSchema, FieldNamesAreFoundCaseBlindWhateverTheStringType)
{
    dao::Database db = NewDatabase("names.dev");
    MakeTable(db, "T",
              {{"WPRPosOnScreen", dao::dbLong},
               {"Quantité", dao::dbDouble},
               {"Kelvin", dao::dbLong},
               {"Straße", dao::dbText, 10},
               {"WPRPos", dao::dbLong},
               {"A@Z^", dao::dbLong}});
    db.Execute("INSERT INTO T (WPRPosOnScreen) VALUES (1)");
    // 70 characters. No field of T can have such a name, but a column alias of a query can.
    const QString longName = QString("Column_").repeated(10); // longer than a field name may be
    const dao::Recordset query =
        db.OpenRecordset("SELECT *, 1 AS \"" + longName + "\" FROM T", {}, dao::dbOpenSnapshot);
    const dao::Recordset table = db.OpenRecordset("T");
    const dao::TableDef definition = db.TableDefs()["T"];
    // The name of the field found, or the error number of the lookup.
    const auto found = [](const std::function<dao::Field()>& lookup) {
        // Puts both outcomes into one string, so that the cases below can list a field name or
        // "3265" in the same column.
        QString name;
        const int error = Number([&] { name = lookup().Name(); });
        return error ? QString::number(error) : name;
    };

    // The name asked for and what the lookups find.
    const std::pair<QString, QString> cases[] = {
        {"wprposonscreen", "WPRPosOnScreen"},
        {"WPRPOSONSCREEN", "WPRPosOnScreen"},
        {"WPRPosOnScreeN", "WPRPosOnScreen"},
        {"wprPos", "WPRPos"},
        {"a@z^", "A@Z^"},
        {"a`z^", "3265"}, // only letters fold: not the characters beside them
        {"A@Z~", "3265"},
        {"WPRPosOnScreen ", "3265"},
        {"WPRPosOnScree", "3265"},
        {"QUANTITÉ", "Quantité"},
        {"quantité", "Quantité"},
        {"Quantite", "3265"},      // names are not accent-blind
        {"\u212Aelvin", "Kelvin"}, // the Kelvin sign folds to k
        {"KELVIN", "Kelvin"},
        {"STRA\u1E9EE", "Straße"},
        {"STRASSE", "3265"},
        {"", "3265"},
        {longName.toUpper(), longName},
        {longName.chopped(1) + "X", "3265"},
    };
    // In ASCII, @ and ` as well as ^ and ~ are as far apart as a capital and its small letter, so
    // folding by that distance alone would wrongly match them. Folding also goes letter by letter:
    // the capital ẞ finds ß, but SS does not.
    for (const auto& [asked, expected] : cases) {
        // The views below do not own their text, so both byte arrays have to live as long as the
        // views are used.
        const QByteArray utf8 = asked.toUtf8();
        const QByteArray latin1 = asked.toLatin1();
        std::vector<std::pair<const char*, QAnyStringView>> views = {{"UTF-16", QStringView(asked)},
                                                                     {"UTF-8", QUtf8StringView(utf8)}};
        // toLatin1 loses characters that Latin-1 does not have, such as the Kelvin sign. The
        // Latin-1 view joins in only when the text survives the way there and back.
        if (QString::fromLatin1(latin1) == asked)
            views.push_back({"Latin-1", QLatin1StringView(latin1)});
        for (const auto& [kind, view] : views) {
            SCOPED_TRACE(kind + (" " + asked.toStdString()));
            EXPECT_EQ(found([&] { return query(view); }), expected);
            // The long name exists only as the query's alias, so there is nothing to find in the
            // table. Its altered form, which expects 3265, still goes through all three lookups.
            if (expected == longName)
                continue;
            EXPECT_EQ(found([&] { return table(view); }), expected);
            EXPECT_EQ(found([&] { return definition.Fields()[view]; }), expected);
        }
    }
}
