/*
 * Creates the quotation-management and fast-open databases and brings older management bases up to
 * the present table layout. ManagementTables describes that layout once, and both creation and
 * upgrade work from it. An upgrade first compares the open base with the description through
 * UpgradeOf, then applies the differences inside one transaction, and finally computes the
 * last-version fields of the quotations if these were just added. WithDefaults supplies the field
 * defaults on both paths, so new and upgraded tables agree.
 */
#include "database/ManagementDatabase.h"

#include "database/DatabaseCreation.h"

#include "platform/dao/Dao.h"

#include <QDate>
#include <QHash>

namespace database {

namespace {

// Gives every field its default: the empty text, 0, or the day of creation.
TableSpec WithDefaults(TableSpec table)
{
    // The table was passed by value, so the caller's description stays without defaults.
    for (FieldSpec& field : table.fields) {
        switch (field.type) {
        case dao::dbText:
        case dao::dbMemo: field.defaultValue = QStringLiteral(""); break;
        // The date is taken when this runs: for a field added by an upgrade it is the day of the
        // upgrade, and the records already there get that day too.
        case dao::dbDate: field.defaultValue = QDate::currentDate(); break;
        default: field.defaultValue = 0; break;
        }
    }
    return table;
}

// A table of numbered names (project kinds, people) with its primary index.
TableSpec NumberedNames(const QString& table, const QString& prefix, const QString& index)
{
    // The prefix names both fields: "WhoQuote" gives WhoQuoteNumber, which the index covers, and
    // WhoQuoteString with 50 characters.
    return {table,
            {{prefix + QStringLiteral("Number"), dao::dbDouble}, {prefix + QStringLiteral("String"), dao::dbText, 50}},
            {{index, {prefix + QStringLiteral("Number")}, true, true}}};
}

// The upgrade compares bases with this list, so a field added or a text widened here also reaches
// existing bases the next time they are upgraded. A field removed or a text shortened here changes
// new bases only, because UpgradeOf looks for nothing but what is lacking or too narrow.
std::vector<TableSpec> ManagementTables()
{
    TableSpec extended{QStringLiteral("ExtendedDataTable"), {}, {}};
    for (const char* name :
         {"EXT-Password", "EXT-StartQuotation", "EXT-StartClient", "EXT-ProjectKind", "EXT-OrderData",
          "EXT-CurrencyName", "EXT-WhoQuote", "EXT-WhoManage", "EXT-StartCreateDate", "EXT-EndCreateDate",
          "EXT-StartResponseDate", "EXT-EndResponseDate", "EXT-FinalResult", "EXT-FreeField"})
        extended.fields.push_back({name, dao::dbText, 250});

    TableSpec client{QStringLiteral("Client"),
                     {
                         {"CLI-Number", dao::dbText, 15},
                         {"CLI-Company", dao::dbText, 255},
                         {"CLI-Address", dao::dbText, 250},
                         {"CLI-ContactName", dao::dbText, 75},
                         {"CLI-Telephone", dao::dbText, 20},
                         {"CLI-TeleFax", dao::dbText, 20},
                         {"CLI-Email", dao::dbText, 40},
                     },
                     {{QStringLiteral("ClientIndex"), {QStringLiteral("CLI-Number")}, true, true}}};

    TableSpec quotation{QStringLiteral("Quotation"),
                        {
                            {"QUO-ClientNumber", dao::dbText, 15},
                            {"QUO-QuotationNumber", dao::dbText, 25},
                            {"QUO-EstimatedPrice", dao::dbDouble},
                            {"QUO-BoundDate", dao::dbDate},
                            {"QUO-DelayedDate", dao::dbDate},
                            {"QUO-ProjectKindNumber", dao::dbDouble},
                            {"QUO-Title", dao::dbText, 150},
                            {"QUO-StoredState", dao::dbInteger},
                            {"QUO-VirtualNumber", dao::dbDouble},
                            {"QUO-Comments", dao::dbMemo},
                            {"QUO-Currency", dao::dbText, 10},
                            {"QUO-LastQuoteNumber", dao::dbDouble},
                            {"QUO-LastManageNumber", dao::dbDouble},
                            {"QUO-LastResult", dao::dbInteger},
                            {"QUO-LastAmount", dao::dbDouble},
                            {"QUO-LastCurrency", dao::dbText, 10},
                            {"QUO-FreeField", dao::dbText, 10},
                        },
                        {{QStringLiteral("QuotationIndex"), {QStringLiteral("QUO-VirtualNumber")}, true, true}}};

    // The index spans both numbers, because the version number alone does not identify a record:
    // version 2 can occur under several quotations.
    TableSpec version{QStringLiteral("VersionTable"),
                      {
                          {"VS-VirtualNumber", dao::dbDouble},
                          {"VS-VersionNumber", dao::dbInteger},
                          {"VS-StdPrice", dao::dbDouble},
                      },
                      {{QStringLiteral("VersionIndex"),
                        {QStringLiteral("VS-VirtualNumber"), QStringLiteral("VS-VersionNumber")},
                        false,
                        true}}};
    AppendNumberedFields(version.fields, QStringLiteral("VS-PriceVs"), 1, 4, 1, dao::dbDouble);
    AppendNumberedFields(version.fields, QStringLiteral("VS-TextVs"), 1, 4, 1, dao::dbText, 70);
    version.fields.insert(version.fields.end(), {
                                                    {"VS-WhoQuoteNumber", dao::dbDouble},
                                                    {"VS-VersionDate", dao::dbDate},
                                                    {"VS-QualityNumber", dao::dbLong},
                                                    {"VS-Comments", dao::dbMemo},
                                                    {"VS-WhoManageNumber", dao::dbDouble},
                                                    {"VS-Result", dao::dbInteger},
                                                    {"Vs-Currency", dao::dbText, 10},
                                                });

    return {
        extended,
        client,
        NumberedNames(QStringLiteral("ProjectKindTable"), QStringLiteral("ProjectKind"),
                      QStringLiteral("ProjectKindIndex")),
        NumberedNames(QStringLiteral("WhoQuoteTable"), QStringLiteral("WhoQuote"), QStringLiteral("WhoQuoteIndex")),
        NumberedNames(QStringLiteral("WhoManageTable"), QStringLiteral("WhoManage"), QStringLiteral("WhoManageIndex")),
        quotation,
        version};
}

TableSpec FastOpenTable()
{
    return {QStringLiteral("FastOpen"),
            {
                {"FOClientNumber", dao::dbText, 15},
                {"FOQuotationNumber", dao::dbText, 25},
                {"FOTitle", dao::dbText, 150},
                {"FOVirtualNumber", dao::dbDouble},
                {"FOCompany", dao::dbText, 50},
                {"FOContactName", dao::dbText, 75},
                {"FOProjectKindString", dao::dbText, 50},
                {"FOWhoQuoteString", dao::dbText, 50},
                {"FOWhoManageString", dao::dbText, 50},
                {"FOFilePath", dao::dbText, 255},
            },
            {{QStringLiteral("FastOpenIndex"), {QStringLiteral("FOVirtualNumber")}, true, true}}};
}

// What an older base lacks of a table: the whole table, or fields, or width of its texts.
struct TableUpgrade {
    // When this is set the two lists stay empty, as the table is then made whole from its
    // description.
    bool tableMissing = false;
    std::vector<FieldSpec> missing;
    std::vector<FieldSpec> narrow; // text fields narrower than they are made now
    bool needed() const { return tableMissing || !missing.empty() || !narrow.empty(); }
};

TableUpgrade UpgradeOf(const dao::Database& base, const TableSpec& table)
{
    TableUpgrade upgrade;
    dao::TableDef existing;
    // An error from this lookup, whatever its number, is taken to mean that the table is not
    // there.
    upgrade.tableMissing = dao::ErrorNumberOf([&] { existing = base.TableDefs()[table.name]; }) != 0;
    if (upgrade.tableMissing)
        return upgrade;
    // Names are compared in lower case, so a field that differs only in case, such as Vs-Currency
    // and VS-Currency, counts as present and is not added twice.
    QHash<QString, int> textSizes; // the fields there, by lower-case name: their size, 0 unless text
    const dao::FieldCollection fields = existing.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        textSizes.insert(fields[i].Name().toLower(), fields[i].Type() == dao::dbText ? fields[i].Size() : 0);
    // For a text field described with 255 characters, a size of 50 in the base puts it in the
    // narrow list, while 255 or more leaves it alone. A size of 0 marks a field that is not text
    // in the base; it is left as it is, and so is any other difference of type.
    for (const FieldSpec& field : table.fields) {
        const auto there = textSizes.constFind(field.name.toLower());
        if (there == textSizes.cend())
            upgrade.missing.push_back(field);
        else if (field.type == dao::dbText && *there > 0 && *there < field.size)
            upgrade.narrow.push_back(field);
    }
    return upgrade;
}

// Each recorded quotation takes its last-version fields from its last record up to the
// result, else from its own estimated price and currency.
void FillLastVersionFields(const dao::Database& base)
{
    // Picks one column from the version with the highest number not above 10000. With versions 1,
    // 2 and 10000 it reads 10000; a version 10001 would be passed over. The placeholder takes the
    // wanted column, or the constant 1 to ask whether there is such a version at all.
    const QString last = QStringLiteral(
        "(SELECT %1 FROM VersionTable v WHERE v.[VS-VirtualNumber] = Quotation.[QUO-VirtualNumber] "
        "AND v.[VS-VersionNumber] <= 10000 ORDER BY v.[VS-VersionNumber] DESC LIMIT 1)");
    // Selecting 1 yields NULL only when no version qualifies, so this WHERE and the one of the
    // next statement divide the quotations between them. COALESCE therefore serves versions whose
    // own column is NULL. Quotations with virtual number 0 are left out of both updates.
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-LastQuoteNumber] = COALESCE(%1, 0), "
                                "[QUO-LastManageNumber] = 0, [QUO-LastResult] = COALESCE(%2, 0), "
                                "[QUO-LastAmount] = COALESCE(%3, 0), [QUO-LastCurrency] = COALESCE(%4, '') "
                                "WHERE [QUO-VirtualNumber] <> 0 AND %5 IS NOT NULL")
                     .arg(last.arg(QStringLiteral("v.[VS-WhoQuoteNumber]")),
                          last.arg(QStringLiteral("v.[VS-Result]")), last.arg(QStringLiteral("v.[VS-StdPrice]")),
                          last.arg(QStringLiteral("v.[Vs-Currency]")), last.arg(QStringLiteral("1"))));
    // These quotations have no version up to 10000, so the amount and currency come from the
    // quotation itself and the numbers become 0.
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-LastQuoteNumber] = 0, [QUO-LastManageNumber] = 0, "
                                "[QUO-LastResult] = 0, [QUO-LastAmount] = [QUO-EstimatedPrice], "
                                "[QUO-LastCurrency] = [QUO-Currency] WHERE [QUO-VirtualNumber] <> 0 AND %1 IS NULL")
                     .arg(last.arg(QStringLiteral("1"))));
}

