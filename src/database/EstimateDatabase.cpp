/*
 * Creates an estimate database: first the tables, then the rows a new estimate starts with.
 * EstimateTableSpecs is the one list of table descriptions, read both by BuildEstimateTables to
 * create them and by EstimateTableSpec to look one up by name. The reduced schema has the first
 * three tables and receives only the two first tasks; the full one adds seven tables, numbered
 * reference rows and the options. The functions that add rows name tables, fields and an index as
 * text, so a renamed field has to be changed there as well.
 */
#include "database/EstimateDatabase.h"

#include "database/DatabaseCreation.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <utility>

namespace database {

namespace {

using startup::Text;

const QString kEmpty = QStringLiteral("");

// Describes the task table. longFields changes only the width of WPRLabel, 25 characters instead
// of 15; names, order and number of fields stay the same. The list is built in stages because
// numbered groups lie between the single fields.
TableSpec WordProcTable(bool longFields)
{
    TableSpec table{QStringLiteral("WordProc"), {}, {}};
    auto& f = table.fields;
    f = {
        {"WPRIndex", dao::dbText, 16, kEmpty},
        {"WPRPosOnScreen", dao::dbInteger, 0, 0},
        {"WPRLabel", dao::dbText, longFields ? 25 : 15, kEmpty},
        {"WPRUnit", dao::dbText, 10, kEmpty},
        {"WPRQuantity", dao::dbDouble, 0, 0},
        {"WPRPricePerUnit", dao::dbDouble, 0, 0},
        {"WPRtotalPrice", dao::dbDouble, 0, 0},
        {"WPRCoeff", dao::dbSingle, 0, 0},
        {"WPRByTotal", dao::dbBoolean, 0, 0},
        {"WPRForcedMode", dao::dbBoolean, 0, 0},
        {"WPRForcedPricePerUnit", dao::dbDouble, 0, 0},
        {"WPRForcedTotalPrice", dao::dbDouble, 0, 0},
        {"WPRForcedCoeff", dao::dbSingle, 0, 0},
        {"WPRDataIsWrong", dao::dbBoolean, 0, 0},
        {"WPRPRDataFromMinute", dao::dbDouble, 0, 0},
        {"WPRIsAMinute", dao::dbBoolean, 0, 0},
        {"WPRSellingPricePerUnit", dao::dbDouble, 0, 0},
        {"WPRSellingTotalPrice", dao::dbDouble, 0, 0},
        {"WPRForcedSellingPricePerUnit", dao::dbDouble, 0, 0},
        {"WPRForcedSellingTotalPrice", dao::dbDouble, 0, 0},
        {"WPRInternalQuantity", dao::dbDouble, 0, 0},
        {"WPRThirdLines", dao::dbText, 240, kEmpty},
        {"WPRDataMemo", dao::dbMemo, 0, kEmpty},
    };
    // Two groups of a hundred fields each, numbered 0 to 99, which make up most of the table.
    AppendNumberedFields(f, QStringLiteral("WPRHoursK"), 0, 99, 2, dao::dbSingle, 0, 0);
    AppendNumberedFields(f, QStringLiteral("WPRSupplyK"), 0, 99, 2, dao::dbSingle, 0, 0);
    f.insert(f.end(), {
                          {"WPRSellingPriceIsWrong", dao::dbBoolean, 0, 0},
                          {"WPRFullPath", dao::dbText, 30, kEmpty},
                          {"WPRWholeMinuteIndex", dao::dbDouble, 0, 0},
                          {"WPRLineInExcel", dao::dbLong, 0, 0},
                          {"WPRIsAnOption", dao::dbInteger, 0, 0},
                          {"WPRPVFromMinute", dao::dbDouble, 0, 0},
                      });
    // Text and value alternate, WPRBordText01, WPRBordValue01, WPRBordText02 and so on. Two calls
    // of AppendNumberedFields would put all the texts before all the values and so change the
    // field order.
    for (int pair = 1; pair <= 5; ++pair) {
        const QString number = QStringLiteral("%1").arg(pair, 2, 10, QLatin1Char('0'));
        f.push_back({QStringLiteral("WPRBordText") + number, dao::dbText, 40, kEmpty});
        f.push_back({QStringLiteral("WPRBordValue") + number, dao::dbDouble, 0, 0});
    }
    f.insert(f.end(), {
                          {"WPRTotalPVFromMinute", dao::dbDouble, 0, 0},
                          {"WPRPVAfterCoeffs", dao::dbDouble, 0, 0},
                          {"TheTaskOwner", dao::dbText, 40, kEmpty},
                      });
    AppendNumberedFields(f, QStringLiteral("TheAlternateQty"), 1, 5, 1, dao::dbDouble, 0, 0);
    // The parts add up to 23 + 200 + 6 + 10 + 3 + 5 = 247 fields. A Jet table holds at most 255,
    // so there is little room for more. The check works in debug builds only.
    Q_ASSERT(int(f.size()) == WordProcFieldCount);
    // Both indexes hold the same two fields in opposite order, so the table can be read by task
    // key or by screen position. AddFirstTasks selects MasterIndex by this name.
    table.indexes = {
        {"MasterIndex", {"WPRIndex", "WPRPosOnScreen"}, true, true},
        {"ScreenIndex", {"WPRPosOnScreen", "WPRIndex"}, false, true},
    };
    return table;
}

// Describes the detail lines of the tasks. TaskIndex has the same 16 characters as WPRIndex, and
// that shared key ties a line to its task. The two CoeffOn fields and the two KSPFor fields start
// at 1, while the other numbers start at 0.
TableSpec MinuteTable()
{
    TableSpec table{QStringLiteral("Minute"), {}, {}};
    auto& f = table.fields;
    f = {
        {"TaskIndex", dao::dbText, 16, kEmpty, false},
        {"LineNumber", dao::dbLong, 0, 0},
        {"Description", dao::dbText, 250, kEmpty},
        {"Unit", dao::dbText, 10, kEmpty},
        {"Quantity", dao::dbDouble, 0, 0},
        {"PricePerUnit", dao::dbDouble, 0, 0},
        {"LocalDouble", dao::dbInteger, 0, 0},
        {"SupplyKind", dao::dbInteger, 0, 0},
        {"PriceOff", dao::dbDouble, 0, 0},
        {"CoeffOnPrice", dao::dbDouble, 0, 1},
        {"TotalSupply", dao::dbDouble, 0, 0},
        {"TimePerUnit", dao::dbDouble, 0, 0},
        {"TimeUnit", dao::dbText, 10, kEmpty},
        {"TimeKind", dao::dbInteger, 0, 0},
        {"CoeffOnTime", dao::dbDouble, 0, 1},
        {"TotalTime", dao::dbDouble, 0, 0},
        {"TotalAmountForTime", dao::dbDouble, 0, 0},
        {"TotalCost", dao::dbDouble, 0, 0},
        {"Supplier", dao::dbText, 20, kEmpty},
        {"Reference", dao::dbText, 50, kEmpty},
        {"Familly", dao::dbText, 20, kEmpty},
        {"UserDefinedField", dao::dbText, 20, kEmpty},
        {"ArticleDate", dao::dbDouble, 0, 0},
        {"AlterDate", dao::dbDouble, 0, 0},
        {"DatabaseSource", dao::dbText, 40, kEmpty},
        {"FreeField", dao::dbText, 10, kEmpty},
        {"KSPForSupply", dao::dbSingle, 0, 1},
        {"KSPForTime", dao::dbSingle, 0, 1},
        {"LineSellingPrice", dao::dbDouble, 0, 0},
        {"IndexForWholeMinute", dao::dbDouble, 0, 0},
        {"FreeDouble1", dao::dbDouble, 0, 0},
        {"FreeDouble2", dao::dbDouble, 0, 0},
        {"EncodingFreeTextField", dao::dbText, 10, kEmpty},
        {"EncodingFreeNumField", dao::dbDouble, 0, 0},
        {"FreeUSERTextField", dao::dbText, 250, kEmpty},
        {"DataTextString", dao::dbMemo, 0, QVariant()},
    };
    AppendNumberedFields(f, QStringLiteral("FreeUSERNumField"), 1, 60, 2, dao::dbDouble, 0, 0);
    // 36 single fields and 60 numbered ones make 96; a field added above needs a new
    // MinuteFieldCount.
    Q_ASSERT(int(f.size()) == MinuteFieldCount);
    table.indexes = {{"IndexOnTaskAndLine", {"TaskIndex", "LineNumber"}, false, true}};
    return table;
}

// The line number is the key and has no default, so every insert has to supply it, as
// AddReferenceRows does. A row that gives only the number starts with both rates at 0.
TableSpec CurrencyTable()
{
    return {QStringLiteral("CurrencyTable"),
            {
                {"LineNumberDouble", dao::dbInteger, 0, QVariant()},
                {"MoneyDescription", dao::dbText, 5, kEmpty},
                {"KMoneyVersusBasis", dao::dbDouble, 0, 0},
                {"KBasisVersusMoney", dao::dbDouble, 0, 0},
            },
            {{"CurrencyIndex", {"LineNumberDouble"}, true, true}}};
}

// The other tables of the full schema, in creation order.
std::vector<TableSpec> FullSchemaTables()
{
    // Seven tables that the reduced schema leaves out. The numbered ones are indexed on their line
    // number and the option tables on their label, since those are the values their rows are
    // identified by.
    std::vector<TableSpec> tables;
    tables.push_back({QStringLiteral("HoursRates"),
                      {
                          {"LineNumberHoursRates", dao::dbInteger, 0, 0},
                          {"HoursRatesDescription", dao::dbText, 50, kEmpty},
                          {"HoursRatesValue", dao::dbDouble, 0, 0},
                          {"HoursRatesUnit", dao::dbText, 10, kEmpty},
                          {"HoursRatesMoney", dao::dbInteger, 0, 0},
                          {"UnitPerHour", dao::dbDouble, 0, 0},
                          {"HoursRatesInBasisDouble", dao::dbDouble, 0, 0},
                      },
                      {{"HoursRatesIndex", {"LineNumberHoursRates"}, true, true}}});
    tables.push_back({QStringLiteral("SupplyKind"),
                      {
                          {"LineNumberSupplyKind", dao::dbInteger, 0, 0},
                          {"SupplyKindDescription", dao::dbText, 50, kEmpty},
                      },
                      {{"SupplyKindIndex", {"LineNumberSupplyKind"}, true, true}}});
    tables.push_back({QStringLiteral("OptionsTable"),
                      {
                          {"OptionLabel", dao::dbText, 40, kEmpty},
                          {"OptionValue", dao::dbDouble, 0, 0},
                      },
                      {{"OptionIndex", {"OptionLabel"}, true, true}}});
    tables.push_back({QStringLiteral("OptionsTextTable"),
                      {
                          {"OptionTextLabel", dao::dbText, 40, kEmpty},
                          {"OptionTextValue", dao::dbText, 250, kEmpty},
                      },
                      {{"OptionTextIndex", {"OptionTextLabel"}, true, true}}});
    // This table has no index; AddReferenceRows puts a single row in it.
    tables.push_back({QStringLiteral("EnvironTable"),
                      {
                          {"DataString", dao::dbLongBinary, 0, QVariant()},
                          {"CurrentSheet", dao::dbInteger, 0, 0},
                      },
                      {}});

    TableSpec quotation{QStringLiteral("ManagementQuotationTable"), {}, {}};
    // The quotation table gets its text fields from two lists, with a number, a double and a memo
    // between them, because fields are created in the order of the list. That makes 9 + 3 + 9 = 21
    // fields. Their names contain a hyphen, so SQL must write them in square brackets.
    const std::pair<const char*, int> quotationFields[] = {
        {"QUO-ClientNumber", 15}, {"QUO-QuotationNumber", 25},   {"QUO-EstimatedPrice", 20},
        {"QUO-BoundDate", 20},    {"QUO-BoundTime", 20},         {"QUO-DelayedDate", 20},
        {"QUO-DelayedTime", 20},  {"QUO-ProjectKindString", 50}, {"QUO-Title", 150},
    };
    for (const auto& [name, size] : quotationFields)
        quotation.fields.push_back({name, dao::dbText, size, kEmpty});
    quotation.fields.push_back({"QUO-StoredState", dao::dbInteger, 0, 0});
    quotation.fields.push_back({"QUO-VirtualNumber", dao::dbDouble, 0, 0});
    quotation.fields.push_back({"QUO-Comments", dao::dbMemo, 0, kEmpty});
    const std::pair<const char*, int> contactFields[] = {
        {"QUO-Currency", 10}, {"QUO-Database", 250}, {"QUO-Company", 255},
        {"QUO-Contact", 75},  {"QUO-Address", 250},  {"QUO-Telephone", 20},
        {"QUO-Telefax", 20},  {"QUO-Email", 40},     {"QUO-WhoManageString", 50},
    };
    for (const auto& [name, size] : contactFields)
        quotation.fields.push_back({name, dao::dbText, size, kEmpty});
    tables.push_back(std::move(quotation));

    TableSpec versions{QStringLiteral("ManagementVersionTable"), {}, {}};
    auto& v = versions.fields;
    v.push_back({"VS-VersionNumber", dao::dbInteger, 0, 0});
    v.push_back({"VS-StdPrice", dao::dbText, 20, kEmpty});
    // All four prices come first and then all four texts, unlike the alternating pairs in
    // WordProc.
    AppendNumberedFields(v, QStringLiteral("VS-PriceVs"), 1, 4, 1, dao::dbText, 20, kEmpty);
    AppendNumberedFields(v, QStringLiteral("VS-TextVs"), 1, 4, 1, dao::dbText, 70, kEmpty);
    v.insert(v.end(), {
                          {"VS-WhoQuoteString", dao::dbText, 50, kEmpty},
                          {"VS-VersionDate", dao::dbText, 20, kEmpty},
                          {"VS-VersionTime", dao::dbText, 20, kEmpty},
                          {"VS-QualityNumber", dao::dbText, 20, kEmpty},
                          {"VS-Comments", dao::dbMemo, 0, kEmpty},
                          {"VS-WhoManageString", dao::dbText, 50, kEmpty},
                          {"VS-Result", dao::dbInteger, 0, 0},
                          {"VS-Currency", dao::dbText, 10, kEmpty},
                      });
    versions.indexes = {{"ManagementVersionIndex", {"VS-VersionNumber"}, true, true}};
    tables.push_back(std::move(versions));
    return tables;
}

// A text of the language table cut to the width of the field it goes into.
QString Fitted(const QString& text, int size)
{
    // A shorter text comes back unchanged. The size passed in must follow the field definition: 10
    // for WPRUnit, 250 for OptionTextValue. Without the cut, a long translation would be refused
    // by the field and the creation would stop.
    return text.left(size);
}

// Writes the two tasks of a new estimate: an unlabelled one at screen position 0 and below it the
// task "A" at position 1, the one that has detail lines.
void AddFirstTasks(const dao::Database& db)
{
    dao::Recordset tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("MasterIndex"));
    for (int task = 0; task < 2; ++task) {
        // The key is 16 digits, filled in two at a time from the left. Task 0 gets
        // "0100000000000000"; task 1 also replaces the third and fourth digits and gets
        // "0101000000000000", which sorts right after it.
        QString key(16, QLatin1Char('0'));
        key.replace(0, 2, QStringLiteral("01"));
        if (task == 1)
            key.replace(2, 2, QStringLiteral("01"));
        tasks.AddNew();
        tasks("WPRIndex").setValue(key);
        tasks("WPRPosOnScreen").setValue(task);
        tasks("WPRLabel").setValue(task == 0 ? kEmpty : QStringLiteral("A"));
        tasks("WPRUnit").setValue(task == 0 ? kEmpty : Fitted(Text(2411), 10));
        tasks("WPRQuantity").setValue(1);
        tasks("WPRPricePerUnit").setValue(0);
        tasks("WPRTotalPrice").setValue(0);
        tasks("WPRCoeff").setValue(0);
        // -1 is True in Jet. It marks the second task, the one whose key AddFirstMinuteLines uses.
        tasks("WPRIsAMinute").setValue(task == 0 ? 0 : -1);
        tasks("WPRByTotal").setValue(0);
        tasks("WPRForcedMode").setValue(0);
        // The three forced values are stored as Null, in place of the 0 they would get by default,
        // since forced mode is off and there is no value to hold.
        tasks("WPRForcedPricePerUnit").setValue(QVariant());
        tasks("WPRForcedTotalPrice").setValue(QVariant());
        tasks("WPRForcedCoeff").setValue(QVariant());
        tasks("WPRThirdLines").setValue(kEmpty);
        tasks("WPRWholeMinuteIndex").setValue(0);
        // AddNew only prepares a row in memory; without Update it would be lost on the next AddNew
        // or on Close.
        tasks.Update();
    }
    tasks.Close();
}

void AddFirstMinuteLines(const dao::Database& db)
{
    for (int line = 0; line < 2; ++line)
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                                  "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                  "IndexForWholeMinute) VALUES (?, ?, '', '', '', '', '', '', '', '', '', 0)"),
                   {QStringLiteral("0101000000000000"), line});
}

