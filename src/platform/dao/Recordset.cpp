/*
 * Carries out the editing and writing common to all recordsets, and puts the public calls on top.
 * Values set go into `buffer_`, with `dirty_` marking their columns, and update turns them into an
 * INSERT or an UPDATE by row id. The derived recordset supplies the position and the stored
 * values, and is told of a write through inserted, updated or deleted. An edit has to be opened by
 * addNew or edit before a value is set; update or cancelUpdate ends it, and a move drops it.
 * Writes run between the connection's beforeWrite and afterWrite, so that other open statements
 * can be settled first.
 */
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dao::detail {

// Nine bytes: the tag, then the value in the machine's own byte order. The array is first filled
// with the tag, and the last eight bytes are overwritten.
QByteArray MakeBookmark(char tag, qint64 value)
{
    QByteArray bookmark(9, tag);
    std::memcpy(bookmark.data() + 1, &value, 8);
    return bookmark;
}

// `value` is left untouched when the size or the tag does not fit.
bool ReadBookmark(const QByteArray& bookmark, char tag, qint64& value)
{
    if (bookmark.size() != 9 || bookmark[0] != tag)
        return false;
    std::memcpy(&value, bookmark.constData() + 1, 8);
    return true;
}

// The connection is taken from the member, because the argument has already been moved from;
// `database_` therefore has to be initialized first.
RecordsetImpl::RecordsetImpl(std::shared_ptr<DatabaseImpl> database, RecordsetType type, bool readOnly)
    : database_(std::move(database)), connection_(database_->connection), type_(type), readOnly_(readOnly)
{
}

// Needs an owning shared_ptr, so it cannot run in the constructor. The list holds weak references
// and sheds the dead ones on each call.
void RecordsetImpl::enlist()
{
    auto& list = database_->recordsets;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& weak) { return weak.expired(); }), list.end());
    list.push_back(weak_from_this());
}

// close resets `table_`, so the connection hears of the closing once, whichever way the recordset
// ends.
RecordsetImpl::~RecordsetImpl()
{
    if (table_)
        connection_->tableClosed(table_->name);
}

// May be called again without effect. Statements go first, while the recordset still counts as
// open, and the table's name is needed before `table_` is reset.
void RecordsetImpl::close()
{
    if (closed_)
        return;
    detach();
    closed_ = true;
    editMode_ = dbEditNone;
    if (table_)
        connection_->tableClosed(table_->name);
    table_.reset();
}

// The gate for open recordsets: many callers use it for the 3420 alone and ignore the result.
Connection& RecordsetImpl::conn() const
{
    if (closed_)
        Fail(3420);
    return database_->conn();
}

bool RecordsetImpl::updatable() const
{
    return !closed_ && !readOnly_ && !database_->readOnly && writable();
}

void RecordsetImpl::requireWritable() const
{
    if (readOnly_ || database_->readOnly || !writable())
        Fail(3027);
}

// Paired with the tableClosed in close and in the destructor.
void RecordsetImpl::setBaseTable(std::shared_ptr<const TableSchema> table)
{
    table_ = std::move(table);
    conn().tableOpened(table_->name);
}

// A stale schema means the columns and field indexes held here no longer describe the table, so
// the recordset is treated as closed.
void RecordsetImpl::checkTable() const
{
    if (closed_ || (table_ && table_->stale))
        Fail(3420);
}

// The name index is built from `columns_`, so it has to be rebuilt whenever they are replaced.
void RecordsetImpl::setColumns(std::vector<ColumnInfo> columns)
{
    columns_ = std::move(columns);
    names_.build(int(columns_.size()), [this](int i) -> const QString& { return columns_[i].name; });
}

int RecordsetImpl::column(QAnyStringView name) const
{
    if (closed_)
        Fail(3420);
    const int found = names_.find(name, [this](int i) -> const QString& { return columns_[i].name; });
    if (found < 0)
        Fail(3265);
    return found;
}

int RecordsetImpl::checkedColumn(int index) const
{
    if (closed_)
        Fail(3420);
    if (index < 0 || index >= int(columns_.size()))
        Fail(3265);
    return index;
}

