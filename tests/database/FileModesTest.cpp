// The permissions of the bases the program makes: those of any new file of the
// user (0666 less the mask), so that a shared bases folder stays shared.
#include "TestSupport.h"

#include "database/BaseCompaction.h"
#include "database/GroupDatabase.h"
#include "database/ManagementDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

namespace {

TEST(FileModes, BasesMadeOrCompactedFollowTheMask)
{
    const QString folder = testsupport::Home() + "bases/";
    QDir().mkpath(folder);
    int run = 0;
    for (const unsigned mask : {002u, 022u, 077u}) {
        SCOPED_TRACE(mask);
        const testsupport::ScopedUmask scoped(mask);
        const int expected = int(0666 & ~mask);
        const QString management = folder + QString("Gestion%1.TRC").arg(++run);
        database::CreateManagementDatabase(management);
        EXPECT_EQ(testsupport::FileMode(management), expected);
        const QString groups = QString("Groupes%1.GRP").arg(run);
        ASSERT_FALSE(database::CreateGroupDatabase(folder, groups, true, false));
        EXPECT_EQ(testsupport::FileMode(folder + groups), expected);

        const database::CompactionOutcome outcome =
            database::CompactWithDatedCopy(management, QDateTime(QDate(2026, 3, 1), QTime(10, run)));
        ASSERT_EQ(outcome.failed, database::CompactionOutcome::Done);
        EXPECT_EQ(testsupport::FileMode(management), expected);
    }
}

} // namespace
