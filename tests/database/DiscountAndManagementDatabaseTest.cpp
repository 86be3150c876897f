// The discount database, the quotation-management database and the
// fast-open database: schemas, defaults, keys, and files already there.
#include "EstimateTestSupport.h"
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/DatabaseCreation.h"
#include "database/DiscountDatabase.h"
#include "database/ManagementDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>

using namespace schematest;

namespace {

// Creates the discount, management and fast-open databases and compares each with a table-by-table
// description built by the schema functions here. The tests then reopen the files through dao to
// check record counts, defaults and keys, and provoke failures to check the error numbers and that
// the existing file is unchanged. The last test builds an older management base by hand, upgrades
// it and holds its fields against the same description that a new base must meet, so a change to
// that description affects both paths.
std::vector<ExpectedTable> DiscountSchema()
{
    ExpectedTable remises{"remises",
                          {Text("code_fab", 5), Text("fampr", 10), Text("libfamr", 40), Text("libfamp", 40),
                           Double("MonthBefore"), Double("CurrentMonth")},
                          {{"MainIndex", {"code_fab", "fampr"}}}};
    // Adds derogation000 to derogation099, the numbers padded to three digits, which brings the
    // table to 106 fields.
    AppendNumbered(remises.fields, "derogation", 0, 99, 3, [](const QString& name) { return Double(name); });
    ExpectedTable header{"Header",
                         {Text("Origin", 50), Text("SupplierCode", 20), Text("SupplierName", 20), Text("Comment", 255),
                          Text("Free1", 255), Text("Free2", 255), Double("DataDate"), Double("Free3"),
                          Text("DatabaseType", 30), Text("DatabaseName", 50), Text("NumTarif", 50),
                          Text("NumCatalogue", 50), Double("ExpiryDate"), Text("Telephone", 30), Text("Fax", 30),
                          Text("Adresse", 255), Text("code_fab", 5)},
                         {{"FABIndex", {"code_fab"}}, {"NAMEIndex", {"SupplierName"}}}};
    return {remises, header};
}

QDateTime Today()
{
    // Midnight, because the date defaults carry no time of day; the current time would not compare
    // equal to them.
    return QDate::currentDate().startOfDay();
}

// Management fields: texts default to "", numbers to 0, dates to the day of creation.
ExpectedField T(const char* name, int size)
{
    return Text(name, size, "");
}
ExpectedField D(const char* name)
{
    return Double(name, 0);
}
ExpectedField I(const char* name)
{
    return Integer(name, 0);
}
ExpectedField When(const char* name)
{
    // The day is taken when the description is built, so it has to be built on the same day as the
    // database it is compared with.
    return Date(name, Today());
}

// The order of the fields matters as well as their names: the upgrade test compares them position
// by position, so a field added to the program's table must be put at the same place here.
std::vector<ExpectedTable> ManagementSchema()
{
    ExpectedTable extended{"ExtendedDataTable", {}, {}};
    // These fourteen fields differ only in name, each a text of 250 characters. The older base
    // made further down has just the first of them.
    for (const char* name :
         {"EXT-Password", "EXT-StartQuotation", "EXT-StartClient", "EXT-ProjectKind", "EXT-OrderData",
          "EXT-CurrencyName", "EXT-WhoQuote", "EXT-WhoManage", "EXT-StartCreateDate", "EXT-EndCreateDate",
          "EXT-StartResponseDate", "EXT-EndResponseDate", "EXT-FinalResult", "EXT-FreeField"})
        extended.fields.push_back(T(name, 250));
    // The key is the pair of quotation and version number, so (7, 1) and (7, 2) can stand together
    // while a second (7, 1) is refused.
    ExpectedTable version{"VersionTable",
                          {D("VS-VirtualNumber"), I("VS-VersionNumber"), D("VS-StdPrice"), D("VS-PriceVs1"),
                           D("VS-PriceVs2"), D("VS-PriceVs3"), D("VS-PriceVs4"), T("VS-TextVs1", 70),
                           T("VS-TextVs2", 70), T("VS-TextVs3", 70), T("VS-TextVs4", 70), D("VS-WhoQuoteNumber"),
                           When("VS-VersionDate"), Long("VS-QualityNumber", 0), Memo("VS-Comments", ""),
                           D("VS-WhoManageNumber"), I("VS-Result"), T("Vs-Currency", 10)},
                          {{"VersionIndex", {"VS-VirtualNumber", "VS-VersionNumber"}, false, true}}};
    return {
        extended,
        {"Client",
         {T("CLI-Number", 15), T("CLI-Company", 255), T("CLI-Address", 250), T("CLI-ContactName", 75),
          T("CLI-Telephone", 20), T("CLI-TeleFax", 20), T("CLI-Email", 40)},
         {{"ClientIndex", {"CLI-Number"}, true, true}}},
        {"ProjectKindTable",
         {D("ProjectKindNumber"), T("ProjectKindString", 50)},
         {{"ProjectKindIndex", {"ProjectKindNumber"}, true, true}}},
        {"WhoQuoteTable",
         {D("WhoQuoteNumber"), T("WhoQuoteString", 50)},
         {{"WhoQuoteIndex", {"WhoQuoteNumber"}, true, true}}},
        {"WhoManageTable",
         {D("WhoManageNumber"), T("WhoManageString", 50)},
         {{"WhoManageIndex", {"WhoManageNumber"}, true, true}}},
        {"Quotation",
         {T("QUO-ClientNumber", 15), T("QUO-QuotationNumber", 25), D("QUO-EstimatedPrice"), When("QUO-BoundDate"),
          When("QUO-DelayedDate"), D("QUO-ProjectKindNumber"), T("QUO-Title", 150), I("QUO-StoredState"),
          D("QUO-VirtualNumber"), Memo("QUO-Comments", ""), T("QUO-Currency", 10), D("QUO-LastQuoteNumber"),
          D("QUO-LastManageNumber"), I("QUO-LastResult"), D("QUO-LastAmount"), T("QUO-LastCurrency", 10),
          T("QUO-FreeField", 10)},
         {{"QuotationIndex", {"QUO-VirtualNumber"}, true, true}}},
        version,
        {"SettingsTable", {T("Text02", 255)}, {}},
    };
}

std::vector<ExpectedTable> FastOpenSchema()
{
    // A single flat table with one row per quotation key. Its sizes are set on their own:
    // FOCompany takes 50 characters where CLI-Company takes 255.
    return {{"FastOpen",
             {T("FOClientNumber", 15), T("FOQuotationNumber", 25), T("FOTitle", 150), D("FOVirtualNumber"),
              T("FOCompany", 50), T("FOContactName", 75), T("FOProjectKindString", 50), T("FOWhoQuoteString", 50),
              T("FOWhoManageString", 50), T("FOFilePath", 255)},
             {{"FastOpenIndex", {"FOVirtualNumber"}, true, true}}}};
}

int Number(const std::function<void()>& step)
{
    // Turns a failing step into the number of its dao error, so that a test can compare it; the
    // upgrade test relies on 0 meaning that nothing failed.
    return dao::ErrorNumberOf(step);
}

} // namespace

