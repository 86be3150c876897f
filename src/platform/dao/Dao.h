// The database engine of the program: the engine's object model (DBEngine,
// Workspace, Database, TableDef, Field, Index, Recordset) with its semantics,
// over SQLite files. Every failure throws dao::Error with the engine's error
// number (see Error.h; ErrorNumberOf turns a step into that number).
//
// Objects are handles: copying one gives a second reference to the same
// object (two references to one recordset share its cursor; Clone() makes an
// independent one). A Database closes when its last handle goes or on Close().
//
// Values go in and out as QVariant. Written values are converted to the
// field's type as the engine converts them (Values.h); reading gives QString
// (Text, Memo), QByteArray (Long binary), int -1/0 (Yes/No), int (Byte,
// Integer, Long), float (Single), double (Double, Currency), QDateTime (Date),
// and an invalid QVariant for Null.
//
// SQL is SQLite's dialect with "?" parameters; text compares through the
// collation of the schemas (Collation.h) and JETLIKE(value, pattern) matches
// the engine's wildcards (JetLike.h). ATTACH DATABASE reaches another file.
//
// Files on local disks use SQLite's write-ahead log: until the last handle
// closes, recent changes may still sit in the "-wal" file beside it, so a
// database file is copied or archived only once it is closed. Recordsets keep
// their statements stepping while the program walks them and let them go when
// it returns to its event loop (they pin a read snapshot meanwhile). Do not
// hold a shell::FileLock on a file opened here: the layer takes its own locks.
#pragma once

#include "platform/dao/Error.h"
#include "platform/dao/Types.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace dao {

namespace detail {
struct FieldSchema;
struct WorkspaceImpl;
struct DatabaseImpl;
struct TableDefData;
struct FieldData;
struct IndexData;
class RecordsetImpl;
class RowReaderImpl;
struct StatementImpl;
} // namespace detail

class Database;
class Recordset;
class SortedRows;
class TableDef;
class TextKeyedRows;

// A field: of a table definition (its properties), of an index (its name), or
// of a recordset (its properties and the current record's value).
class Field {
public:
    Field() = default;

    QString Name() const;
    DataType Type() const;
    // Characters for Text, the fixed size in bytes for numbers, 0 for Memo and Long binary.
    int Size() const;
    bool AllowZeroLength() const;
    bool Required() const;
    // The default of new records, null when none.
    QVariant DefaultValue() const;
    int Attributes() const;
    // Position in the table, from 0, in creation order.
    int OrdinalPosition() const;

    // Properties of table fields. Before the table is appended they only set
    // the definition. On a field of an appended table, Name renames it, and
    // Size, Type, AllowZeroLength, Required and DefaultValue rebuild the table
    // inside a transaction (existing values converted; a value that does not
    // fit fails with the engine's error and leaves the table as it was).
    void setName(const QString& name);
    void setType(DataType type);
    void setSize(int size);
    void setAllowZeroLength(bool allow);
    void setRequired(bool required);
    void setDefaultValue(const QVariant& value);
    void setAttributes(int attributes);

    // Recordset fields: the current record's value (the edit buffer's while
    // editing); writing needs Edit or AddNew (3020).
    QVariant Value() const;
    void setValue(const QVariant& value);
    // Memo (characters) and Long binary (bytes): the current value's length,
    // a piece of it, and appending to it while editing (the first append of an
    // edit replaces the value).
    qint64 FieldSize() const;
    QVariant GetChunk(qint64 offset, qint64 length) const;
    void AppendChunk(const QVariant& data);

private:
    friend class FieldCollection;
    friend class TableDef;
    friend class Index;
    friend class Recordset;
    void redefine(const std::function<void(detail::FieldSchema&)>& edit);
    std::shared_ptr<detail::FieldData> data_;
    std::shared_ptr<detail::RecordsetImpl> recordset_;
    int column_ = -1;
};

