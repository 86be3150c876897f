/*
 * Reads and changes the tables of a group base: the groups, their composition rows and the
 * families. Lookups that may fail run through ErrorNumberOf, so a table or field absent from an
 * older base becomes a plain yes or no. Changes that span several statements run inside
 * InTransaction on the workspace that opened the base. Older bases are upgraded in two ways:
 * widening two fields in place after a backup, or copying the rows into a newly built file that
 * then swaps names with the old one.
 */
#include "groups/GroupBase.h"

#include "database/GroupDatabase.h"
#include "database/Transaction.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace groups {

namespace {

// Tree order also sorts by reference. The result goes straight into SQL text, where a column name
// cannot be a bound parameter, so it must stay one of these fixed names.
QString KeyField(int order)
{
    return order == NameOrder ? QStringLiteral("GroupName") : QStringLiteral("GroupReference");
}

bool HasField(const dao::Database& base, const QString& table, const QString& field)
{
    // Looking up a missing table or field raises an error, so number 0 means that both exist.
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
    // Older bases have no LockTheGroup field, and naming it would fail the whole query. It is
    // therefore added as a sixth column only when present.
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
        // Column 5 exists only when the lock field was selected, so the test on lockField must
        // come first.
        g.locked = lockField && rows.Value(5).toInt() != 0;
        groups.push_back(std::move(g));
    }
    return groups;
}

bool HasDoubleQuote(const GroupRecord& group)
{
    return group.name.contains(QLatin1Char('"')) || group.reference.contains(QLatin1Char('"')) ||
           group.unit.contains(QLatin1Char('"'));
}

void ReplaceDoubleQuotes(const dao::Database& base)
{
    for (const QString& field :
         {QStringLiteral("GroupName"), QStringLiteral("GroupReference"), QStringLiteral("GroupUnit")}) {
        // The group numbers are collected before the first update, so the rows found by the query
        // do not change while they are being read.
        std::vector<int> quoted;
        dao::RowReader rows =
            base.ReadRows(QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE INSTR(%1, '\"') > 0").arg(field));
        while (rows.Next())
            quoted.push_back(rows.Value(0).toInt());
        // Each update is guarded separately: one that fails leaves that value alone and the loop
        // goes on to the next group.
        for (const int index : quoted)
            dao::ErrorNumberOf([&] {
                // Inside the SQL text, four apostrophes are a literal holding one apostrophe.
                base.Execute(QStringLiteral("UPDATE Groups SET %1 = REPLACE(%1, '\"', '''') WHERE MasterGroupIndex = ?")
                                 .arg(field),
                             {index});
            });
    }
}

void GroupKeys::append(QByteArrayView utf8)
{
    utf8_.append(utf8.data(), std::size_t(utf8.size()));
    // Only the end is kept, since a key starts where the one before it ends.
    ends_.push_back(utf8_.size());
}

QString GroupKeys::at(int index) const
{
    // With the keys "ab" and "cde", ends_ holds 2 and 5, so key 1 starts at 2 and is 3 bytes long.
    // An index outside the list makes ends_.at throw.
    const std::size_t start = index == 0 ? 0 : ends_.at(std::size_t(index - 1));
    return QString::fromUtf8(utf8_.data() + start, qsizetype(ends_.at(std::size_t(index)) - start));
}

GroupKeys MatchingGroupKeys(const dao::Database& base, int order, const QString& pattern)
{
    const QString field = KeyField(order);
    // arg() replaces each %1, so the field filtered, selected and sorted on is the same one. The
    // pattern is bound as a parameter and needs no quoting.
    dao::RowReader rows =
        base.ReadRows(QStringLiteral("SELECT %1 FROM Groups WHERE JETLIKE(%1, ?) ORDER BY %1").arg(field), {pattern});
    GroupKeys keys;
    while (rows.Next())
        keys.append(rows.Utf8(0));
    return keys;
}

bool HasFamiliesTable(const dao::Database& base)
{
    return dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("TreeGroupsTable")]; }) == 0;
}

int NextGroupIndex(const dao::Database& base)
{
    // An aggregate query returns a row even for an empty table, where MAX is null; the count is
    // what reveals that case.
    dao::RowReader rows = base.ReadRows(QStringLiteral("SELECT COUNT(*), MAX(MasterGroupIndex) FROM Groups"));
    if (!rows.Next() || rows.Value(0).toLongLong() == 0)
        return FirstGroupIndex;
    // A largest number of 1500 gives 1501. A largest of 12 gives 13, which is raised to 1000.
    return std::max(rows.Value(1).toInt() + 1, LowestGroupIndex);
}

