/*
 * Records which formulas read which cells and ranges, so that a change can be traced to the
 * formulas it affects. Single cells go to CellDependents: a hash table per sheet leads from a
 * cell's key to a circular chain of links, and all chains live in two parallel arrays with a
 * shared free list. Ranges go to RangeDependents, filed under each block of rows they span at a
 * level chosen from the range, or in one list when they are too tall for the levels.
 */
#include "platform/sheet/Dependents.h"

#include "platform/sheet/Prefetch.h"

#include <algorithm>
#include <bit>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace sheet {

void AdviseHugePages(void* block, size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    // Rounded inward to whole 2 MiB pages, so that memory outside the block is not advised: 6 MiB
    // starting at 3 MiB gives 4 to 8 MiB. A block that covers no whole page is left alone.
    const std::uintptr_t begin = (std::uintptr_t(block) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

namespace {

// The slots of a table grown to hold this many cells: half of them free.
size_t GrownSlots(size_t cells)
{
    return std::bit_ceil(std::max<size_t>(16, cells * 2));
}

} // namespace

void CellDependents::clear()
{
    tables_.clear();
    tables_.shrink_to_fit();
    // Element 0 of both arrays is a placeholder, which lets link 0 mean "none" in slots and in the
    // free list.
    formulas_.assign(1, nullptr);
    next_.assign(1, 0);
    compact();
    freeLinks_ = 0;
}

void CellDependents::reserve(size_t links)
{
    formulas_.reserve(formulas_.size() + links);
    next_.reserve(next_.size() + links);
}

void CellDependents::reserveCells(std::uint32_t sheetUid, size_t links)
{
    // cells are mostly read by more than one formula: room for half as many cells as links at the
    // table's highest load (it grows when they are more)
    Table& t = tableFor(sheetUid);
    // 1000 links into an empty table: 500 cells * 10 / 7 = 714, rounded up to 1024 slots.
    const size_t slots = std::bit_ceil(std::max<size_t>(16, (t.used + links / 2) * 10 / 7));
    if (slots > t.slots.size())
        t.rehash(slots);
}

void CellDependents::fit()
{
    for (Table& t : tables_) {
        const size_t slots = GrownSlots(t.used);
        if (slots < t.slots.size())
            t.rehash(slots);
    }
}

CellDependents::Table& CellDependents::tableFor(std::uint32_t sheetUid)
{
    if (Table* t = tableOf(sheetUid))
        return *t;
    Table& t = tables_.emplace_back();
    t.sheetUid = sheetUid;
    return t;
}

// The cells of a row are keyed by their column in the low bits: four columns of a row hash
// together and take slots side by side, so that the references of a formula, most often to
// its own row, fall in one or two cache lines. Wider groups would overlap the groups of
// other rows and lengthen the runs searched.
size_t CellDependents::Table::home(std::uint64_t key) const
{
    return (size_t(((key >> 2) * 0x9E3779B97F4A7C15ull) >> shift) + size_t(key & 3)) & (slots.size() - 1);
}

// Gives the slot of the key, or the free slot where it belongs. The search ends because add()
// keeps some slots free, and it may stop at the first free one because remove() leaves the key of
// an emptied cell in place, so no run is broken.
size_t CellDependents::Table::find(std::uint64_t key) const
{
    const size_t mask = slots.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask)
        if (const std::uint64_t k = slots[i].key(); k == key || k == 0)
            return i;
}

void CellDependents::prefetchRow(std::uint32_t sheetUid, int row, int col1, int col2) const
{
    const Table* t = tableOf(sheetUid);
    if (!t || t->slots.empty())
        return;
    constexpr int kMostColumns = 16; // a long row has most of its references elsewhere
    // Columns 6 to 30 stop at 21 and step 4, 8, 12, 16, 20; the first step prefetches column 6
    // itself, not 4.
    for (int col = col1 & ~3; col <= std::min(col2, col1 + kMostColumns - 1); col += 4) // four columns hash together
        Prefetch(&t->slots[t->home(CellKey(sheetUid, row, std::max(col, col1)))]);
}

// The capacity must be a power of two, as home() and find() mask with it. Chains stay where they
// are: only the slots pointing at them move.
void CellDependents::Table::rehash(size_t capacity)
{
    decltype(slots) old;
    old.swap(slots);
    slots.assign(capacity, Slot{});
    // Leaves as many top bits of the hash as the table needs: 1024 slots give a shift of 54, so 10
    // bits.
    shift = 64 - std::countr_zero(capacity);
    used = 0;
    for (const Slot& s : old)
        if (s.tail != 0) { // cells left without formulas are dropped
            slots[find(s.key())] = s;
            ++used;
        }
}

void CellDependents::add(std::uint64_t key, FormulaCell* formula)
{
    Table& t = tableFor(KeySheet(key));
    // At most 70% full: 16 slots hold 11 cells, and the twelfth grows them to 32. This comes
    // before the slot is looked up, since a rehash moves slots; it also gives a new table its
    // first ones.
    if ((t.used + 1) * 10 > t.slots.size() * 7)
        t.rehash(GrownSlots(t.used + 1));
    Slot& slot = t.slots[t.find(key)];
    if (slot.key() == 0) {
        slot.setKey(key);
        ++t.used;
    }
    // a formula's references are linked one after the other: one naming the cell again adds nothing
    if (slot.tail != 0 && formulas_[slot.tail] == formula)
        return;
    std::uint32_t link = freeLinks_;
    if (link != 0) {
        freeLinks_ = next_[link];
        formulas_[link] = formula;
    } else {
        link = std::uint32_t(next_.size());
        formulas_.push_back(formula);
        next_.push_back(0);
    }
    if (slot.tail == 0) {
        next_[link] = link;
    } else {
        // The slot keeps the last link, whose next is the first, so appending needs no walk: with
        // tail 5 leading to 3, new link 8 leads to 3, 5 leads to 8, and 8 becomes the tail.
        next_[link] = next_[slot.tail];
        next_[slot.tail] = link;
    }
    slot.tail = link;
}

void CellDependents::remove(std::uint64_t key, FormulaCell* formula)
{
    Table* t = tableOf(KeySheet(key));
    if (!t || t->slots.empty())
        return;
    Slot& slot = t->slots[t->find(key)];
    if (slot.tail == 0)
        return;
    const std::uint32_t last = slot.tail;
    // Starting behind the first link means starting at the last, as the chain is a circle. The end
    // is tested against the saved `last` because slot.tail may change on the way, and `next` is
    // read before the link joins the free list, which overwrites it.
    std::uint32_t prev = last;
    for (std::uint32_t i = next_[last], done = 0; !done;) {
        done = i == last;
        const std::uint32_t next = next_[i];
        if (formulas_[i] == formula) {
            if (i == prev) {
                slot.tail = 0; // its only link
            } else {
                next_[prev] = next;
                if (slot.tail == i)
                    slot.tail = prev;
            }
            formulas_[i] = nullptr;
            next_[i] = freeLinks_;
            freeLinks_ = i;
        } else {
            prev = i;
        }
        i = next;
    }
}

// Hands back a whole chain, so the slot that held it must no longer use it. The tail must not be
// 0: freeing the placeholder would set freeLinks_ to 0 and lose the free list.
void CellDependents::freeChain(std::uint32_t tail)
{
    for (std::uint32_t i = next_[tail];;) {
        const std::uint32_t next = next_[i];
        formulas_[i] = nullptr;
        next_[i] = freeLinks_;
        freeLinks_ = i;
        if (i == tail)
            break;
        i = next;
    }
}

void RangeDependents::clear()
{
    blocks_.clear();
    filed_.fill(0);
    tall_.clear();
    columns_.clear();
}

void RangeDependents::add(std::uint32_t sheetUid, const Range& range, FormulaCell* formula)
{
    auto sheet =
        std::find_if(columns_.begin(), columns_.end(), [&](const SheetColumns& s) { return s.sheetUid == sheetUid; });
    if (sheet == columns_.end())
        sheet = columns_.insert(columns_.end(), {sheetUid, {}});
    // These bits are only ever added until clear(): remove() leaves them, so a set column may have
    // no range left.
    for (int col = std::max(range.col1, 0); col <= std::min(range.col2, MaxCols); ++col)
        sheet->cols.set(size_t(col));
    const Entry e{sheetUid, range, formula};
    const int level = LevelOf(range);
    if (level == kLevels) {
        tall_.push_back(e);
        return;
    }
    for (std::uint64_t key = BlockKey(sheetUid, level, range.row1); key <= BlockKey(sheetUid, level, range.row2);
         ++key) {
        auto& v = blocks_[key];
        // filed_ counts the blocks in use at each level, so it rises with a block's first entry
        // and falls when its last one goes.
        if (v.empty())
            ++filed_[size_t(level)];
        v.push_back(e);
    }
}

void RangeDependents::remove(std::uint32_t sheetUid, const Range& range, FormulaCell* formula)
{
    const auto ofFormula = [&](const Entry& e) { return e.formula == formula; };
    const int level = LevelOf(range);
    if (level == kLevels) {
        tall_.erase(std::remove_if(tall_.begin(), tall_.end(), ofFormula), tall_.end());
        return;
    }
    for (std::uint64_t key = BlockKey(sheetUid, level, range.row1); key <= BlockKey(sheetUid, level, range.row2);
         ++key) {
        const auto it = blocks_.find(key);
        if (it == blocks_.end())
            continue;
        auto& v = it->second;
        v.erase(std::remove_if(v.begin(), v.end(), ofFormula), v.end());
        if (v.empty()) {
            blocks_.erase(it);
            --filed_[size_t(level)];
        }
    }
}

// `move` changes a range and tells whether it did. It is called several times for the same entry,
// at first on copies, so it must give the same answer each time.
void RangeDependents::remap(std::uint32_t sheetUid, const std::function<bool(Range&)>& move)
{
    const auto moves = [&](const Entry& e) {
        Range r = e.range;
        return e.sheetUid == sheetUid && move(r);
    };
    const auto tallMoved = std::stable_partition(tall_.begin(), tall_.end(), [&](const Entry& e) { return !moves(e); });
    std::vector<Entry> moved(tallMoved, tall_.end());
    tall_.erase(tallMoved, tall_.end());
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (KeySheet(it->first) != sheetUid) {
            ++it;
            continue;
        }
        auto& v = it->second;
        const int level = KeyLevel(it->first);
        for (const Entry& e : v)
            if (BlockKey(sheetUid, level, e.range.row1) == it->first && moves(e))
                moved.push_back(e); // once, from its first block
        v.erase(std::remove_if(v.begin(), v.end(), moves), v.end());
        if (!v.empty()) {
            ++it;
            continue;
        }
        --filed_[size_t(level)];
        it = blocks_.erase(it);
    }
    // Filed again only after the walk: add() may insert into blocks_, and a range already moved
    // could otherwise be met and moved twice. Its level and blocks are worked out afresh.
    for (Entry& e : moved) {
        move(e.range);
        add(e.sheetUid, e.range, e.formula);
    }
}

} // namespace sheet