// The database is returned open, and closing it is left to the caller.
dao::Database CreateWithTables(const QString& path, const std::vector<TableSpec>& tables)
{
    dao::Database database = CreateDatabaseFile(path);
    for (const TableSpec& table : tables)
        AppendTable(database, WithDefaults(table));
    return database;
}

} // namespace

void CreateManagementDatabase(const QString& path)
{
    // The settings of a new base keep the versions and the result of its quotations. An
    // office's own base may lack them on purpose: an upgrade does not add them.
    const TableSpec settings{QStringLiteral("SettingsTable"), {{"Text02", dao::dbText, 255}}, {}};
    dao::Database database = CreateWithTables(path, ManagementTables());
    AppendTable(database, WithDefaults(settings));
    database.Execute(QStringLiteral("INSERT INTO SettingsTable (Text02) VALUES (?)"), {QStringLiteral("SHOW")});
    database.Close();
}

void UpgradeManagementDatabase(const dao::Database& base)
{
    // The comparison only reads and runs before the transaction starts, so a base with nothing
    // lacking is left without taking the write lock.
    std::vector<std::pair<TableSpec, TableUpgrade>> upgrades;
    for (const TableSpec& table : ManagementTables())
        if (TableUpgrade upgrade = UpgradeOf(base, table); upgrade.needed())
            upgrades.emplace_back(table, std::move(upgrade));
    if (upgrades.empty())
        return;
    // One field stands for the whole group of last-version fields. The name comes from the
    // description, not from the base, so an exact comparison is enough. If the Quotation table
    // itself is missing, its list is empty and this stays false, which is right as a new table has
    // no quotations to fill.
    const auto lastVersionFieldsAdded = [&upgrades] {
        for (const auto& [table, upgrade] : upgrades)
            for (const FieldSpec& field : upgrade.missing)
                if (field.name == QLatin1String("QUO-LastAmount"))
                    return true;
        return false;
    }();
    // In SQLite, IMMEDIATE takes the write lock here instead of at the first change, so another
    // writer is met before any table has been altered.
    base.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const auto& [table, upgrade] : upgrades) {
            if (upgrade.tableMissing) {
                AppendTable(base, WithDefaults(table));
                continue;
            }
            const dao::TableDef definition = base.TableDefs()[table.name];
            for (const FieldSpec& field : upgrade.narrow)
                definition.Fields()[field.name].setSize(field.size);
            // The records already there take the defaults too.
            for (const FieldSpec& field : WithDefaults({table.name, upgrade.missing, {}}).fields) {
                AppendField(definition, field);
                // Names cannot be bound as parameters and are put into the statement in brackets;
                // the value is bound and keeps its type.
                base.Execute(QStringLiteral("UPDATE [%1] SET [%2] = ?").arg(table.name, field.name),
                             {field.defaultValue});
            }
        }
        // This must follow the whole loop: the statements read VersionTable, which comes after
        // Quotation in the list and may itself have gained the table or the columns they need in
        // this same run.
        if (lastVersionFieldsAdded)
            FillLastVersionFields(base);
        base.Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // An error from the rollback is swallowed so that the caller receives the one that caused
        // it.
        dao::ErrorNumberOf([&] { base.Execute(QStringLiteral("ROLLBACK")); });
        throw;
    }
}

void CreateFastOpenDatabase(const QString& path)
{
    CreateWithTables(path, {FastOpenTable()}).Close();
}

} // namespace database
