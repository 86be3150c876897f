#include "platform/dao/Connection.h"

#include "platform/dao/Error.h"
#include "platform/dao/FileLocks.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/shell/Folders.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dao::detail {

namespace {

int lockTimeout = 5000;

// The most of a database file read through a mapping (the working copy of a
// large estimate is about 30 MB).
constexpr qint64 kMappedBytes = 64 * 1024 * 1024;

// Starts putting the pages of the open file `handle` written so far on the disk, without waiting.
void StartWriteOut(int handle)
{
    ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
}

QString ErrorTarget(const QString& message, const QString& prefix)
{
    return message.mid(prefix.size()).trimmed();
}

[[noreturn]] void ThrowMapped(int rc, const QString& message, const QString& sql, const QString& path)
{
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            Fail(3022);
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            Fail(3314, {message.section(u'.', -1)});
        if (rc == SQLITE_CONSTRAINT_CHECK) {
            const QString name = message.section(QStringLiteral(": "), 1);
            const int number = name.section(u'|', 0, 0).toInt();
            if (number > 0)
                Fail(number, {name.section(u'|', 1)});
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: Fail(3218);
    case SQLITE_READONLY: Fail(3027);
    case SQLITE_FULL: Fail(3026);
    case SQLITE_IOERR: Fail(3043);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: Fail(3049, {path});
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: Fail(3051, {path});
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG: Fail(3035);
    case SQLITE_MISMATCH: Fail(3421);
    case SQLITE_RANGE: Fail(3061, {QStringLiteral("1")});
    case SQLITE_ERROR:
        if (message.startsWith(u"dao:"))
            Fail(message.mid(4).toInt());
        if (message.startsWith(u"no such table:"))
            Fail(3078, {ErrorTarget(message, QStringLiteral("no such table:"))});
        if (message.startsWith(u"no such column:"))
            Fail(3061, {QStringLiteral("1")});
        if (message.startsWith(u"no such function:"))
            Fail(3085, {ErrorTarget(message, QStringLiteral("no such function:"))});
        if (message.startsWith(u"ambiguous column name:"))
            Fail(3079, {ErrorTarget(message, QStringLiteral("ambiguous column name:"))});
        if (message.contains(u"syntax error") || message.startsWith(u"incomplete input"))
            Fail(3075, {sql});
        break;
    default: break;
    }
    Fail(3000, {message});
}

bool OnlyBlanksAndSemicolons(const char* text)
{
    for (; *text; ++text) {
        if (*text != ';' && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

// The journal mode a PRAGMA journal_mode (setting one or not) gives.
QByteArray JournalMode(Connection& connection, const QByteArray& pragma)
{
    Stmt mode = connection.prepare(pragma);
    return mode.step() ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0))) : QByteArray();
}

// The journal mode of a file opened for use (not as a working file): WAL, or
// on a network file system, whose locks WAL cannot share, a deleted journal.
QByteArray UsualJournalMode(bool network)
{
    return network ? "delete" : "wal";
}

QByteArray SavepointName(int level)
{
    return "dao_level_" + QByteArray::number(level);
}

} // namespace

bool MoveNoReplace(const QString& from, const QString& to, int& error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    error = errno;
    if (error == EEXIST)
        return false;
    if (QFile::rename(from, to))
        return true;
    error = QFileInfo::exists(to) ? EEXIST : EIO;
    return false;
}

int LockTimeout()
{
    return lockTimeout;
}

void SetLockTimeout(int milliseconds)
{
    lockTimeout = milliseconds;
}

namespace {

// A file's path with its folder resolved, as a connection's canonical path gives it.
QString ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    return QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
}

QSet<QString>& WorkingFiles()
{
    static QSet<QString> files;
    return files;
}

} // namespace

void SetWorkingFile(const QString& path, bool working)
{
    if (working)
        WorkingFiles().insert(ResolvedPath(path));
    else
        WorkingFiles().remove(ResolvedPath(path));
}

// ---- Stmt

Stmt::Stmt(Connection* connection, sqlite3_stmt* statement, QByteArray key)
    : connection_(connection), statement_(statement), key_(std::move(key))
{
}

Stmt::Stmt(Stmt&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), statement_(std::exchange(other.statement_, nullptr)),
      key_(std::move(other.key_))
{
}

