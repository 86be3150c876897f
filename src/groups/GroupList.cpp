/*
 * Keeps a group list in memory as rows in one order, by name or by reference, and finds where a
 * text or a request lands in it. setGroups fills the rows and sets the order that the searches and
 * the filter rely on, so the order passed must be the one the groups are really sorted in. Marks
 * are a second state on the same rows: a non-empty quantity makes a row marked, and the number
 * given by mark tells when that happened.
 */
#include "groups/GroupList.h"

#include "platform/dao/Collation.h"

#include <algorithm>

namespace groups {

namespace {

bool SameText(const QString& a, const QString& b)
{
    return dao::SameText(a.trimmed(), b.trimmed());
}

// The key of a row in the list's order: the name or the reference, trimmed.
QStringView KeyOf(const GroupRow& row, int order)
{
    return QStringView(order == NameOrder ? row.group.name : row.group.reference).trimmed();
}

} // namespace

// Each row starts unmarked and visible, so earlier marks and any filtering are lost.
// nextMarkNumber_ is not reset and goes on growing across fillings.
void GroupList::setGroups(const std::vector<GroupRecord>& groups, int order)
{
    rows_.clear();
    rows_.reserve(groups.size());
    for (const GroupRecord& g : groups)
        rows_.push_back({g, QString(), 0, false, {}});
    order_ = order;
    quantityTypingRow_ = -1;
}

int GroupList::find(const QString& name, const QString& reference) const
{
    for (int i = 0; i < count(); ++i)
        if (SameText(rows_[std::size_t(i)].group.name, name) &&
            SameText(rows_[std::size_t(i)].group.reference, reference))
            return i;
    return -1;
}

GroupList::RequestMatch GroupList::matchRequest(const QString& name, const QString& reference) const
{
    const bool byReference = !reference.trimmed().isEmpty();
    if (!byReference && name.trimmed().isEmpty())
        return {};
    // A wanted key sorted past stops the search when the list is in that key's order.
    const int stopOrder = byReference ? ReferenceOrder : NameOrder;
    for (int i = 0; i < count(); ++i) {
        const GroupRecord& g = rows_[std::size_t(i)].group;
        if (byReference ? SameText(g.reference, reference) && (name.trimmed().isEmpty() || SameText(g.name, name))
                        : SameText(g.name, name))
            return {i, true};
        const QString& key = byReference ? g.reference : g.name;
        // In reference order with rows A1 and A3, a request for A2 ends at A3, not exact. In the
        // other order a greater key says nothing about the rows still to come, so the walk goes
        // on.
        if (order_ == stopOrder && dao::CompareText(key.trimmed(), (byReference ? reference : name).trimmed()) > 0)
            return {i, false};
    }
    // Reached when no row stopped the walk above: the list is in the other order, or no key sorts
    // past the wanted one. The name is left out now, so the reference under another name still
    // counts as exact.
    if (byReference)
        for (int i = 0; i < count(); ++i)
            if (SameText(rows_[std::size_t(i)].group.reference, reference))
                return {i, true};
    return {};
}

int GroupList::findIndex(int groupIndex) const
{
    for (int i = 0; i < count(); ++i)
        if (rows_[std::size_t(i)].group.index == groupIndex)
            return i;
    return -1;
}

int GroupList::searchRow(const QString& text) const
{
    if (rows_.empty())
        return -1;
    const QString wanted = text.trimmed();
    int found = 0;
    if (!wanted.isEmpty()) {
        const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const GroupRow& r) {
            return dao::CompareText(KeyOf(r, order_), wanted) >= 0;
        });
        found = at == rows_.end() ? count() - 1 : int(at - rows_.begin());
    }
    // A hidden landing row gives way to the nearest visible one below, then above: landing on row
    // 2 with rows 2 to 4 of 0 to 4 hidden gives row 1. With all rows hidden, the hidden landing
    // row itself is returned.
    for (int i = found; i < count(); ++i)
        if (!rows_[std::size_t(i)].hidden)
            return i;
    for (int i = found; i >= 0; --i)
        if (!rows_[std::size_t(i)].hidden)
            return i;
    return found;
}

