#include "TestSupport.h"

#include "platform/shell/FileLock.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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

} // namespace