Stmt& Stmt::operator=(Stmt&& other) noexcept
{
    if (this != &other) {
        release();
        connection_ = std::exchange(other.connection_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        key_ = std::move(other.key_);
    }
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    connection_->fail(rc, QString::fromUtf8(sqlite3_sql(statement_)));
}

void Stmt::reset()
{
    if (statement_)
        sqlite3_reset(statement_);
}

void Stmt::release()
{
    if (statement_ && connection_)
        connection_->giveBack(statement_, key_);
    statement_ = nullptr;
    connection_ = nullptr;
    key_.clear();
}

bool MayAccess(const QString& path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// ---- Connection

std::shared_ptr<Connection> Connection::Open(const QString& path, bool exclusive, bool readOnlyFile)
{
    InstallLockRouting();
    std::shared_ptr<Connection> connection(new Connection);
    connection->path_ = path;
    connection->exclusive_ = exclusive;
    connection->readOnlyFile_ = readOnlyFile;
    const QByteArray native = QFile::encodeName(path);
    if (exclusive) {
        if (!connection->exclusiveLock_.lock(path, shell::FileLock::Mode::Exclusive)) {
            if (!MayAccess(path, readOnlyFile ? R_OK : (R_OK | W_OK)))
                Fail(3051, {path});
            if (shell::FileLock::IsLockedByOther(path, shell::FileLock::Mode::Shared))
                Fail(3356);
            Fail(3045, {path});
        }
    } else {
        const int rc = SharedHold::Acquire(path, connection->sharedHold_);
        if (rc == 3051)
            Fail(3051, {path});
        if (rc != 0)
            Fail(rc);
    }
    const int flags = (readOnlyFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(native.constData(), &connection->db_, flags, exclusive ? "unix-none" : nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(connection->db_);
        connection->db_ = nullptr;
        Fail(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? 3049 : 3051, {path});
    }
    try {
        connection->configure();
    } catch (const Error& error) {
        connection->close();
        if (error.Number() == 3218)
            Fail(3050);
        throw;
    }
    return connection;
}

void Connection::configure()
{
    sqlite3_extended_result_codes(db_, 1);
    if (RegisterSqlFunctions(db_) != SQLITE_OK)
        fail(sqlite3_errcode(db_));
    // No writable schema, no untrusted functions from a file's schema, and a
    // text in double quotes is a name, never a string (values go as parameters).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db_, lockTimeout);
    if (exclusive_)
        exec("PRAGMA locking_mode=EXCLUSIVE");
    if (queryNumber("PRAGMA application_id") != kApplicationId || !HasMetadataTables(*this))
        Fail(3049, {path_});
    const bool network = IsNetworkFileSystem(path_);
    if (!readOnlyFile_ && WorkingFiles().contains(ResolvedPath(path_))) {
        // A working file's undo stays in memory, never in a journal file (the
        // defensive mode refuses no journal at all); a file left in WAL mode
        // leaves it here (its log written back), or the open fails.
        if (JournalMode(*this, "PRAGMA journal_mode=MEMORY") != "memory")
            Fail(3050, {path_});
        exec("PRAGMA synchronous=OFF");
    } else if (!readOnlyFile_) {
        const QByteArray wanted = UsualJournalMode(network);
        if (JournalMode(*this, "PRAGMA journal_mode") != wanted) {
            // Another connection in the other mode keeps it; no waiting for it.
            sqlite3_busy_timeout(db_, 0);
            ErrorNumberOf([&] { exec("PRAGMA journal_mode=" + wanted); });
            sqlite3_busy_timeout(db_, lockTimeout);
        }
        exec(network ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    }
    exec("PRAGMA cache_size=-8000");
    // A local file is read through a mapping: pages come straight from the
    // system's cache instead of being copied by each read (a few percent of a
    // large estimate's open). Bounded, as the mapped pages count in the
    // process's memory; never on a network file system, whose mappings other
    // hosts' writes do not reach.
    if (!network)
        exec("PRAGMA mmap_size=" + QByteArray::number(kMappedBytes));
    schemaCookie_ = int(queryNumber("PRAGMA schema_version"));
}

void Connection::CreateFile(const QString& path, const QString& locale, const QString& version)
{
    const QFileInfo info(path);
    if (!QFileInfo(info.absolutePath()).isDir())
        Fail(3044, {path});
    if (info.exists())
        Fail(3204);
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.XXXXXX.new"));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        Fail(3051, {path});
    temporary.close();
    // A temporary file is private; the base made of it is not.
    if (!shell::GiveNewFileMode(temporary.fileName()))
        Fail(3051, {path});
    {
        Connection maker;
        maker.path_ = temporary.fileName();
        const QByteArray native = QFile::encodeName(maker.path_);
        if (sqlite3_open_v2(native.constData(), &maker.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            Fail(3051, {path});
        sqlite3_extended_result_codes(maker.db_, 1);
        // A private working file is made without a journal nor waits for the disk, as it is then written.
        if (WorkingFiles().contains(ResolvedPath(path))) {
            maker.exec("PRAGMA journal_mode=OFF");
            maker.exec("PRAGMA synchronous=OFF");
        }
        maker.exec("PRAGMA page_size=4096");
        maker.exec("PRAGMA application_id=" + QByteArray::number(kApplicationId));
        maker.exec("PRAGMA user_version=1");
        maker.exec("BEGIN");
        CreateMetadataTables(maker, version, locale);
        maker.exec("COMMIT");
        maker.close();
    }
    int error = 0;
    if (!MoveNoReplace(temporary.fileName(), path, error))
        Fail(error == EEXIST ? 3204 : 3051, {path});
    temporary.setAutoRemove(false);
}

Connection::~Connection()
{
    close();
}

void Connection::startWritingOut()
{
    if (writeOut_ < 0)
        writeOut_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (writeOut_ >= 0)
        StartWriteOut(writeOut_);
}

void Connection::leaveInUsualJournalMode()
{
    // Left as it is when it cannot be switched: its next open tries again.
    ErrorNumberOf([&] { exec("PRAGMA journal_mode=" + UsualJournalMode(IsNetworkFileSystem(path_))); });
}

void Connection::writingOutWhile(const QString& file, const std::function<void()>& work)
{
    struct WriteOut {
        sqlite3* db;
        int handle;
        ~WriteOut()
        {
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
            if (handle >= 0)
                ::close(handle);
        }
    } out{db_, ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC)};
    // SQLite calls back after each million or so of its steps: a tenth of a second of copying.
    constexpr int kSteps = 1 << 20;
    if (out.handle >= 0)
        sqlite3_progress_handler(
            db_, kSteps,
            [](void* data) {
                StartWriteOut(static_cast<const WriteOut*>(data)->handle);
                return 0;
            },
            &out);
    work();
}

void Connection::close()
{
    if (!db_)
        return;
    closing_ = true;
    detachHolders();
    closing_ = false;
    for (sqlite3_stmt* statement : lent_)
        sqlite3_finalize(statement);
    lent_.clear();
    for (auto& list : idle_) {
        for (sqlite3_stmt* statement : list)
            sqlite3_finalize(statement);
    }
    idle_.clear();
    idleCount_ = 0;
    if (depth_ > 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
    journal_ = false;
    journalCookie_ = -1;
    if (sqlite3_close(db_) != SQLITE_OK)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    if (writeOut_ >= 0)
        ::close(writeOut_);
    writeOut_ = -1;
    tables_.clear();
    sharedHold_.reset();
    exclusiveLock_.unlock();
}

Stmt Connection::prepare(const QByteArray& sql)
{
    if (!db_)
        Fail(3420);
    const auto found = idle_.find(sql);
    if (found != idle_.end() && !found->empty()) {
        sqlite3_stmt* statement = found->back();
        found->pop_back();
        --idleCount_;
        lent_.insert(statement);
        return Stmt(this, statement, found.key());
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sql));
    if (!statement)
        Fail(3001);
    if (tail && !OnlyBlanksAndSemicolons(tail)) {
        sqlite3_finalize(statement);
        Fail(3142);
    }
    lent_.insert(statement);
    return Stmt(this, statement, sql);
}

void Connection::giveBack(sqlite3_stmt* statement, const QByteArray& key)
{
    if (!db_ || lent_.erase(statement) == 0)
        return;
    // The pool keeps a bounded number of statements (SQL texts vary without end).
    constexpr int kMostIdle = 256;
    if (idleCount_ >= kMostIdle) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    // No parameter stays bound while idle: a text bound without a copy may be gone by then.
    sqlite3_clear_bindings(statement);
    idle_[key].push_back(statement);
    ++idleCount_;
}

void Connection::exec(const QByteArray& sql, const QVariantList& parameters)
{
    Stmt statement = prepare(sql);
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(statement.get(), i + 1, parameters[i]);
    while (statement.step()) {
    }
}

qint64 Connection::queryNumber(const QByteArray& sql, const QVariantList& parameters)
{
    Stmt statement = prepare(sql);
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(statement.get(), i + 1, parameters[i]);
    return statement.step() ? sqlite3_column_int64(statement.get(), 0) : 0;
}

void Connection::fail(int rc, const QString& sql) const
{
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    ThrowMapped(rc, message, sql, path_);
}

void Connection::beforeWrite(StatementHolder* kept)
{
    if (!db_)
        Fail(3420);
    const bool keep = kept && holders_.erase(kept) != 0;
    detachHolders();
    if (keep)
        holders_.insert(kept);
}

void Connection::addHolder(StatementHolder* holder)
{
    holders_.insert(holder);
    postIdleRelease();
}

void Connection::removeHolder(StatementHolder* holder)
{
    holders_.erase(holder);
}

void Connection::detachHolders()
{
    while (!holders_.empty()) {
        StatementHolder* holder = *holders_.begin();
        holders_.erase(holders_.begin());
        holder->detach();
    }
}

void Connection::releaseIdle()
{
    std::vector<StatementHolder*> idle;
    for (StatementHolder* holder : holders_)
        if (!holder->keptWhileIdle())
            idle.push_back(holder);
    // A holder letting go may drop others of the list.
    for (StatementHolder* holder : idle)
        if (holders_.erase(holder) != 0)
            holder->detach();
}

// Statements left stepping keep a read snapshot (and, with a rollback journal,
// a shared lock that stops other users' writes); they are let go as soon as
// the program goes back to its event loop, but for the walks that let events
// run themselves.
void Connection::postIdleRelease()
{
    if (idleReleasePosted_ || !QCoreApplication::instance())
        return;
    idleReleasePosted_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this()] {
            if (const auto connection = weak.lock()) {
                connection->idleReleasePosted_ = false;
                connection->releaseIdle();
            }
        },
        Qt::QueuedConnection);
}

std::shared_ptr<const TableSchema> Connection::table(const QString& name)
{
    const QString key = name.toLower();
    const auto found = tables_.constFind(key);
    if (found != tables_.constEnd())
        return *found;
    std::shared_ptr<const TableSchema> loaded = LoadTable(*this, name);
    if (loaded)
        tables_.insert(key, loaded);
    return loaded;
}

void Connection::tableClosed(const QString& table)
{
    const QString key = table.toLower();
    if (--openOnTable_[key] <= 0)
        openOnTable_.remove(key);
}

void Connection::tableChanged(const QString& table)
{
    const auto found = tables_.find(table.toLower());
    if (found != tables_.end()) {
        (*found)->stale = true;
        tables_.erase(found);
    }
    if (db_)
        schemaCookie_ = int(queryNumber("PRAGMA schema_version"));
}

void Connection::schemaChanged()
{
    // Tables whose fields or indexes changed are marked, so that their
    // recordsets stop; the others keep theirs.
    for (const auto& table : std::as_const(tables_)) {
        const auto now = db_ ? LoadTable(*this, table->name) : nullptr;
        if (!now || !SameShape(*now, *table))
            table->stale = true;
    }
    tables_.clear();
    for (auto& list : idle_) {
        for (sqlite3_stmt* statement : list)
            sqlite3_finalize(statement);
    }
    idle_.clear();
    idleCount_ = 0;
    if (db_)
        schemaCookie_ = int(queryNumber("PRAGMA schema_version"));
}

void Connection::checkSchema()
{
    if (db_ && queryNumber("PRAGMA schema_version") != schemaCookie_)
        schemaChanged();
}

void Connection::beginLevel()
{
    exec("SAVEPOINT " + SavepointName(depth_ + 1));
    ++depth_;
}

void Connection::commitLevel()
{
    if (depth_ == 0)
        return;
    exec("RELEASE " + SavepointName(depth_));
    --depth_;
}

void Connection::rollbackLevel()
{
    if (depth_ == 0)
        return;
    detachHolders();
    const QByteArray name = SavepointName(depth_);
    exec("ROLLBACK TO " + name);
    exec("RELEASE " + name);
    --depth_;
    ++dataVersion_;
    checkSchema();
}

} // namespace dao::detail