int GroupList::filter(const GroupKeys& keys)
{
    // Both are in the list's order: one walk hides what lies between matches,
    // each key turned into text once, when the walk reaches it.
    const auto keyAt = [&keys](int index) { return index < keys.count() ? keys.at(index).trimmed() : QString(); };
    int next = 0;
    QString wanted = keyAt(next);
    for (GroupRow& r : rows_) {
        const QStringView k = KeyOf(r, order_);
        int order = 1;
        // Keys sorting before this row can match no later row and are passed over. With rows A, B,
        // D and keys B, C, D: A is hidden, B shown, then at D the key C is dropped and D matches.
        while (next < keys.count() && (order = dao::CompareText(wanted, k)) < 0)
            wanted = keyAt(++next);
        r.hidden = next == keys.count() || order != 0;
        // A key is used up by the row it shows, so two rows of equal key both stay visible only if
        // the key comes twice.
        if (!r.hidden)
            wanted = keyAt(++next);
    }
    return keys.count();
}

void GroupList::clearFilter()
{
    for (GroupRow& r : rows_)
        r.hidden = false;
}

int GroupList::firstVisibleRow() const
{
    for (int i = 0; i < count(); ++i)
        if (!rows_[std::size_t(i)].hidden)
            return i;
    return -1;
}

// A row already marked keeps its number, so further digits do not change its place in the marking
// order, yet the counter moves on. The first digit gives a row 1000, the second leaves it there,
// and the next row marked gets 1002.
void GroupList::mark(int index)
{
    GroupRow& r = rows_.at(std::size_t(index));
    if (r.markNumber < FirstMarkNumber)
        r.markNumber = nextMarkNumber_;
    ++nextMarkNumber_;
}

void GroupList::toggleMark(int index)
{
    GroupRow& r = rows_.at(std::size_t(index));
    if (!r.quantity.isEmpty()) {
        r.quantity.clear();
        r.parameters.clear();
        r.markNumber = 0;
        return;
    }
    r.quantity = QStringLiteral("1");
    r.markNumber = 0;
    mark(index);
}

void GroupList::typeQuantity(int index, QChar key, const QString& decimalSeparator)
{
    GroupRow& r = rows_.at(std::size_t(index));
    if (r.quantity.size() >= QuantityWidth)
        return;
    const bool sameRow = quantityTypingRow_ == index;
    // A lone 0 is replaced rather than extended: 0 then 5 gives 5, while 1 then 5 gives 15.
    if (key.isDigit())
        r.quantity = sameRow && r.quantity != QLatin1String("0") ? r.quantity + key : QString(key);
    else if (!sameRow)
        r.quantity = decimalSeparator;
    else if (!r.quantity.contains(decimalSeparator))
        r.quantity += decimalSeparator;
    quantityTypingRow_ = index;
    mark(index);
}

void GroupList::markImported(int index, const QString& quantity, const QStringList& parameters)
{
    GroupRow& r = rows_.at(std::size_t(index));
    r.quantity = quantity;
    r.parameters = parameters;
    mark(index);
}

void GroupList::clearQuantity(int index)
{
    GroupRow& r = rows_.at(std::size_t(index));
    r.quantity.clear();
    r.parameters.clear();
    r.markNumber = 0;
}

void GroupList::setQuantity(int index, const QString& quantity)
{
    rows_.at(std::size_t(index)).quantity = quantity;
}

void GroupList::backspaceQuantity(int index)
{
    GroupRow& r = rows_.at(std::size_t(index));
    if (r.quantity.isEmpty())
        return;
    r.quantity.chop(1);
    if (r.quantity.isEmpty())
        r.markNumber = 0;
    else
        mark(index);
}

void GroupList::clearMarks()
{
    for (GroupRow& r : rows_) {
        r.quantity.clear();
        r.parameters.clear();
        r.markNumber = 0;
    }
    quantityTypingRow_ = -1;
}

int GroupList::markedCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const GroupRow& r) { return !r.quantity.isEmpty(); }));
}

std::vector<int> GroupList::markedRowsLatestFirst() const
{
    std::vector<int> marked;
    for (int i = 0; i < count(); ++i)
        if (!rows_[std::size_t(i)].quantity.isEmpty())
            marked.push_back(i);
    // The counter in mark grows on every call, so no two rows get the same number from it.
    std::sort(marked.begin(), marked.end(), [&](int a, int b) { return row(a).markNumber > row(b).markNumber; });
    return marked;
}

} // namespace groups