TEST(DiscountDatabase, SchemaAndReplacement)
{
    const QString path = estimatetest::PathOf("remises.rem");
    database::CreateDiscountDatabase(path);
    ExpectSchema(path, DiscountSchema());
    {
        // The inner block lets go of the database before the file is created again; a handle still
        // open would make that fail with 3045, as the next test shows.
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        EXPECT_EQ(db.Version(), "3.0");
        EXPECT_EQ(db.TableDefs()["remises"].RecordCount(), 0);
        EXPECT_EQ(db.TableDefs()["Header"].RecordCount(), 0);
        // Filling derogation099 also shows that the numbered fields run to the last one.
        db.Execute("INSERT INTO remises (code_fab, fampr, derogation099) VALUES ('ABC', 'F1', 12.5)");
        db.Execute("INSERT INTO remises (code_fab, fampr) VALUES ('ABC', 'F1')"); // not a unique index
        db.Close();
    }

    // Creating over it gives an empty database, and leaves nothing else behind.
    database::CreateDiscountDatabase(path);
    ExpectSchema(path, DiscountSchema());
    // Opened shared and read-only, since only the count is wanted. The two rows inserted above
    // must be gone.
    EXPECT_EQ(dao::DBEngine::OpenDatabase(path, false, true).TableDefs()["remises"].RecordCount(), 0);
    // Hidden entries are listed too, so a temporary or lock file left in the folder would fail the
    // comparison.
    EXPECT_EQ(QDir(testsupport::Home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"remises.rem"});
}

