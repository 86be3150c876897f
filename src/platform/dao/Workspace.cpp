/*
 * Opens database files for a workspace and moves its connections together through nested
 * transactions and an undo journal. Databases opened on the same file share one connection, which
 * the database objects own; the workspace holds only weak references to both. The workspace's
 * level counts open transactions, and each operation reaches the connections whose own depth
 * equals it, so a file opened late must first catch up. The engine functions forward to one
 * default workspace, or build compacted and copied files under a temporary name that is moved into
 * place when complete.
 */
#include "platform/dao/BulkWrites.h"
#include "platform/dao/Internal.h"
#include "platform/dao/OlderFormat.h"
#include "platform/shell/Folders.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <functional>
#include <unistd.h>
#include <vector>

namespace dao {

using namespace detail;

namespace {

// BeginTrans refuses with 3003 once the level is already 5, so a sixth nested transaction fails.
constexpr int kMaxTransactionLevels = 5;

std::shared_ptr<WorkspaceImpl> MakeWorkspace(const QString& name)
{
    auto workspace = std::make_shared<WorkspaceImpl>();
    workspace->name = name;
    return workspace;
}

// Made on the first call and kept until the program ends, so handles from DefaultWorkspace share
// the same level, connections and journal flag.
const std::shared_ptr<WorkspaceImpl>& DefaultImpl()
{
    static const std::shared_ptr<WorkspaceImpl> workspace = MakeWorkspace(QStringLiteral("#Default Workspace#"));
    return workspace;
}

// The open connections of a workspace.
std::vector<std::shared_ptr<Connection>> LiveConnections(WorkspaceImpl& workspace)
{
    // Strong references keep each connection alive while the caller loops over the result, even if
    // its last database goes away meanwhile.
    std::vector<std::shared_ptr<Connection>> live;
    for (auto it = workspace.connections.begin(); it != workspace.connections.end();) {
        auto connection = it->lock();
        if (connection && connection->isOpen()) {
            live.push_back(std::move(connection));
            ++it;
        } else {
            // Expired and closed entries are dropped in passing; erase gives the next position,
            // hence no increment here.
            it = workspace.connections.erase(it);
        }
    }
    return live;
}

// Checks the path of a file to open: 3024 when absent, 3044 when its folder is.
// A file of the older engine's format is first brought to ours.
QString CanonicalDatabasePath(const QString& path)
{
    if (path.trimmed().isEmpty())
        Fail(3024, {path});
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            Fail(3044, {path});
        Fail(3024, {path});
    }
    if (info.isDir())
        Fail(3044, {path});
    // Links and relative parts are resolved, so two spellings of one file give the same key in the
    // connections map and share a connection.
    const QString canonical = info.canonicalFilePath();
    if (IsOlderFormatFile(canonical))
        ConvertBeforeOpen(canonical);
    return canonical;
}

// A file the program may write: the system lets it, and some write permission
// is set (a file without any is read-only, as for the engine, even to root).
bool IsWritableFile(const QString& path)
{
    return MayAccess(path, W_OK) &&
           (QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

} // namespace

// Fails with 3420 for a handle that has no implementation. Close leaves the implementation in
// place, so a closed workspace passes this check and is merely empty.
WorkspaceImpl& Workspace::impl() const
{
    if (!impl_)
        Fail(3420);
    return *impl_;
}

QString Workspace::Name() const
{
    return impl().name;
}

Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly)
{
    WorkspaceImpl& w = impl();
    const QString canonical = CanonicalDatabasePath(path);
    LiveConnections(w); // forgets the closed ones
    std::shared_ptr<Connection> connection = w.connections.value(canonical).lock();
    if (connection && !connection->isOpen())
        connection.reset();
    // A file without write access can be opened only when the caller asks for read-only; otherwise
    // 3051.
    const bool writable = IsWritableFile(canonical);
    if (!readOnly && !writable)
        Fail(3051, {path});
    if (!connection) {
        // The connection is read-only only if the file is, not because this caller asked for it: a
        // later caller may share it for writing. The caller's own wish is kept in the database
        // object below. `exclusive` counts only here, not when a connection is reused.
        connection = Connection::Open(canonical, exclusive, !writable);
        // Brings a new connection to the workspace's depth: at level 2 it begins two levels.
        // Without this its depth would not equal the level, and CommitTrans and Rollback would
        // pass it by.
        for (int level = 0; level < w.level; ++level)
            connection->beginLevel();
        w.connections.insert(canonical, connection);
    }
    // BeginUndoJournal reaches only the connections open at that moment; one opened later joins
    // the journal here.
    if (w.journal)
        connection->keepJournal();
    auto database = std::make_shared<DatabaseImpl>();
    database->connection = connection;
    database->workspace = impl_;
    database->name = path;
    database->readOnly = readOnly || connection->readOnlyFile();
    auto& list = w.databases;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& weak) { return weak.expired(); }), list.end());
    list.push_back(database);
    return Database(database);
}