int AddGroup(dao::Workspace& workspace, const dao::Database& base, const QString& name, int sourceIndex)
{
    int index = 0;
    InTransaction(workspace, [&] {
        // The number is taken inside the transaction that also inserts the group.
        index = NextGroupIndex(base);
        // Composition rows left under this number without a group would otherwise show up in the
        // new group.
        base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {index});
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, "
                                    "GroupSellingPrice) VALUES (?, ?, '', '', 0)"),
                     {name, index});
        // Leaves only the lambda: a group without a source is complete at this point.
        if (sourceIndex == 0)
            return;
        // The source's calculation is copied along with its rows, so that a duplicated calculation
        // group stays one.
        base.Execute(QStringLiteral("UPDATE Groups SET XtendedCalc = (SELECT XtendedCalc FROM Groups WHERE "
                                    "MasterGroupIndex = ? LIMIT 1) WHERE MasterGroupIndex = ?"),
                     {sourceIndex, index});
        QStringList columns;
        QStringList values;
        // The columns are listed from the table itself, so fields that only some bases have, such
        // as ZizaZuvoQuantity, are copied too.
        const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            const QString field = fields[i].Name();
            columns << QuotedName(field);
            // The group number is the one column not copied: a parameter takes its place. It
            // stands in the select list, ahead of the WHERE clause, so the new number is bound
            // first and the source second.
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
    // Both deletions belong together: composition rows without their group could be met again when
    // a number is reused.
    InTransaction(workspace, [&] {
        base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {index});
        base.Execute(QStringLiteral("DELETE FROM Groups WHERE MasterGroupIndex = ?"), {index});
    });
}

std::vector<Family> ReadFamilies(const dao::Database& base)
{
    std::vector<Family> families;
    // A base without the table reads as having no families, which callers can tell apart with
    // HasFamiliesTable.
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
        // The table must exist here; an older base needs AddFamiliesTable first. The deletion and
        // the insertions share a transaction, so a failing insertion does not cost the former
        // families.
        base.Execute(QStringLiteral("DELETE FROM TreeGroupsTable"));
        // Families have no composition, so each one gets -1 as its number, an empty unit and a
        // zero price.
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
    // QFile::copy refuses to overwrite, so an earlier backup has to go first. No widening starts
    // unless the new copy succeeded.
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
        // Closed before the error travels on, so that the file is not left open to the caller.
        base.Close();
        throw;
    }
    base.Close();
}