TEST(DiscountDatabase, AFileInUseIsLeftAsItWas)
{
    const QString path = estimatetest::PathOf("remises.rem");
    database::CreateDiscountDatabase(path);
    {
        // A workspace of its own makes this a separate user of the file, as another window would
        // be.
        dao::Database held = dao::DBEngine::CreateWorkspace("discount window").OpenDatabase(path);
        held.Execute("INSERT INTO remises (code_fab) VALUES ('KEEP')");
        // 3045 is the dao error for a file already in use. The row is counted through the open
        // handle and again after it closes, so neither the live view nor the file on disk may have
        // changed.
        EXPECT_EQ(Number([&] { database::CreateDiscountDatabase(path); }), 3045);
        EXPECT_EQ(held.TableDefs()["remises"].RecordCount(), 1);
    }
    EXPECT_EQ(dao::DBEngine::OpenDatabase(path, false, true).TableDefs()["remises"].RecordCount(), 1);
    // 3044 is the dao error for an invalid path: the missing folders are not created on the way.
    EXPECT_EQ(Number([&] { database::CreateDiscountDatabase(estimatetest::PathOf("no/folder/remises.rem")); }), 3044);
}

TEST(ManagementDatabase, SchemasOfBothFiles)
{
    database::CreateManagementDatabase(estimatetest::PathOf("clients.TRC"));
    ExpectSchema(estimatetest::PathOf("clients.TRC"), ManagementSchema());
    database::CreateFastOpenDatabase(estimatetest::PathOf("fast.mdb"));
    ExpectSchema(estimatetest::PathOf("fast.mdb"), FastOpenSchema());
    for (const char* name : {"clients.TRC", "fast.mdb"}) {
        dao::Database db = dao::DBEngine::OpenDatabase(estimatetest::PathOf(name), false, true);
        EXPECT_EQ(db.Version(), "3.0");
        for (int i = 0; i < db.TableDefs().Count(); ++i) {
            // Only the settings table starts with a record. The fast-open file has no such table,
            // so its one table must be empty.
            const bool settings = db.TableDefs()[i].Name() == "SettingsTable";
            EXPECT_EQ(db.TableDefs()[i].RecordCount(), settings ? 1 : 0) << name;
        }
    }
    // The settings of a new base, their one record, show the versions and the result.
    dao::Database db = dao::DBEngine::OpenDatabase(estimatetest::PathOf("clients.TRC"), false, true);
    // A snapshot is enough, as the record is only read; its single selected column is then reached
    // by position 0.
    dao::Recordset settings = db.OpenRecordset("SELECT Text02 FROM SettingsTable", {}, dao::dbOpenSnapshot);
    EXPECT_EQ(settings(0).Value().toString(), "SHOW");
    settings.Close();
    db.Close();

    // A file already there makes the creation fail and stays as it was.
    testsupport::WriteFile(estimatetest::PathOf("old.TRC"), "old");
    // Unlike the discount database, which is replaced, these two refuse with 3204, the dao error
    // for a database that already exists. The file here holds plain text, so it is its presence
    // that counts and not its content.
    EXPECT_EQ(Number([&] { database::CreateManagementDatabase(estimatetest::PathOf("old.TRC")); }), 3204);
    EXPECT_EQ(Number([&] { database::CreateFastOpenDatabase(estimatetest::PathOf("old.TRC")); }), 3204);
    // Read after both attempts, so neither may have emptied or replaced the file before failing.
    EXPECT_EQ(testsupport::ReadFile(estimatetest::PathOf("old.TRC")), "old");
}