// Adds rows 1 to 99 that hold nothing but their number, the rest coming from the field defaults.
// Table and field names are put into the SQL text because a parameter can stand only for a value,
// so they must be fixed names from the code and not user input.
void AddNumberedRows(const dao::Database& db, const QString& table, const QString& numberField)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, numberField);
    for (int number = 1; number <= 99; ++number)
        db.Execute(sql, {number});
}

void AddReferenceRows(const dao::Database& db)
{
    db.Execute(QStringLiteral("INSERT INTO CurrencyTable (LineNumberDouble, MoneyDescription, KMoneyVersusBasis, "
                              "KBasisVersusMoney) VALUES (1, 'EUR', 1, 1)"));
    for (int number = 2; number <= 99; ++number)
        db.Execute(QStringLiteral("INSERT INTO CurrencyTable (LineNumberDouble) VALUES (?)"), {number});
    db.Execute(QStringLiteral("INSERT INTO EnvironTable (CurrentSheet) VALUES (2)"));
    AddNumberedRows(db, QStringLiteral("HoursRates"), QStringLiteral("LineNumberHoursRates"));
    AddNumberedRows(db, QStringLiteral("SupplyKind"), QStringLiteral("LineNumberSupplyKind"));
}

// Lists the numeric options in the order they are written: 4 + 200 + 24 + 16 + 9 = 253 rows.
// OptionsTable is indexed on the label, so a new option needs a label of its own, no longer than
// the 40 characters of OptionLabel.
std::vector<std::pair<QString, double>> DefaultNumericOptions()
{
    std::vector<std::pair<QString, double>> options = {
        {"Envir_Mode", 0},
        {"Recalc_Always", 0},
        {"NotRecalc_Tree", -1},
        {"NotRefresh_Envir", -1},
    };
    // Gives KForTime00 to KForTime99 and then KForSupply00 to KForSupply99, all with the value 1.
    // The two-digit padding is part of the label, so a lookup for kind 7 has to ask for
    // KForTime07.
    for (const char* prefix : {"KForTime", "KForSupply"})
        for (int kind = 0; kind <= 99; ++kind)
            options.emplace_back(QLatin1String(prefix) + QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0')), 1);
    // VersionIdentifier records CurrentEstimateVersion in the file itself, so each full estimate
    // made with first rows carries the version it was made with.
    options.insert(options.end(), {
                                      {"FCATBCompensated", -1},
                                      {"Shared_RQtyInBord", 3},
                                      {"GPVIsWrong", 0},
                                      {"IWNPriceOff", 0},
                                      {"Print_Word", 127},
                                      {"Envir_Word", 0},
                                      {"Arrondi_Word", 0},
                                      {"THEArbore", 0},
                                      {"TVA_Double", DefaultVatRate},
                                      {"Get_Color", 16777215},
                                      {"NoGet_Color", -2147483648.0},
                                      {"Sh_Left_Margin", 0},
                                      {"Sh_Top_Margin", 0},
                                      {"Error_In_File", 0},
                                      {"WPR_Zoom_Status", 100},
                                      {"MainUnforcedPrice", 0},
                                      {"Not_PrecisionDisplayed", -1},
                                      {"Path_One_Database", 0},
                                      {"Hudge_Minute_Mode", -1},
                                      {"Sh_Low_Shift", 0},
                                      {"Sh_Top_Shift", 0},
                                      {"Image_Of_Envir_Cell", 0},
                                      {"VersionIdentifier", CurrentEstimateVersion},
                                      {"Coeffs_Are_AutoSet", 0},
                                  });
    // Eight levels, 0 to 7, each with a size of 8 and, from the second loop, a type of 0. These
    // numbers are not padded, so the label is Shared_SizeLevel_0 and not Shared_SizeLevel_00.
    for (int level = 0; level < 8; ++level)
        options.emplace_back(QStringLiteral("Shared_SizeLevel_%1").arg(level), 8);
    for (int level = 0; level < 8; ++level)
        options.emplace_back(QStringLiteral("Shared_TypeLevel_%1").arg(level), 0);
    options.insert(options.end(), {
                                      {"Shared_ForcedMinuteFlag", 0},
                                      {"Shared_CenterLogo", 0},
                                      {"Shared_FontFlag", 0},
                                      {"Genre_Word", 0},
                                      {"Write_The_PVs", 2},
                                      {"EHPrint_Word", 0},
                                      {"Shared_Start_Page", 0},
                                      {"Shared_Rounded_Minute", 0},
                                      {"NewData_Options", 0},
                                  });
    return options;
}

// The language of amounts written in words, from the language code.
QString LanguageOfLetters(const QString& code)
{
    // Blanks and case do not matter, so " fr " counts as FR. An empty or unknown code ends at
    // English. The names returned are stored as they are and do not pass through the language
    // table.
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("FR"))
        return QStringLiteral("Français (Standard)");
    if (c == QLatin1String("IT"))
        return QStringLiteral("Italiano");
    if (c == QLatin1String("DE"))
        return QStringLiteral("Deutsch");
    return QStringLiteral("English");
}

