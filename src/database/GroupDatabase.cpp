/*
 * Lays out the tables of a group database, creates such a base, writes groups with their
 * composition rows and tests whether a base opens. Small builders make the table layouts, which
 * BuildGroupDatabase appends one after another. Both writing functions work inside a workspace
 * transaction and send their rows through InsertGroupRow, whose columns and text lengths have to
 * stay in step with ArticlesInGroupTable. Database errors are caught as numbers and come back as
 * false, an empty optional or a message box.
 */
#include "database/GroupDatabase.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>

namespace database {

namespace {

// The fields Groups and TreeGroupsTable begin with, and their two indexes.
TableSpec GroupTreeFields(const QString& name)
{
    using startup::Text;
    // The spec is built anew on each call because its default texts are looked up through Text; a
    // static copy would keep the texts of the first call.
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
    // These follow the shared fields and exist in Groups alone, so a family node in
    // TreeGroupsTable has no lock field.
    table.fields.insert(table.fields.end(), {
                                                {"WinWord", dao::dbMemo},
                                                {"LockTheGroup", dao::dbInteger},
                                                {"FreeOne", dao::dbText, 10},
                                                {"FreeTwo", dao::dbText, 10},
                                            });
    return table;
}

// AuxGroupIndex holds the MasterGroupIndex of the owning group, and the index puts it before
// ArticleOrder, so the rows of one group sort together in their own order.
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
    // InsertGroupRow names this column only when told priceBook, so that flag has to match the
    // layout the base was created with: true on an ordinary base makes the INSERT fail.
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

// One composition row; texts are trimmed and cut to their fields.
void InsertGroupRow(const dao::Database& base, long groupIndex, int order, const NewGroupRow& row, bool priceBook)
{
    // These limits repeat the field sizes given in ArticlesInGroupTable; a field resized there
    // needs its limit changed here.
    constexpr int DescriptionSize = 255;
    constexpr int ReferenceSize = 50;
    constexpr int KeySize = 20;
    constexpr int FileSize = 40;
    // The values follow the column order of the INSERT below. Carriage returns are removed before
    // the description is cut, so the limit applies to the text that is stored. ArticlePath is a
    // byte field: a directory of 300 is stored as 255, and -1 as 0. The flags are cut but not
    // trimmed, which keeps blanks at their start in place.
    QVariantList values = {order,
                           startup::RemoveCarriageReturns(row.description.trimmed()).left(DescriptionSize),
                           row.reference.trimmed().left(ReferenceSize),
                           row.family.trimmed().left(KeySize),
                           row.supplier.trimmed().left(KeySize),
                           row.userField.trimmed().left(KeySize),
                           row.quantity,
                           std::clamp(row.directory, 0, 255),
                           row.file.trimmed().left(FileSize),
                           row.flags.left(KeySize),
                           qlonglong(groupIndex)};
    QString sql = QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                                 "ArticleFamilly, ArticleSupplier, ArticleUserField, ArticleQuantity, ArticlePath, "
                                 "ArticleDatabase, ArticleFutureUse, AuxGroupIndex%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?%2)");
    // The extra column and its placeholder both come last, so the quantity can simply be appended.
    // The other branch still has to replace %1 and %2 with nothing, or the markers would stay in
    // the SQL.
    if (priceBook) {
        sql = sql.arg(QStringLiteral(", ZizaZuvoQuantity"), QStringLiteral(", ?"));
        values.append(row.priceBookQuantity);
    } else
        sql = sql.arg(QString(), QString());
    base.Execute(sql, values);
}

} // namespace

bool ReplaceGroupRows(dao::Workspace& workspace, const dao::Database& base, long groupIndex,
                      const std::vector<NewGroupRow>& rows, bool priceBook)
{
    workspace.BeginTrans();
    // The old rows are deleted inside the transaction, so a failed insert brings them back at
    // rollback. An empty list is accepted and leaves the group without rows.
    const int error = dao::ErrorNumberOf([&] {
        base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {qlonglong(groupIndex)});
        int order = 0;
        for (const NewGroupRow& row : rows)
            InsertGroupRow(base, groupIndex, ++order, row, priceBook);
    });
    // The commit is tried only after error-free writes. A failed write and a failed commit both
    // fall through to the rollback, whose own error is ignored because the result is false
    // already.
    if (error == 0 && dao::ErrorNumberOf([&] { workspace.CommitTrans(); }) == 0)
        return true;
    dao::ErrorNumberOf([&] { workspace.Rollback(); });
    return false;
}

TableSpec TreeGroupsTableSpec()
{
    return GroupTreeFields(QStringLiteral("TreeGroupsTable"));
}

