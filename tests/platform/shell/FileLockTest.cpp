#include "TestSupport.h"

#include "platform/shell/FileLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

using shell::FileLock;
using testsupport::Home;

namespace {

// Locks of two descriptors conflict even in one process, as those of two
// copies of the program do.
TEST(FileLock, AHolderSeesOtherHoldersThroughItsOwnLock)
{
    const QString path = Home() + "locks/Job.dvz";
    testsupport::WriteFile(path, "archive");
    FileLock first;
    ASSERT_TRUE(first.lock(path, FileLock::Mode::Shared));
    EXPECT_FALSE(first.othersHold());

    FileLock second;
    ASSERT_TRUE(second.lock(path, FileLock::Mode::Shared));
    EXPECT_TRUE(first.othersHold());
    EXPECT_TRUE(second.othersHold());
    second.unlock();
    EXPECT_FALSE(first.othersHold());
    EXPECT_FALSE(FileLock().othersHold());
}

TEST(FileLock, TheLockFollowsItsFileWhenItReplacesAnother)
{
    const QString folder = Home() + "locks/";
    testsupport::WriteFile(folder + "Job.trt", "new");
    testsupport::WriteFile(folder + "Job.dvz", "old");
    FileLock lock;
    ASSERT_TRUE(lock.lock(folder + "Job.trt", FileLock::Mode::Shared));

    ASSERT_TRUE(lock.moveTo(folder + "Job.dvz"));
    EXPECT_EQ(lock.path(), folder + "Job.dvz");
    EXPECT_FALSE(QFileInfo::exists(folder + "Job.trt"));
    EXPECT_EQ(testsupport::ReadFile(folder + "Job.dvz"), "new");
    EXPECT_TRUE(FileLock::IsLockedByOther(folder + "Job.dvz"));

    // A failed rename leaves the lock on the file where it is.
    EXPECT_FALSE(lock.moveTo(folder + "missing/Job.dvz"));
    EXPECT_EQ(lock.path(), folder + "Job.dvz");
    EXPECT_TRUE(FileLock::IsLockedByOther(folder + "Job.dvz"));
    lock.unlock();
    EXPECT_FALSE(FileLock::IsLockedByOther(folder + "Job.dvz"));
    EXPECT_FALSE(lock.moveTo(folder + "Other.dvz"));
}

// A save renames its new file over the user's file while another copy of the
// program is between opening that path and locking it: the other copy must end
// up with a lock on the file now at the path, or with none, never with one on
// the file that was replaced.
TEST(FileLock, AFileRenamedOverThePathWhileLockingIsTheOneLocked)
{
    const QString folder = Home() + "locks/";
    const QString path = folder + "Job.dvz";
    const QString saved = folder + "Job.trt";
    struct Case {
        const char* name;
        bool savedFileHeld; // the saver keeps its lock on the new file
        bool pathRemoved;   // the file is deleted instead of replaced
        bool locked;
    };
    const Case cases[] = {
        {"replaced by a held file", true, false, false},
        {"replaced by a free file", false, false, true},
        {"deleted", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(path, "old");
        testsupport::WriteFile(saved, "new");
        FileLock saver;
        if (c.savedFileHeld) {
            ASSERT_TRUE(saver.lock(saved, FileLock::Mode::Exclusive));
        }
        bool replaced = false;
        FileLock::SetAfterOpenHook([&] {
            if (std::exchange(replaced, true))
                return;
            if (c.pathRemoved)
                QFile::remove(path);
            else if (c.savedFileHeld)
                saver.moveTo(path);
            else
                std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData());
        });
        FileLock other;
        const bool locked = other.lock(path, FileLock::Mode::Exclusive);
        FileLock::SetAfterOpenHook({});
        EXPECT_TRUE(replaced);
        EXPECT_EQ(locked, c.locked);
        EXPECT_EQ(other.isLocked(), c.locked);
        if (c.locked) {
            // ours is the lock another finds on the file at the path
            EXPECT_TRUE(FileLock::IsLockedByOther(path));
            other.unlock();
            EXPECT_FALSE(FileLock::IsLockedByOther(path));
        }
        QFile::remove(saved);
    }
}

} // namespace
