// Article databases: the layouts and side tables each set of switches gives,
// their first rows, the indexes that accept duplicates, the failure box, and
// the comparison of database names.
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/ArticleDatabase.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include <map>

using namespace schematest;
using database::ArticleDatabaseSwitches;

namespace {

// Creates article databases in the test home folder and compares each with a schema spelled out
// here by hand. ArticlesTable adds the fields of one layout to the common ones, and SideTables
// gives the other tables; both feed ExpectSchema after the new file is reopened. Further tests
// read the first rows, the captions, the indexes and the failure box, and the last compares
// database names without any file. CreateArticleDatabase returns true on failure, so success is
// asserted with ASSERT_FALSE. Field order matters, because the captions refer to fields of
// Articles by position.
std::vector<ExpectedField> CommonArticleFields()
{
    return {
        Text("Description", 255), Text("Reference", 50),    Text("Familly", 20),     Text("UserDefinedField", 20),
        Text("Supplier", 20),     Text("Unit", 10),         Text("Currencies", 3),   Integer("SupplyKind"),
        Double("WorkTime"),       Integer("KindOfWork"),    Double("HardPrice"),     Double("PriceOff"),
        Date("BaseDate"),         Date("AlterDate"),        Integer("NbCol"),        Integer("NbRow"),
        Integer("RealDotWidth"),  Integer("RealDotHeight"), Integer("PrintedWidth"), Memo("SpreadSheet"),
        Memo("Graphic"),          Integer("GraphicFormat"), Memo("DataTextString"),  Text("LastUserInformation", 25)};
}

// Each index holds all five key fields: the one it is named for comes first and the other four
// keep the order Description, Reference, Supplier, Familly, UserDefinedField. Seek takes its
// values in this order, so a reordering here also concerns the test that seeks.
std::vector<ExpectedIndex> ArticleIndexes()
{
    return {
        {"IndexOnDescription", {"Description", "Reference", "Supplier", "Familly", "UserDefinedField"}, true, false},
        {"IndexOnReference", {"Reference", "Description", "Supplier", "Familly", "UserDefinedField"}, true, false},
        {"IndexOnSupplier", {"Supplier", "Description", "Reference", "Familly", "UserDefinedField"}, true, false},
        {"IndexOnFamilly", {"Familly", "Description", "Reference", "Supplier", "UserDefinedField"}, true, false},
        {"IndexOnUserDefinedKey", {"UserDefinedField", "Description", "Reference", "Supplier", "Familly"}, true, false},
    };
}

// The field lists that Articles can have. Side tables are not part of a layout, since the same
// layout comes with different ones: Plain with or without MatchReference, for instance.
enum class Layout { Plain, ForcedPrice, PriceBook, Virtual, Extended };

// Starts from the 24 common fields, at positions 0 to 23, and appends what the layout adds, so the
// common positions are the same in all layouts. The indexes do not depend on the layout.
ExpectedTable ArticlesTable(Layout layout)
{
    ExpectedTable table{"Articles", CommonArticleFields(), ArticleIndexes()};
    auto& f = table.fields;
    switch (layout) {
    case Layout::Plain: break;
    case Layout::ForcedPrice: f.push_back(Double("SellingPriceForced", 0)); break;
    case Layout::PriceBook:
        f.push_back(Double("ZizaZuvoPrice", 0));
        f.push_back(Double("ZizaZuvoTime", 0));
        break;
    case Layout::Virtual:
        f.push_back(Double("SellingPriceForced", 0));
        f.push_back(Integer("DatabaseSourcePath", 0));
        f.push_back(Text("DatabaseSourceName", 255));
        break;
    case Layout::Extended:
        // These four take positions 24 to 27. The 60 numbers then run from 28 to 87, the five long
        // texts from 88 to 92 and the seven short ones from 93 to 99, which makes 100 fields.
        f.push_back(Double("SellingPriceForced", 0));
        f.push_back(Double("CoeffMT", 0));
        f.push_back(Double("CoeffWF", 0));
        f.push_back(Text("Comment", 255));
        AppendNumbered(f, "Extended", 1, 60, 2, [](const QString& name) { return Double(name, 0); });
        AppendNumbered(f, "Extend255Text", 1, 5, 2, [](const QString& name) { return Text(name, 255); });
        AppendNumbered(f, "Extend50Text", 1, 7, 2, [](const QString& name) { return Text(name, 50); });
        break;
    }
    return table;
}

// Keyed by table name, so a test case can list its side tables as plain strings. The map is built
// on the first call and shared afterwards; a name it lacks makes at() throw.
const std::map<QString, ExpectedTable>& SideTables()
{
    static const std::map<QString, ExpectedTable> tables = {
        {"ZizaZuvo", {"ZizaZuvo", {Text("EncryptionCode", 16), Double("CheckValue", 0)}, {}}},
        {"VirtualInfo", {"VirtualInfo", {Double("CreatingDate", 0)}, {}}},
        {"Header",
         {"Header",
          {Text("Origin", 50), Text("SupplierCode", 20), Text("SupplierName", 255), Text("Comment", 255),
           Text("Free1", 255), Text("Free2", 255), Double("DataDate"), Double("Free3"), Text("DatabaseType", 30),
           Text("DatabaseName", 50), Text("NumTarif", 50), Text("NumCatalogue", 50), Double("ExpiryDate"),
           Text("Telephone", 30), Text("Fax", 30), Text("Adresse", 255), Double("TransferDate")},
          {}}},
        {"MatchReference", {"MatchReference", {Text("JustForTest", 10, QVariant(), false)}, {}}},
        {"XtendedFields",
         {"XtendedFields",
          {Double("FieldPosition", 0), Text("FieldName", 100), Text("FutureUse", 100)},
          {{"IndexOnPosition", {"FieldPosition"}, true, false}}}},
    };
    return tables;
}

} // namespace

