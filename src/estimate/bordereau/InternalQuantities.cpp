// Internal quantities, option quantities, option subtrees and link bookkeeping.
#include "estimate/bordereau/PriceSteps.h"

#include <algorithm>

namespace bordereau {

namespace {

bool IsByTotal(const TaskPrice& t)
{
    return t.ByTotal.value_or(false);
}

// The key of a task cut before its first "00" pair.
QString KeyPrefix(const QString& key)
{
    // Keys are read in pairs from the start: "01020000" gives "0102", and "10010000" gives "1001"
    // because the zeros inside it straddle two pairs. A key without a "00" pair is returned whole.
    for (int i = 0; i + 1 < key.size(); i += 2)
        if (key.mid(i, 2) == QLatin1String("00"))
            return key.left(i);
    return key;
}

// Per link number 0..MaxLinkNumber: members and the sum of their internal quantities.
struct LinkTally {
    std::vector<bool> seen = std::vector<bool>(std::size_t(MaxLinkNumber) + 1);
    std::vector<int> members = std::vector<int>(std::size_t(MaxLinkNumber) + 1);
    std::vector<double> sums = std::vector<double>(std::size_t(MaxLinkNumber) + 1);
    std::vector<QString> masters = std::vector<QString>(std::size_t(MaxLinkNumber) + 1);
    // Numbers outside the tables are tested with this before any indexing; tasks carrying them are
    // left as they are.
    static bool inTable(qint64 n) { return n >= 0 && n <= MaxLinkNumber; }
};

bool HasLinkedMark(const TaskPrice& t)
{
    return t.BordText[1] && t.BordText[1]->compare(QLatin1String("LINKED"), Qt::CaseInsensitive) == 0;
}

// Pools the quantities of linked tasks on one master in two passes: the first names the masters
// and adds up the members, the second hands out the sums. Returns the tasks that became master
// although they named another task.
std::vector<const TaskPrice*> KeepLinks(const std::vector<TaskPrice*>& order)
{
    std::vector<const TaskPrice*> renamed;
    LinkTally tally;
    for (TaskPrice* t : order) {
        // Links join leaves only, so a task that has gained sub-tasks loses its mark.
        if (t->hasSubTasks) {
            if (HasLinkedMark(*t))
                RemoveLink(*t);
            continue;
        }
        const std::optional<qint64> n = LinkNumberOf(*t);
        if (!CarriesLinkMark(*t) || !n || !LinkTally::inTable(*n))
            continue;
        const std::size_t i = std::size_t(*n);
        // The first task of a link is its master, and every other member names it,
        // so that a link never has two masters.
        if (!tally.seen[i]) {
            tally.seen[i] = true;
            tally.masters[i] = t->Index;
            // Must run before the name is overwritten below, or the difference would no longer
            // show.
            if (t->BordText[0]->compare(t->Index, Qt::CaseInsensitive) != 0)
                renamed.push_back(t);
        }
        if (*t->BordText[0] != tally.masters[i]) {
            t->BordText[0] = tally.masters[i];
            t->changed = true;
        }
        // Link number 0 gets a common master name, but its quantities are not pooled. From 1 up
        // each member drops to 0 and the master receives the sum: 2, 3 and 5 become 10, 0 and 0.
        if (*n >= 1) {
            tally.sums[i] += t->InternalQuantity.value_or(0);
            ++tally.members[i];
            t->InternalQuantity = 0;
            t->changed = true;
        }
    }
    // A separate pass, because the sum and the member count are complete only after the whole
    // estimate has been read.
    for (TaskPrice* t : order) {
        const std::optional<qint64> n = LinkNumberOf(*t);
        if (!CarriesLinkMark(*t) || !n || *n < 1 || !LinkTally::inTable(*n))
            continue;
        const std::size_t i = std::size_t(*n);
        const bool master = t->BordText[0]->compare(t->Index, Qt::CaseInsensitive) == 0;
        if (tally.members[i] == 1)
            RemoveLink(*t);
        else if (master && tally.members[i] > 1)
            t->InternalQuantity = tally.sums[i];
        t->changed = true;
    }
    return renamed;
}

// Turns each parent marked 1 or 3 into an option with quantity 0 and marks its whole branch 3. The
// root, at index 0, is never examined.
void MarkOptionSubtrees(const std::vector<TaskPrice*>& order)
{
    for (std::size_t i = 1; i < order.size();) {
        TaskPrice& t = *order[i++];
        const int option = t.IsAnOption.value_or(0);
        if (t.PosOnScreen >= 20000 || (option != 1 && option != 3) || !t.hasSubTasks)
            continue;
        t.IsAnOption = 1;
        t.Quantity = 0;
        t.changed = true;
        const QString prefix = KeyPrefix(t.Index);
        // Descendants share the key prefix and follow their parent in screen order. The index
        // moves past them, so a parent inside the branch is not handled again and keeps its 3.
        for (; i < order.size() && order[i]->Index.startsWith(prefix); ++i) {
            order[i]->IsAnOption = 3;
            order[i]->changed = true;
        }
    }
}

} // namespace

// Multiplies quantities down the tree to give each task its internal quantity, then treats option
// branches and links. The returned pointers point into `tasks`, so they hold only while that
// vector is not resized.
std::vector<const TaskPrice*> ComputeInternalQuantities(std::vector<TaskPrice>& tasks,
                                                        const InternalQuantityRequest& request)
{
    const std::vector<TaskPrice*> order = InScreenOrder(tasks);
    if (order.empty())
        return {};
    // When this bit of EnvirWord is set, the BordValue fields and the links are left untouched.
    const bool freeFields = (request.EnvirWord & 0x800) == 0;
    const bool options = request.optionQuantities && freeFields;
    TaskPrice& root = *order.front();
    if (!root.hasSubTasks) {
        root.InternalQuantity = root.Quantity;
        if (freeFields) {
            root.BordValue[1] = root.Quantity;
            if (options)
                root.BordValue[4] = 1;
        }
        root.IsAnOption = 0;
        root.changed = true;
    } else {
        // One entry per depth holds the latest parent seen there. In screen order a parent
        // precedes its children, so the entries above a task's depth belong to its own ancestors.
        std::array<double, MaxTaskDepth + 1> quantities{};
        std::array<double, MaxTaskDepth + 1> optionFactors{};
        quantities[1] = root.Quantity.value_or(1);
        optionFactors[1] = 1;
        for (TaskPrice* t : order) {
            const int d = std::clamp(t->depth, 1, MaxTaskDepth);
            const double q = t->Quantity.value_or(1);
            if (t->hasSubTasks) {
                quantities[std::size_t(d)] = q;
                const int option = t->IsAnOption.value_or(0);
                // Only parents whose option mark is neither 0 nor 1 pass their quantity on to the
                // option quantity; the others count as 1.
                if (options)
                    optionFactors[std::size_t(d)] = (option != 0 && option != 1) ? q : 1;
            }
            double iq = 1, oq = 1;
            for (int a = 1; a < d; ++a) {
                iq *= quantities[std::size_t(a)];
                oq *= optionFactors[std::size_t(a)];
            }
            // Under parents of 2 and 3, a quantity of 4 gives 24. A task by total ignores its own
            // figure and gets 6, except that a quantity of 0 still gives 0.
            if (!IsByTotal(*t))
                iq *= q;
            else if (q == 0)
                iq = 0;
            t->InternalQuantity = iq;
            if (freeFields)
                t->BordValue[1] = iq;
            if (options) {
                if (!IsByTotal(*t) && !t->isOption())
                    oq *= q;
                else if (IsByTotal(*t) && q == 0)
                    oq = 0;
                t->BordValue[4] = oq;
            }
            t->changed = true;
        }
        // Runs after the loop, so the zero it puts on option parents does not reach the internal
        // quantities just computed.
        if (request.markOptionSubtrees)
            MarkOptionSubtrees(order);
    }
    // Links come last because they redistribute the finished internal quantities.
    return freeFields ? KeepLinks(order) : std::vector<const TaskPrice*>{};
}

} // namespace bordereau
