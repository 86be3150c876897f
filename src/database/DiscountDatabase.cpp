/*
 * Describes the two tables of the discount database and creates them in a new file. Both are keyed
 * on code_fab: the discounts together with fampr, the header on its own.
 */
#include "database/DiscountDatabase.h"

#include "database/ArticleDatabase.h"

namespace database {

namespace {

TableSpec RemisesTable()
{
    TableSpec table{QStringLiteral("remises"),
                    {
                        {"code_fab", dao::dbText, 5},
                        {"fampr", dao::dbText, 10},
                        {"libfamr", dao::dbText, 40},
                        {"libfamp", dao::dbText, 40},
                        {"MonthBefore", dao::dbDouble},
                        {"CurrentMonth", dao::dbDouble},
                    },
                    {{QStringLiteral("MainIndex"), {QStringLiteral("code_fab"), QStringLiteral("fampr")}}}};
    // Adds a hundred fields, numbered 0 to 99, to every discount row.
    AppendNumberedFields(table.fields, QStringLiteral("derogation"), 0, 99, 3, dao::dbDouble);
    return table;
}

TableSpec DiscountHeaderTable()
{
    TableSpec header{QStringLiteral("Header"),
                     SupplierHeaderFields(20),
                     {{QStringLiteral("FABIndex"), {QStringLiteral("code_fab")}},
                      {QStringLiteral("NAMEIndex"), {QStringLiteral("SupplierName")}}}};
    // FABIndex above names this field, so it must be in the list before the table is created.
    header.fields.push_back({"code_fab", dao::dbText, 5});
    return header;
}

} // namespace

// CreateDatabaseReplacing runs this function on the new database, so both tables are added before
// it finishes.
void CreateDiscountDatabase(const QString& path)
{
    CreateDatabaseReplacing(path, [](const dao::Database& database) {
        AppendTable(database, RemisesTable());
        AppendTable(database, DiscountHeaderTable());
    });
}

} // namespace database