// Lists the text options. The labels taken from the language table are read once, at creation, so
// the file keeps the language in use at that moment even if the program is later switched to
// another.
std::vector<std::pair<QString, QString>> DefaultTextOptions()
{
    // A blank language name falls back to "French", whereas LanguageOfLetters falls back to
    // English for an unknown code; the two defaults are independent of each other.
    const QString language = Text(7002).trimmed();
    return {
        {"UserField_Short", Fitted(Text(1454), 250)},
        {"UserField_Long", Fitted(Text(1456), 250)},
        {"MasterMoneyIn", "EUR"},
        {"Double_Cur", "euro"},
        {"Multiple_Cur", "euros"},
        {"Double_Cent", "cent"},
        {"Multiple_Cent", "cents"},
        {"Name_One_Database", kEmpty},
        {"FileName_ForReports", kEmpty},
        {"DateTime_ForReports", kEmpty},
        {"Language_Of_Letters", LanguageOfLetters(Text(7078))},
        {"Shared_Top_Title", Fitted(Text(2119), 250)},
        {"Last_Language_Used", language.isEmpty() ? QStringLiteral("French") : Fitted(language, 250)},
    };
}

// Numbers and texts go to separate tables because their value fields differ in type. Label and
// value are bound as parameters, so an apostrophe in a translated text cannot break the statement.
void AddOptions(const dao::Database& db)
{
    for (const auto& [label, value] : DefaultNumericOptions())
        db.Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES (?, ?)"), {label, value});
    for (const auto& [label, value] : DefaultTextOptions())
        db.Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)"),
                   {label, value});
}

} // namespace

