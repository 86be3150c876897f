/*
 * Turns a sorted list of family codes into a tree, where a code lies under the nearest preceding
 * code that it begins with. The two builders read a clone of their recordset in index order and
 * pass each record to FamilyNodePlacer, which keeps the chain of open ancestors. That order is
 * essential, since a node can only be placed under one added before it.
 */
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
    // The number is padded to five digits but not cut: 7 gives "A00007", 123456 gives "A123456".
    const int length = int(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    const int width = std::max(5, length);
    QString key(1 + width, Qt::Uninitialized);
    QChar* out = key.data();
    *out++ = QLatin1Char('A');
    out = std::fill_n(out, width - length, QLatin1Char('0'));
    for (int i = 0; i < length; ++i)
        *out++ = QLatin1Char(digits[i]);
    return key;
}

// "[code] Label", the label in proper case.
QString NodeText(QStringView code, QStringView label)
{
    // The three extra characters are the brackets and the space. The text starts uninitialized, so
    // WriteProperCase has to write exactly as many characters as the label has.
    QString text(code.size() + label.size() + 3, Qt::Uninitialized);
    QChar* out = text.data();
    *out++ = QLatin1Char('[');
    out = std::copy(code.begin(), code.end(), out);
    *out++ = QLatin1Char(']');
    *out++ = QLatin1Char(' ');
    startup::WriteProperCase(label, out);
    return text;
}

// Compared as written first: codes under their family mostly begin with it in the same case.
bool BeginsWith(const QString& code, const QString& start)
{
    return code.startsWith(start) || code.startsWith(start, Qt::CaseInsensitive);
}

} // namespace

// Drops ancestors from the end of the chain until one begins the new code; that one is the parent,
// or -1 if none is left. For A, AB, ABC, AD, the last drops ABC and AB and lies under A. Leaves
// never join the chain, so nothing is placed under them.
void FamilyNodePlacer::add(const QString& code, const QString& label, bool leaf)
{
    const QString trimmed = code.trimmed();
    while (!ancestors_.empty() && !BeginsWith(trimmed, ancestors_.back().second))
        ancestors_.pop_back();
    FamilyNode node;
    node.key = NodeKey(int(tree_.nodes.size()) + 1);
    node.text = NodeText(trimmed, label);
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
            // Works on a clone so that the caller's recordset keeps its current record and index.
            records = treeRecordset.Clone();
            records.setIndex(QStringLiteral("TreeIndex"));
            records.MoveFirst();
        }) != 0)
        return tree;
    const auto atEnd = [&] {
        // Starts as true, so that a failing EOF_ ends the loop instead of repeating it.
        bool end = true;
        dao::ErrorNumberOf([&] { end = records.EOF_(); });
        return end;
    };
    while (!atEnd()) {
        const QString code = FamilyFieldText(records, QStringLiteral("FamilyValue"));
        // The marker record is not a family: it carries the number of the tree field and gets no
        // node.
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
        // The seek may stop on a later maker's record; sameMaker then rejects it and the tree
        // stays empty.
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
    // A first pass counts the maker's records that have a libfamr. Above the limit, the second
    // pass skips those without a libfamp, which keeps a large maker's tree short.
    int labelled = 0;
    dao::ErrorNumberOf([&] {
        for (; sameMaker(); records.MoveNext())
            if (!FamilyFieldText(records, QStringLiteral("libfamr")).isEmpty())
                ++labelled;
    });
    const bool limited = labelled > DiscountFamiliesShownInFull;
    dao::ErrorNumberOf([&] {
        // The count has moved past this maker's records, so the second pass has to seek its first
        // one again.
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
