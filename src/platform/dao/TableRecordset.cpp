// Table-type recordsets. The cursor steps a prepared statement over the
// current index ("SELECT ... ORDER BY <index fields>, _rowid_"); a walk
// costs one step per record. The statement selects the index fields and the
// fields this recordset has read so far: a field read for the first time is
// fetched with the whole record, and the next move goes on with a statement
// that selects it too. A position is the current record's key (its
// index fields and row id): to start from a position the cursor runs a short
// plan of range statements on the index, one per key level (equal on the
// leading fields, a range on the next one), which SQLite answers from the
// index even where the key holds Null (Null sorts first). Forward from a key
// of index fields without Null, one row-value range on the index does it. An
// update of the current record that leaves its index fields as they were
// keeps the walk, which steps on to the same records as before; the record's
// own values are read again.
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace dao::detail {

namespace {

enum class Op : uint8_t { None, Gt, Ge, Lt, Le, IsNull, NotNull, RowGt, RowGe, After };

// Rows whose key has components [0, eq) equal to the plan's key and component
// `eq` in relation `op` with the plan's key; for RowGt and RowGe, rows whose
// components [0, eq) as a row value come after (or at) the plan's key. After
// stands for the segments of the rows after the plan's key, planned when the
// walk reaches it.
struct Segment {
    int eq;
    Op op;
};

// A Seek's comparison without the blanks around it; empty when it is none of the engine's.
QLatin1String SeekComparison(QAnyStringView text)
{
    static const QLatin1String comparisons[] = {QLatin1String("="), QLatin1String(">="), QLatin1String(">"),
                                                QLatin1String("<="), QLatin1String("<")};
    for (const QLatin1String known : comparisons)
        if (QAnyStringView::compare(text, known) == 0)
            return known;
    const QString trimmed = text.toString().trimmed();
    for (const QLatin1String known : comparisons)
        if (trimmed == known)
            return known;
    return {};
}

class TableRecordset final : public RecordsetImpl {
public:
    TableRecordset(std::shared_ptr<DatabaseImpl> database, std::shared_ptr<const TableSchema> table, bool readOnly)
        : RecordsetImpl(std::move(database), dbOpenTable, readOnly)
    {
        name_ = table->name;
        std::vector<ColumnInfo> columns;
        for (int i = 0; i < int(table->fields.size()); ++i)
            columns.push_back({table->fields[i].name, table->fields[i].type, i});
        rowidColumn_ = int(columns.size());
        wanted_.assign(columns.size(), 0);
        setColumns(std::move(columns));
        setBaseTable(std::move(table));
        select();
    }

    ~TableRecordset() override { close(); }

    void positionFirst()
    {
        startPlan(true, {{0, Op::None}}, {});
        if (advance()) {
            landOnRow();
        } else {
            landAtEnd(true);
            bof_ = true;
        }
    }

    void detach() override
    {
        if ((walkOnRow_ || walkStale_) && onRow_ && !keyKnown_)
            captureKey(walk_.get(), true);
        walk_.release();
        previous_.release();
        fetched_.release();
        pending_.clear();
        walkOnRow_ = false;
        walkStale_ = false;
        if (holding_) {
            holding_ = false;
            connection_->removeHolder(this);
        }
    }

    bool bof() const override { return bof_; }
    bool eof() const override { return eof_; }

    void moveFirst() override
    {
        checkTable();
        startPlan(true, {{0, Op::None}}, {});
        if (advance())
            return landOnRow();
        landAtEnd(true);
        bof_ = true;
        Fail(3021);
    }

    void moveLast() override
    {
        checkTable();
        startPlan(false, {{0, Op::None}}, {});
        if (advance())
            return landOnRow();
        landAtEnd(false);
        eof_ = true;
        Fail(3021);
    }

    void moveNext() override { step(true); }
    void movePrevious() override { step(false); }

    QString index() const override { return index_ ? index_->name : QString(); }

    void setIndex(const QString& name) override
    {
        checkTable();
        const IndexSchema* chosen = nullptr;
        if (!name.isEmpty()) {
            const int found = table_->findIndex(name);
            if (found < 0)
                Fail(3015, {name});
            chosen = &table_->indexes[found];
        }
        detach();
        index_ = chosen;
        keyKnown_ = false;
        select();
        positionFirst();
    }

    void seek(QAnyStringView comparison, const QVariant* keys, int count) override
    {
        checkTable();
        if (!index_)
            Fail(3019);
        const QLatin1String op = SeekComparison(comparison);
        if (count < 1 || count > int(index_->fields.size()))
            Fail(3001);
        std::vector<Stored> key(count);
        for (int i = 0; i < count; ++i) {
            const FieldSchema& field = table_->fields[index_->fields[i]];
            if (ErrorNumberOf([&] {
                    key[i] =
                        ToStored(keys[i], field.type, field.type == dbText ? INT_MAX : field.size, true, field.name);
                }))
                Fail(3464);
        }
        noMatch_ = false;
        bool forward = true;
        if (op == QLatin1String("=")) {
            startPlan(true, {{count, Op::None}}, std::move(key));
            if (advance()) {
                // A move on goes past the key.
                pending_.push_back({count, Op::After});
                return landOnRow();
            }
        } else if (op == QLatin1String(">=") || op == QLatin1String(">")) {
            std::vector<Segment> plan = forwardPlan(key, op == QLatin1String(">="));
            startPlan(true, std::move(plan), std::move(key));
            if (advance())
                return landOnRow();
        } else if (op == QLatin1String("<=") || op == QLatin1String("<")) {
            forward = false;
            std::vector<Segment> plan = backwardPlan(key, op == QLatin1String("<="));
            startPlan(false, std::move(plan), std::move(key));
            if (advance())
                return landOnRow();
        } else {
            Fail(3001);
        }
        noMatch_ = true;
        landAtEnd(forward);
    }

    QByteArray bookmark() override { return bookmarkOf(currentRowid()); }

    void setBookmark(const QByteArray& bookmark) override
    {
        checkTable();
        qint64 rowid = 0;
        if (!ReadBookmark(bookmark, 'T', rowid))
            Fail(3159);
        Stmt row = conn().prepare(rowSql());
        sqlite3_bind_int64(row.get(), 1, rowid);
        if (!row.step())
            Fail(3167);
        adoptRow(std::move(row));
    }

    qint64 recordCount() override
    {
        checkTable();
        const quint64 version = conn().dataVersion();
        const qint64 others = conn().othersVersion();
        if (count_ < 0 || countVersion_ != version || countOthers_ != others) {
            count_ = conn().queryNumber("SELECT count(*) FROM " + table_->quotedName);
            countVersion_ = version;
            countOthers_ = others;
        }
        return count_;
    }

    qint64 absolutePosition() override
    {
        checkTable();
        if (!onRow_)
            return -1;
        if (deleted_)
            Fail(3167);
        const std::vector<Stored> key = fullKey();
        qint64 before = 0;
        for (const Segment& segment : backwardPlan(key, false)) {
            Stmt count = conn().prepare("SELECT count(*) FROM " + table_->quotedName + where(segment));
            bind(count.get(), segment, key);
            if (count.step())
                before += sqlite3_column_int64(count.get(), 0);
        }
        return before;
    }

    void setAbsolutePosition(qint64 position) override
    {
        checkTable();
        if (position < 0 || position >= recordCount())
            Fail(3001);
        Stmt row = conn().prepare("SELECT *,_rowid_ FROM " + table_->quotedName + " ORDER BY " + orderBy(true) +
                                  " LIMIT 1 OFFSET ?");
        sqlite3_bind_int64(row.get(), 1, position);
        if (!row.step())
            Fail(3001);
        adoptRow(std::move(row));
    }

    std::shared_ptr<RecordsetImpl> clone() override
    {
        checkTable();
        return std::make_shared<TableRecordset>(database_, table_, readOnly_);
    }

protected:
    QVariant currentValue(int column) override { return ReadValue(currentColumn(column), columns()[column].type); }

    bool currentIsNull(int column) override
    {
        if (walkOnRow_ && selected_[column] >= 0 && !closed_ && !table_->stale)
            return sqlite3_column_type(walk_.get(), selected_[column]) == SQLITE_NULL;
        return sqlite3_value_type(currentColumn(column)) == SQLITE_NULL;
    }

    bool currentStores(int column, const Stored& stored) override { return StoresAs(currentColumn(column), stored); }

    qint64 currentRowid() override
    {
        checkTable();
        if (!onRow_)
            Fail(3021);
        if (deleted_)
            Fail(3167);
        return rowid_;
    }

    QByteArray bookmarkOf(qint64 rowid) const override { return MakeBookmark('T', rowid); }
    void inserted(qint64) override {}

    bool stepsOverUpdate(const std::vector<char>& changed) const override
    {
        if (!walkOnRow_)
            return false;
        for (int c = 0; c < keyWidth(); ++c) {
            if (changed[index_->fields[c]])
                return false;
        }
        return true;
    }

    void updated(const std::vector<char>& changed, const std::vector<Stored>& values) override
    {
        if (walkOnRow_) { // the walk stepped over the update
            walkOnRow_ = false;
            walkStale_ = true;
        }
        if (!index_ || !keyKnown_)
            return;
        for (size_t i = 0; i < index_->fields.size(); ++i) {
            if (changed[index_->fields[i]])
                key_[i] = values[index_->fields[i]];
        }
        keyVersion_ = connection_->dataVersion(); // the record holds this key now
    }

    void deleted() override { deleted_ = true; }
    bool writable() const override { return true; }

private:
    int keyWidth() const { return index_ ? int(index_->fields.size()) : 0; }

    QByteArray component(int c) const
    {
        return c < keyWidth() ? table_->quotedFields[index_->fields[c]] : QByteArray("_rowid_");
    }

    QByteArray orderBy(bool forward) const
    {
        QByteArray order;
        for (int c = 0; c <= keyWidth(); ++c) {
            if (c)
                order += ',';
            order += component(c);
            if (!forward)
                order += " DESC";
        }
        return order;
    }

    QByteArray where(const Segment& segment) const
    {
        if (isRowRange(segment.op)) {
            QByteArray fields, values;
            for (int c = 0; c < segment.eq; ++c) {
                fields += (c ? "," : "") + component(c);
                values += c ? ",?" : "?";
            }
            return " WHERE (" + fields + (segment.op == Op::RowGe ? ") >= (" : ") > (") + values + ')';
        }
        QByteArray clause;
        for (int c = 0; c < segment.eq; ++c)
            clause += (c ? " AND " : "") + component(c) + " IS ?";
        static const char* const ops[] = {"", " > ?", " >= ?", " < ?", " <= ?", " IS NULL", " IS NOT NULL"};
        if (segment.op != Op::None)
            clause += (segment.eq ? " AND " : "") + component(segment.eq) + ops[int(segment.op)];
        return clause.isEmpty() ? clause : " WHERE " + clause;
    }

    const QByteArray& segmentSql(bool forward, const Segment& segment)
    {
        const int key = (forward ? 0x10000 : 0) | (segment.eq << 8) | int(segment.op);
        auto found = sql_.find(key);
        if (found == sql_.end())
            found = sql_.insert(key, "SELECT " + selectList_ + "_rowid_ FROM " + table_->quotedName + where(segment) +
                                         " ORDER BY " + orderBy(forward));
        return *found;
    }

    QByteArray rowSql() const { return "SELECT *,_rowid_ FROM " + table_->quotedName + " WHERE _rowid_=?"; }

    static bool usesValue(Op op) { return op == Op::Gt || op == Op::Ge || op == Op::Lt || op == Op::Le; }
    static bool isRowRange(Op op) { return op == Op::RowGt || op == Op::RowGe; }

    void bind(sqlite3_stmt* statement, const Segment& segment, const std::vector<Stored>& key) const
    {
        for (int c = 0; c < segment.eq; ++c)
            BindStored(statement, c + 1, key[c]);
        if (usesValue(segment.op))
            BindStored(statement, segment.eq + 1, key[segment.eq]);
    }

    // The full key of a unique index without Null belongs to one record only,
    // the current one, as long as nothing was written since it was read.
    bool uniqueKey(const std::vector<Stored>& key)
    {
        if (!index_ || !index_->unique || int(key.size()) != keyWidth() + 1 || keyVersion_ != conn().dataVersion())
            return false;
        for (int c = 0; c < keyWidth(); ++c) {
            if (IsNull(key[c]))
                return false;
        }
        return true;
    }

    // Records after `key` (or from it, when inclusive) in index order; a key
    // shorter than the index compares on its own fields.
    std::vector<Segment> forwardPlan(const std::vector<Stored>& key, bool inclusive)
    {
        std::vector<Segment> plan;
        const int m = int(key.size());
        const int top = !inclusive && uniqueKey(key) ? m - 1 : m;
        // Null sorts first where a row value compares as Null: a key holding
        // Null keeps the plan by levels. The row id stays out of the row value,
        // as SQLite ranges on the index fields only.
        if (top >= 2 && top <= keyWidth() &&
            std::none_of(key.begin(), key.begin() + top, [](const Stored& value) { return IsNull(value); }))
            return {{top, inclusive && top == m ? Op::RowGe : Op::RowGt}};
        for (int level = top; level >= 1; --level) {
            const int c = level - 1;
            const bool including = inclusive && level == m;
            if (IsNull(key[c]))
                plan.push_back({c, including ? Op::None : Op::NotNull});
            else
                plan.push_back({c, including ? Op::Ge : Op::Gt});
        }
        return plan;
    }

    // Records before `key` (or up to it, when inclusive), last first.
    std::vector<Segment> backwardPlan(const std::vector<Stored>& key, bool inclusive)
    {
        std::vector<Segment> plan;
        const int m = int(key.size());
        const int top = !inclusive && uniqueKey(key) ? m - 1 : m;
        for (int level = top; level >= 1; --level) {
            const int c = level - 1;
            const bool including = inclusive && level == m;
            if (IsNull(key[c])) {
                if (including)
                    plan.push_back({c, Op::IsNull});
                continue;
            }
            plan.push_back({c, including ? Op::Le : Op::Lt});
            if (c < keyWidth())
                plan.push_back({c, Op::IsNull}); // Null sorts before every value
        }
        return plan;
    }

    void startPlan(bool forward, std::vector<Segment> plan, std::vector<Stored> key)
    {
        // The statement of the last plan lives on until the new one has stepped, so that a
        // run of seeks takes one read transaction instead of one each.
        previous_ = std::move(walk_);
        if (selectionChanged_)
            select();
        walkOnRow_ = false;
        walkStale_ = false;
        forward_ = forward;
        pending_ = std::move(plan);
        nextSegment_ = 0;
        planKey_ = std::move(key);
    }

    // Steps to the next record of the plan; false when it has none left.
    bool advance()
    {
        const bool found = stepPlan();
        previous_.release();
        return found;
    }

    bool stepPlan()
    {
        Connection& c = conn();
        for (;;) {
            if (walk_) {
                if (walk_.step())
                    return true;
                walk_.release();
            }
            if (nextSegment_ >= pending_.size())
                return false;
            const Segment segment = pending_[nextSegment_++];
            if (segment.op == Op::After) {
                const std::vector<Segment> after = forwardPlan(planKey_, false);
                pending_.insert(pending_.begin() + std::ptrdiff_t(nextSegment_), after.begin(), after.end());
                continue;
            }
            walk_ = c.prepare(segmentSql(forward_, segment));
            if (sqlite3_column_count(walk_.get()) != walkRowidColumn_ + 1)
                Fail(3420); // the table changed under the recordset
            bind(walk_.get(), segment, planKey_);
            hold();
        }
    }

    void hold()
    {
        if (!holding_) {
            conn().addHolder(this);
            holding_ = true;
        }
    }

    void landOnRow()
    {
        onRow_ = true;
        bof_ = eof_ = false;
        deleted_ = false;
        rowid_ = sqlite3_column_int64(walk_.get(), walkRowidColumn_);
        keyKnown_ = false;
        walkOnRow_ = true;
        walkStale_ = false;
        fetched_.release();
    }

    void landAtEnd(bool forward)
    {
        onRow_ = false;
        deleted_ = false;
        walkOnRow_ = false;
        walkStale_ = false;
        walk_.release();
        pending_.clear();
        eof_ = forward;
        bof_ = !forward;
    }

    void adoptRow(Stmt row)
    {
        walk_.release();
        pending_.clear();
        walkOnRow_ = false;
        walkStale_ = false;
        fetched_ = std::move(row);
        rowid_ = sqlite3_column_int64(fetched_.get(), rowidColumn_);
        fetchedRowid_ = rowid_;
        fetchedVersion_ = conn().dataVersion();
        onRow_ = true;
        bof_ = eof_ = deleted_ = false;
        captureKey(fetched_.get(), false);
        hold();
    }

    void step(bool forward)
    {
        checkTable();
        if (forward ? eof_ : bof_)
            Fail(3021);
        if (forward ? bof_ : eof_) {
            if (bof_ && eof_)
                Fail(3021);
            startPlan(forward, {{0, Op::None}}, {});
        } else if (!onRow_) {
            Fail(3021);
        } else if (!((walkOnRow_ || walkStale_) && forward_ == forward && !selectionChanged_)) {
            std::vector<Stored> key = fullKey();
            startPlan(forward, forward ? forwardPlan(key, false) : backwardPlan(key, false), key);
        }
        walkOnRow_ = false;
        walkStale_ = false;
        if (advance())
            landOnRow();
        else
            landAtEnd(forward);
    }

    void captureKey(sqlite3_stmt* statement, bool fromWalk)
    {
        key_.resize(keyWidth());
        for (int c = 0; c < keyWidth(); ++c) {
            const int field = index_->fields[c];
            key_[c] = ReadStored(statement, fromWalk ? selected_[field] : field);
        }
        keyKnown_ = true;
        keyVersion_ = connection_->dataVersion();
    }

    std::vector<Stored> fullKey()
    {
        if (!keyKnown_) {
            if (walkOnRow_ || walkStale_)
                captureKey(walk_.get(), true);
            else
                fullRow();
        }
        std::vector<Stored> key = key_;
        key.push_back(rowid_);
        return key;
    }

    // The current record's value of a column; a field read for the first time joins the walk's selection.
    sqlite3_value* currentColumn(int column)
    {
        checkTable();
        if (walkOnRow_ && selected_[column] >= 0)
            return sqlite3_column_value(walk_.get(), selected_[column]);
        if (!wanted_[column]) {
            wanted_[column] = 1;
            selectionChanged_ = true;
        }
        return sqlite3_column_value(fullRow(), column);
    }

    // A statement holding every field of the current record.
    sqlite3_stmt* fullRow()
    {
        if (!onRow_)
            Fail(3021);
        if (deleted_)
            Fail(3167);
        const quint64 version = conn().dataVersion();
        if (fetched_ && fetchedRowid_ == rowid_ && fetchedVersion_ == version)
            return fetched_.get();
        fetched_ = conn().prepare(rowSql());
        sqlite3_bind_int64(fetched_.get(), 1, rowid_);
        hold();
        if (!fetched_.step()) {
            fetched_.release();
            Fail(3167);
        }
        fetchedRowid_ = rowid_;
        fetchedVersion_ = version;
        if (!keyKnown_)
            captureKey(fetched_.get(), false);
        return fetched_.get();
    }

    // The walk's select list: the index fields and the fields read so far.
    void select()
    {
        std::vector<char> chosen = wanted_;
        for (int c = 0; c < keyWidth(); ++c)
            chosen[index_->fields[c]] = 1;
        sql_.clear();
        selectionChanged_ = false;
        // The same fields again (an index set and set back): the list stands.
        if (chosen == chosen_)
            return;
        chosen_ = std::move(chosen);
        selectList_.clear();
        selected_.assign(chosen_.size(), -1);
        int next = 0;
        for (size_t f = 0; f < chosen_.size(); ++f) {
            if (!chosen_[f])
                continue;
            selectList_ += table_->quotedFields[f];
            selectList_ += ',';
            selected_[f] = next++;
        }
        walkRowidColumn_ = next;
    }

    int rowidColumn_ = 0;
    const IndexSchema* index_ = nullptr;
    QHash<int, QByteArray> sql_;
    std::vector<char> wanted_;  // fields read through this recordset
    std::vector<char> chosen_;  // the fields of the walk's select list
    std::vector<int> selected_; // field -> column of the walk's statement, -1 when not selected
    QByteArray selectList_;
    int walkRowidColumn_ = 0;
    bool selectionChanged_ = false;

    bool bof_ = false;
    bool eof_ = false;
    bool onRow_ = false;
    bool deleted_ = false;
    qint64 rowid_ = 0;
    std::vector<Stored> key_;
    bool keyKnown_ = false;
    quint64 keyVersion_ = 0; // data version at which the current record had key_

    Stmt walk_;
    Stmt previous_; // the last plan's statement, until the next plan has stepped
    bool forward_ = true;
    bool walkOnRow_ = false;
    bool walkStale_ = false; // the walk is on the current record, whose values changed since
    std::vector<Segment> pending_;
    size_t nextSegment_ = 0;
    std::vector<Stored> planKey_;

    Stmt fetched_;
    qint64 fetchedRowid_ = 0;
    quint64 fetchedVersion_ = 0;
    bool holding_ = false;

    qint64 count_ = -1;
    quint64 countVersion_ = 0;
    qint64 countOthers_ = 0;
};

} // namespace

std::shared_ptr<RecordsetImpl> OpenTableRecordset(const std::shared_ptr<DatabaseImpl>& database,
                                                  std::shared_ptr<const TableSchema> table, bool readOnly)
{
    auto recordset = std::make_shared<TableRecordset>(database, std::move(table), readOnly);
    recordset->positionFirst();
    return recordset;
}

} // namespace dao::detail
