// Indexes of the calculation engine: the formulas that refer to each cell, and the
// formulas that refer to larger ranges, found from a changed cell without a scan of them all.
#pragma once

#include "platform/sheet/References.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sheet {

struct FormulaCell;

// Asks that the whole huge pages (2 MB) inside a large block be mapped as such: a table of
// many megabytes, written at once when a workbook is loaded, then takes a page fault per
// huge page instead of one per 4 KB. Does nothing where the system has no such advice.
void AdviseHugePages(void* block, size_t bytes);

// The allocator of the indexes' large tables: the standard one, with that advice.
template <class T> struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(size_t n)
    {
        T* block = std::allocator<T>().allocate(n);
        AdviseHugePages(block, n * sizeof(T));
        return block;
    }
    void deallocate(T* block, size_t n) { std::allocator<T>().deallocate(block, n); }
    template <class U> bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// The key of a cell in CellDependents: its sheet, row and column.
constexpr std::uint64_t CellKey(std::uint32_t sheetUid, int row, int col)
{
    return (std::uint64_t(sheetUid) << 32) | (std::uint64_t(row) << 9) | std::uint64_t(col);
}
constexpr std::uint32_t KeySheet(std::uint64_t key)
{
    return std::uint32_t(key >> 32);
}
constexpr int KeyRow(std::uint64_t key)
{
    return int((key >> 9) & 0x7FFFFF);
}
constexpr int KeyCol(std::uint64_t key)
{
    return int(key & 0x1FF);
}

// Formulas by the cell they refer to (a 64-bit cell key, never 0): an open-addressing
// table of cells for each sheet, each cell holding the last link of a circular chain of links
// (the first follows the last) held in one pool, in the order added; a formula is linked once
// to a cell.
class CellDependents {
public:
    void clear();
    bool empty() const
    {
        return std::all_of(tables_.begin(), tables_.end(), [](const Table& t) { return t.used == 0; });
    }
    // Room for this many more links.
    void reserve(size_t links);
    // Slots in the sheet's table for the cells this many more links are likely to link.
    void reserveCells(std::uint32_t sheetUid, size_t links);
    // Each sheet's table cut to the size it grows to for the cells it holds, once they are all
    // linked (the room reserved from the links is mostly more): a row edit walks the whole table.
    void fit();
    void add(std::uint64_t key, FormulaCell* formula);
    // Asks for the slots where the cells of a row from col1 to col2 are sought to be brought
    // into the cache: a walk linking row after row waits less on the table.
    void prefetchRow(std::uint32_t sheetUid, int row, int col1, int col2) const;
    void remove(std::uint64_t key, FormulaCell* formula); // every link of the formula to the cell
    // Files each cell of the sheet under the key newKey(key) gives, of the same sheet, its links as
    // they are (cells moved by a row or column edit); a key of 0 drops the cell and its links. No
    // two cells may be given one key. The sheet's table is walked from a free slot: the cells given
    // another key are taken out and filed again at the end, and a cell that follows a slot so
    // emptied in its run goes back where a search for it now ends.
    template <class F> void rekey(std::uint32_t sheetUid, F&& newKey)
    {
        Table* t = tableOf(sheetUid);
        if (!t || t->used == 0)
            return;
        Slot* const slots = t->slots.data(); // the table is not resized meanwhile
        const size_t size = t->slots.size();
        size_t start = 0;
        while (slots[start].key() != 0)
            ++start;
        std::vector<Slot> moved;
        bool emptied = false; // a slot of the current run was emptied
        for (size_t n = 1, i = start; n < size; ++n) {
            if (++i == size)
                i = 0;
            if (slots[i].key() == 0) {
                emptied = false;
                continue;
            }
            Slot s = slots[i];
            const std::uint64_t key = newKey(s.key());
            const bool stays = key == s.key() && s.tail != 0;
            if (stays && !emptied)
                continue;
            slots[i] = Slot{};
            if (stays) {
                slots[t->find(key)] = s;
                continue;
            }
            emptied = true;
            --t->used;
            if (s.tail == 0) // cells left without formulas are dropped
                continue;
            if (key == 0) {
                freeChain(s.tail);
                continue;
            }
            s.setKey(key);
            moved.push_back(s);
        }
        for (const Slot& s : moved)
            slots[t->find(s.key())] = s;
        t->used += moved.size();
    }
    // Gives back the pool's spare room.
    void compact()
    {
        formulas_.shrink_to_fit();
        next_.shrink_to_fit();
    }

    template <class F> void forEach(std::uint64_t key, F&& fn) const
    {
        const Table* t = tableOf(KeySheet(key));
        if (!t || t->slots.empty())
            return;
        const std::uint32_t last = t->slots[t->find(key)].tail;
        if (last == 0)
            return;
        for (std::uint32_t i = next_[last];; i = next_[i]) {
            fn(formulas_[i]);
            if (i == last)
                break;
        }
    }

private:
    struct Slot { // 12 bytes: the key in two halves
        std::uint32_t keyLow = 0;
        std::uint32_t keyHigh = 0;
        std::uint32_t tail = 0; // the last link; 0: no formula

