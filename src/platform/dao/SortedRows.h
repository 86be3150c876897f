// The rows of a query read whole in one walk and put in order in memory, as
// "ORDER BY <key columns>" would order them through the collation, without SQLite's sorter
// carrying every column. Values are kept compact: numbers as numbers, and a text
// met again shares the one string of its first reading.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace dao {

class SortedRows {
public:
    // A value as kept: its QVariant type and the bits of its int, float or double, or
    // the index of its text or other value.
    struct Entry {
        enum Kind : std::uint8_t { Null, Int, Float, Double, Text, Other };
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
    // True when the row at `position` is known to hold in `column` the value of the row
    // before it in the order, so that a copy of that value can be kept (a value neither a
    // number nor a text never is).
    bool SameAsPrevious(int position, int column) const
    {
        return position > 0 && position < count_ && column >= 0 && column < columns_ &&
               At(position, column) == At(position - 1, column);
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
