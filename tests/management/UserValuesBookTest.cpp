#include "FullOfficeBase.h"
#include "ManagementFixture.h"

#include "management/QuotationData.h"
#include "management/UserValuesBook.h"
#include "platform/sheet/Sheet.h"

namespace {

using namespace management;

class UserValuesBookTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        db.Close();
        QFile::remove(path);
        managementtest::CreateFullOfficeBase(path);
        db = dao::DBEngine::OpenDatabase(path);
        startup::G().DecimalSeparator = ",";
    }
    void TearDown() override
    {
        startup::G().DecimalSeparator = ".";
        ManagementTest::TearDown();
    }
    // Definition record `record` of ColNames.
    void Define(int record, const QVariant& position, const QString& head, const QString& variable = {},
                const QString& series = {}, const QString& future = {})
    {
        db.Execute("UPDATE ColNames SET ColPosition = ?, HeadName = ?, VarName = ?, VarSeries = ?, VarFuture = ? "
                   "WHERE rowid = ?",
                   {position, head, variable, series, future, record});
    }
    void Build() { book.Build(*ReadListColumnDefs(db, "ColNames"), UserValueArray{}); }

    UserValuesBook book;
};

// Each definition finds its row, its kind and its marks: typed rows are recorded and
// editable, computed ones follow their formula, supplied ones are recorded but shown only
// in the full view; a position of 0 places nothing, a null one lands on row n + 1.
TEST_F(UserValuesBookTest, TheDefinitionsLayOutTheDataSheet)
{
    db.Execute("UPDATE ColNames SET HeadName = '', ColPosition = 0");
    Define(1, 3, "Surface");
    Define(2, 5, "Double surface", {}, "=Data!D4*2");
    Define(3, 6, "Lots", "NbLots");
    Define(4, QVariant(), "Sans place");
    Define(51, 7, "Zone");
    Define(52, 8, "Cachee", {}, {}, "YN");
    Define(53, 9, "Montree", "Var53", {}, "NY");
    Build();
    sheet::Sheet& data = book.Workbook().sheet(UserValuesBook::DataSheet);
    EXPECT_EQ(book.RowOf(1), 4);
    EXPECT_EQ(book.RowOf(4), 5); // null position: row n + 1
    EXPECT_EQ(book.RowOf(5), 0); // position 0: no row
    EXPECT_EQ(data.text(4, 2), startup::Text(7620));
    EXPECT_EQ(data.text(8, 2), startup::Text(7621));
    EXPECT_EQ(data.text(4, 9), "RECORD");
    EXPECT_TRUE(data.canEdit(4, 4));
    EXPECT_EQ(data.formula(6, 4), "Calcs!E2");
    EXPECT_FALSE(data.canEdit(6, 4));
    EXPECT_EQ(data.text(6, 9), "");
    EXPECT_EQ(data.text(7, 9), "RECORD"); // supplied by a variable
    EXPECT_EQ(data.number(7, 8), -2);
    EXPECT_TRUE(data.rowHidden(7));
    EXPECT_FALSE(data.rowHidden(4));
    EXPECT_TRUE(data.rowHidden(9));   // "YN" hides a typed row
    EXPECT_FALSE(data.rowHidden(10)); // "NY" shows a supplied row
    EXPECT_TRUE(data.rowHidden(20));  // unused
    EXPECT_TRUE(book.HasRecordedRows());

    data.setNumber(4, 4, 12.5);
    book.Workbook().recalcAll();
    EXPECT_DOUBLE_EQ(data.number(6, 4), 25);
}

// Variables fill the first row naming them: a quoted text without its quotes, a number
// with a point read as well as with the user's comma; values from the base go only into
// the rows the user types.
TEST_F(UserValuesBookTest, VariablesAndBaseValuesFillTheirRows)
{
    db.Execute("UPDATE ColNames SET HeadName = '', ColPosition = 0");
    Define(1, 1, "Surface", "Surf");
    Define(2, 2, "Encore", "SURF");
    Define(3, 3, "Typed");
    Define(51, 4, "Code", "Code");
    Build();
    book.ApplyEstimateVariables({{"surf", "12.5"}, {"Code", "\"AB12\""}, {"", "9"}});
    const sheet::Sheet& data = book.Workbook().sheet(UserValuesBook::DataSheet);
    EXPECT_DOUBLE_EQ(data.number(2, 4), 12.5);
    EXPECT_DOUBLE_EQ(data.number(3, 4), 0); // only the first row naming it
    EXPECT_EQ(data.text(5, 4), "AB12");
    UserValueArray base;
    base[0] = 99.0;
    base[2] = 7.0;
    book.ApplyBaseValues(base);
    EXPECT_DOUBLE_EQ(data.number(2, 4), 12.5);
    EXPECT_DOUBLE_EQ(data.number(4, 4), 7);
}

// The recorded rows go into the quotation by position, texts cut to their kind's width;
// AVOID_WRITING, quoted or not, leaves the field alone.
TEST_F(UserValuesBookTest, RecordedValuesGoIntoTheQuotationByPosition)
{
    db.Execute("UPDATE ColNames SET HeadName = '', ColPosition = 0");
    Define(1, 1, "Surface");
    Define(2, 2, "Gardee");
    Define(51, 3, "Code");
    AddQuotation(45000.25, "C1", "Q1");
    db.Execute("UPDATE Quotation SET Value2 = 5");
    Build();
    sheet::Sheet& data = book.Workbook().sheet(UserValuesBook::DataSheet);
    data.setNumber(2, 4, 12.5);
    data.setText(3, 4, "\"avoid_writing\"");
    data.setText(4, 4, "ABCDEFGHIJKL");
    WriteQuotationUserValues(db, 45000.25, book.RecordedValues());
    EXPECT_EQ(Column("SELECT Value1 FROM Quotation"), QStringList{"12.5"});
    EXPECT_EQ(Column("SELECT Value2 FROM Quotation"), QStringList{"5"});
    EXPECT_EQ(Column("SELECT TX10Value51 FROM Quotation"), QStringList{"ABCDEFGHIJ"});
    const UserValueArray read = ReadQuotationUserValues(db, 45000.25);
    EXPECT_DOUBLE_EQ(read[0].toDouble(), 12.5);
    EXPECT_EQ(read[50].toString(), "ABCDEFGHIJ");
    EXPECT_EQ(read[51].toString(), ""); // null
}

// A row's choices: items between semicolons, trimmed, an empty one kept; a text that ends
// with its semicolon adds no last item, one that starts with it offers nothing.
TEST_F(UserValuesBookTest, ChoicesAreTheItemsBetweenSemicolons)
{
    db.Execute("UPDATE ColNames SET HeadName = '', ColPosition = 0");
    const std::pair<const char*, QStringList> cases[] = {
        {"Oui;Non", {"Oui", "Non"}}, {"Oui ; Non;", {"Oui", "Non"}}, {";Oui;Non", {}},
        {"A;;B", {"A", "", "B"}},    {"Seul", {}},
    };
    int position = 1;
    for (const auto& [series, choices] : cases) {
        Define(50 + position, position, "Choix", {}, series);
        ++position;
    }
    Build();
    int row = 2;
    for (const auto& [series, choices] : cases)
        EXPECT_EQ(book.ChoicesAt(row++), choices) << series;
}

} // namespace