namespace {

using database::FieldNames;

bool HasTable(const dao::Database& base, const QString& table)
{
    return dao::ErrorNumberOf([&] { base.TableDefs()[table]; }) == 0;
}

// Copies each row of `select` read from `from` into `table` of `to`: the value of column
// `positions[i]` into the field of position i of the new table, then the `fixed` values.
void CopyRows(const dao::Database& from, const QString& select, const dao::Database& to, const QString& table,
              const std::vector<int>& positions, const std::vector<std::pair<QString, QVariant>>& fixed = {})
{
    // The positions refer to the source's columns, while the names come from the target in its own
    // order. There must not be more positions than target fields.
    const QStringList names = FieldNames(to, table);
    QStringList columns;
    for (std::size_t i = 0; i < positions.size(); ++i)
        columns << QuotedName(names[qsizetype(i)]);
    for (const auto& [name, value] : fixed)
        columns << QuotedName(name);
    // Two positions and one fixed value give three columns and three question marks. The values
    // below must be added in the same order, positions first.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QLatin1Char(',')),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    dao::RowReader rows = from.ReadRows(select);
    while (rows.Next()) {
        QVariantList values;
        for (const int position : positions)
            values << rows.Value(position);
        for (const auto& [name, value] : fixed)
            values << value;
        to.Execute(insert, values);
    }
}

std::vector<int> FirstPositions(int count)
{
    // A negative count is treated as zero and yields no positions.
    std::vector<int> positions(std::size_t(std::max(count, 0)));
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

// The groups of the old layout: the fields it has, the others set as it lacked them.
void CopyGroups(const dao::Database& from, const dao::Database& to, GroupsLayout layout)
{
    using startup::Text;
    const QString select = QStringLiteral("SELECT * FROM Groups ORDER BY 1");
    const QString table = QStringLiteral("Groups");
    switch (layout) {
    case GroupsLayout::NoReferenceIndex:
        // This layout gives only its first two fields. Each reference gets the standard text 5041,
        // which InsertSubGroupRows later treats as no reference.
        CopyRows(from, select, to, table, FirstPositions(2), {{QStringLiteral("GroupReference"), Text(5041)}});
        return;
    case GroupsLayout::NoUnit:
        // Three fields are copied, and the unit, price and lock get starting values because the
        // old base had none.
        CopyRows(from, select, to, table, FirstPositions(3),
                 {{QStringLiteral("GroupUnit"), Text(2409)},
                  {QStringLiteral("GroupSellingPrice"), 0},
                  {QStringLiteral("LockTheGroup"), 0}});
        return;
    // The first five fields are copied; those after them are not named in the insertion.
    case GroupsLayout::NoCalculation: CopyRows(from, select, to, table, FirstPositions(5)); return;
    case GroupsLayout::Current: return;
    }
}

// Swaps the names of two files of one folder through `temporary`; false, the names as they
// were, when a rename failed.
bool SwapFiles(const QString& first, const QString& second, const QString& temporary)
{
    const auto move = [](const QString& from, const QString& to) {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    // A leftover temporary file could make the first rename fail on platforms where rename does
    // not replace an existing file.
    QFile::remove(temporary);
    if (!move(first, temporary))
        return false;
    // Each failure undoes the renames already made, in reverse order. Here only the first file has
    // moved, so it alone goes back.
    if (!move(second, first)) {
        move(temporary, first);
        return false;
    }
    // At this point the second file bears the first name and the first file the temporary one, so
    // both must be moved back.
    if (!move(temporary, second)) {
        move(first, second);
        move(temporary, first);
        return false;
    }
    return true;
}

} // namespace

GroupsLayout GroupsLayoutOf(const dao::Database& base)
{
    const int fields = int(FieldNames(base, QStringLiteral("Groups")).size());
    // The index is tested before the field count, so a base without it is reported as
    // NoReferenceIndex however many fields it has.
    if (dao::ErrorNumberOf([&] {
            base.TableDefs()[QStringLiteral("Groups")].Indexes()[QStringLiteral("IndexOnGroupReference")];
        }) != 0)
        return GroupsLayout::NoReferenceIndex;
    if (fields < 5)
        return GroupsLayout::NoUnit;
    if (fields < 6)
        return GroupsLayout::NoCalculation;
    return GroupsLayout::Current;
}

void RebuildGroupsLayout(const QString& path, const QString& rebuiltPath, GroupsLayout layout)
{
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("GroupRebuild"));
    // Held exclusively: nobody writes the old base while it is copied, nor holds it when it is renamed.
    dao::Database old = workspace.OpenDatabase(path, true, true);
    dao::Database rebuilt;
    try {
        // The layout is determined again under the exclusive hold, because the caller's finding
        // may be out of date. A mismatch, or a base already current, is refused before any file is
        // made.
        if (GroupsLayoutOf(old) != layout || layout == GroupsLayout::Current)
            dao::Fail(3219);
        rebuilt = database::CreateDatabaseFile(rebuiltPath);
        // The price-book quantity column is built only if the old composition has it.
        database::BuildGroupDatabase(rebuilt, FieldNames(old, QStringLiteral("ArticlesInGroup"))
                                                  .contains(QStringLiteral("ZizaZuvoQuantity"), Qt::CaseInsensitive));
        rebuilt.Close();
        // Reopened through the same workspace as the old base, because the transaction below runs
        // on that workspace.
        rebuilt = workspace.OpenDatabase(rebuiltPath, true, false);
        // The other tables' rows field by field by position, as far as both tables go.
        const auto copyTable = [&](const QString& table, const QString& order) {
            // With 10 fields in one table and 12 in the other, the first 10 are copied. This
            // depends on both tables listing their common fields in the same order.
            const int fields = int(std::min(FieldNames(old, table).size(), FieldNames(rebuilt, table).size()));
            CopyRows(old, QStringLiteral("SELECT * FROM %1%2").arg(table, order), rebuilt, table,
                     FirstPositions(fields));
        };
        InTransaction(workspace, [&] {
            CopyGroups(old, rebuilt, layout);
            copyTable(QStringLiteral("ArticlesInGroup"), QStringLiteral(" ORDER BY AuxGroupIndex, ArticleOrder"));
            // The families and the price-book settings, when the old base has them.
            for (const QString& table : {QStringLiteral("TreeGroupsTable"), QStringLiteral("ZizaZuvo")})
                if (HasTable(old, table) && HasTable(rebuilt, table))
                    copyTable(table, QString());
        });
    } catch (...) {
        // The rebuilt base may not have been opened yet, or may be closed already; an error from
        // closing it must not replace the one being reported.
        dao::ErrorNumberOf([&] { rebuilt.Close(); });
        old.Close();
        QFile::remove(rebuiltPath);
        throw;
    }
    // Both handles must be released before the files can be renamed.
    rebuilt.Close();
    old.Close();
    // The temporary name lies in the base's own folder, so that the old base is only renamed, not
    // moved elsewhere.
    const QString temporary = QFileInfo(path).absolutePath() + QStringLiteral("/TempGRP.TMP");
    if (!SwapFiles(path, rebuiltPath, temporary)) {
        // SwapFiles has put the names back, so the file removed here is the rebuilt one, not the
        // user's base.
        QFile::remove(rebuiltPath);
        dao::Fail(3051, {path});
    }
}

} // namespace groups