TEST(ManagementDatabase, NewRecordsTakeTheDefaultsAndKeysAreUnique)
{
    database::CreateManagementDatabase(estimatetest::PathOf("clients.TRC"));
    dao::Database db = dao::DBEngine::OpenDatabase(estimatetest::PathOf("clients.TRC"));
    dao::Recordset quotations = db.OpenRecordset("Quotation");
    quotations.AddNew();
    // Only the key is set, so every other value read back below has to come from a field default.
    quotations("QUO-VirtualNumber").setValue(7);
    quotations.Update();
    // After Update the new record is not the current one in dao, so the cursor is moved to it; it
    // is the only record of the table.
    quotations.MoveFirst();
    EXPECT_EQ(quotations("QUO-BoundDate").Value().toDateTime(), Today());
    // Compared with an empty string and not merely tested for emptiness, so that a null in the
    // field would fail.
    EXPECT_EQ(quotations("QUO-Title").Value(), QVariant(QString("")));
    EXPECT_EQ(quotations("QUO-Comments").Value(), QVariant(QString("")));
    EXPECT_EQ(quotations("QUO-StoredState").Value(), QVariant(0));
    EXPECT_EQ(quotations("QUO-EstimatedPrice").Value(), QVariant(0.0));
    // The names hold a hyphen and must be quoted, or SQL would read a subtraction. Key 7 is
    // already taken, and 3022 is the dao error for a duplicate key.
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO Quotation (\"QUO-VirtualNumber\") VALUES (7)"); }), 3022);

    // The same quotation may have several versions; only the repeated pair further down is
    // refused.
    db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 1)");
    db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 2)");
    EXPECT_EQ(Number([&] {
                  db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 1)");
              }),
              3022);
    db.Execute("INSERT INTO Client (\"CLI-Number\") VALUES ('C-1')");
    // Client numbers are compared without regard to case, so c-1 collides with the C-1 just
    // inserted.
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO Client (\"CLI-Number\") VALUES ('c-1')"); }), 3022);
}