void BuildGroupDatabase(const dao::Database& database, bool priceBook)
{
    AppendTable(database, GroupsTable());
    AppendTable(database, TreeGroupsTableSpec());
    AppendTable(database, ArticlesInGroupTable(priceBook));
    if (priceBook)
        AppendTable(database, GroupZizaZuvoTable());
}

bool CreateGroupDatabase(const QString& folder, const QString& fileName, bool useJet3, bool priceBook)
{
    return CreateDatabaseOrShowError(folder + fileName, useJet3, 4121, [priceBook](const dao::Database& database) {
        BuildGroupDatabase(database, priceBook);
    });
}

std::optional<long> WriteGroup(const dao::Database& base, const NewGroupRecord& group,
                               const std::vector<NewGroupRow>& rows, std::optional<long> replaced)
{
    using startup::Text;
    constexpr int NameSize = 250;
    constexpr int ReferenceSize = 20;
    // The transaction runs on startup's workspace, so base has to be open in that workspace for
    // the rollback to undo its writes.
    dao::Workspace& workspace = startup::G().TheWorkspace;
    std::optional<long> key;
    workspace.BeginTrans();
    const int error = dao::ErrorNumberOf([&] {
        // Family nodes and groups share one range of keys; a replaced group's key is not given again.
        dao::Recordset highest = base.OpenRecordset(
            QStringLiteral("SELECT MAX(k) FROM (SELECT MAX(MasterGroupIndex) AS k FROM Groups UNION ALL "
                           "SELECT MAX(MasterGroupIndex) FROM TreeGroupsTable)"),
            dao::dbOpenSnapshot);
        // With a highest key of 12 in Groups and 15 in TreeGroupsTable the new key is 16. MAX
        // skips the null of an empty table, so the result is null only when both are empty, and
        // the first key is then 1. The value is read before the deletion below: replacing group 16
        // while it is the highest gives 17.
        const long next = highest(0).Value().isNull() ? 1 : long(highest(0).Value().toLongLong()) + 1;
        highest.Close();
        if (replaced) {
            base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {qlonglong(*replaced)});
            base.Execute(QStringLiteral("DELETE FROM Groups WHERE MasterGroupIndex = ?"), {qlonglong(*replaced)});
        }
        const QString name = startup::RemoveCarriageReturns(group.name.trimmed()).left(NameSize);
        const QString reference = group.reference.trimmed().left(ReferenceSize);
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, "
                                    "GroupSellingPrice) VALUES (?, ?, ?, ?, ?)"),
                     {name.isEmpty() ? Text(5040) : name, qlonglong(next), reference.isEmpty() ? Text(5041) : reference,
                      group.unit.trimmed(), group.sellingPrice});
        // An older base without the lock field takes the group unlocked.
        if (group.locked)
            dao::ErrorNumberOf([&] {
                base.Execute(QStringLiteral("UPDATE Groups SET LockTheGroup = -1 WHERE MasterGroupIndex = ?"),
                             {qlonglong(next)});
            });
        int order = 0;
        for (const NewGroupRow& row : rows)
            InsertGroupRow(base, next, ++order, row, false);
        key = next;
    });
    if (error != 0) {
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
        return std::nullopt;
    }
    if (dao::ErrorNumberOf([&] { workspace.CommitTrans(); }) != 0) {
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
        return std::nullopt;
    }
    return key;
}

bool CheckGroupDatabase(const QString& path)
{
    using startup::Text;
    const ui::MousePointer kept = ui::CurrentMousePointer();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // Errors are collected instead of stopping at the first: the table is tried even when the base
    // did not open, and the tests below search the whole list.
    std::vector<int> errors;
    const auto note = [&errors](int error) {
        if (error != 0)
            errors.push_back(error);
    };
    dao::Database database;
    dao::Recordset groups;
    note(dao::ErrorNumberOf([&] { database = startup::G().TheWorkspace.OpenDatabase(path, false, true); }));
    note(dao::ErrorNumberOf([&] { groups = database.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable); }));
    // Closing errors are not noted, so closing something that never opened cannot change the
    // verdict.
    dao::ErrorNumberOf([&] { groups.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    ui::SetMousePointer(kept);

    // The order of the tests picks the message when several errors were noted: with 3050 and 3045
    // both in the list, the box for 3045 is shown.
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
    // Any other number refuses the base too, except 3051: a list that is empty or holds only 3051
    // passes.
    if (std::any_of(errors.begin(), errors.end(), [](int error) { return error != 3051; })) {
        ui::MsgBox(Text(4183), ui::vbExclamation, Text(2939));
        return false;
    }
    return true;
}

} // namespace database
