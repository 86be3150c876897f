// New estimate databases: their tables field by field, and the first rows of
// a new estimate.
#include "EstimateTestSupport.h"
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "startup/Globals.h"

#include <QFileInfo>

using namespace estimatetest;
using namespace schematest;

namespace {

// The default expected for the text columns below. Entries built without a default argument, such
// as DataTextString, LineNumberDouble and DataString, expect none.
const QString kEmpty = QStringLiteral("");

// Builds the expected task table. labelSize changes WPRLabel alone:
// TablesOfTheFullSchemaAsDocumented passes 25 with LongFieldsVariant set and 15 otherwise, while
// the reduced schema is checked with 15.
ExpectedTable WordProc(int labelSize)
{
    ExpectedTable t{"WordProc", {}, {}};
    auto& f = t.fields;
    f = {Text("WPRIndex", 16, kEmpty),
         Integer("WPRPosOnScreen", 0),
         Text("WPRLabel", labelSize, kEmpty),
         Text("WPRUnit", 10, kEmpty),
         Double("WPRQuantity", 0),
         Double("WPRPricePerUnit", 0),
         Double("WPRtotalPrice", 0),
         Single("WPRCoeff", 0),
         YesNo("WPRByTotal", 0),
         YesNo("WPRForcedMode", 0),
         Double("WPRForcedPricePerUnit", 0),
         Double("WPRForcedTotalPrice", 0),
         Single("WPRForcedCoeff", 0),
         YesNo("WPRDataIsWrong", 0),
         Double("WPRPRDataFromMinute", 0),
         YesNo("WPRIsAMinute", 0),
         Double("WPRSellingPricePerUnit", 0),
         Double("WPRSellingTotalPrice", 0),
         Double("WPRForcedSellingPricePerUnit", 0),
         Double("WPRForcedSellingTotalPrice", 0),
         Double("WPRInternalQuantity", 0),
         Text("WPRThirdLines", 240, kEmpty),
         Memo("WPRDataMemo", kEmpty)};
    // The prefix, the range 0 to 99 and the width 2 give names padded with a zero, such as
    // WPRHoursK07, which NewEstimateHoldsItsFirstRows reads back.
    AppendNumbered(f, "WPRHoursK", 0, 99, 2, [](const QString& n) { return Single(n, 0); });
    AppendNumbered(f, "WPRSupplyK", 0, 99, 2, [](const QString& n) { return Single(n, 0); });
    f.insert(f.end(),
             {YesNo("WPRSellingPriceIsWrong", 0), Text("WPRFullPath", 30, kEmpty), Double("WPRWholeMinuteIndex", 0),
              Long("WPRLineInExcel", 0), Integer("WPRIsAnOption", 0), Double("WPRPVFromMinute", 0)});
    // Text and value columns alternate here: WPRBordText01, WPRBordValue01, WPRBordText02 and so
    // on. Two AppendNumbered calls would put the texts in one run and the values in another.
    for (const char* n : {"01", "02", "03", "04", "05"}) {
        f.push_back(Text(QStringLiteral("WPRBordText") + n, 40, kEmpty));
        f.push_back(Double(QStringLiteral("WPRBordValue") + n, 0));
    }
    f.insert(f.end(),
             {Double("WPRTotalPVFromMinute", 0), Double("WPRPVAfterCoeffs", 0), Text("TheTaskOwner", 40, kEmpty)});
    AppendNumbered(f, "TheAlternateQty", 1, 5, 1, [](const QString& n) { return Double(n, 0); });
    // Both indexes cover the same two columns in opposite order. MasterIndex starts from the task
    // key, ScreenIndex from the screen position; the latter is what NewEstimateHoldsItsFirstRows
    // uses to meet the root before task A.
    t.indexes = {{"MasterIndex", {"WPRIndex", "WPRPosOnScreen"}, true, true},
                 {"ScreenIndex", {"WPRPosOnScreen", "WPRIndex"}, false, true}};
    return t;
}

// Builds the expected table of the lines that make up a task's minute; TaskIndex has the same
// size, 16, as WPRIndex in WordProc. Two price and time coefficients and the two KSP factors
// default to 1 rather than 0, and the first rows of a new estimate are checked against that.
ExpectedTable Minute()
{
    ExpectedTable t{"Minute", {}, {}};
    auto& f = t.fields;
    // The extra false on TaskIndex marks the one text column here that refuses an empty string;
    // NewEstimateHoldsItsFirstRows expects error 3315 for it.
    f = {Text("TaskIndex", 16, kEmpty, false),
         Long("LineNumber", 0),
         Text("Description", 250, kEmpty),
         Text("Unit", 10, kEmpty),
         Double("Quantity", 0),
         Double("PricePerUnit", 0),
         Integer("LocalDouble", 0),
         Integer("SupplyKind", 0),
         Double("PriceOff", 0),
         Double("CoeffOnPrice", 1),
         Double("TotalSupply", 0),
         Double("TimePerUnit", 0),
         Text("TimeUnit", 10, kEmpty),
         Integer("TimeKind", 0),
         Double("CoeffOnTime", 1),
         Double("TotalTime", 0),
         Double("TotalAmountForTime", 0),
         Double("TotalCost", 0),
         Text("Supplier", 20, kEmpty),
         Text("Reference", 50, kEmpty),
         Text("Familly", 20, kEmpty),
         Text("UserDefinedField", 20, kEmpty),
         Double("ArticleDate", 0),
         Double("AlterDate", 0),
         Text("DatabaseSource", 40, kEmpty),
         Text("FreeField", 10, kEmpty),
         Single("KSPForSupply", 1),
         Single("KSPForTime", 1),
         Double("LineSellingPrice", 0),
         Double("IndexForWholeMinute", 0),
         Double("FreeDouble1", 0),
         Double("FreeDouble2", 0),
         Text("EncodingFreeTextField", 10, kEmpty),
         Double("EncodingFreeNumField", 0),
         Text("FreeUSERTextField", 250, kEmpty),
         Memo("DataTextString")};
    AppendNumbered(f, "FreeUSERNumField", 1, 60, 2, [](const QString& n) { return Double(n, 0); });
    // A line number may repeat between tasks but not within one: a second row for the same pair
    // raises error 3022. The table has no index with the first flag set, unlike WordProc.
    t.indexes = {{"IndexOnTaskAndLine", {"TaskIndex", "LineNumber"}, false, true}};
    return t;
}

// Each currency row carries its rate in both directions; the first row of a new estimate has 1 in
// both. The line number is the key and has no default.
ExpectedTable CurrencyTable()
{
    return {"CurrencyTable",
            {Integer("LineNumberDouble"), Text("MoneyDescription", 5, kEmpty), Double("KMoneyVersusBasis", 0),
             Double("KBasisVersusMoney", 0)},
            {{"CurrencyIndex", {"LineNumberDouble"}, true, true}}};
}

// Lists the ten tables of a full estimate. The first three are the very ones the reduced schema
// consists of, so a change to one of their builders affects the expectations of both schemas.
std::vector<ExpectedTable> FullSchema(int labelSize)
{
    std::vector<ExpectedTable> tables = {WordProc(labelSize), Minute(), CurrencyTable()};
    tables.push_back({"HoursRates",
                      {Integer("LineNumberHoursRates", 0), Text("HoursRatesDescription", 50, kEmpty),
                       Double("HoursRatesValue", 0), Text("HoursRatesUnit", 10, kEmpty), Integer("HoursRatesMoney", 0),
                       Double("UnitPerHour", 0), Double("HoursRatesInBasisDouble", 0)},
                      {{"HoursRatesIndex", {"LineNumberHoursRates"}, true, true}}});
    tables.push_back({"SupplyKind",
                      {Integer("LineNumberSupplyKind", 0), Text("SupplyKindDescription", 50, kEmpty)},
                      {{"SupplyKindIndex", {"LineNumberSupplyKind"}, true, true}}});
    // Options are rows found by label, not columns, so a new option leaves the schema alone.
    // Numbers and texts live in two tables because the value column has one type.
    tables.push_back({"OptionsTable",
                      {Text("OptionLabel", 40, kEmpty), Double("OptionValue", 0)},
                      {{"OptionIndex", {"OptionLabel"}, true, true}}});
    tables.push_back({"OptionsTextTable",
                      {Text("OptionTextLabel", 40, kEmpty), Text("OptionTextValue", 250, kEmpty)},
                      {{"OptionTextIndex", {"OptionTextLabel"}, true, true}}});
    // No index is expected here: a new estimate puts a single row in this table, so there is
    // nothing to search by.
    tables.push_back({"EnvironTable", {LongBinary("DataString"), Integer("CurrentSheet", 0)}, {}});
    // The quotation data has no index either, whereas the versions that follow are keyed by
    // VS-VersionNumber.
    tables.push_back({"ManagementQuotationTable",
                      {Text("QUO-ClientNumber", 15, kEmpty),   Text("QUO-QuotationNumber", 25, kEmpty),
                       Text("QUO-EstimatedPrice", 20, kEmpty), Text("QUO-BoundDate", 20, kEmpty),
                       Text("QUO-BoundTime", 20, kEmpty),      Text("QUO-DelayedDate", 20, kEmpty),
                       Text("QUO-DelayedTime", 20, kEmpty),    Text("QUO-ProjectKindString", 50, kEmpty),
                       Text("QUO-Title", 150, kEmpty),         Integer("QUO-StoredState", 0),
                       Double("QUO-VirtualNumber", 0),         Memo("QUO-Comments", kEmpty),
                       Text("QUO-Currency", 10, kEmpty),       Text("QUO-Database", 250, kEmpty),
                       Text("QUO-Company", 255, kEmpty),       Text("QUO-Contact", 75, kEmpty),
                       Text("QUO-Address", 250, kEmpty),       Text("QUO-Telephone", 20, kEmpty),
                       Text("QUO-Telefax", 20, kEmpty),        Text("QUO-Email", 40, kEmpty),
                       Text("QUO-WhoManageString", 50, kEmpty)},
                      {}});
    tables.push_back(
        {"ManagementVersionTable",
         {Integer("VS-VersionNumber", 0), Text("VS-StdPrice", 20, kEmpty), Text("VS-PriceVs1", 20, kEmpty),
          Text("VS-PriceVs2", 20, kEmpty), Text("VS-PriceVs3", 20, kEmpty), Text("VS-PriceVs4", 20, kEmpty),
          Text("VS-TextVs1", 70, kEmpty), Text("VS-TextVs2", 70, kEmpty), Text("VS-TextVs3", 70, kEmpty),
          Text("VS-TextVs4", 70, kEmpty), Text("VS-WhoQuoteString", 50, kEmpty), Text("VS-VersionDate", 20, kEmpty),
          Text("VS-VersionTime", 20, kEmpty), Text("VS-QualityNumber", 20, kEmpty), Memo("VS-Comments", kEmpty),
          Text("VS-WhoManageString", 50, kEmpty), Integer("VS-Result", 0), Text("VS-Currency", 10, kEmpty)},
         {{"ManagementVersionIndex", {"VS-VersionNumber"}, true, true}}});
    return tables;
}

// Gives these tests a suite name of their own while the inherited SetUp runs before each of them.
class EstimateDatabase : public EstimateFilesTest {};

} // namespace