Database Workspace::CreateDatabase(const QString& path, QStringView locale, int options)
{
    // Called for its check alone, so that a handle without implementation fails before a file is
    // created.
    impl();
    Connection::CreateFile(path, locale.toString(),
                           (options & dbVersion20) ? QStringLiteral("2.0") : QStringLiteral("3.0"));
    return OpenDatabase(path);
}

void Workspace::BeginTrans()
{
    WorkspaceImpl& w = impl();
    if (w.level >= kMaxTransactionLevels)
        Fail(3003);
    // The level rises only after the loop. If the second of two connections throws at level 1, the
    // level stays 1, and a repeated call skips the first one, whose depth is already 2.
    for (const auto& connection : LiveConnections(w)) {
        if (connection->transactionDepth() == w.level)
            connection->beginLevel();
    }
    ++w.level;
}

void Workspace::CommitTrans()
{
    WorkspaceImpl& w = impl();
    if (w.level == 0)
        Fail(3034);
    // Only connections at the innermost level take part. The level drops after the loop, so if one
    // commit throws, the transaction still counts as open for the workspace.
    for (const auto& connection : LiveConnections(w)) {
        if (connection->transactionDepth() == w.level)
            connection->commitLevel();
    }
    --w.level;
}

void Workspace::Rollback()
{
    WorkspaceImpl& w = impl();
    if (w.level == 0)
        Fail(3034);
    for (const auto& connection : LiveConnections(w)) {
        if (connection->transactionDepth() == w.level)
            connection->rollbackLevel();
    }
    --w.level;
}

int Workspace::TransactionLevel() const
{
    return impl().level;
}

void Workspace::BeginUndoJournal()
{
    WorkspaceImpl& w = impl();
    for (const auto& connection : LiveConnections(w))
        connection->keepJournal();
    // Set last: if a connection throws above, the workspace does not count as keeping a journal.
    w.journal = true;
}

void Workspace::EndUndoJournal()
{
    WorkspaceImpl& w = impl();
    w.journal = false;
    for (const auto& connection : LiveConnections(w))
        connection->dropJournal();
}

void Workspace::RollBackUndoJournal()
{
    WorkspaceImpl& w = impl();
    if (!w.journal)
        Fail(3034);
    for (const auto& connection : LiveConnections(w))
        connection->rollBackJournal();
    // The journals are dropped only after every connection has rolled back, since the rollback
    // works from them.
    EndUndoJournal();
}

bool Workspace::UndoJournalKept() const
{
    return impl().journal;
}

QList<Database> Workspace::Databases() const
{
    QList<Database> result;
    for (const auto& weak : impl().databases) {
        if (auto database = weak.lock(); database && !database->closed)
            result << Database(database);
    }
    return result;
}

void Workspace::Close()
{
    WorkspaceImpl& w = impl();
    // Unwinds from the innermost level outwards, because a connection takes part only where its
    // depth equals the level. The level drops on each pass whatever the connections do, so the
    // loop ends.
    while (w.level > 0) {
        for (const auto& connection : LiveConnections(w)) {
            if (connection->transactionDepth() == w.level)
                ErrorNumberOf([&] { connection->rollbackLevel(); });
        }
        --w.level;
    }
    w.journal = false;
    for (const auto& weak : w.databases) {
        if (const auto database = weak.lock())
            database->close();
    }
    w.databases.clear();
    // These are weak references, so clearing the map closes nothing by itself; the databases were
    // closed above, after the rollbacks.
    w.connections.clear();
}

Workspace DBEngine::DefaultWorkspace()
{
    return Workspace(DefaultImpl());
}

Workspace DBEngine::Workspaces(int index)
{
    if (index != 0)
        Fail(3265);
    return DefaultWorkspace();
}

// The last two arguments are ignored. The new workspace has its own connections and level, so a
// file opened here and in the default workspace gets two connections with separate transactions.
// Workspaces does not list it.
Workspace DBEngine::CreateWorkspace(const QString& name, const QString&, const QString&)
{
    return Workspace(MakeWorkspace(name));
}

Database DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly)
{
    return DefaultWorkspace().OpenDatabase(path, exclusive, readOnly);
}

Database DBEngine::CreateDatabase(const QString& path, QStringView locale, int options)
{
    return DefaultWorkspace().CreateDatabase(path, locale, options);
}