// The cases fix which switch wins. priceBook decides the layout even with forcedPrice and extended
// set, though extended still adds XtendedFields. discountHeader gives the Extended layout by
// itself, with Header and XtendedFields. withMatchTable brings MatchReference to the plain and
// extended kinds, but not to a price book, a virtual base or one with a discount header.
TEST(ArticleDatabase, EachSetOfSwitchesGivesItsLayoutAndSideTables)
{
    struct Case {
        const char* kind;
        ArticleDatabaseSwitches switches;
        Layout layout;
        QStringList sideTables;
    };
    // Switches: useJet3, priceBook, forcedPrice, discountHeader, virtual, extended, withMatchTable.
    const Case cases[] = {
        {"plain", {true, false, false, false, false, false, false}, Layout::Plain, {}},
        {"plain with match table", {true, false, false, false, false, false, true}, Layout::Plain, {"MatchReference"}},
        {"forced price", {true, false, true, false, false, false, false}, Layout::ForcedPrice, {}},
        {"price book", {true, true, false, false, false, false, true}, Layout::PriceBook, {"ZizaZuvo"}},
        {"price book wins over the other layouts",
         {true, true, true, false, false, true, false},
         Layout::PriceBook,
         {"ZizaZuvo", "XtendedFields"}},
        {"virtual, never a match table",
         {true, false, false, false, true, false, true},
         Layout::Virtual,
         {"VirtualInfo"}},
        {"extended",
         {true, false, true, false, false, true, true},
         Layout::Extended,
         {"MatchReference", "XtendedFields"}},
        {"discount header alone",
         {true, false, false, true, false, false, false},
         Layout::Extended,
         {"Header", "XtendedFields"}},
        {"extended with discount-code header",
         {true, false, true, true, false, true, true},
         Layout::Extended,
         {"Header", "XtendedFields"}},
        {"discount code without the extended switch",
         {true, false, true, true, false, false, false},
         Layout::Extended,
         {"Header", "XtendedFields"}},
    };
    // Gives each case its own file, kind1.TRB to kind10.TRB, because creation fails on a name that
    // is already taken.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString name = QStringLiteral("kind%1.TRB").arg(++n);
        ASSERT_FALSE(database::CreateArticleDatabase(testsupport::Home(), name, c.switches));
        std::vector<ExpectedTable> tables = {ArticlesTable(c.layout)};
        for (const QString& side : c.sideTables)
            tables.push_back(SideTables().at(side));
        dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + name);
        ExpectSchema(db, tables);
        EXPECT_EQ(db.Version(), "3.0");
        EXPECT_EQ(RecordCount(db, "Articles"), 0);
        // One list of row counts serves all cases, and tables the case does not have are passed
        // over. The 72 rows are the captions of the 60 + 5 + 7 extended fields. Only the first
        // pair spells its type; the others take it from there.
        for (const auto& [table, rows] : {std::pair<const char*, qint64>{"Header", 1},
                                          {"XtendedFields", 72},
                                          {"ZizaZuvo", 0},
                                          {"VirtualInfo", 0},
                                          {"MatchReference", 0}}) {
            if (c.sideTables.contains(table)) {
                EXPECT_EQ(RecordCount(db, table), rows) << table;
            }
        }
        db.Close();
    }
}

TEST(ArticleDatabase, Jet2FileWhenAsked)
{
    // All switches but useJet3 keep their defaults, and those must give the plain layout with no
    // side table, as the schema below shows.
    ArticleDatabaseSwitches switches;
    switches.useJet3 = false;
    ASSERT_FALSE(database::CreateArticleDatabase(testsupport::Home(), "old.TRB", switches));
    dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + "old.TRB");
    EXPECT_EQ(db.Version(), "2.0");
    ExpectSchema(db, {ArticlesTable(Layout::Plain)});
}