// Makes the file, builds its contents and closes it. A blank path only beeps: no file is made and
// the caller gets no result to test. Errors of the database engine are not caught here and reach
// the caller.
void CreateEstimateDatabase(const QString& path, bool useJet3, bool noFirstRows, bool reducedSchema)
{
    if (path.trimmed().isEmpty()) {
        ui::Beep();
        return;
    }
    dao::Database db = CreateDatabaseFile(path, useJet3);
    BuildEstimateTables(db, noFirstRows, reducedSchema);
    db.Close();
}

// Works on a database that is already open and leaves it open, so the caller keeps control of
// closing it. All tables are created before the first row is added.
void BuildEstimateTables(const dao::Database& db, bool noFirstRows, bool reducedSchema)
{
    for (const TableSpec& table : EstimateTableSpecs(reducedSchema))
        AppendTable(db, table);
    if (!noFirstRows) {
        AddFirstTasks(db);
        // The reduced schema has no option, rate or environment tables, so the rows for them must
        // be skipped. Its Minute and CurrencyTable tables exist but stay empty.
        if (!reducedSchema) {
            AddFirstMinuteLines(db);
            AddReferenceRows(db);
            AddOptions(db);
        }
    }
}

// Gives the descriptions in creation order, three for the reduced schema and ten for the full one.
// The width of WPRLabel follows the LongFieldsVariant setting at the time of the call, so two
// calls can differ if the setting changes in between.
std::vector<TableSpec> EstimateTableSpecs(bool reducedSchema)
{
    std::vector<TableSpec> tables = {WordProcTable(startup::G().LongFieldsVariant), MinuteTable(), CurrencyTable()};
    if (!reducedSchema) {
        // The loop keeps the returned vector alive until it ends, so its elements can be moved out
        // instead of copied with all their fields.
        for (TableSpec& table : FullSchemaTables())
            tables.push_back(std::move(table));
    }
    return tables;
}

// Finds one description by name, ignoring case, so "wordproc" finds WordProc. It searches the full
// schema, including tables that a reduced file does not have. An unknown name gives a description
// with no name and no fields, which the caller can test for.
TableSpec EstimateTableSpec(const QString& name)
{
    for (TableSpec& table : EstimateTableSpecs(false)) {
        // The explicit move is needed because the loop variable is a reference into the temporary
        // list; a plain return would copy the description.
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return std::move(table);
    }
    return {};
}

} // namespace database