// Null for an expression or when there is no base table; setValue takes that as a column that
// cannot be written.
const FieldSchema* RecordsetImpl::fieldOf(int column) const
{
    const int field = columns_[column].tableField;
    return field >= 0 && table_ ? &table_->fields[field] : nullptr;
}

// During AddNew every column comes from the buffer, where unset ones hold their default. During
// Edit only the columns already set do, and the rest still show the stored record.
QVariant RecordsetImpl::value(int column)
{
    if (editMode_ == dbEditAdd || (editMode_ == dbEditInProgress && dirty_[column])) {
        // Type 0 is a column without a known field type, whose value is handed over unconverted.
        const int type = columns_[column].type;
        return type ? FromStored(buffer_[column], DataType(type)) : buffer_[column];
    }
    return currentValue(column);
}

bool RecordsetImpl::isNull(int column)
{
    if (editMode_ == dbEditAdd || (editMode_ == dbEditInProgress && dirty_[column]))
        return IsNull(buffer_[column]);
    return currentIsNull(column);
}

void RecordsetImpl::setValue(int column, const QVariant& value)
{
    conn();
    if (editMode_ == dbEditNone)
        Fail(3020);
    const FieldSchema* field = fieldOf(column);
    if (!field)
        Fail(3164);
    // Converted before the buffer is touched, so a value that breaks the field's rules leaves the
    // earlier one in place.
    Stored stored = ToStored(value, field->type, field->size, field->allowZeroLength, field->name);
    // With changesOnly, setting what is already stored does not mark the column. Once marked it
    // stays so: on a stored 5, setting 5 writes nothing, but setting 6 and then 5 writes 5.
    if (changesOnly_ && editMode_ == dbEditInProgress && !dirty_[column] && currentStores(column, stored))
        return;
    buffer_[column] = std::move(stored);
    dirty_[column] = 1;
}

void RecordsetImpl::appendChunk(int column, const QVariant& data)
{
    conn();
    if (editMode_ == dbEditNone)
        Fail(3020);
    const FieldSchema* field = fieldOf(column);
    if (!field)
        Fail(3164);
    if (field->type != dbMemo && field->type != dbLongBinary)
        Fail(3259);
    // Empty pieces are accepted whatever the field says about zero-length values.
    const Stored piece = ToStored(data, field->type, field->size, true, field->name);
    // The first piece of an edit replaces what was there, later ones are added: "ab" and then "cd"
    // give "abcd". A Null piece clears the value, and the piece after it starts over.
    if (!chunkStarted_[column] || IsNull(buffer_[column]) || IsNull(piece)) {
        buffer_[column] = piece;
    } else if (field->type == dbMemo) {
        *static_cast<QString*>(buffer_[column].data()) += piece.toString(); // grows in place
    } else {
        *static_cast<QByteArray*>(buffer_[column].data()) += piece.toByteArray();
    }
    chunkStarted_[column] = 1;
    dirty_[column] = 1;
}

// Keeps the last long value so that reading it in pieces does not fetch it for each piece. A move,
// another column or changed data makes it stale; during an edit the kept copy is bypassed, because
// the buffer can change at any time.
QVariant RecordsetImpl::wholeValue(int column)
{
    const quint64 version = conn().dataVersion();
    if (editMode_ != dbEditNone)
        return value(column);
    if (!(chunkColumn_ == column && chunkMoves_ == moves_ && chunkVersion_ == version)) {
        chunkValue_ = value(column);
        chunkColumn_ = column;
        chunkMoves_ = moves_;
        chunkVersion_ = version;
    }
    return chunkValue_;
}

// Needs no current record. Fields start with their defaults, and a required field left Null is
// reported only by update.
void RecordsetImpl::addNew()
{
    conn();
    checkTable();
    requireWritable();
    const size_t n = columns_.size();
    buffer_.assign(n, Stored());
    dirty_.assign(n, 0);
    chunkStarted_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (const FieldSchema* field = fieldOf(int(i)))
            buffer_[i] = field->defaultValue;
    }
    editMode_ = dbEditAdd;
}