namespace {

// Writes `source` into the new file `destination` through `copy` (from an
// open connection to the source into a temporary file), then records what
// `locale` and `options` change (see DBEngine::CompactDatabase).
void CopyIntoNewFile(const QString& source, const QString& destination, QStringView locale, int options,
                     const std::function<void(Connection&, const QString&)>& copy)
{
    const QString from = CanonicalDatabasePath(source);
    const QFileInfo target(destination);
    if (!QFileInfo(target.absolutePath()).isDir())
        Fail(3044, {destination});
    if (target.exists())
        Fail(3204);
    // Placed in the destination's folder so that the final move stays within one file system.
    // Until setAutoRemove(false) below, any failure deletes it on the way out.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.XXXXXX.compact"));
    if (!temporary.open())
        Fail(3051, {destination});
    // Closing keeps the empty file on disk under its name, ready for SQLite to open; VACUUM INTO
    // accepts an existing file only if it is empty.
    temporary.close();
    // A temporary file is private; the base made of it is not.
    if (!shell::GiveNewFileMode(temporary.fileName()))
        Fail(3051, {destination});
    // What the copy records differently from the source, written into it after.
    std::vector<std::pair<QString, QString>> changes;
    // dbVersion20 wins when both flags are set; with neither, the copy keeps the source's version.
    if (options & dbVersion20)
        changes.emplace_back(QStringLiteral("Version"), QStringLiteral("2.0"));
    else if (options & dbVersion30)
        changes.emplace_back(QStringLiteral("Version"), QStringLiteral("3.0"));
    if (!locale.isEmpty())
        changes.emplace_back(QStringLiteral("Locale"), locale.toString());
    {
        const bool writable = IsWritableFile(from);
        const auto connection = Connection::Open(from, writable, !writable);
        // Drops what the source already records: for a "3.0" source and dbVersion30 alone, the
        // list becomes empty and the copy is not opened a second time.
        std::erase_if(changes,
                      [&](const auto& change) { return ReadInfo(*connection, change.first) == change.second; });
        copy(*connection, temporary.fileName());
        connection->close();
    }
    if (!changes.empty()) {
        const auto copied = Connection::Open(temporary.fileName(), true, false);
        for (const auto& [key, value] : changes)
            WriteInfo(*copied, key, value);
        copied->close();
    }
    int error = 0;
    // The destination may have appeared since the check above; the move then reports EEXIST
    // instead of replacing it, and the caller gets the same 3204.
    if (!MoveNoReplace(temporary.fileName(), destination, error))
        Fail(error == EEXIST ? 3204 : 3051, {destination});
    temporary.setAutoRemove(false);
}

} // namespace

void DBEngine::CompactDatabase(const QString& source, const QString& destination, QStringView locale, int options)
{
    CopyIntoNewFile(source, destination, locale, options, [](Connection& connection, const QString& copy) {
        connection.writingOutWhile(copy, [&] { connection.exec("VACUUM INTO ?", {copy}); });
    });
}

void CopyDatabase(const QString& source, const QString& destination, QStringView locale, int options)
{
    CopyIntoNewFile(source, destination, locale, options, [](Connection& connection, const QString& copy) {
        // Page for page, the pages of the source's journal included.
        sqlite3* target = nullptr;
        // No create flag: the temporary file already exists.
        int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &target,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(target, "main", connection.handle(), "main");
            // A step of -1 copies all remaining pages in one call and reports SQLITE_DONE, not
            // SQLITE_OK, on success; hence the test at the end. A null backup leaves its error on
            // the target.
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
            if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && rc == SQLITE_DONE)
                rc = sqlite3_errcode(target);
        }
        // Needed even after a failed open, which can still leave a handle to free; it comes after
        // the backup is finished, as that uses the target.
        sqlite3_close(target);
        if (rc != SQLITE_DONE)
            Fail(3051, {copy});
    });
}

void DBEngine::CheckDatabase(const QString& path)
{
    const auto connection = Connection::Open(CanonicalDatabasePath(path), true, false);
    // The check yields a single row "ok" for a sound file and otherwise a row per problem, so a
    // count of zero means sound.
    const qint64 faults =
        connection->queryNumber("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'");
    connection->close();
    if (faults != 0)
        Fail(3049, {path});
}

void SetWorkingFile(const QString& path, bool working)
{
    // The prefix is needed, as both functions of this name are visible here and a plain call would
    // be ambiguous.
    detail::SetWorkingFile(path, working);
}

void DBEngine::SetLockTimeout(int milliseconds)
{
    // Without the prefix the name would find this method itself and call it without end.
    detail::SetLockTimeout(milliseconds);
}

} // namespace dao