namespace {

// A base of an older version: quotations without their six last-version fields, versions
// without their currency, client companies of 50 characters, and no who-manages table.
void MakeOldManagementBase(const QString& path)
{
    dao::Database db = database::CreateDatabaseFile(path);
    // Eleven fields, where the current table has seventeen. The upgrade test counts these eleven
    // to prove that a failed attempt added none.
    database::AppendTable(db, {"Quotation",
                               {{"QUO-ClientNumber", dao::dbText, 15},
                                {"QUO-QuotationNumber", dao::dbText, 25},
                                {"QUO-EstimatedPrice", dao::dbDouble},
                                {"QUO-BoundDate", dao::dbDate},
                                {"QUO-DelayedDate", dao::dbDate},
                                {"QUO-ProjectKindNumber", dao::dbDouble},
                                {"QUO-Title", dao::dbText, 150},
                                {"QUO-StoredState", dao::dbInteger},
                                {"QUO-VirtualNumber", dao::dbDouble},
                                {"QUO-Comments", dao::dbMemo},
                                {"QUO-Currency", dao::dbText, 10}},
                               {{"QuotationIndex", {"QUO-VirtualNumber"}, true, true}}});
    database::TableSpec versions{"VersionTable",
                                 {{"VS-VirtualNumber", dao::dbDouble},
                                  {"VS-VersionNumber", dao::dbInteger},
                                  {"VS-StdPrice", dao::dbDouble}},
                                 {{"VersionIndex", {"VS-VirtualNumber", "VS-VersionNumber"}, false, true}}};
    // Gives VS-PriceVs1 to VS-PriceVs4, and the next call VS-TextVs1 to VS-TextVs4. They are
    // appended in this order because the upgraded table is compared by position, with only the
    // currency to come after the fields listed here.
    database::AppendNumberedFields(versions.fields, "VS-PriceVs", 1, 4, 1, dao::dbDouble);
    database::AppendNumberedFields(versions.fields, "VS-TextVs", 1, 4, 1, dao::dbText, 70);
    versions.fields.insert(versions.fields.end(), {{"VS-WhoQuoteNumber", dao::dbDouble},
                                                   {"VS-VersionDate", dao::dbDate},
                                                   {"VS-QualityNumber", dao::dbLong},
                                                   {"VS-Comments", dao::dbMemo},
                                                   {"VS-WhoManageNumber", dao::dbDouble},
                                                   {"VS-Result", dao::dbInteger}});
    database::AppendTable(db, versions);
    // Makes ProjectKindTable and WhoQuoteTable, which share one shape. WhoManageTable is left out
    // on purpose, for the upgrade to add.
    for (const char* table : {"ProjectKind", "WhoQuote"})
        database::AppendTable(db, {QString(table) + "Table",
                                   {{QString(table) + "Number", dao::dbDouble}, {QString(table) + "String", dao::dbText, 50}},
                                   {{QString(table) + "Index", {QString(table) + "Number"}, true, true}}});
    // Only the first of the fourteen fields is present, so the upgrade has thirteen to add.
    database::AppendTable(db, {"ExtendedDataTable", {{"EXT-Password", dao::dbText, 250}}, {}});
    database::AppendTable(db, {"Client",
                               {{"CLI-Number", dao::dbText, 15},
                                {"CLI-Company", dao::dbText, 50},
                                {"CLI-Address", dao::dbText, 250},
                                {"CLI-ContactName", dao::dbText, 75},
                                {"CLI-Telephone", dao::dbText, 20},
                                {"CLI-TeleFax", dao::dbText, 20},
                                {"CLI-Email", dao::dbText, 40}},
                               {{"ClientIndex", {"CLI-Number"}, true, true}}});
    // Widening the company field must not lose this row, which is read again at the end of the
    // upgrade test.
    db.Execute("INSERT INTO Client ([CLI-Number], [CLI-Company]) VALUES ('C1', 'Alpha')");
    // Three cases for the upgrade: key 100 has versions, key 200 has none, and key 0 has a price
    // and a currency that must not be carried into its last fields.
    db.Execute("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-QuotationNumber], [QUO-EstimatedPrice], "
               "[QUO-Currency], [QUO-Title]) VALUES (100, 'D-1', 1500, 'EUR', 'Ecole'), "
               "(200, 'D-2', 800, 'USD', 'Mairie'), (0, 'D-0', 50, 'GBP', 'Brouillon')");
    // Version 9999 is the one to be picked for quotation 100, with amount 1200, who-quotes 4 and
    // result 1. Version 10001 has the higher number but must be passed over, or the amount would
    // be 9.
    db.Execute("INSERT INTO VersionTable ([VS-VirtualNumber], [VS-VersionNumber], [VS-StdPrice], "
               "[VS-WhoQuoteNumber], [VS-Result]) VALUES (100, 1, 1000, 3, 0), (100, 9999, 1200, 4, 1), "
               "(100, 10001, 9, 9, 2)");
    db.Close();
}

QStringList LastVersionFields(const dao::Database& db)
{
    // Each quotation becomes one line of text, its values joined by a bar, so a whole table
    // compares in one step. Sorting by quotation number fixes the positions: D-0 is 0, D-1 is 1
    // and D-2 is 2.
    QStringList rows;
    for (dao::Recordset r = db.OpenRecordset(
             "SELECT [QUO-QuotationNumber], [QUO-LastQuoteNumber], [QUO-LastManageNumber], [QUO-LastResult], "
             "[QUO-LastAmount], [QUO-LastCurrency], [QUO-FreeField], [QUO-Title] FROM Quotation "
             "ORDER BY [QUO-QuotationNumber]",
             {}, dao::dbOpenSnapshot);
         !r.EOF_(); r.MoveNext()) {
        QStringList row;
        // The bound has to match the eight columns selected above.
        for (int i = 0; i < 8; ++i)
            row << r(i).Value().toString();
        rows << row.join('|');
    }
    return rows;
}

} // namespace