        std::uint64_t key() const { return (std::uint64_t(keyHigh) << 32) | keyLow; } // 0: free
        void setKey(std::uint64_t key)
        {
            keyLow = std::uint32_t(key);
            keyHigh = std::uint32_t(key >> 32);
        }
    };
    // The cells of one sheet: a row edit re-keys only those of its sheet.
    struct Table {
        std::uint32_t sheetUid = 0;
        std::vector<Slot, HugePageAllocator<Slot>> slots; // a power of two long
        int shift = 64;
        size_t used = 0; // slots holding a key

        size_t home(std::uint64_t key) const; // where the search for the key starts
        size_t find(std::uint64_t key) const; // the key's slot, or the free slot where it would go
        void rehash(size_t capacity);
    };
    const Table* tableOf(std::uint32_t sheetUid) const
    {
        for (const Table& t : tables_)
            if (t.sheetUid == sheetUid)
                return &t;
        return nullptr;
    }
    Table* tableOf(std::uint32_t sheetUid) { return const_cast<Table*>(std::as_const(*this).tableOf(sheetUid)); }
    Table& tableFor(std::uint32_t sheetUid); // made when the sheet has none
    void freeChain(std::uint32_t tail);      // every link of a cell's chain back to the free ones

    std::vector<Table> tables_;
    // links: a formula and the next link of its chain (link 0 is never used)
    std::vector<FormulaCell*, HugePageAllocator<FormulaCell*>> formulas_{nullptr};
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> next_{0};
    std::uint32_t freeLinks_ = 0; // chain of links given back
};

// Formulas by the range (of more cells than the cell index takes) they refer to. Ranges
// are filed under each block of rows they cover, in the first of a few levels of blocks,
// each of larger blocks, where they cover few blocks: a cell meets the ranges near it only.
// Ranges over many blocks of the last level are kept apart.
class RangeDependents {
public:
    void clear();
    bool empty() const { return columns_.empty(); } // no range filed since the index was cleared
    void add(std::uint32_t sheetUid, const Range& range, FormulaCell* formula);
    void remove(std::uint32_t sheetUid, const Range& range, FormulaCell* formula);
    // Moves the ranges of the sheet that `move` changes (in place; it answers whether it did).
    void remap(std::uint32_t sheetUid, const std::function<bool(Range&)>& move);

    // fn(formula) for each range containing the cell.
    template <class F> void forEachContaining(std::uint32_t sheetUid, int row, int col, F&& fn) const
    {
        if (!mayCover(sheetUid, col))
            return;
        for (int level = 0; level < kLevels; ++level) {
            if (filed_[size_t(level)] == 0)
                continue;
            if (const auto it = blocks_.find(BlockKey(sheetUid, level, row)); it != blocks_.end())
                for (const Entry& e : it->second)
                    if (e.range.contains(row, col))
                        fn(e.formula);
        }
        for (const Entry& e : tall_)
            if (e.sheetUid == sheetUid && e.range.contains(row, col))
                fn(e.formula);
    }

private:
    struct Entry {
        std::uint32_t sheetUid;
        Range range;
        FormulaCell* formula;
    };
    // blocks of 32, 512 and 8192 rows
    static constexpr int kLevels = 3;
    static constexpr int kFirstShift = 5;
    static constexpr int kShiftStep = 4;
    static constexpr int kMaxBlocks = 8; // a range over more goes to the next level
    static int Shift(int level) { return kFirstShift + kShiftStep * level; }
    static std::uint64_t BlockKey(std::uint32_t sheetUid, int level, int row)
    {
        return (std::uint64_t(sheetUid) << 32) | (std::uint64_t(level) << 24) |
               std::uint64_t((row - 1) >> Shift(level));
    }
    static int KeyLevel(std::uint64_t key) { return int((key >> 24) & 0xFF); }
    // The level a range is filed in; kLevels: with the tall ones.
    static int LevelOf(const Range& r)
    {
        int level = 0;
        while (level < kLevels && ((r.row2 - 1) >> Shift(level)) - ((r.row1 - 1) >> Shift(level)) >= kMaxBlocks)
            ++level;
        return level;
    }

    // The columns of each sheet that ranges were filed over since the index was cleared: a cell
    // of another column is in none of its ranges, and its blocks are not looked up.
    struct SheetColumns {
        std::uint32_t sheetUid;
        std::bitset<MaxCols + 1> cols;
    };
    bool mayCover(std::uint32_t sheetUid, int col) const
    {
        for (const SheetColumns& s : columns_)
            if (s.sheetUid == sheetUid)
                return col >= 0 && col <= MaxCols && s.cols.test(size_t(col));
        return false;
    }

    std::unordered_map<std::uint64_t, std::vector<Entry>> blocks_;
    std::array<size_t, kLevels> filed_{}; // blocks of each level holding ranges
    std::vector<Entry> tall_;
    std::vector<SheetColumns> columns_;
};

} // namespace sheet