// The fields of a table definition, an index or a recordset.
class FieldCollection {
public:
    int Count() const;
    Field operator[](int index) const;
    Field operator[](QAnyStringView name) const; // case-blind; 3265 when absent
    // Table definitions and indexes only.
    void Append(const Field& field);
    void Delete(const QString& name);

private:
    friend class TableDef;
    friend class Index;
    friend class Recordset;
    std::shared_ptr<detail::TableDefData> table_;
    std::shared_ptr<detail::IndexData> index_;
    std::shared_ptr<detail::RecordsetImpl> recordset_;
};

class Index {
public:
    Index() = default;
    QString Name() const;
    void setName(const QString& name);
    bool Primary() const;
    void setPrimary(bool primary);
    bool Unique() const;
    void setUnique(bool unique);
    // A field for the index's key: the name of a field of the table.
    Field CreateField(const QString& name) const;
    FieldCollection Fields() const;

private:
    friend class IndexCollection;
    friend class TableDef;
    std::shared_ptr<detail::IndexData> data_;
};

class IndexCollection {
public:
    int Count() const;
    Index operator[](int index) const;
    Index operator[](const QString& name) const;
    void Append(const Index& index);
    void Delete(const QString& name);

private:
    friend class TableDef;
    std::shared_ptr<detail::TableDefData> table_;
};

class TableDef {
public:
    TableDef() = default;
    QString Name() const;
    // Renames an appended table.
    void setName(const QString& name);
    FieldCollection Fields() const;
    IndexCollection Indexes() const;
    Field CreateField(const QString& name, DataType type, int size = 0) const;
    Index CreateIndex(const QString& name) const;
    qint64 RecordCount() const;

private:
    friend class Database;
    friend class TableDefCollection;
    std::shared_ptr<detail::TableDefData> data_;
};

class TableDefCollection {
public:
    int Count() const;
    TableDef operator[](int index) const;
    TableDef operator[](const QString& name) const;
    // Creates the table with its fields and indexes (3010 when it exists).
    void Append(const TableDef& table);
    void Delete(const QString& name);
    void Refresh() {}

private:
    friend class Database;
    std::shared_ptr<detail::DatabaseImpl> database_;
};

class Recordset {
public:
    Recordset() = default;

    RecordsetType Type() const;
    QString Name() const;
    bool Updatable() const;
    void Close();

    // Fields: by position (from 0) or by name (case-blind).
    FieldCollection Fields() const;
    Field Fields(int index) const;
    Field Fields(QAnyStringView name) const;
    Field operator()(int index) const { return Fields(index); }
    Field operator()(QAnyStringView name) const { return Fields(name); }
    // Whether the field at `index` holds Null (the edit buffer's while editing), told without reading its value.
    bool IsNull(int index) const;

    // Moves. Past the last record EOF is true and there is no current record
    // (likewise BOF before the first); a move from there fails with 3021.
    // (EOF_ stands for the engine's EOF, a macro of the C library.)
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves `rows` records from the current one (or from `start`).
    void Move(qint64 rows, const QByteArray& start = QByteArray());
    bool BOF() const;
    bool EOF_() const;

    // Table-type recordsets: the current index (setting it makes the first
    // record in the new order current), and Seek with "=", ">=", ">", "<=" or
    // "<" on the first one to five key fields. "=", ">=" and ">" find the first
    // record in index order that satisfies the comparison, "<=" and "<" the
    // last. Without a match NoMatch is true and there is no current record
    // (EOF for "=", ">=", ">", BOF for "<=", "<").
    QString Index() const;
    void setIndex(const QString& name);
    void Seek(QAnyStringView comparison, std::initializer_list<QVariant> keys);
    void Seek(QAnyStringView comparison, const QVariantList& keys);
    bool NoMatch() const;

    // Positions kept and restored; valid for this recordset and its clones.
    QByteArray Bookmark() const;
    void setBookmark(const QByteArray& bookmark);
    bool Bookmarkable() const { return true; }
    // Bookmark of the record added or changed last through this recordset.
    QByteArray LastModified() const;
    // An independent cursor on the same records; it starts with no current
    // record and, for a table, no current index.
    Recordset Clone() const;

