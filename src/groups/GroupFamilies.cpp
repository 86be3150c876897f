#include "groups/GroupFamilies.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"

#include <algorithm>
#include <vector>

namespace groups {

namespace {

// `into` takes a UTF-8 text, in the room it has when the text is plain ASCII.
void AssignUtf8(QString& into, QByteArrayView bytes)
{
    if (into.size() != bytes.size())
        into.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(into.data());
    char high = 0;
    for (const char c : bytes) {
        high |= c;
        *out++ = char16_t(static_cast<unsigned char>(c));
    }
    if (high & 0x80)
        into = QString::fromUtf8(bytes);
}

// One table's rows in reference order. The references and row ids come from
// the reference index alone; the names from one walk of the table, put in
// place by row id (a seek into the table per row costs several times more) and
// kept as UTF-8 until their node is made. The names are thus read out of order:
// those of the rows some way on are asked for ahead.
class ReferenceWalk {
public:
    ReferenceWalk(const dao::Database& base, const QString& table)
    {
        dao::RowReader walk = base.ReadRows(
            QStringLiteral("SELECT rowid, GroupName, MasterGroupIndex FROM %1 ORDER BY rowid").arg(table));
        while (walk.Next()) {
            ids_.push_back(walk.Integer(0));
            nameEnds_.push_back(names_.append(walk.Utf8(1)).size());
            families_.push_back(walk.Integer(2) <= 0);
        }
        // Row ids without a gap are their own places.
        const bool dense = ids_.empty() || ids_.back() - ids_.front() + 1 == qint64(ids_.size());
        dao::RowReader ordered =
            base.ReadRows(QStringLiteral("SELECT GroupReference, rowid FROM %1 ORDER BY GroupReference").arg(table));
        while (ordered.Next()) {
            const qint64 id = ordered.Integer(1);
            const std::size_t place = dense
                                          ? std::size_t(id - ids_.front())
                                          : std::size_t(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
            // a row another user added between the two walks has no name here: it is passed over
            if (place < ids_.size() && ids_[place] == id) {
                places_.push_back(place);
                referenceEnds_.push_back(references_.append(ordered.Utf8(0)).size());
            }
        }
        show(0);
    }

    std::size_t size() const { return ids_.size(); }
    bool atEnd() const { return at_ >= places_.size(); }
    const QString& reference() const { return reference_; }
    // The name in a string reused from row to row.
    const QString& name()
    {
        const std::size_t place = places_[at_];
        const qsizetype start = place == 0 ? 0 : nameEnds_[place - 1];
        AssignUtf8(name_, QByteArrayView(names_).sliced(start, nameEnds_[place] - start));
        return name_;
    }
    bool family() const { return families_[places_[at_]] != 0; }
    void next() { show(at_ + 1); }

private:
    static constexpr std::size_t kEndsAhead = 16;
    static constexpr std::size_t kNamesAhead = 8; // their ends in the cache by then

    void show(std::size_t at)
    {
        at_ = at;
        if (atEnd())
            return;
        if (at + kEndsAhead < places_.size())
            __builtin_prefetch(&nameEnds_[std::max<std::size_t>(places_[at + kEndsAhead], 1) - 1]);
        if (at + kNamesAhead < places_.size()) {
            const std::size_t place = places_[at + kNamesAhead];
            __builtin_prefetch(names_.constData() + (place == 0 ? 0 : nameEnds_[place - 1]));
        }
        const qsizetype start = at == 0 ? 0 : referenceEnds_[at - 1];
        AssignUtf8(reference_, QByteArrayView(references_).sliced(start, referenceEnds_[at] - start));
    }

    std::vector<qint64> ids_; // ascending
    QByteArray names_;        // one after another
    std::vector<qsizetype> nameEnds_;
    std::vector<char> families_;
    // in reference order: each row's place among the above, and its reference
    std::vector<std::size_t> places_;
    QByteArray references_;
    std::vector<qsizetype> referenceEnds_;
    std::size_t at_ = 0;
    QString reference_;
    QString name_;
};

} // namespace

articles::FamiliesTree BuildGroupFamiliesTree(const dao::Database& base)
{
    articles::FamiliesTree tree;
    articles::FamilyNodePlacer placer(tree);
    ReferenceWalk families(base, QStringLiteral("TreeGroupsTable"));
    ReferenceWalk groups(base, QStringLiteral("Groups"));
    tree.nodes.reserve(families.size() + groups.size());
    // Both in reference order: merged, a family before a group of the same reference.
    while (!families.atEnd() || !groups.atEnd()) {
        const bool takeFamily =
            groups.atEnd() || (!families.atEnd() && dao::CompareText(families.reference(), groups.reference()) <= 0);
        ReferenceWalk& row = takeFamily ? families : groups;
        placer.add(row.reference(), row.name(), !row.family());
        row.next();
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