TEST_F(EstimateDatabase, TablesOfTheFullSchemaAsDocumented)
{
    struct Case {
        bool longFields;
        bool useJet3;
    };
    // Label size and engine version are varied in three runs; long fields are tried with Jet 3
    // only.
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
        // longFields is tested first, so the {true, true} case is reported as "long fields" and
        // not as "Jet 3".
        SCOPED_TRACE(c.longFields ? "long fields" : c.useJet3 ? "Jet 3" : "Jet 2");
        // The field variant is a program-wide setting, not an argument of CreateEstimateDatabase,
        // so it has to be set before the call.
        startup::G().LongFieldsVariant = c.longFields;
        // The flags print as 0 or 1, giving schema01.DEV, schema11.DEV and schema00.DEV. The names
        // must differ, since creating a database over an existing file raises error 3204.
        const QString path = PathOf(QStringLiteral("schema%1%2.DEV").arg(c.longFields).arg(c.useJet3));
        // The third argument, true, leaves out the first rows; the fourth, false, asks for the
        // full schema.
        database::CreateEstimateDatabase(path, c.useJet3, true, false);
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        // The label size matters only in this comparison. The row count loop further on takes just
        // the table names, so it can use FullSchema(15) in all three cases.
        ExpectSchema(db, FullSchema(c.longFields ? 25 : 15));
        EXPECT_EQ(db.Version(), c.useJet3 ? "3.0" : "2.0");
        // Without first rows every table is empty, with no version option.
        for (const ExpectedTable& table : FullSchema(15))
            EXPECT_EQ(RecordCount(db, table.name), 0) << table.name.toStdString();
        db.Close();
    }
}