void RecordsetImpl::edit(bool changesOnly)
{
    conn();
    checkTable();
    requireWritable();
    // Called for its errors: there must be a current record that is not deleted.
    currentRowid();
    const size_t n = columns_.size();
    // An edit reads its buffer only where it set a field.
    buffer_.resize(n);
    dirty_.assign(n, 0);
    chunkStarted_.assign(n, 0);
    changesOnly_ = changesOnly;
    editMode_ = dbEditInProgress;
}

void RecordsetImpl::cancelUpdate()
{
    conn();
    if (editMode_ == dbEditNone)
        Fail(3020);
    editMode_ = dbEditNone;
}

// A failure leaves the edit open, since the mode is cleared only at the end; the caller can
// correct the value and try again, or cancel.
void RecordsetImpl::update()
{
    Connection& c = conn();
    checkTable();
    if (editMode_ == dbEditNone)
        Fail(3020);
    if (editMode_ == dbEditAdd) {
        for (const int column : insertColumns()) {
            const FieldSchema* field = fieldOf(column);
            if (field->required && IsNull(buffer_[column]))
                Fail(3314, {field->name});
        }
        const std::vector<int>& bound = insertColumns();
        const QByteArray& sql = insertSql_;
        // Comes before the statement is prepared, so that recordsets still reading the file can
        // finish first.
        c.beforeWrite();
        Stmt statement = c.prepare(sql);
        for (int i = 0; i < int(bound.size()); ++i)
            BindStored(statement.get(), i + 1, buffer_[bound[i]]);
        statement.step();
        // Read at once, before another insert on this connection can replace it.
        const qint64 rowid = sqlite3_last_insert_rowid(c.handle());
        statement.release();
        c.afterWrite();
        editMode_ = dbEditNone;
        lastModified_ = bookmarkOf(rowid);
        inserted(rowid);
        return;
    }
    // Taken before the write begins, while the current record is certain.
    const qint64 rowid = currentRowid();
    // Only changed columns are checked; a required field that was left alone is not written.
    for (int i = 0; i < int(columns_.size()); ++i) {
        const FieldSchema* field = dirty_[i] ? fieldOf(i) : nullptr;
        if (field && field->required && IsNull(buffer_[i]))
            Fail(3314, {field->name});
    }
    const UpdatePlan& plan = updatePlan();
    const std::vector<int>& bound = plan.columns;
    if (!bound.empty()) {
        c.beforeWrite(stepsOverUpdate(dirty_) ? this : nullptr);
        Stmt statement = c.prepare(plan.sql);
        for (int i = 0; i < int(bound.size()); ++i)
            BindStored(statement.get(), i + 1, buffer_[bound[i]]);
        // The row id is the last parameter: with two columns set, it is number 3.
        sqlite3_bind_int64(statement.get(), int(bound.size()) + 1, rowid);
        statement.step();
        statement.release();
        // No row touched means that the record was deleted after this recordset reached it.
        if (sqlite3_changes(c.handle()) == 0)
            Fail(3167);
        c.afterWrite();
        updated(dirty_, buffer_);
    }
    editMode_ = dbEditNone;
    lastModified_ = bookmarkOf(rowid);
}

// The columns an edit writes (those it changed), and the statement that updates them.
const RecordsetImpl::UpdatePlan& RecordsetImpl::updatePlan()
{
    // The SQL depends only on which columns are set. With columns a, b, c, d and b and d marked,
    // it is SET b=?,d=? with the indexes 1 and 3. A few plans are kept for callers that edit the
    // same fields over and over.
    constexpr std::size_t kKeptPlans = 4;
    const auto kept = std::find_if(updatePlans_.begin(), updatePlans_.end(),
                                   [&](const UpdatePlan& plan) { return plan.dirty == dirty_; });
    if (kept != updatePlans_.end())
        return *kept;
    UpdatePlan plan;
    plan.dirty = dirty_;
    plan.sql = "UPDATE " + table_->quotedName + " SET ";
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (!dirty_[i])
            continue;
        if (!plan.columns.empty())
            plan.sql += ',';
        plan.sql += quotedField(i);
        plan.sql += "=?";
        plan.columns.push_back(i);
    }
    plan.sql += " WHERE _rowid_=?";
    // The plan made longest ago goes, since new ones enter at the front and a reused one keeps its
    // place. The returned reference holds only until the next plan is added.
    if (updatePlans_.size() == kKeptPlans)
        updatePlans_.pop_back();
    updatePlans_.insert(updatePlans_.begin(), std::move(plan));
    return updatePlans_.front();
}

