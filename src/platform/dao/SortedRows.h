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
    SortedRows() = default;

    int Count() const { return int(order_.size()); }
    int ColumnCount() const { return columns_; }
    // The value of the row at `position` in the order (from 0) and of `column`, as
    // RowReader::Value gives it.
    QVariant Value(int position, int column) const;

private:
    friend class Database;
    // A value as read: its QVariant type and payload; texts and other values by index.
    struct Entry {
        enum Kind : std::uint8_t { Null, Int, Float, Double, Text, Other };
        union {
            int integer;
            float single;
            double number;
            int index;
        };
        Kind kind = Null;
    };
    // Rows are kept in blocks of this many, so that no block is one large allocation
    // (which the allocator would map afresh, page by page, at every reading).
    static constexpr size_t kBlockRows = 2048;
    const Entry& At(int row, int column) const
    {
        return blocks_[size_t(row) / kBlockRows][size_t(row) % kBlockRows * size_t(columns_) + size_t(column)];
    }

    int columns_ = 0;
    std::vector<std::vector<Entry>> blocks_; // row by row, in the order read
    std::vector<int> order_;                 // rows in sorted order
    std::vector<QString> texts_;
    std::vector<QVariant> others_;
};

} // namespace dao
