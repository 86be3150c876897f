#include "groups/GroupBase.h"

#include "database/GroupDatabase.h"
#include "database/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace groups {

namespace {

QString KeyField(int order)
{
    return order == NameOrder ? QStringLiteral("GroupName") : QStringLiteral("GroupReference");
}

bool HasField(const dao::Database& base, const QString& table, const QString& field)
{
    return dao::ErrorNumberOf([&] { base.TableDefs()[table].Fields()[field]; }) == 0;
}

using database::InTransaction;

QString QuotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

dao::Database OpenGroupBase(dao::Workspace& workspace, const QString& path, bool forWrite)
{
    return workspace.OpenDatabase(path, forWrite, !forWrite);
}

std::vector<GroupRecord> ReadGroups(const dao::Database& base, int order, int limit)
{
    const bool lockField = HasField(base, QStringLiteral("Groups"), QStringLiteral("LockTheGroup"));
    dao::RowReader rows = base.ReadRows(
        QStringLiteral("SELECT GroupName, GroupReference, GroupUnit, GroupSellingPrice, MasterGroupIndex%1 FROM Groups "
                       "ORDER BY %2 LIMIT ?")
            .arg(lockField ? QStringLiteral(", LockTheGroup") : QString(), KeyField(order)),
        {limit});
    std::vector<GroupRecord> groups;
    while (rows.Next()) {
        GroupRecord g;
        g.name = rows.Value(0).toString();
        g.reference = rows.Value(1).toString();
        g.unit = rows.Value(2).toString();
        g.price = rows.Value(3).toDouble();
        g.index = rows.Value(4).toInt();
        g.locked = lockField && rows.Value(5).toInt() != 0;
        groups.push_back(std::move(g));
    }
    return groups;
}

std::vector<QString> MatchingGroupKeys(const dao::Database& base, int order, const QString& pattern)
{
    const QString field = KeyField(order);
    dao::RowReader rows =
        base.ReadRows(QStringLiteral("SELECT %1 FROM Groups WHERE JETLIKE(%1, ?) ORDER BY %1").arg(field), {pattern});
    std::vector<QString> keys;
    while (rows.Next())
        keys.push_back(rows.Value(0).toString());
    return keys;
}

bool HasFamiliesTable(const dao::Database& base)
{
    return dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("TreeGroupsTable")]; }) == 0;
}

int NextGroupIndex(const dao::Database& base)
{
    dao::RowReader rows = base.ReadRows(QStringLiteral("SELECT COUNT(*), MAX(MasterGroupIndex) FROM Groups"));
    if (!rows.Next() || rows.Value(0).toLongLong() == 0)
        return FirstGroupIndex;
    return std::max(rows.Value(1).toInt() + 1, LowestGroupIndex);
}

int AddGroup(dao::Workspace& workspace, const dao::Database& base, const QString& name, int sourceIndex)
{
    int index = 0;
    InTransaction(workspace, [&] {
        index = NextGroupIndex(base);
        base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {index});
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, "
                                    "GroupSellingPrice) VALUES (?, ?, '', '', 0)"),
                     {name, index});
        if (sourceIndex == 0)
            return;
        base.Execute(QStringLiteral("UPDATE Groups SET XtendedCalc = (SELECT XtendedCalc FROM Groups WHERE "
                                    "MasterGroupIndex = ? LIMIT 1) WHERE MasterGroupIndex = ?"),
                     {sourceIndex, index});
        QStringList columns;
        QStringList values;
        const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            const QString field = fields[i].Name();
            columns << QuotedName(field);
            values << (field.compare(QLatin1String("AuxGroupIndex"), Qt::CaseInsensitive) == 0 ? QStringLiteral("?")
                                                                                               : QuotedName(field));
        }
        base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (%1) SELECT %2 FROM ArticlesInGroup WHERE "
                                    "AuxGroupIndex = ? ORDER BY ArticleOrder")
                         .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                     {index, sourceIndex});
    });
    return index;
}

void DeleteGroup(dao::Workspace& workspace, const dao::Database& base, int index)
{
    InTransaction(workspace, [&] {
        base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {index});
        base.Execute(QStringLiteral("DELETE FROM Groups WHERE MasterGroupIndex = ?"), {index});
    });
}

std::vector<Family> ReadFamilies(const dao::Database& base)
{
    std::vector<Family> families;
    if (!HasFamiliesTable(base))
        return families;
    dao::RowReader rows =
        base.ReadRows(QStringLiteral("SELECT GroupReference, GroupName FROM TreeGroupsTable ORDER BY GroupReference"));
    while (rows.Next())
        families.push_back({rows.Value(0).toString(), rows.Value(1).toString()});
    return families;
}

void SaveFamilies(dao::Workspace& workspace, const dao::Database& base, const std::vector<Family>& families)
{
    InTransaction(workspace, [&] {
        base.Execute(QStringLiteral("DELETE FROM TreeGroupsTable"));
        for (const Family& f : families)
            base.Execute(QStringLiteral("INSERT INTO TreeGroupsTable (GroupName, MasterGroupIndex, GroupReference, "
                                        "GroupUnit, GroupSellingPrice) VALUES (?, -1, ?, '', 0)"),
                         {f.name.trimmed(), f.code.trimmed()});
    });
}

void AddFamiliesTable(const dao::Database& base)
{
    database::AppendTable(base, database::TreeGroupsTableSpec());
}

int CompositionDescriptionSize(const dao::Database& base)
{
    int size = 0;
    dao::ErrorNumberOf([&] {
        size =
            base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields()[QStringLiteral("ArticleDescription")].Size();
    });
    return size;
}

void WidenComposition(const QString& path, const QString& backupPath)
{
    QFile::remove(backupPath);
    if (!QFile::copy(path, backupPath))
        dao::Fail(3044, {backupPath});
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("GroupWidening"));
    dao::Database base = workspace.OpenDatabase(path, true, false);
    try {
        InTransaction(workspace, [&] {
            const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields();
            fields[QStringLiteral("ArticleDescription")].setSize(255);
            fields[QStringLiteral("ArticleReference")].setSize(50);
        });
    } catch (...) {
        base.Close();
        throw;
    }
    base.Close();
}

} // namespace groups
