// The recordsets: what every kind shares (fields, the edit buffer, writes) and
// the cursor each kind implements (table, dynaset over one table, snapshot).
#pragma once

#include "platform/dao/Internal.h"
#include "platform/dao/Values.h"

#include <QAnyStringView>

#include <memory>
#include <vector>

namespace dao::detail {

// Bookmarks: a tag of the recordset kind and a row id (or a position).
QByteArray MakeBookmark(char tag, qint64 value);
bool ReadBookmark(const QByteArray& bookmark, char tag, qint64& value);

struct ColumnInfo {
    QString name;
    int type = 0;        // DataType; 0 for an expression (read by storage class)
    int tableField = -1; // field of the base table, -1 when not a table field
};

// Fails as the engine does when `parameters` are too few (3061) or too many (3001) for `statement`.
void CheckParameterCount(sqlite3_stmt* statement, const QVariantList& parameters);
// The result columns of a prepared query from column `first` on; the types of the fields of
// `table` (a dynaset's base table, or null) come from its schema, the others from their declaration.
std::vector<ColumnInfo> QueryColumns(sqlite3_stmt* statement, int first, const TableSchema* table);

class RecordsetImpl : public StatementHolder, public std::enable_shared_from_this<RecordsetImpl> {
public:
    RecordsetImpl(std::shared_ptr<DatabaseImpl> database, RecordsetType type, bool readOnly);
    ~RecordsetImpl() override;

    RecordsetType type() const { return type_; }
    const QString& name() const { return name_; }
    bool updatable() const;
    void close();
    bool closed() const { return closed_; }
    // Puts the recordset in its database's list, so that closing the database closes it.
    void enlist();
    Connection& conn() const; // 3420 when closed
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    // Column of `name`, case-blind; 3265 when absent.
    int column(QAnyStringView name) const;
    int checkedColumn(int index) const;
    // The base table's field behind a column (nullptr for expressions).
    const FieldSchema* fieldOf(int column) const;

    QVariant value(int column);
    bool isNull(int column);
    // The same, kept while the cursor and the data stay (for reading in pieces).
    QVariant wholeValue(int column);
    void setValue(int column, const QVariant& value);
    void appendChunk(int column, const QVariant& data);

    void addNew();
    void edit(bool changesOnly = false);
    void update();
    void cancelUpdate();
    void remove();
    EditModeValue editMode() const { return editMode_; }
    qint64 rowid() { return currentRowid(); }
    QByteArray lastModified() const { return lastModified_; }
    bool noMatch() const { return noMatch_; }
    // A move drops a pending edit, as the engine does.
    void dropEdit()
    {
        editMode_ = dbEditNone;
        ++moves_;
    }

    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual QByteArray bookmark() = 0;
    virtual void setBookmark(const QByteArray& bookmark) = 0;
    virtual qint64 recordCount() = 0;
    virtual qint64 absolutePosition() = 0;
    virtual void setAbsolutePosition(qint64 position) = 0;
    virtual std::shared_ptr<RecordsetImpl> clone() = 0;
    virtual QString index() const { return QString(); }
    virtual void setIndex(const QString&) { Fail(3251); }
    virtual void seek(QAnyStringView, const QVariant*, int) { Fail(3251); }
    virtual void requery() { Fail(3251); }
    virtual bool restartable() const { return false; }

protected:
    // The current record's value of a column (3021 without one, 3167 when deleted).
    virtual QVariant currentValue(int column) = 0;
    virtual bool currentIsNull(int column) { return IsNull(currentValue(column)); }
    // True when the current record's column holds `stored` as binding it would leave it;
    // false where the recordset cannot tell.
    virtual bool currentStores(int, const Stored&) { return false; }
    // The current record's row id, for writes.
    virtual qint64 currentRowid() = 0;
    virtual QByteArray bookmarkOf(qint64 rowid) const = 0;
    virtual void inserted(qint64 rowid) = 0;
    // True when the cursor's statement may step on over the UPDATE of its current record that
    // changes `changed` (its order and the rows it walks stay the same).
    virtual bool stepsOverUpdate(const std::vector<char>&) const { return false; }
    virtual void updated(const std::vector<char>& changed, const std::vector<Stored>& values) = 0;
    virtual void deleted() = 0;
    virtual bool writable() const = 0;

    void setColumns(std::vector<ColumnInfo> columns);
    void setBaseTable(std::shared_ptr<const TableSchema> table);
    void checkTable() const;

    std::shared_ptr<DatabaseImpl> database_;
    // Keeps the connection object (not the file) while statements of it are held.
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<const TableSchema> table_;
    RecordsetType type_;
    bool readOnly_;
    bool closed_ = false;
    bool noMatch_ = false;
    QString name_;

private:
    // An UPDATE of the fields an edit changed, and the columns it binds.
    struct UpdatePlan {
        std::vector<char> dirty;
        std::vector<int> columns;
        QByteArray sql;
    };
    void requireWritable() const;
    // The quoted name of the base table's field behind a column.
    const QByteArray& quotedField(int column) const { return table_->quotedFields[columns_[column].tableField]; }
    const std::vector<int>& insertColumns();
    const UpdatePlan& updatePlan();

    std::vector<ColumnInfo> columns_;
    NameTable names_;
    EditModeValue editMode_ = dbEditNone;
    bool changesOnly_ = false; // the edit leaves out the fields set to their stored value
    std::vector<Stored> buffer_;
    std::vector<char> dirty_;
    std::vector<char> chunkStarted_;
    QByteArray lastModified_;
    std::vector<int> insertColumns_;
    QByteArray insertSql_;
    // The UPDATEs of the last edits, the latest first, kept for the next edits that change
    // the same fields (a run of edits often goes through a few sets of fields in turn).
    std::vector<UpdatePlan> updatePlans_;
    quint64 moves_ = 0;
    int chunkColumn_ = -1;
    quint64 chunkMoves_ = 0;
    quint64 chunkVersion_ = 0;
    QVariant chunkValue_;
};

} // namespace dao::detail