TEST(ArticleDatabase, DiscountCodeKindHasItsHeaderRecordAndFieldCaptions)
{
    ArticleDatabaseSwitches switches;
    switches.forcedPrice = switches.extended = switches.discountHeader = true;
    ASSERT_FALSE(database::CreateArticleDatabase(testsupport::Home(), "codes.TRB", switches));
    dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + "codes.TRB");

    dao::Recordset header = db.OpenRecordset("Header");
    ASSERT_EQ(header.RecordCount(), 1);
    header.MoveFirst();
    EXPECT_EQ(header("DatabaseType").Value().toString(), "DATABASE WITH DISCOUNT CODE");
    // The date is stored as a serial number for the start of today, so it has no time of day in
    // it.
    EXPECT_EQ(header("DataDate").Value().toDouble(), dao::DateToSerial(QDate::currentDate().startOfDay()));
    EXPECT_EQ(header("ExpiryDate").Value(), QVariant(0.0));
    EXPECT_EQ(header("Origin").Value().toString(), "Private database");
    EXPECT_EQ(header("Comment").Value().toString(), "with extended fields");
    EXPECT_EQ(header("SupplierCode").Value().toString(), "???");
    EXPECT_EQ(header("SupplierName").Value().toString(), startup::GetWindowsUserName());
    for (const char* empty : {"DatabaseName", "NumCatalogue", "NumTarif", "Telephone", "Fax", "Adresse"})
        EXPECT_EQ(header(empty).Value(), QVariant(QString(""))) << empty;
    // These four fields are to stay null, which reads back as an invalid QVariant; ExpiryDate
    // above differs, being a stored zero.
    for (const char* null : {"Free1", "Free2", "Free3", "TransferDate"})
        EXPECT_FALSE(header(null).Value().isValid()) << null;

    // Each caption names the field of Articles at its position.
    const dao::TableDef articles = db.TableDefs()["Articles"];
    dao::Recordset captions = db.OpenRecordset("XtendedFields");
    // Puts the records in order of FieldPosition. Without the index the running counter below
    // would depend on the order in which they were stored.
    captions.setIndex("IndexOnPosition");
    QStringList names;
    // The first caption belongs after the 24 common fields and the four that open the extended
    // part, SellingPriceForced, CoeffMT, CoeffWF and Comment. Counted from zero that is position
    // 28.
    int expectedPosition = 28;
    // Record and counter advance together, so a gap or a repeated position fails at the first
    // caption it affects.
    for (; !captions.EOF_(); captions.MoveNext(), ++expectedPosition) {
        const int position = captions("FieldPosition").Value().toInt();
        const QString caption = captions("FieldName").Value().toString();
        names << caption;
        EXPECT_EQ(position, expectedPosition);
        // The stored position is used directly as an index into the fields of Articles. Position
        // 28 must be a number and position 88 a text of 255, and the length written in the caption
        // is compared with the real size of the field.
        const dao::Field described = articles.Fields()[position];
        if (caption.startsWith("Numeric Field ")) {
            EXPECT_EQ(described.Type(), dao::dbDouble) << caption.toStdString();
        } else {
            EXPECT_EQ(described.Type(), dao::dbText) << caption.toStdString();
            EXPECT_TRUE(caption.endsWith(QStringLiteral(" (len %1)").arg(described.Size()))) << caption.toStdString();
        }
        EXPECT_FALSE(captions("FutureUse").Value().isValid());
    }
    // An ASSERT, since the lines below index into the list. Text captions are numbered on across
    // both widths: the five of length 255 are 01 to 05 and the seven of length 50 go on from 06 to
    // 12.
    ASSERT_EQ(names.size(), 72);
    EXPECT_EQ(names[0], "Numeric Field 01");
    EXPECT_EQ(names[59], "Numeric Field 60");
    EXPECT_EQ(names[60], "Text Field 01 (len 255)");
    EXPECT_EQ(names[64], "Text Field 05 (len 255)");
    EXPECT_EQ(names[65], "Text Field 06 (len 50)");
    EXPECT_EQ(names[71], "Text Field 12 (len 50)");
}

