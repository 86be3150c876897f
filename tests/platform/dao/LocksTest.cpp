// Opening modes, locks held by others, and the file's advisory lock.
#include "DaoTestSupport.h"

#include "platform/shell/FileLock.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace daotest;
using shell::FileLock;

namespace {

qint64 ArticleCount(const dao::Database& db)
{
    // An aggregate gives one row even for an empty table, so the first field can be read without
    // testing for the end.
    return db.OpenRecordset("SELECT count(*) FROM T")(0).Value().toLongLong();
}

} // namespace

TEST(DaoLocks, ExclusiveAndSharedOpensAgainstEachOther)
{
    const QString path = PathOf("shared.dev");
    NewDatabase("shared.dev").Close();
    // Two workspaces play two users inside one process.
    dao::Workspace me = dao::DBEngine::CreateWorkspace("me");
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");

    dao::Database shared = me.OpenDatabase(path);
    EXPECT_TRUE(FileLock::IsLockedByOther(path)); // "in use" for the rest of the program
    // The refusal tells which side is in the way: 3045 when an exclusive open meets a shared user,
    // 3356 when any open meets an exclusive one.
    EXPECT_EQ(Number([&] { other.OpenDatabase(path, true); }), 3045);
    dao::Database alsoShared = other.OpenDatabase(path);
    // Both must close before the file counts as free.
    shared.Close();
    alsoShared.Close();
    EXPECT_FALSE(FileLock::IsLockedByOther(path));

    dao::Database exclusive = me.OpenDatabase(path, true);
    // Even a shared lock would be refused now, which shows that the lock held is exclusive.
    EXPECT_TRUE(FileLock::IsLockedByOther(path, FileLock::Mode::Shared)); // the advisory lock is taken
    EXPECT_EQ(Number([&] { other.OpenDatabase(path); }), 3356);
    // Asking for read-only access does not get past an exclusive holder.
    EXPECT_EQ(Number([&] { other.OpenDatabase(path, false, true); }), 3356);
    EXPECT_EQ(Number([&] { other.OpenDatabase(path, true); }), 3356);
    MakeTable(exclusive, "T", {{"A", dao::dbLong}}); // the holder works as usual
    exclusive.Execute("INSERT INTO T VALUES (1)");
    exclusive.Close();
    EXPECT_EQ(ArticleCount(other.OpenDatabase(path)), 1);
}

TEST(DaoLocks, AnotherHoldersAdvisoryLock)
{
    const QString path = PathOf("held.dev");
    NewDatabase("held.dev").Close();
    FileLock holder;
    // Locks the file without opening it as a database, as a part of the program that replaces
    // files would; the engine must respect that lock as well.
    ASSERT_TRUE(holder.lock(path, FileLock::Mode::Exclusive));
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(path); }), 3356);
    holder.unlock();
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // The reverse case: `db` is still open and shared, so the exclusive lock fails.
    EXPECT_FALSE(holder.lock(path, FileLock::Mode::Exclusive)); // nobody replaces a file in use
}

TEST(DaoLocks, ReadOnlyFiles)
{
    const QString path = PathOf("readonly.trb");
    {
        // The block closes the database while its file can still be written.
        dao::Database db = NewDatabase("readonly.trb");
        MakeTable(db, "Articles", {{"Reference", dao::dbText, 50}});
        db.Execute("INSERT INTO Articles VALUES ('R1')");
    }
    // Skips where file permissions do not bind the user running the tests, since the refusals
    // below depend on them.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    // Opening for writing fails at once with 3051. Opened read-only, the file can be read, and the
    // error, 3027, comes with the first write.
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(path); }), 3051);
    dao::Database db = dao::DBEngine::OpenDatabase(path, false, true);
    EXPECT_EQ(db.OpenRecordset("Articles").RecordCount(), 1);
    EXPECT_EQ(Number([&] { db.Execute("DELETE FROM Articles"); }), 3027);
    db.Close();
    // Gives the owner the right to write again, so the file does not stay locked down after the
    // test.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(DaoLocks, WriteAheadLogOnLocalFiles)
{
    dao::Database db = NewDatabase("wal.dev");
    // Read through a connection of its own while `db` is open: the mode is recorded in the file,
    // not just set on the engine's connection.
    EXPECT_EQ(RawValue(PathOf("wal.dev"), "PRAGMA journal_mode").toString(), "wal");
    // The workspace is a temporary, gone after this line; the database it opened is still used
    // below.
    dao::Database second = dao::DBEngine::CreateWorkspace("second").OpenDatabase(PathOf("wal.dev"));
    EXPECT_EQ(second.Version(), "3.0"); // another user of the same file shares the log
}
