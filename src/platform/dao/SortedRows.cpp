#include "platform/dao/SortedRows.h"

#include "platform/dao/Error.h"
#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace dao {

using namespace detail;

namespace {

// The texts of one reading, each kept once. An open table of (hash tag, index) slots,
// small enough to stay in cache: texts are compared only when their tags agree.
class TextPool {
public:
    explicit TextPool(std::vector<QString>& texts) : texts_(texts), slots_(1024), starts_{0} {}

    int Intern(const char* bytes, int length)
    {
        const std::string_view text(bytes, size_t(length));
        const size_t hash = std::hash<std::string_view>()(text);
        const std::uint32_t tag = Tag(hash);
        size_t at = hash & (slots_.size() - 1);
        for (; slots_[at].index >= 0; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].tag == tag && Bytes(slots_[at].index) == text)
                return slots_[at].index;
        const int index = int(texts_.size());
        slots_[at] = {tag, index};
        bytes_.append(text);
        starts_.push_back(bytes_.size());
        texts_.push_back(QString::fromUtf8(bytes, length));
        if (4 * texts_.size() > 3 * slots_.size())
            Grow();
        return index;
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        int index = -1;
    };
    static std::uint32_t Tag(size_t hash) { return std::uint32_t(std::uint64_t(hash) >> 32); }
    std::string_view Bytes(int index) const
    {
        return std::string_view(bytes_).substr(starts_[size_t(index)],
                                               starts_[size_t(index) + 1] - starts_[size_t(index)]);
    }
    void Grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.index < 0)
                continue;
            size_t at = std::hash<std::string_view>()(Bytes(slot.index)) & (slots_.size() - 1);
            while (slots_[at].index >= 0)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::vector<QString>& texts_;
    std::vector<Slot> slots_;    // a power of two, at most three quarters full
    std::string bytes_;          // the texts end to end
    std::vector<size_t> starts_; // where each text starts in bytes_, and where the last ends
};

// The distinct sort keys of a reading's key values, each given an id once: a text by
// its index in the pool, any other value by its key.
class KeyIds {
public:
    int OfText(int text, sqlite3_value* value)
    {
        if (size_t(text) >= textIds_.size())
            textIds_.resize(size_t(text) + 1, -1);
        int& id = textIds_[size_t(text)];
        if (id < 0) {
            id = int(keys_.size());
            AppendValueSortKey(keys_.emplace_back(), value);
        }
        return id;
    }

    int OfValue(sqlite3_value* value)
    {
        scratch_.clear();
        AppendValueSortKey(scratch_, value);
        const auto [at, added] = byKey_.try_emplace(scratch_, int(keys_.size()));
        if (added)
            keys_.push_back(scratch_);
        return at->second;
    }

    // The rank of each id in the order of the keys, equal keys of equal rank; and how many ranks.
    std::vector<std::uint32_t> Ranks(std::uint32_t& count) const
    {
        std::vector<int> ids(keys_.size());
        std::iota(ids.begin(), ids.end(), 0);
        std::sort(ids.begin(), ids.end(), [&](int a, int b) { return keys_[size_t(a)] < keys_[size_t(b)]; });
        std::vector<std::uint32_t> ranks(keys_.size());
        count = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && keys_[size_t(ids[i])] != keys_[size_t(ids[i - 1])])
                ++count;
            ranks[size_t(ids[i])] = count;
        }
        if (!ids.empty())
            ++count;
        return ranks;
    }

private:
    std::vector<std::string> keys_;
    std::vector<int> textIds_; // by text index, -1 before its key is made
    std::unordered_map<std::string, int> byKey_;
    std::string scratch_;
};

// Rows put in order by their key columns, one stable counting pass per column from the
// last: `ids[k][row]` is the key id of key column k, `ranks` orders the ids.
std::vector<int> OrderRows(const std::vector<std::vector<int>>& ids, const std::vector<std::uint32_t>& ranks,
                           std::uint32_t rankCount, size_t rowCount)
{
    std::vector<int> order(rowCount);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> sorted(rowCount);
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> column(rowCount);
    for (auto k = ids.rbegin(); k != ids.rend(); ++k) {
        for (size_t row = 0; row < rowCount; ++row)
            column[row] = ranks[size_t((*k)[row])];
        if (std::adjacent_find(column.begin(), column.end(), std::not_equal_to<>()) == column.end())
            continue; // one value throughout: the order stays
        starts.assign(rankCount + 1, 0);
        for (std::uint32_t rank : column)
            ++starts[rank + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (int row : order)
            sorted[starts[column[size_t(row)]]++] = row;
        order.swap(sorted);
    }
    return order;
}

static_assert(int(SortedRows::Entry::Null) == Scalar::Null && int(SortedRows::Entry::Int) == Scalar::Int &&
              int(SortedRows::Entry::Float) == Scalar::Float && int(SortedRows::Entry::Double) == Scalar::Double &&
              int(SortedRows::Entry::Other) == Scalar::Other);

bool ReadAsText(int type)
{
    return type == 0 || type == dbText || type == dbMemo;
}

// The entry of a value as ReadValue reads it, texts through the pool; `storage` is
// given the value's storage class.
SortedRows::Entry ReadEntry(sqlite3_value* value, int type, TextPool& pool, std::vector<QVariant>& others, int& storage)
{
    using Entry = SortedRows::Entry;
    const Scalar scalar = ReadScalar(value, type);
    storage = scalar.storage;
    if (scalar.kind != Scalar::Other)
        return {scalar.bits, Entry::Kind(scalar.kind)};
    if (storage == SQLITE_TEXT && ReadAsText(type)) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return {std::uint64_t(pool.Intern(text, sqlite3_value_bytes(value))), Entry::Text};
    }
    others.push_back(ReadValue(value, type));
    return {others.size() - 1, Entry::Other};
}