    void AddNew();
    // With `changesOnly`, a field set to the value it already stores is left out of the
    // edit's UPDATE (the record is written the same).
    void Edit(bool changesOnly = false);
    void Update();
    void CancelUpdate();
    void Delete();
    EditModeValue EditMode() const;
    // The current record's row id (tables, dynasets over one table), which
    // "WHERE rowid = ?" finds without an index; 3021 without a current record.
    qint64 RowId() const;

    // Tables: every record. Dynasets and snapshots: the records reached so far
    // (all of them after MoveLast).
    qint64 RecordCount() const;
    // From 0 in the current order; -1 without a current record.
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);
    // 0 on the first record, 100 on the last.
    double PercentPosition() const;
    void setPercentPosition(double percent);

    // Dynasets and snapshots: runs the query again (first record current).
    void Requery();
    bool Restartable() const;

private:
    friend class Database;
    friend class FieldCollection;
    explicit Recordset(std::shared_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}
    detail::RecordsetImpl& impl() const;
    detail::RecordsetImpl& moving() const;
    std::shared_ptr<detail::RecordsetImpl> impl_;
};

// The rows of a query read once, in order, straight from its statement: no copy of
// a row, no count, no moves back, no writes; for one walk over many rows. The
// statement stays while the walk lets events run; a write, rollback or close of
// the database meanwhile first reads the rest of the rows, as a snapshot keeps them.
class RowReader {
public:
    RowReader() = default;
    // Makes the next row current; false past the last one.
    bool Next();
    int ColumnCount() const;
    // The current row's value of a column (from 0), as a snapshot's field gives it.
    QVariant Value(int column) const;
    // A text column's value as Value(column).toString() gives it, without the variant.
    QString Text(int column) const;
    // The same as UTF-8, valid until the next row.
    QByteArrayView Utf8(int column) const;
    // A whole-number column's value as Value(column).toLongLong() gives it, without the variant.
    qint64 Integer(int column) const;
    // A number column's value as Value(column).toDouble() gives it, without the variant; none for Null.
    std::optional<double> Number(int column) const;

private:
    friend class Database;
    explicit RowReader(std::shared_ptr<detail::RowReaderImpl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<detail::RowReaderImpl> impl_;
};

// One SQL statement prepared for many runs: Execute runs it as Database::Execute
// runs its text, without converting and finding the text again on each run.
class Statement {
public:
    Statement() = default;
    qint64 Execute(const QVariantList& parameters = {}) const;

private:
    friend class Database;
    explicit Statement(std::shared_ptr<detail::StatementImpl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<detail::StatementImpl> impl_;
};

class Database {
public:
    Database() = default;

    // The path it was opened with.
    QString Name() const;
    // "3.0" or "2.0", as created or compacted.
    QString Version() const;
    bool Updatable() const;

    TableDefCollection TableDefs() const;
    TableDef CreateTableDef(const QString& name = QString()) const;

    // `source`: a table name (table-type by default) or an SQL SELECT in
    // SQLite's dialect (dynaset by default) with "?" parameters bound from
    // `parameters`. A dynaset over one table is updatable; other queries and
    // snapshots are read-only. (Type and options are enums so that a list of
    // parameters cannot be taken for them.)
    Recordset OpenRecordset(const QString& source, RecordsetType type = RecordsetType(),
                            RecordsetOption options = RecordsetOption()) const;
    Recordset OpenRecordset(const QString& sql, const QVariantList& parameters, RecordsetType type = dbOpenDynaset,
                            RecordsetOption options = RecordsetOption()) const;
    // The rows of an SQL SELECT with "?" parameters, for one walk (see RowReader).
    RowReader ReadRows(const QString& sql, const QVariantList& parameters = {}) const;
    // The rows of an SQL SELECT read whole and ordered as "ORDER BY <keyColumns>" (columns
    // from 0) orders them through the collation, equal keys in the order read (see SortedRows.h).
    SortedRows ReadSortedRows(const QString& sql, const QVariantList& parameters,
                              const std::vector<int>& keyColumns) const;
    // True when two rows next to each other of an SQL SELECT hold the same
    // value in every column: texts in the one text order, numbers by value,
    // empty values alike. With an ORDER BY over every column, that is whether
    // some rows repeat. Read straight from the engine (no value conversions).
    bool HasNeighbouringEqualRows(const QString& sql, const QVariantList& parameters = {}) const;

