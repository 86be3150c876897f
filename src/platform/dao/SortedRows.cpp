#include "platform/dao/SortedRows.h"

#include "platform/dao/Error.h"
#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>

namespace dao {

using namespace detail;

namespace {

// The texts of one reading, each kept once, with its sort key once asked. An open
// table of (hash, index) slots: texts are compared only when their hashes agree.
class TextPool {
public:
    explicit TextPool(std::vector<QString>& texts) : texts_(texts), slots_(1024) {}

    int Intern(const char* bytes, int length)
    {
        const std::string_view text(bytes, size_t(length));
        const size_t hash = std::hash<std::string_view>()(text);
        size_t at = hash & (slots_.size() - 1);
        for (; slots_[at].index >= 0; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].hash == hash && bytes_[size_t(slots_[at].index)] == text)
                return slots_[at].index;
        const int index = int(texts_.size());
        slots_[at] = {hash, index};
        bytes_.emplace_back(text);
        texts_.push_back(QString::fromUtf8(bytes, length));
        keys_.emplace_back();
        if (2 * bytes_.size() > slots_.size())
            Grow();
        return index;
    }

    // The sort key of text `index`, which `value` holds.
    const std::string& Key(int index, sqlite3_value* value)
    {
        std::string& key = keys_[size_t(index)];
        if (key.empty())
            AppendValueSortKey(key, value);
        return key;
    }

private:
    struct Slot {
        size_t hash = 0;
        int index = -1;
    };
    void Grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.index < 0)
                continue;
            size_t at = slot.hash & (slots_.size() - 1);
            while (slots_[at].index >= 0)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::vector<QString>& texts_;
    std::vector<Slot> slots_; // a power of two, at most half full
    std::vector<std::string> bytes_;
    std::vector<std::string> keys_;
};

bool ReadAsText(int type)
{
    return type == 0 || type == dbText || type == dbMemo;
}

} // namespace

QVariant SortedRows::Value(int position, int column) const
{
    if (position < 0 || position >= Count() || column < 0 || column >= columns_)
        Fail(3021);
    const Entry& e = At(order_[size_t(position)], column);
    switch (e.kind) {
    case Entry::Null: return QVariant();
    case Entry::Int: return e.integer;
    case Entry::Float: return e.single;
    case Entry::Double: return e.number;
    case Entry::Text: return texts_[size_t(e.index)];
    case Entry::Other: break;
    }
    return others_[size_t(e.index)];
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
    std::string keys;            // the rows' sort keys end to end
    std::vector<size_t> keyEnds; // where each row's key ends
    std::vector<sqlite3_value*> values(size_t(count), nullptr);
    while (statement.step()) {
        if (keyEnds.size() % SortedRows::kBlockRows == 0)
            rows.blocks_.emplace_back().reserve(SortedRows::kBlockRows * size_t(count));
        std::vector<SortedRows::Entry>& block = rows.blocks_.back();
        const size_t first = block.size();
        for (int i = 0; i < count; ++i) {
            SortedRows::Entry e;
            sqlite3_value* value = values[size_t(i)] = sqlite3_column_value(s, i);
            const int type = columns[size_t(i)].type;
            if (sqlite3_value_type(value) == SQLITE_TEXT && ReadAsText(type)) {
                e.kind = SortedRows::Entry::Text;
                e.index =
                    pool.Intern(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
            } else if (QVariant v = ReadValue(value, type); !v.isValid()) {
                e.kind = SortedRows::Entry::Null;
            } else if (v.typeId() == QMetaType::Int) {
                e.kind = SortedRows::Entry::Int;
                e.integer = v.toInt();
            } else if (v.typeId() == QMetaType::Float) {
                e.kind = SortedRows::Entry::Float;
                e.single = v.toFloat();
            } else if (v.typeId() == QMetaType::Double) {
                e.kind = SortedRows::Entry::Double;
                e.number = v.toDouble();
            } else {
                e.kind = SortedRows::Entry::Other;
                e.index = int(rows.others_.size());
                rows.others_.push_back(std::move(v));
            }
            block.push_back(e);
        }
        for (int column : keyColumns) {
            const SortedRows::Entry& e = block[first + size_t(column)];
            sqlite3_value* value = values[size_t(column)];
            if (e.kind == SortedRows::Entry::Text)
                keys += pool.Key(e.index, value);
            else
                AppendValueSortKey(keys, value);
        }
        keyEnds.push_back(keys.size());
    }

    // Keys compare as SQLite compares blobs: bytes unsigned, a shorter key first; equal
    // keys keep the order read, as SQLite's sorter gives them.
    const auto key = [&](int row) {
        const size_t begin = row == 0 ? 0 : keyEnds[size_t(row) - 1];
        return std::string_view(keys.data() + begin, keyEnds[size_t(row)] - begin);
    };
    rows.order_.resize(keyEnds.size());
    std::iota(rows.order_.begin(), rows.order_.end(), 0);
    std::stable_sort(rows.order_.begin(), rows.order_.end(), [&](int a, int b) { return key(a) < key(b); });
    return rows;
}

} // namespace dao