// What makes the sort key of a value, when it can be told without the key: its storage
// class and, for a number, the double it compares as, for a pooled text, its index.
struct KeySource {
    int storage = SQLITE_NULL;
    std::uint64_t bits = 0;
    bool known = false;
    bool operator==(const KeySource&) const = default;
};

KeySource SourceOf(const SortedRows::Entry& entry, int storage, sqlite3_value* value)
{
    switch (storage) {
    case SQLITE_NULL: return {storage, 0, true};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return {storage, std::bit_cast<std::uint64_t>(sqlite3_value_double(value)), true};
    case SQLITE_TEXT:
        if (entry.kind == SortedRows::Entry::Text)
            return {storage, entry.bits, true};
        break;
    default: break;
    }
    return {};
}

} // namespace

QVariant SortedRows::Value(int position, int column) const
{
    if (position < 0 || position >= Count() || column < 0 || column >= columns_)
        Fail(3021);
    const Entry& e = At(position, column);
    if (e.kind == Entry::Text)
        return texts_[size_t(e.bits)];
    if (e.kind == Entry::Other)
        return others_[size_t(e.bits)];
    return ScalarVariant({e.bits, Scalar::Kind(e.kind)});
}

SortedRows Database::ReadSortedRows(const QString& sql, const QVariantList& parameters,
                                    const std::vector<int>& keyColumns) const
{
    Connection& c = impl().conn();
    c.checkSchema();
    Stmt statement = c.prepare(sql.toUtf8());
    sqlite3_stmt* s = statement.get();
    CheckParameterCount(s, parameters);
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(s, i + 1, parameters[i]);
    const std::vector<ColumnInfo> columns = QueryColumns(s, 0, nullptr);
    const int count = int(columns.size());
    for (int column : keyColumns)
        if (column < 0 || column >= count)
            Fail(3265);

    SortedRows rows;
    rows.columns_ = count;
    TextPool pool(rows.texts_);
    KeyIds keys;
    std::vector<std::vector<int>> ids(keyColumns.size()); // by key column, the rows' key ids
    // What the last value of each key column was, and its key's id.
    std::vector<KeySource> lastSources(keyColumns.size());
    std::vector<int> lastIds(keyColumns.size());
    size_t rowCount = 0;
    std::vector<sqlite3_value*> values(size_t(count), nullptr);
    std::vector<int> storages(size_t(count), SQLITE_NULL);
    while (statement.step()) {
        if (rowCount % SortedRows::kBlockRows == 0)
            rows.blocks_.emplace_back().reserve(SortedRows::kBlockRows * size_t(count));
        std::vector<SortedRows::Entry>& block = rows.blocks_.back();
        const size_t first = block.size();
        for (int i = 0; i < count; ++i) {
            sqlite3_value* value = values[size_t(i)] = sqlite3_column_value(s, i);
            block.push_back(ReadEntry(value, columns[size_t(i)].type, pool, rows.others_, storages[size_t(i)]));
        }
        for (size_t k = 0; k < keyColumns.size(); ++k) {
            const int column = keyColumns[k];
            sqlite3_value* value = values[size_t(column)];
            const KeySource source = SourceOf(block[first + size_t(column)], storages[size_t(column)], value);
            KeySource& last = lastSources[k];
            if (!source.known || source != last) {
                last = source;
                lastIds[k] = block[first + size_t(column)].kind == SortedRows::Entry::Text
                                 ? keys.OfText(int(source.bits), value)
                                 : keys.OfValue(value);
            }
            ids[k].push_back(lastIds[k]);
        }
        ++rowCount;
    }

    // Keys compare as SQLite compares blobs: bytes unsigned, a shorter key first; rows of
    // equal keys keep the order read, as SQLite's sorter gives them.
    std::uint32_t rankCount = 0;
    const std::vector<std::uint32_t> ranks = keys.Ranks(rankCount);
    const std::vector<int> order = OrderRows(ids, ranks, rankCount, rowCount);
    // The rows moved into their order, to be read one after the other.
    std::vector<std::vector<SortedRows::Entry>> sorted;
    for (size_t i = 0; i < rowCount; ++i) {
        if (i % SortedRows::kBlockRows == 0)
            sorted.emplace_back().reserve(SortedRows::kBlockRows * size_t(count));
        const SortedRows::Entry* row = &rows.At(order[i], 0);
        sorted.back().insert(sorted.back().end(), row, row + count);
    }
    rows.blocks_.swap(sorted);
    rows.count_ = int(rowCount);
    return rows;
}

} // namespace dao
