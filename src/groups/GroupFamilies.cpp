#include "groups/GroupFamilies.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"

#include <vector>

namespace groups {

namespace {

struct TreeRow {
    QString reference;
    QString name;
    bool family = false;
};

// The rows of one table in reference order, read along its index.
std::vector<TreeRow> RowsByReference(const dao::Database& base, const QString& table)
{
    std::vector<TreeRow> rows;
    dao::RowReader reader = base.ReadRows(
        QStringLiteral("SELECT GroupReference, GroupName, MasterGroupIndex FROM %1 ORDER BY GroupReference")
            .arg(table));
    while (reader.Next()) {
        const QVariant index = reader.Value(2);
        rows.push_back({reader.Value(0).toString(), reader.Value(1).toString(), index.isNull() || index.toInt() <= 0});
    }
    return rows;
}

} // namespace

articles::FamiliesTree BuildGroupFamiliesTree(const dao::Database& base)
{
    articles::FamiliesTree tree;
    articles::FamilyNodePlacer placer(tree);
    const std::vector<TreeRow> families = RowsByReference(base, QStringLiteral("TreeGroupsTable"));
    const std::vector<TreeRow> groups = RowsByReference(base, QStringLiteral("Groups"));
    tree.nodes.reserve(families.size() + groups.size());
    // Both in reference order: merged, a family before a group of the same reference.
    std::size_t f = 0, g = 0;
    while (f < families.size() || g < groups.size()) {
        const bool takeFamily =
            g == groups.size() ||
            (f < families.size() && dao::CompareText(families[f].reference, groups[g].reference) <= 0);
        const TreeRow& row = takeFamily ? families[f++] : groups[g++];
        placer.add(row.reference, row.name, !row.family);
    }
    return tree;
}

NodeKeys SplitNodeText(const QString& text)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'), 1);
    if (!text.startsWith(QLatin1Char('[')) || close < 0)
        return {QString(), text.trimmed()};
    return {text.mid(1, close - 1).trimmed(), text.mid(close + 1).trimmed()};
}

} // namespace groups
