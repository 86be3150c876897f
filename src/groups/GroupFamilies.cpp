#include "groups/GroupFamilies.h"

#include "platform/dao/Dao.h"

namespace groups {

articles::FamiliesTree BuildGroupFamiliesTree(const dao::Database& base)
{
    articles::FamiliesTree tree;
    articles::FamilyNodePlacer placer(tree);
    dao::RowReader rows = base.ReadRows(
        QStringLiteral("SELECT GroupName, MasterGroupIndex, GroupReference FROM Groups UNION SELECT GroupName, "
                       "MasterGroupIndex, GroupReference FROM TreeGroupsTable ORDER BY GroupReference"));
    while (rows.Next()) {
        const QVariant index = rows.Value(1);
        const bool family = index.isNull() || index.toInt() <= 0;
        placer.add(rows.Value(2).toString(), rows.Value(0).toString(), !family);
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