TEST(ManagementDatabase, AnOlderBaseIsBroughtUpToDateOnceWithNothingLost)
{
    const QString path = estimatetest::PathOf("old.TRC");
    MakeOldManagementBase(path);

    // Another writer holds the base: the upgrade waits, fails and leaves the base as it was.
    dao::DBEngine::SetLockTimeout(100);
    {
        dao::Database other = dao::DBEngine::CreateWorkspace("other station").OpenDatabase(path);
        // BEGIN IMMEDIATE takes the SQLite write lock at once, without any change being written,
        // so the upgrade can read the base but not alter it.
        other.Execute("BEGIN IMMEDIATE");
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        // Any error will do here; what matters is that the upgrade reports the failure to its
        // caller.
        EXPECT_NE(Number([&] { database::UpgradeManagementDatabase(db); }), 0);
        other.Execute("ROLLBACK");
        // The upgrade is all or nothing: no field was added to the quotations, and the missing
        // table is still missing, for which 3265 is the dao error of an item not found in a
        // collection.
        EXPECT_EQ(db.TableDefs()["Quotation"].Fields().Count(), 11);
        EXPECT_EQ(Number([&] { db.TableDefs()["WhoManageTable"]; }), 3265);
        db.Close();
    }
    // The short wait served only to make the blocked attempt fail quickly; the rest of the test
    // runs with a longer one.
    dao::DBEngine::SetLockTimeout(5000);

    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // The same file is now upgraded with no one holding it. D-1 ends with a blank last currency
    // although it was quoted in EUR, since the old versions had no currency to take; D-2, without
    // versions, gets its own 800 and USD.
    database::UpgradeManagementDatabase(db);
    // The last version up to the result gives a quotation's last fields; without versions
    // its price and currency; the quotation of key 0 keeps the defaults.
    EXPECT_EQ(LastVersionFields(db), (QStringList{"D-0|0|0|0|0|||Brouillon", "D-1|4|0|1|1200|||Ecole",
                                                  "D-2|0|0|0|800|USD||Mairie"}));
    // Every table of the program, every field in its place.
    for (const ExpectedTable& table : ManagementSchema()) {
        // An office's base keeps its own settings, or none.
        if (table.name == "SettingsTable") {
            // The upgrade does not add the settings table, so asking for it must fail.
            EXPECT_EQ(Number([&] { db.TableDefs()[table.name]; }), 3265);
            continue;
        }
        const dao::FieldCollection fields = db.TableDefs()[table.name].Fields();
        // Stops the test on a different count, because the loop below uses the position in one
        // list to index the other and could run past its end.
        ASSERT_EQ(fields.Count(), int(table.fields.size())) << table.name.toStdString();
        for (int i = 0; i < fields.Count(); ++i)
            EXPECT_EQ(fields[i].Name(), table.fields[std::size_t(i)].name);
    }
    db.Close();

    // Up to date, it is left alone.
    db = dao::DBEngine::OpenDatabase(path);
    // A marker for a second run: were the last fields worked out again, this 5 would go back to
    // the quotation's price of 800.
    db.Execute("UPDATE Quotation SET [QUO-LastAmount] = 5 WHERE [QUO-VirtualNumber] = 200");
    database::UpgradeManagementDatabase(db);
    // Position 2 is D-2, the quotation just changed.
    EXPECT_EQ(LastVersionFields(db)[2], "D-2|0|0|0|5|USD||Mairie");
    // The company takes 255 characters; the client already there is kept.
    db.Execute("INSERT INTO Client ([CLI-Number], [CLI-Company]) VALUES ('C2', ?)", {QString(255, 'x')});
    // Read after both upgrade calls and the insertion of a full-length company, so the old client
    // must have come through them all.
    EXPECT_EQ(db.OpenRecordset("SELECT [CLI-Company] FROM Client WHERE [CLI-Number] = 'C1'", {}, dao::dbOpenSnapshot)(0)
                  .Value()
                  .toString(),
              "Alpha");
    db.Close();
}