    // Runs one SQL statement (INSERT, UPDATE, DELETE, ...) with "?" parameters;
    // returns the records affected, also kept in RecordsAffected. The
    // statement takes effect whole or not at all.
    qint64 Execute(const QString& sql, const QVariantList& parameters = {}, int options = 0) const;
    // `sql` kept prepared for Statement::Execute.
    Statement Prepare(const QString& sql) const;
    qint64 RecordsAffected() const;
    // The recordsets of the database still open, of every type (Recordsets.Count).
    int RecordsetsCount() const;

    // Closes the database and its recordsets.
    void Close();

private:
    friend class Workspace;
    friend class TableDefCollection;
    friend class TextKeyedRows;
    friend void StartWritingOut(const Database& db);
    friend void LeaveInUsualJournalMode(const Database& db);
    explicit Database(std::shared_ptr<detail::DatabaseImpl> impl) : impl_(std::move(impl)) {}
    detail::DatabaseImpl& impl() const;
    std::shared_ptr<detail::DatabaseImpl> impl_;
};

class Workspace {
public:
    Workspace() = default;
    QString Name() const;

    // Opens a database file of ours. A file opened twice in one workspace
    // shares one connection (and the workspace's transactions; the first
    // open's mode stays). Exclusive also takes the file's advisory lock. Errors: 3024 no such file, 3044
    // bad folder, 3049 not a database of ours or damaged, 3045 in use (for an
    // exclusive open), 3356 opened exclusively by another, 3051 no permission
    // (a writable open of a read-only file), 3050 cannot lock.
    Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false);
    // Creates a database file (3204 when it exists): `locale` as
    // dbLangGeneral, options dbVersion30 (default) or dbVersion20.
    Database CreateDatabase(const QString& path, QStringView locale, int options = 0);

    // Transactions over every database of the workspace, nested up to five
    // levels (3003 beyond); CommitTrans and Rollback without one fail with 3034.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const;

    // An undo journal over every database of the workspace: from
    // BeginUndoJournal on, each change to the rows of their tables reaches
    // the file at once, as outside a transaction, and what it replaced is
    // kept apart; RollBackUndoJournal puts every kept row back as it was
    // (each file all or nothing; 3034 without a journal), EndUndoJournal
    // forgets them.
    // Either ends the journal. Changes of tables and fields are not kept.
    void BeginUndoJournal();
    void EndUndoJournal();
    void RollBackUndoJournal();
    bool UndoJournalKept() const;

    QList<Database> Databases() const;
    // Rolls back pending transactions and closes the databases.
    void Close();

private:
    friend class DBEngine;
    explicit Workspace(std::shared_ptr<detail::WorkspaceImpl> impl) : impl_(std::move(impl)) {}
    detail::WorkspaceImpl& impl() const;
    std::shared_ptr<detail::WorkspaceImpl> impl_;
};

class DBEngine {
public:
    // The default workspace.
    static Workspace DefaultWorkspace();
    static Workspace Workspaces(int index);
    // A new workspace (no security: the user and password are not checked).
    static Workspace CreateWorkspace(const QString& name, const QString& user = QString(),
                                     const QString& password = QString());

    static Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false);
    static Database CreateDatabase(const QString& path, QStringView locale, int options = 0);

    // Copies `source` (which nobody may hold open) into the new file
    // `destination`, compacted; `locale` empty keeps the source's, options
    // dbVersion30/dbVersion20 set the version (0 keeps it).
    static void CompactDatabase(const QString& source, const QString& destination, QStringView locale = {},
                                int options = 0);
    // Runs the engine's integrity check of the file at `path` (which nobody may
    // hold open); throws 3049 when it finds damage.
    static void CheckDatabase(const QString& path);

    // How long an operation of connections opened from now on waits for
    // another user's lock before failing with 3218 (5000 ms unless set).
    static void SetLockTimeout(int milliseconds);
};

} // namespace dao
