#include "groups/GroupFamilies.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"

#include <algorithm>
#include <vector>

namespace groups {

namespace {

struct TreeRow {
    QString reference;
    QString name;
    bool family = false;
};

// The rows of one table in reference order. The references and row ids come
// from the reference index alone; the names from one walk of the table, put in
// place by row id (a seek into the table per row costs several times more).
std::vector<TreeRow> RowsByReference(const dao::Database& base, const QString& table)
{
    std::vector<qint64> ids;
    std::vector<TreeRow> stored;
    dao::RowReader walk =
        base.ReadRows(QStringLiteral("SELECT rowid, GroupName, MasterGroupIndex FROM %1 ORDER BY rowid").arg(table));
    while (walk.Next()) {
        const QVariant index = walk.Value(2);
        ids.push_back(walk.Value(0).toLongLong());
        stored.push_back({QString(), walk.Text(1), index.isNull() || index.toInt() <= 0});
    }
    std::vector<TreeRow> rows;
    rows.reserve(stored.size());
    dao::RowReader ordered =
        base.ReadRows(QStringLiteral("SELECT GroupReference, rowid FROM %1 ORDER BY GroupReference").arg(table));
    while (ordered.Next()) {
        const auto id = std::lower_bound(ids.begin(), ids.end(), ordered.Value(1).toLongLong());
        TreeRow& row = stored[std::size_t(id - ids.begin())];
        rows.push_back({ordered.Text(0), std::move(row.name), row.family});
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

namespace {

NodeKeys RequestKeysOfNode(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    if (!upper.startsWith(QLatin1Char('[')) || upper.indexOf(QLatin1Char(']'), 1) < 0)
        return {upper, upper};
    return SplitNodeText(upper);
}

} // namespace

TreeRequestMatch MatchTreeRequest(const std::vector<articles::FamilyNode>& nodes, const QString& name,
                                  const QString& reference)
{
    const QString wantedName = name.trimmed().toUpper();
    const QString wantedReference = reference.trimmed().toUpper();
    if (nodes.empty() || (wantedName.isEmpty() && wantedReference.isEmpty()))
        return {};
    std::vector<NodeKeys> keys;
    keys.reserve(nodes.size());
    for (const articles::FamilyNode& node : nodes)
        keys.push_back(RequestKeysOfNode(node.text));
    const int count = int(keys.size());
    const auto sameName = [&](int i) {
        return nodes[std::size_t(i)].leaf && dao::CompareText(keys[std::size_t(i)].name, wantedName) == 0;
    };
    // By reference: a group of that reference is found, the first node sorting after it taken.
    const auto byReference = [&]() -> TreeRequestMatch {
        for (int i = 0; i < count; ++i) {
            const int c = dao::CompareText(keys[std::size_t(i)].reference, wantedReference);
            if (c > 0 || (c == 0 && nodes[std::size_t(i)].leaf))
                return {i, c == 0};
        }
        return {};
    };
    const auto firstKey = std::find_if(nodes.begin(), nodes.end(),
                                       [](const articles::FamilyNode& n) { return n.key == QLatin1String("A00001"); });
    TreeRequestMatch taken{firstKey == nodes.end() ? 0 : int(firstKey - nodes.begin()), false};
    if (!wantedReference.isEmpty()) {
        if (dao::CompareText(wantedReference, keys.front().reference) >= 0)
            if (const TreeRequestMatch match = byReference(); match.node >= 0)
                taken = match;
    } else if (dao::CompareText(wantedName, keys.front().name) >= 0) {
        for (int i = 0; i < count; ++i)
            if (sameName(i))
                return {i, true};
    }
    if (taken.found)
        return taken;
    if (!wantedName.isEmpty())
        for (int i = 0; i < count; ++i)
            if (sameName(i))
                return {i, true};
    if (!wantedReference.isEmpty())
        if (const TreeRequestMatch match = byReference(); match.node >= 0)
            return match;
    return taken;
}

} // namespace groups
