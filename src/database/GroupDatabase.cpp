#include "database/GroupDatabase.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <algorithm>

namespace database {

namespace {

// The fields Groups and TreeGroupsTable begin with, and their two indexes.
TableSpec GroupTreeFields(const QString& name)
{
    using startup::Text;
    return {name,
            {
                {"GroupName", dao::dbText, 254, Text(5040)},
                {"MasterGroupIndex", dao::dbLong},
                {"GroupReference", dao::dbText, 20, Text(5041)},
                {"GroupUnit", dao::dbText, 20, Text(5041)},
                {"GroupSellingPrice", dao::dbDouble, 0, 0},
                {"XtendedCalc", dao::dbMemo},
            },
            {{QStringLiteral("IndexOnGroupName"), {QStringLiteral("GroupName")}},
             {QStringLiteral("IndexOnGroupReference"), {QStringLiteral("GroupReference")}}}};
}

TableSpec GroupsTable()
{
    TableSpec table = GroupTreeFields(QStringLiteral("Groups"));
    table.fields.insert(table.fields.end(), {
                                                {"WinWord", dao::dbMemo},
                                                {"LockTheGroup", dao::dbInteger},
                                                {"FreeOne", dao::dbText, 10},
                                                {"FreeTwo", dao::dbText, 10},
                                            });
    return table;
}

TableSpec ArticlesInGroupTable(bool priceBook)
{
    const QString empty = QStringLiteral("");
    TableSpec table{QStringLiteral("ArticlesInGroup"),
                    {
                        {"ArticleOrder", dao::dbInteger, 0, 0},
                        {"ArticleDescription", dao::dbText, 255, empty},
                        {"ArticleReference", dao::dbText, 50, empty},
                        {"ArticleFamilly", dao::dbText, 20, empty},
                        {"ArticleSupplier", dao::dbText, 20, empty},
                        {"ArticleUserField", dao::dbText, 20, empty},
                        {"ArticleQuantity", dao::dbDouble, 0, 0},
                        {"ArticlePath", dao::dbByte, 0, 0},
                        {"ArticleDatabase", dao::dbText, 40, empty},
                        {"ArticleFutureUse", dao::dbText, 20, empty},
                        {"AuxGroupIndex", dao::dbLong, 0, 0},
                    },
                    {{QStringLiteral("IndexOnArticleOrder"),
                      {QStringLiteral("AuxGroupIndex"), QStringLiteral("ArticleOrder")},
                      true,
                      true}}};
    if (priceBook)
        table.fields.push_back({"ZizaZuvoQuantity", dao::dbDouble, 0, 0});
    return table;
}

const TableSpec& GroupZizaZuvoTable()
{
    static const TableSpec table{QStringLiteral("ZizaZuvo"),
                                 {
                                     {"EncryptionCode", dao::dbText, 16},
                                     {"CheckValue", dao::dbDouble, 0, 0},
                                     {"ZizaZuvoTauxHoraire", dao::dbDouble, 0, 0},
                                     {"ZizaZuvoFraisGeneraux", dao::dbDouble, 0, 0},
                                     {"ZizaZuvoRisquesAleas", dao::dbDouble, 0, 0},
                                     {"ZizaZuvoHourKind", dao::dbInteger, 0, 0},
                                     {"ZizaZuvoSupplyKind", dao::dbInteger, 0, 0},
                                 },
                                 {}};
    return table;
}

} // namespace

TableSpec TreeGroupsTableSpec()
{
    return GroupTreeFields(QStringLiteral("TreeGroupsTable"));
}

bool CreateGroupDatabase(const QString& folder, const QString& fileName, bool useJet3, bool priceBook)
{
    return CreateDatabaseOrShowError(folder + fileName, useJet3, 4121, [priceBook](const dao::Database& database) {
        AppendTable(database, GroupsTable());
        AppendTable(database, TreeGroupsTableSpec());
        AppendTable(database, ArticlesInGroupTable(priceBook));
        if (priceBook)
            AppendTable(database, GroupZizaZuvoTable());
    });
}

bool CheckGroupDatabase(const QString& path)
{
    using startup::Text;
    const ui::MousePointer kept = ui::CurrentMousePointer();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    std::vector<int> errors;
    const auto note = [&errors](int error) {
        if (error != 0)
            errors.push_back(error);
    };
    dao::Database database;
    dao::Recordset groups;
    note(dao::ErrorNumberOf([&] { database = startup::G().TheWorkspace.OpenDatabase(path, false, true); }));
    note(dao::ErrorNumberOf([&] { groups = database.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable); }));
    dao::ErrorNumberOf([&] { groups.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    ui::SetMousePointer(kept);

    if (AnyErrorAmong(errors, {3356, 3049, 3045})) {
        ui::MsgBox(Text(3775) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2576) + QStringLiteral("\n\n") +
                       Text(5717),
                   ui::vbExclamation, Text(1219));
        return false;
    }
    if (AnyErrorAmong(errors, {3050})) {
        ui::MsgBox(Text(3777) + QLatin1Char('\n') + Text(1731), ui::vbExclamation, Text(5807));
        return false;
    }
    if (std::any_of(errors.begin(), errors.end(), [](int error) { return error != 3051; })) {
        ui::MsgBox(Text(4183), ui::vbExclamation, Text(2939));
        return false;
    }
    return true;
}

} // namespace database