TEST(ArticleDatabase, IndexesAcceptDuplicateKeysAndTheMatchTableRefusesEmptyText)
{
    ArticleDatabaseSwitches switches;
    switches.withMatchTable = true;
    ASSERT_FALSE(database::CreateArticleDatabase(testsupport::Home(), "dup.TRB", switches));
    dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + "dup.TRB");
    dao::Recordset rs = db.OpenRecordset("Articles");
    // The two records agree in all five key fields and differ only in price. A unique index would
    // refuse the second Update.
    for (double price : {10.0, 12.5}) {
        rs.AddNew();
        rs("Description").setValue("Cable");
        rs("Reference").setValue("R-1");
        rs("Supplier").setValue("S");
        rs("Familly").setValue("F");
        rs("UserDefinedField").setValue("");
        rs("HardPrice").setValue(price);
        rs.Update();
    }
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.setIndex("IndexOnReference");
    // The values follow the field order of IndexOnReference, Reference before Description. They
    // are written in another case than the stored ones and must still match, so the index compares
    // without regard to case.
    rs.Seek("=", {"r-1", "CABLE", "s", "f", ""});
    ASSERT_FALSE(rs.NoMatch());
    // The default switches give the plain layout, which lacks this field, and asking for it raises
    // 3265, item not found in the collection.
    EXPECT_EQ(dao::ErrorNumberOf([&] { rs("SellingPriceForced"); }), 3265);

    dao::Recordset match = db.OpenRecordset("MatchReference");
    match.AddNew();
    // The refusal comes from setValue itself, before any Update. It matches the last argument,
    // false, given to JustForTest in SideTables.
    EXPECT_EQ(dao::ErrorNumberOf([&] { match("JustForTest").setValue(""); }), 3315);
}

TEST(ArticleDatabase, FailureShowsTheCreationBoxAndSetsTheFlag)
{
    // The name is taken by a file that is not even a database; creation has to fail and leave its
    // content alone.
    testsupport::WriteFile(testsupport::Home() + "taken.TRB", "not empty");
    const QString path = testsupport::Home() + "taken.TRB";
    testsupport::Ui().expectBox(startup::Text(4123));
    EXPECT_TRUE(database::CreateArticleDatabase(testsupport::Home(), "taken.TRB", ArticleDatabaseSwitches()));
    const auto& boxes = testsupport::Ui().shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    const dao::Error exists = dao::Error::Make(3204);
    // The prompt is compared whole, while the queued expectation names only its opening text. The
    // error number is padded to six digits, so 3204 appears as 003204, followed by the engine's
    // own description.
    EXPECT_EQ(boxes[0].prompt, startup::Text(4123) + " " + path + " " + startup::Text(4925) + "\n" +
                                   startup::Text(6681) + "\n\n" + startup::Text(2536) + "003204\n" +
                                   exists.Description());
    EXPECT_EQ(boxes[0].icon(), ui::vbCritical);
    EXPECT_TRUE(boxes[0].title.isEmpty());
    EXPECT_EQ(testsupport::ReadFile(path), "not empty"); // the file there is left alone
    EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);

    testsupport::Ui().expectBox(startup::Text(4123));
    // A folder that does not exist fails in the same way but with another number, 3044 for an
    // invalid path, shown as 003044.
    EXPECT_TRUE(database::CreateArticleDatabase(testsupport::Home() + "missing/", "a.TRB", ArticleDatabaseSwitches()));
    EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.contains("\n" + startup::Text(2536) + "003044\n"));
}

// Without byCode the whole names are compared, ignoring case and outer blanks, so a shared code
// does not make two names equal. With byCode only the bracketed code counts, and its case matters.
// It must have four characters: [ABC] and [ABCDE] give no match even between identical names, nor
// does a name without a code. Where a name has two codes the first one matches, and a closing
// bracket ahead of the opening one gives no match.
TEST(ArticleDatabase, SameDatabaseName)
{
    struct Case {
        const char* first;
        const char* second;
        bool byCode;
        bool same;
    };
    const Case cases[] = {
        {"  Elec Base.TRB ", "ELEC BASE.trb", false, true},
        {"Elec Base.TRB", "Elec Base2.TRB", false, false},
        {"Base [AB12].TRB", "Base [AB12].TRB", false, true},
        {"Base [AB12].TRB", "Other [AB12].TRB", false, false},
        {"Supplier [AB12] 01-2024.TRB", "[AB12]", true, true},
        {"Base [AB12].TRB", "Other [AB12] [ZZ99].TRB", true, true},
        {"Base [ab12].TRB", "Base [AB12].TRB", true, false},
        {"Base [AB12].TRB", "Base [AB13].TRB", true, false},
        {"Base [ABC].TRB", "Base [ABC].TRB", true, false},
        {"Base [ABCDE].TRB", "Base [ABCDE].TRB", true, false},
        {"Base].TRB [AB12]", "Base].TRB [AB12]", true, false},
        {"Base.TRB", "Base.TRB", true, false},
        {"Base [AB12].TRB", "Base.TRB", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(database::IsSameDatabaseName(c.first, c.second, c.byCode), c.same)
            << c.first << " / " << c.second << " byCode " << c.byCode;
}