// The columns an AddNew writes (the table's fields among the recordset's),
// and the statement that inserts them.
const std::vector<int>& RecordsetImpl::insertColumns()
{
    // Built once per recordset; the SQL text doubles as the mark that it is done.
    if (!insertSql_.isEmpty())
        return insertColumns_;
    QByteArray names;
    QByteArray marks;
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (const FieldSchema* field = fieldOf(i)) {
            names += (insertColumns_.empty() ? "" : ",") + QuoteIdentifier(field->name);
            marks += insertColumns_.empty() ? "?" : ",?";
            insertColumns_.push_back(i);
        }
    }
    // SQLite does not accept an empty column list, so a recordset without table fields inserts a
    // row of defaults.
    insertSql_ = insertColumns_.empty()
                     ? "INSERT INTO " + table_->quotedName + " DEFAULT VALUES"
                     : "INSERT INTO " + table_->quotedName + " (" + names + ") VALUES (" + marks + ")";
    return insertColumns_;
}

// A pending edit is dropped first, even if the delete then fails. The derived recordset is told
// only when a row was really deleted.
void RecordsetImpl::remove()
{
    Connection& c = conn();
    checkTable();
    requireWritable();
    editMode_ = dbEditNone;
    const qint64 rowid = currentRowid();
    c.beforeWrite();
    Stmt statement = c.prepare("DELETE FROM " + table_->quotedName + " WHERE _rowid_=?");
    sqlite3_bind_int64(statement.get(), 1, rowid);
    statement.step();
    statement.release();
    if (sqlite3_changes(c.handle()) == 0)
        Fail(3167);
    c.afterWrite();
    deleted();
}

} // namespace dao::detail