// Uses two files, one without and one with first rows, so that the schema is compared on empty
// tables and the rows are then checked by themselves.
TEST_F(EstimateDatabase, ReducedSchemaHasThreeTablesAndOnlyTheTwoTasks)
{
    database::CreateEstimateDatabase(PathOf("empty.DEV"), true, true, true);
    dao::Database empty = dao::DBEngine::OpenDatabase(PathOf("empty.DEV"));
    ExpectSchema(empty, {WordProc(15), Minute(), CurrencyTable()});
    EXPECT_EQ(RecordCount(empty, "WordProc"), 0);
    empty.Close();

    database::CreateEstimateDatabase(PathOf("rows.DEV"), true, false, true);
    dao::Database rows = dao::DBEngine::OpenDatabase(PathOf("rows.DEV"));
    // The definitions were compared in full on empty.DEV; the count is enough to show that asking
    // for rows adds no table.
    EXPECT_EQ(rows.TableDefs().Count(), 3);
    // Root first, then the first task: ColumnValues returns the rows in the order they were
    // written.
    EXPECT_EQ(ColumnValues(rows, "WordProc", "WPRIndex"), QVariantList({"0100000000000000", "0101000000000000"}));
    // Unlike in a full estimate, the first task gets no minute lines and the 99 currency rows are
    // not written.
    EXPECT_EQ(RecordCount(rows, "Minute"), 0);
    EXPECT_EQ(RecordCount(rows, "CurrencyTable"), 0);
    rows.Close();
}

