// The rows of a query read whole in one walk and put in order in memory, as
// "ORDER BY <key columns>" would order them through the collation, without SQLite's sorter
// carrying every column. Values are kept compact: numbers as numbers, and a text
// met again shares the one string of its first reading.
#pragma once

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dao {

class SortedRows {
public:
    // A value as kept: its QVariant type and the bits of its int, float or double, or
    // the index of its text or other value. The kinds up to Other are those of the
    // reader's scalars.
    struct Entry {
        enum Kind : std::uint8_t { Null, Int, Float, Double, Other, Text };
        std::uint64_t bits = 0;
        Kind kind = Null;
        bool operator==(const Entry&) const = default;
    };

    SortedRows() = default;

    int Count() const { return count_; }
    int ColumnCount() const { return columns_; }
    // The value of the row at `position` in the order (from 0) and of `column`, as
    // RowReader::Value gives it.
    QVariant Value(int position, int column) const;
    // Calls `changed(column)` for each of the first `columns` columns of the row at
    // `position` not known to hold the value of the row before it (every one of the first
    // row), so that a copy of the earlier value can be kept. A value other than null, a
    // number or a text never is known to; no number read is NaN (SQLite reads none).
    template <typename F> void ForEachChange(int position, int columns, F&& changed) const
    {
        if (position < 0 || position >= count_)
            return;
        const Entry* row = &At(position, 0);
        const Entry* before = position > 0 ? &At(position - 1, 0) : nullptr;
        for (int column = 0; column < std::min(columns, columns_); ++column)
            if (!before || !(row[column] == before[column]))
                changed(column);
    }

private:
    friend class Database;
    // Rows are kept in blocks of this many, so that no block is one large allocation
    // (which the allocator would map afresh, page by page, at every reading).
    static constexpr size_t kBlockRows = 2048;
    const Entry& At(int row, int column) const
    {
        return blocks_[size_t(row) / kBlockRows][size_t(row) % kBlockRows * size_t(columns_) + size_t(column)];
    }

    int count_ = 0;
    int columns_ = 0;
    std::vector<std::vector<Entry>> blocks_; // row by row, in order
    std::vector<QString> texts_;
    std::vector<QVariant> others_;
};

} // namespace dao
