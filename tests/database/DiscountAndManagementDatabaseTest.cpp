// The discount database, the quotation-management database and the
// fast-open database: schemas, defaults, keys, and files already there.
#include "EstimateTestSupport.h"
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/DiscountDatabase.h"
#include "database/ManagementDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>

using namespace schematest;

namespace {

std::vector<ExpectedTable> DiscountSchema()
{
    ExpectedTable remises{"remises",
                          {Text("code_fab", 5), Text("fampr", 10), Text("libfamr", 40), Text("libfamp", 40),
                           Double("MonthBefore"), Double("CurrentMonth")},
                          {{"MainIndex", {"code_fab", "fampr"}}}};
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
    return Date(name, Today());
}

std::vector<ExpectedTable> ManagementSchema()
{
    ExpectedTable extended{"ExtendedDataTable", {}, {}};
    for (const char* name :
         {"EXT-Password", "EXT-StartQuotation", "EXT-StartClient", "EXT-ProjectKind", "EXT-OrderData",
          "EXT-CurrencyName", "EXT-WhoQuote", "EXT-WhoManage", "EXT-StartCreateDate", "EXT-EndCreateDate",
          "EXT-StartResponseDate", "EXT-EndResponseDate", "EXT-FinalResult", "EXT-FreeField"})
        extended.fields.push_back(T(name, 250));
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
    };
}

std::vector<ExpectedTable> FastOpenSchema()
{
    return {{"FastOpen",
             {T("FOClientNumber", 15), T("FOQuotationNumber", 25), T("FOTitle", 150), D("FOVirtualNumber"),
              T("FOCompany", 50), T("FOContactName", 75), T("FOProjectKindString", 50), T("FOWhoQuoteString", 50),
              T("FOWhoManageString", 50), T("FOFilePath", 255)},
             {{"FastOpenIndex", {"FOVirtualNumber"}, true, true}}}};
}

int Number(const std::function<void()>& step)
{
    return dao::ErrorNumberOf(step);
}

} // namespace

TEST(DiscountDatabase, SchemaAndReplacement)
{
    const QString path = estimatetest::PathOf("remises.rem");
    database::CreateDiscountDatabase(path);
    ExpectSchema(path, DiscountSchema());
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        EXPECT_EQ(db.Version(), "3.0");
        EXPECT_EQ(db.TableDefs()["remises"].RecordCount(), 0);
        EXPECT_EQ(db.TableDefs()["Header"].RecordCount(), 0);
        db.Execute("INSERT INTO remises (code_fab, fampr, derogation099) VALUES ('ABC', 'F1', 12.5)");
        db.Execute("INSERT INTO remises (code_fab, fampr) VALUES ('ABC', 'F1')"); // not a unique index
        db.Close();
    }

    // Creating over it gives an empty database, and leaves nothing else behind.
    database::CreateDiscountDatabase(path);
    ExpectSchema(path, DiscountSchema());
    EXPECT_EQ(dao::DBEngine::OpenDatabase(path, false, true).TableDefs()["remises"].RecordCount(), 0);
    EXPECT_EQ(QDir(testsupport::Home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"remises.rem"});
}

TEST(DiscountDatabase, AFileInUseIsLeftAsItWas)
{
    const QString path = estimatetest::PathOf("remises.rem");
    database::CreateDiscountDatabase(path);
    {
        dao::Database held = dao::DBEngine::CreateWorkspace("discount window").OpenDatabase(path);
        held.Execute("INSERT INTO remises (code_fab) VALUES ('KEEP')");
        EXPECT_EQ(Number([&] { database::CreateDiscountDatabase(path); }), 3045);
        EXPECT_EQ(held.TableDefs()["remises"].RecordCount(), 1);
    }
    EXPECT_EQ(dao::DBEngine::OpenDatabase(path, false, true).TableDefs()["remises"].RecordCount(), 1);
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
        for (int i = 0; i < db.TableDefs().Count(); ++i)
            EXPECT_EQ(db.TableDefs()[i].RecordCount(), 0) << name;
    }

    // A file already there makes the creation fail and stays as it was.
    testsupport::WriteFile(estimatetest::PathOf("old.TRC"), "old");
    EXPECT_EQ(Number([&] { database::CreateManagementDatabase(estimatetest::PathOf("old.TRC")); }), 3204);
    EXPECT_EQ(Number([&] { database::CreateFastOpenDatabase(estimatetest::PathOf("old.TRC")); }), 3204);
    EXPECT_EQ(testsupport::ReadFile(estimatetest::PathOf("old.TRC")), "old");
}

TEST(ManagementDatabase, NewRecordsTakeTheDefaultsAndKeysAreUnique)
{
    database::CreateManagementDatabase(estimatetest::PathOf("clients.TRC"));
    dao::Database db = dao::DBEngine::OpenDatabase(estimatetest::PathOf("clients.TRC"));
    dao::Recordset quotations = db.OpenRecordset("Quotation");
    quotations.AddNew();
    quotations("QUO-VirtualNumber").setValue(7);
    quotations.Update();
    quotations.MoveFirst();
    EXPECT_EQ(quotations("QUO-BoundDate").Value().toDateTime(), Today());
    EXPECT_EQ(quotations("QUO-Title").Value(), QVariant(QString("")));
    EXPECT_EQ(quotations("QUO-Comments").Value(), QVariant(QString("")));
    EXPECT_EQ(quotations("QUO-StoredState").Value(), QVariant(0));
    EXPECT_EQ(quotations("QUO-EstimatedPrice").Value(), QVariant(0.0));
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO Quotation (\"QUO-VirtualNumber\") VALUES (7)"); }), 3022);

    db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 1)");
    db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 2)");
    EXPECT_EQ(Number([&] {
                  db.Execute("INSERT INTO VersionTable (\"VS-VirtualNumber\", \"VS-VersionNumber\") VALUES (7, 1)");
              }),
              3022);
    db.Execute("INSERT INTO Client (\"CLI-Number\") VALUES ('C-1')");
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO Client (\"CLI-Number\") VALUES ('c-1')"); }), 3022);
}
