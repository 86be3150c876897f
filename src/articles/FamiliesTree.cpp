#include "articles/FamiliesTree.h"

#include "database/ArticleSideTables.h"
#include "startup/GeneralUtilities.h"

#include <algorithm>
#include <charconv>

namespace articles {

namespace {

QString FamilyFieldText(const dao::Recordset& records, const QString& field)
{
    QString text;
    dao::ErrorNumberOf([&] { text = records.Fields(field).Value().toString(); });
    return text;
}

// "A00001": "A" and the node's number in at least five digits.
QString NodeKey(int number)
{
    char digits[16];
    const int length = int(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    QString key(1 + std::max(5, length), QLatin1Char('0'));
    QChar* const out = key.data();
    out[0] = QLatin1Char('A');
    for (int i = 0; i < length; ++i)
        out[key.size() - length + i] = QLatin1Char(digits[i]);
    return key;
}

} // namespace

void FamilyNodePlacer::add(const QString& code, const QString& label, bool leaf)
{
    const QString trimmed = code.trimmed();
    while (!ancestors_.empty() && !trimmed.startsWith(ancestors_.back().second, Qt::CaseInsensitive))
        ancestors_.pop_back();
    FamilyNode node;
    node.key = NodeKey(int(tree_.nodes.size()) + 1);
    node.text.reserve(trimmed.size() + label.size() + 3);
    node.text += QLatin1Char('[');
    node.text += trimmed;
    node.text += QLatin1String("] ");
    startup::AppendProperCase(node.text, label);
    node.parent = ancestors_.empty() ? -1 : ancestors_.back().first;
    node.leaf = leaf;
    if (!leaf)
        ancestors_.emplace_back(int(tree_.nodes.size()), trimmed);
    tree_.nodes.push_back(std::move(node));
}

FamiliesTree BuildTreeFromTable(const dao::Recordset& treeRecordset)
{
    FamiliesTree tree;
    FamilyNodePlacer placer(tree);
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] {
            records = treeRecordset.Clone();
            records.setIndex(QStringLiteral("TreeIndex"));
            records.MoveFirst();
        }) != 0)
        return tree;
    const auto atEnd = [&] {
        bool end = true;
        dao::ErrorNumberOf([&] { end = records.EOF_(); });
        return end;
    };
    while (!atEnd()) {
        const QString code = FamilyFieldText(records, QStringLiteral("FamilyValue"));
        if (code == database::TreeFieldMarker)
            dao::ErrorNumberOf([&] { tree.treeField = records.Fields(QStringLiteral("MarkerField")).Value().toInt(); });
        else
            placer.add(code, FamilyFieldText(records, QStringLiteral("FamilyText")));
        if (dao::ErrorNumberOf([&] { records.MoveNext(); }) != 0)
            break;
    }
    dao::ErrorNumberOf([&] { records.Close(); });
    return tree;
}

FamiliesTree BuildTreeFromDiscounts(const dao::Recordset& discountRecordset, const QString& codeFab)
{
    FamiliesTree tree;
    FamilyNodePlacer placer(tree);
    dao::Recordset records;
    const QString maker = codeFab.toUpper();
    const auto seekMaker = [&] {
        records.Seek(u">=", {codeFab, QString()});
        return !records.NoMatch();
    };
    const auto sameMaker = [&] {
        return !records.EOF_() && FamilyFieldText(records, QStringLiteral("code_fab")).toUpper() == maker;
    };
    bool found = false;
    if (dao::ErrorNumberOf([&] {
            records = discountRecordset.Clone();
            records.setIndex(QStringLiteral("MainIndex"));
            found = seekMaker();
        }) != 0 ||
        !found)
        return tree;
    int labelled = 0;
    dao::ErrorNumberOf([&] {
        for (; sameMaker(); records.MoveNext())
            if (!FamilyFieldText(records, QStringLiteral("libfamr")).isEmpty())
                ++labelled;
    });
    const bool limited = labelled > DiscountFamiliesShownInFull;
    dao::ErrorNumberOf([&] {
        seekMaker();
        for (; sameMaker(); records.MoveNext()) {
            const QString second = FamilyFieldText(records, QStringLiteral("libfamp"));
            if (limited && second.isEmpty())
                continue;
            placer.add(FamilyFieldText(records, QStringLiteral("fampr")),
                       second.isEmpty() ? FamilyFieldText(records, QStringLiteral("libfamr")) : second);
        }
    });
    dao::ErrorNumberOf([&] { records.Close(); });
    return tree;
}

} // namespace articles