// Creates one full estimate with its first rows and goes through it table by table. The last part
// writes to the same database, so checks of its initial contents belong before that.
TEST_F(EstimateDatabase, NewEstimateHoldsItsFirstRows)
{
    const QString path = PathOf("new.DEV");
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::OpenDatabase(path);

    // The root task and the first task with its open minute.
    dao::Recordset tasks = db.OpenRecordset("WordProc");
    // ScreenIndex sorts by WPRPosOnScreen, so position 0, the root, is the first record and
    // position 1 the second.
    tasks.setIndex("ScreenIndex");
    ASSERT_FALSE(tasks.EOF_());
    EXPECT_EQ(tasks("WPRIndex").Value().toString(), "0100000000000000");
    EXPECT_EQ(tasks("WPRPosOnScreen").Value().toInt(), 0);
    EXPECT_EQ(tasks("WPRLabel").Value().toString(), "");
    EXPECT_EQ(tasks("WPRUnit").Value().toString(), "");
    EXPECT_EQ(tasks("WPRIsAMinute").Value().toInt(), 0);
    tasks.MoveNext();
    EXPECT_EQ(tasks("WPRIndex").Value().toString(), "0101000000000000");
    EXPECT_EQ(tasks("WPRPosOnScreen").Value().toInt(), 1);
    EXPECT_EQ(tasks("WPRLabel").Value().toString(), "A");
    // The unit comes from the language table, so the expectation looks it up by number instead of
    // spelling it out.
    EXPECT_EQ(tasks("WPRUnit").Value().toString(), startup::Text(2411));
    // A set YesNo column reads back as -1, not 1; an unset one, as on the root above, as 0.
    EXPECT_EQ(tasks("WPRIsAMinute").Value().toInt(), -1);
    for (const char* field : {"WPRQuantity", "WPRPricePerUnit", "WPRtotalPrice", "WPRCoeff", "WPRByTotal",
                              "WPRForcedMode", "WPRThirdLines", "WPRWholeMinuteIndex", "WPRHoursK07", "TheTaskOwner"})
        EXPECT_TRUE(tasks(field).Value().isValid()) << field;
    EXPECT_EQ(tasks("WPRQuantity").Value().toDouble(), 1);
    // Null is expected here although WordProc() gives these columns a default of 0: a forced value
    // that was never entered differs from one of zero.
    for (const char* field : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
        EXPECT_FALSE(tasks(field).Value().isValid()) << field;
    // Moving on from the second task must reach the end, which proves there are exactly two.
    tasks.MoveNext();
    EXPECT_TRUE(tasks.EOF_());
    tasks.Close();

    // Minute lines 0 and 1 of the first task, with the defaults of the table.
    dao::Recordset lines = db.OpenRecordset("SELECT * FROM Minute ORDER BY LineNumber", {}, dao::dbOpenSnapshot);
    for (int line = 0; line < 2; ++line) {
        // Stops the test when a line is missing, because the field reads that follow need a
        // current record.
        ASSERT_FALSE(lines.EOF_());
        EXPECT_EQ(lines("TaskIndex").Value().toString(), "0101000000000000");
        EXPECT_EQ(lines("LineNumber").Value().toInt(), line);
        EXPECT_EQ(lines("Description").Value().toString(), "");
        EXPECT_EQ(lines("Reference").Value().toString(), "");
        for (const char* one : {"CoeffOnPrice", "CoeffOnTime", "KSPForSupply", "KSPForTime"})
            EXPECT_EQ(lines(one).Value().toDouble(), 1) << one;
        EXPECT_EQ(lines("Quantity").Value().toDouble(), 0);
        // DataTextString is the memo without a default, so a line that does not fill it holds null
        // and not an empty text.
        EXPECT_FALSE(lines("DataTextString").Value().isValid());
        lines.MoveNext();
    }
    EXPECT_TRUE(lines.EOF_());

    // 99 currencies (only the first named, euro), labour rates and supply kinds.
    QVariantList numbers;
    // These tables number their rows from 1, while minute lines start at 0. Comparing whole
    // columns checks the count, the order and the absence of gaps together.
    for (int n = 1; n <= 99; ++n)
        numbers << n;
    EXPECT_EQ(ColumnValues(db, "CurrencyTable", "LineNumberDouble"), numbers);
    EXPECT_EQ(ColumnValues(db, "HoursRates", "LineNumberHoursRates"), numbers);
    EXPECT_EQ(ColumnValues(db, "SupplyKind", "LineNumberSupplyKind"), numbers);
    const QVariantList names = ColumnValues(db, "CurrencyTable", "MoneyDescription");
    const QVariantList rates = ColumnValues(db, "CurrencyTable", "KMoneyVersusBasis");
    EXPECT_EQ(names[0].toString(), "EUR");
    EXPECT_EQ(rates[0].toDouble(), 1);
    EXPECT_EQ(ColumnValues(db, "CurrencyTable", "KBasisVersusMoney")[0].toDouble(), 1);
    EXPECT_EQ(names[1].toString(), "");
    EXPECT_EQ(rates[98].toDouble(), 0);
    EXPECT_EQ(ColumnValues(db, "HoursRates", "HoursRatesDescription")[5].toString(), "");

    // The environment record.
    EXPECT_EQ(ColumnValues(db, "EnvironTable", "CurrentSheet"), QVariantList({2}));
    dao::Recordset environ = db.OpenRecordset("EnvironTable");
    EXPECT_EQ(environ("DataString").FieldSize(), 0);
    environ.Close();

    // The numeric options, in the order written.
    const QVariantList labels = ColumnValues(db, "OptionsTable", "OptionLabel");
    const QVariantList values = ColumnValues(db, "OptionsTable", "OptionValue");
    // The sum is 253. The first 4 are the options before KForTime00, and the 200 are KForTime00 to
    // 99 followed by KForSupply00 to 99. An assertion is used since fixed positions are read next.
    ASSERT_EQ(labels.size(), 4 + 200 + 24 + 16 + 9);
    // Works because labels and values were both read in row order, so the same position in the two
    // lists means the same option.
    const auto valueOf = [&](const QString& label) {
        const qsizetype at = labels.indexOf(label);
        return at < 0 ? QVariant() : values[at];
    };
    EXPECT_EQ(labels.mid(0, 5),
              QVariantList({"Envir_Mode", "Recalc_Always", "NotRecalc_Tree", "NotRefresh_Envir", "KForTime00"}));
    // Positions follow from the counts: 4 + 99 = 103 for the last time factor, 4 + 100 = 104 for
    // the first supply factor and 4 + 200 = 204 for the option after them.
    EXPECT_EQ(labels[103].toString(), "KForTime99");
    EXPECT_EQ(labels[104].toString(), "KForSupply00");
    EXPECT_EQ(labels[204].toString(), "FCATBCompensated");
    EXPECT_EQ(labels.last().toString(), "NewData_Options");
    // A sample looked up by label, so its order is free. NoGet_Color is the lowest signed 32-bit
    // value, which a Double column holds exactly.
    const std::pair<const char*, double> expected[] = {
        {"NotRecalc_Tree", -1},         {"KForTime00", 1},         {"KForSupply99", 1},       {"FCATBCompensated", -1},
        {"Shared_RQtyInBord", 3},       {"Print_Word", 127},       {"TVA_Double", 20},        {"Get_Color", 16777215},
        {"NoGet_Color", -2147483648.0}, {"Error_In_File", 0},      {"WPR_Zoom_Status", 100},  {"Hudge_Minute_Mode", -1},
        {"VersionIdentifier", 603},     {"Shared_SizeLevel_0", 8}, {"Shared_SizeLevel_7", 8}, {"Shared_TypeLevel_7", 0},
        {"Write_The_PVs", 2},           {"NewData_Options", 0},
    };
    for (const auto& [label, value] : expected)
        EXPECT_EQ(valueOf(label).toDouble(), value) << label;
    // Coeffs_Are_AutoSet must directly follow VersionIdentifier. Were both missing, indexOf would
    // give -1 twice and the check would still fail, as 0 is not -1.
    EXPECT_EQ(labels.indexOf("VersionIdentifier") + 1, labels.indexOf("Coeffs_Are_AutoSet"));

    // The text options.
    const QVariantList textLabels = ColumnValues(db, "OptionsTextTable", "OptionTextLabel");
    const QVariantList textValues = ColumnValues(db, "OptionsTextTable", "OptionTextValue");
    EXPECT_EQ(textLabels,
              QVariantList({"UserField_Short", "UserField_Long", "MasterMoneyIn", "Double_Cur", "Multiple_Cur",
                            "Double_Cent", "Multiple_Cent", "Name_One_Database", "FileName_ForReports",
                            "DateTime_ForReports", "Language_Of_Letters", "Shared_Top_Title", "Last_Language_Used"}));
    // Values pair with the labels above by position. Entry 7002 is trimmed because a language name
    // may carry blanks, as " Italian " does in the next test.
    EXPECT_EQ(textValues,
              QVariantList({startup::Text(1454), startup::Text(1456), "EUR", "euro", "euros", "cent", "cents", "", "",
                            "", "Français (Standard)", startup::Text(2119), startup::Text(7002).trimmed()}));

    // A minute line needs a task key, and a task and line number only once.
    EXPECT_EQ(dao::ErrorNumberOf([&] { db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('', 5)"); }),
              3315);
    EXPECT_EQ(dao::ErrorNumberOf(
                  [&] { db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('0101000000000000', 1)"); }),
              3022);
    dao::Recordset table = db.OpenRecordset("Minute");
    table.AddNew();
    // Through a recordset the empty key is refused as soon as the value is set, before any Update;
    // the pending new record is then dropped with CancelUpdate.
    EXPECT_EQ(dao::ErrorNumberOf([&] { table("TaskIndex").setValue(QString("")); }), 3315);
    table.CancelUpdate();
    db.Close();
}

TEST_F(EstimateDatabase, LanguageOptionsFollowTheLanguageTable)
{
    struct Case {
        const char* code;
        const char* languageName;
        const char* letters;
        const char* lastLanguage;
    };
    // The name is stored trimmed, as the Italian row shows. Spanish and Chinese get English
    // letters, and FR with a blank name still records French.
    const Case cases[] = {
        {"FR", "French", "Français (Standard)", "French"},
        {"IT", " Italian ", "Italiano", "Italian"},
        {"DE", "German", "Deutsch", "German"},
        {"ES", "Spanish", "English", "Spanish"},
        {"CN", "Chinese", "English", "Chinese"},
        {"FR", "  ", "Français (Standard)", "French"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Entries 7078 (code) and 7002 (name) are read while the database is created, so both are
        // replaced before the call.
        startup::G().LanguageStrings[7078] = c.code;
        startup::G().LanguageStrings[7002] = c.languageName;
        // Files are numbered, not named after the code, because FR occurs twice and a second
        // creation at the same path would fail.
        const QString path = PathOf(QStringLiteral("language%1.DEV").arg(n++));
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        dao::Recordset texts = db.OpenRecordset("OptionsTextTable");
        // Seek searches the current index, so OptionTextIndex has to be chosen before the first
        // lookup.
        texts.setIndex("OptionTextIndex");
        texts.Seek("=", {"Language_Of_Letters"});
        EXPECT_EQ(texts("OptionTextValue").Value().toString(), c.letters);
        texts.Seek("=", {"Last_Language_Used"});
        EXPECT_EQ(texts("OptionTextValue").Value().toString(), c.lastLanguage);
        db.Close();
    }
}

TEST_F(EstimateDatabase, BlankPathBeepsAndEngineErrorsReachTheCaller)
{
    // A path of blanks and an empty one are treated alike: one beep each, hence the 2 below, and
    // no error raised.
    database::CreateEstimateDatabase("   ", true, false, false);
    database::CreateEstimateDatabase("", true, false, false);
    EXPECT_EQ(testsupport::Ui().beeps(), 2);
    EXPECT_FALSE(QFileInfo::exists(PathOf("   ")));

    database::CreateEstimateDatabase(PathOf("twice.DEV"), true, false, false);
    // The second attempt asks for no first rows. Had it replaced the file, VersionIdentifier would
    // be gone and the last check would read 0 instead of 603.
    EXPECT_EQ(dao::ErrorNumberOf([] { database::CreateEstimateDatabase(PathOf("twice.DEV"), true, true, false); }),
              3204);
    EXPECT_EQ(
        dao::ErrorNumberOf([] { database::CreateEstimateDatabase(PathOf("no/such/folder.DEV"), true, true, false); }),
        3044);
    // The file already there is untouched.
    EXPECT_EQ(OptionValue(PathOf("twice.DEV"), "VersionIdentifier").toInt(), 603);
}