namespace dao {

using detail::RecordsetImpl;

// A Recordset that was never opened fails like a closed one.
detail::RecordsetImpl& Recordset::impl() const
{
    if (!impl_)
        Fail(3420);
    return *impl_;
}

// A move drops a pending edit, as the engine does.
detail::RecordsetImpl& Recordset::moving() const
{
    // The check comes first, so on a closed recordset the call fails before anything is dropped.
    impl().conn();
    impl_->dropEdit();
    return *impl_;
}

RecordsetType Recordset::Type() const
{
    return impl().type();
}

QString Recordset::Name() const
{
    return impl().name();
}

bool Recordset::Updatable() const
{
    return impl().updatable();
}

void Recordset::Close()
{
    impl().close();
}

FieldCollection Recordset::Fields() const
{
    impl().conn();
    FieldCollection fields;
    fields.recordset_ = impl_;
    return fields;
}

// The index is checked when the field is taken, so a wrong one fails here and not at the first
// read.
Field Recordset::Fields(int index) const
{
    Field field;
    field.column_ = impl().checkedColumn(index);
    field.recordset_ = impl_;
    return field;
}

bool Recordset::IsNull(int index) const
{
    return impl().isNull(impl().checkedColumn(index));
}

Field Recordset::Fields(QAnyStringView name) const
{
    Field field;
    field.column_ = impl().column(name);
    field.recordset_ = impl_;
    return field;
}

void Recordset::MoveFirst()
{
    moving().moveFirst();
}

void Recordset::MoveLast()
{
    moving().moveLast();
}

void Recordset::MoveNext()
{
    moving().moveNext();
}

void Recordset::MovePrevious()
{
    moving().movePrevious();
}

// Counts from `start` when one is given, otherwise from the current record.
void Recordset::Move(qint64 rows, const QByteArray& start)
{
    RecordsetImpl& r = moving();
    if (!start.isEmpty())
        r.setBookmark(start);
    if (rows == 0) {
        r.bookmark(); // needs a current record
        return;
    }
    for (qint64 i = 0; i < std::abs(rows); ++i) {
        // Running into the end stops the move quietly: from the second-last record, Move(5) takes
        // two steps and rests at EOF. The first step is always tried, so a move that starts at EOF
        // and goes forward still raises its error.
        if (i > 0 && (rows > 0 ? r.eof() : r.bof()))
            break;
        if (rows > 0)
            r.moveNext();
        else
            r.movePrevious();
    }
}

bool Recordset::BOF() const
{
    impl().conn();
    return impl().bof();
}

bool Recordset::EOF_() const
{
    impl().conn();
    return impl().eof();
}

QString Recordset::Index() const
{
    impl().conn();
    return impl().index();
}

void Recordset::setIndex(const QString& name)
{
    moving().setIndex(name);
}

void Recordset::Seek(QAnyStringView comparison, std::initializer_list<QVariant> keys)
{
    moving().seek(comparison, keys.begin(), int(keys.size()));
}

void Recordset::Seek(QAnyStringView comparison, const QVariantList& keys)
{
    moving().seek(comparison, keys.constData(), int(keys.size()));
}

bool Recordset::NoMatch() const
{
    impl().conn();
    return impl().noMatch();
}

QByteArray Recordset::Bookmark() const
{
    impl().conn();
    return impl().bookmark();
}

void Recordset::setBookmark(const QByteArray& bookmark)
{
    moving().setBookmark(bookmark);
}

// Empty until the first successful update through this recordset.
QByteArray Recordset::LastModified() const
{
    impl().conn();
    const QByteArray last = impl().lastModified();
    if (last.isEmpty())
        Fail(3021);
    return last;
}

// Enlisted here, because only now does a shared_ptr own the clone.
Recordset Recordset::Clone() const
{
    impl().conn();
    const auto clone = impl().clone();
    clone->enlist();
    return Recordset(clone);
}

// Does not go through moving(): the position is kept, and a pending edit is replaced by the new
// one.
void Recordset::AddNew()
{
    impl().addNew();
}

void Recordset::Edit(bool changesOnly)
{
    impl().edit(changesOnly);
}

void Recordset::Update()
{
    impl().update();
}

void Recordset::CancelUpdate()
{
    impl().cancelUpdate();
}

void Recordset::Delete()
{
    impl().remove();
}

EditModeValue Recordset::EditMode() const
{
    impl().conn();
    return impl().editMode();
}

qint64 Recordset::RowId() const
{
    impl().conn();
    return impl().rowid();
}

qint64 Recordset::RecordCount() const
{
    impl().conn();
    return impl().recordCount();
}

qint64 Recordset::AbsolutePosition() const
{
    impl().conn();
    return impl().absolutePosition();
}

void Recordset::setAbsolutePosition(qint64 position)
{
    moving().setAbsolutePosition(position);
}

// The first record is 0 and the last 100, so position 2 of 5 records gives 50. A single record
// gives 0, which also avoids dividing by zero. The scale is recordCount, so the result shifts
// while that count still grows.
double Recordset::PercentPosition() const
{
    const qint64 position = AbsolutePosition();
    if (position < 0)
        return 0;
    const qint64 count = impl().recordCount();
    return count <= 1 ? 0.0 : position * 100.0 / double(count - 1);
}

void Recordset::setPercentPosition(double percent)
{
    impl().conn();
    // Written as a negation so that NaN is refused too. Both checks come before the move, so a
    // refused call keeps the pending edit.
    if (!(percent >= 0 && percent <= 100))
        Fail(3001);
    const qint64 count = impl().recordCount();
    if (count == 0)
        Fail(3021);
    // Rounds to the nearest record: 50 percent of 4 records is 1.5, which goes to position 2.
    setAbsolutePosition(std::llround(percent * double(count - 1) / 100.0));
}

void Recordset::Requery()
{
    moving().requery();
}

bool Recordset::Restartable() const
{
    impl().conn();
    return impl().restartable();
}

} // namespace dao
