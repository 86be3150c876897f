#include "database/ManagementDatabase.h"

#include "database/DatabaseCreation.h"

#include <QDate>

namespace database {

namespace {

// Gives every field its default: the empty text, 0, or the day of creation.
TableSpec WithDefaults(TableSpec table)
{
    for (FieldSpec& field : table.fields) {
        switch (field.type) {
        case dao::dbText:
        case dao::dbMemo: field.defaultValue = QStringLiteral(""); break;
        case dao::dbDate: field.defaultValue = QDate::currentDate(); break;
        default: field.defaultValue = 0; break;
        }
    }
    return table;
}

// A table of numbered names (project kinds, people) with its primary index.
TableSpec NumberedNames(const QString& table, const QString& prefix, const QString& index)
{
    return {table,
            {{prefix + QStringLiteral("Number"), dao::dbDouble}, {prefix + QStringLiteral("String"), dao::dbText, 50}},
            {{index, {prefix + QStringLiteral("Number")}, true, true}}};
}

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

void CreateWithTables(const QString& path, const std::vector<TableSpec>& tables)
{
    dao::Database database = CreateDatabaseFile(path);
    for (const TableSpec& table : tables)
        AppendTable(database, WithDefaults(table));
    database.Close();
}

} // namespace

void CreateManagementDatabase(const QString& path)
{
    CreateWithTables(path, ManagementTables());
}

void CreateFastOpenDatabase(const QString& path)
{
    CreateWithTables(path, {FastOpenTable()});
}

} // namespace database
