#include "platform/dao/SortedRows.h"

#include "platform/dao/Error.h"
#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace dao {

using namespace detail;

namespace {

// The texts of one reading, each kept once, with its sort key once asked.
class TextPool {
public:
    explicit TextPool(std::vector<QString>& texts) : texts_(texts) {}

    int Intern(const char* bytes, int length)
    {
        const auto found = indexes_.find(std::string_view(bytes, size_t(length)));
        if (found != indexes_.end())
            return found->second;
        const int index = int(texts_.size());
        const std::string& kept = bytes_.emplace_back(bytes, size_t(length));
        indexes_.emplace(std::string_view(kept), index);
        texts_.push_back(QString::fromUtf8(bytes, length));
        keys_.emplace_back();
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
    std::vector<QString>& texts_;
    std::deque<std::string> bytes_; // what the views of `indexes_` show; a deque does not move them
    std::unordered_map<std::string_view, int> indexes_;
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
    const Entry& e = entries_[size_t(order_[size_t(position)]) * size_t(columns_) + size_t(column)];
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
    while (statement.step()) {
        const size_t first = rows.entries_.size();
        for (int i = 0; i < count; ++i) {
            SortedRows::Entry e;
            sqlite3_value* value = sqlite3_column_value(s, i);
            const int type = columns[size_t(i)].type;
            if (sqlite3_value_type(value) == SQLITE_TEXT && ReadAsText(type)) {
                e.kind = SortedRows::Entry::Text;
                e.index =
                    pool.Intern(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
            } else if (QVariant v = ReadColumn(s, i, type); !v.isValid()) {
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
            rows.entries_.push_back(e);
        }
        for (int column : keyColumns) {
            const SortedRows::Entry& e = rows.entries_[first + size_t(column)];
            sqlite3_value* value = sqlite3_column_value(s, column);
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
