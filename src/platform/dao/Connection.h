// One SQLite connection to a database file, shared by the Database objects of
// a workspace that open the same file: its pool of prepared statements, the
// cursors that hold statements while they step, the schema cache, the
// workspace's transaction levels and the translation of SQLite's failures
// into the engine's errors.
#pragma once

#include "platform/dao/Schema.h"
#include "platform/shell/FileLock.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao::detail {

class Connection;
class SharedHold;

// True when this process may use `path` as `mode` asks (R_OK, W_OK), judged with
// its effective rights as an open is (access() would judge the real user's).
bool MayAccess(const QString& path, int mode);

// Something that keeps statements of a connection stepping between calls
// (a recordset's cursor). Before the connection writes, rolls back, closes or
// goes idle, it asks such holders to let go: they note where they are and
// reset their statements. A cursor writing its own current record keeps its
// statement where the write leaves the records it walks and their order as
// they were.
class StatementHolder {
public:
    virtual ~StatementHolder() = default;
    virtual void detach() = 0;
    // A holder that lives for one walk over its rows keeps its statement while idle.
    virtual bool keptWhileIdle() const { return false; }
};

// A prepared statement lent by a connection's pool; reset and given back when dropped.
class Stmt {
public:
    Stmt() = default;
    Stmt(Connection* connection, sqlite3_stmt* statement, QByteArray key);
    Stmt(Stmt&& other) noexcept;
    Stmt& operator=(Stmt&& other) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { release(); }

    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }
    // true on a row, false when done; throws the engine's error on failure.
    bool step();
    void reset();
    void release();

private:
    Connection* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QByteArray key_;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Opens an existing database file of ours. Throws 3049 (not a database of
    // ours or damaged), 3051, 3045, 3356, 3050.
    static std::shared_ptr<Connection> Open(const QString& path, bool exclusive, bool readOnlyFile);
    // Makes a new, empty database file at `path` (which must not exist).
    static void CreateFile(const QString& path, const QString& locale, const QString& version);

    ~Connection();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    bool readOnlyFile() const { return readOnlyFile_; }

    Stmt prepare(const QByteArray& sql);
    // Runs a statement that returns no rows (parameters bound in order).
    void exec(const QByteArray& sql, const QVariantList& parameters = {});
    // The first column of the first row, as a number (0 when no row).
    qint64 queryNumber(const QByteArray& sql, const QVariantList& parameters = {});
    // Throws the engine's error for a SQLite failure.
    [[noreturn]] void fail(int rc, const QString& sql = QString()) const;

    // Data changes: the version grows with every write and rollback, so that
    // cursors know when what they read may be stale.
    quint64 dataVersion() const { return dataVersion_; }
    // Changes committed by other connections, as this one sees them.
    qint64 othersVersion() { return queryNumber("PRAGMA data_version"); }
    bool closing() const { return closing_; }
    // Before a write the holders let go; `kept` (the writer of its own current record, when
    // its walk stays good over the write) steps on.
    void beforeWrite(StatementHolder* kept = nullptr);
    void afterWrite() { ++dataVersion_; }
    void addHolder(StatementHolder* holder);
    void removeHolder(StatementHolder* holder);
    void detachHolders();
    // Lets go the holders not kept while idle.
    void releaseIdle();

    // Schema cache.
    std::shared_ptr<const TableSchema> table(const QString& name);
    void schemaChanged();
    // Reloads the cache when another connection changed the schema.
    void checkSchema();

    // Recordsets open on a table (its schema cannot change meanwhile).
    void tableOpened(const QString& table) { ++openOnTable_[table.toLower()]; }
    void tableClosed(const QString& table);
    int openOn(const QString& table) const { return openOnTable_.value(table.toLower()); }
    // Drops the cached schema of one table after a change made through the layer.
    void tableChanged(const QString& table);

    // Savepoint levels of the workspace's transactions on this file.
    int transactionDepth() const { return depth_; }
    void beginLevel();
    void commitLevel();
    void rollbackLevel();

    // The undo journal (Workspace::BeginUndoJournal): while it is kept, each
    // row written to a table of the file is committed as usual and the
    // statement that takes the row back is added to a temporary table.
    bool journalKept() const { return journal_; }
    void keepJournal();
    // Takes every journaled change back, newest first, all or nothing; the
    // journal ends.
    void rollBackJournal();
    void dropJournal();

    // Starts putting the pages written to the file so far on the disk, without
    // waiting for them (a hint: nothing when the system cannot).
    void startWritingOut();
    // Switches a working file to the journal mode it takes when opened for
    // use, through this connection's writes without syncs: the file's next
    // open finds it so instead of switching it with a synced journal (and
    // tries again when this could not).
    void leaveInUsualJournalMode();
    // Runs `work` on this connection while the pages written to `file` (which
    // exists) go on to the disk as they come, instead of all at its end.
    void writingOutWhile(const QString& file, const std::function<void()>& work);

private:
    Connection() = default;
    void configure();
    void postIdleRelease();
    void giveBack(sqlite3_stmt* statement, const QByteArray& key);
    friend class Stmt;

    sqlite3* db_ = nullptr;
    QString path_;
    bool exclusive_ = false;
    bool readOnlyFile_ = false;
    shell::FileLock exclusiveLock_;
    std::shared_ptr<SharedHold> sharedHold_;
    QHash<QByteArray, std::vector<sqlite3_stmt*>> idle_;
    std::unordered_set<sqlite3_stmt*> lent_;
    std::unordered_set<StatementHolder*> holders_;
    bool idleReleasePosted_ = false;
    bool closing_ = false;
    int idleCount_ = 0;
    quint64 dataVersion_ = 1;
    int schemaCookie_ = -1;
    QHash<QString, std::shared_ptr<const TableSchema>> tables_; // by lower-case name
    int depth_ = 0;
    bool journal_ = false;
    int journalCookie_ = -1; // the schema version the journal's triggers were made for
    QHash<QString, int> openOnTable_;
    // The file opened again for startWritingOut; closed after the connection, so that
    // its close lets go of none of the connection's locks.
    int writeOut_ = -1;
};

// Moves `from` to `to` unless `to` exists (errno in `error` on failure).
bool MoveNoReplace(const QString& from, const QString& to, int& error);

// The lock wait of connections opened from now on, in milliseconds.
int LockTimeout();
void SetLockTimeout(int milliseconds);
// The private working files (DBEngine::SetWorkingFile).
void SetWorkingFile(const QString& path, bool working);

} // namespace dao::detail
