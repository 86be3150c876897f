/*
 * Checks the cursors held on one task table and the search for the neighbouring task without
 * sub-tasks. The fixture makes an estimate, opens and assigns the recordsets, then reads the tree
 * from them. TaskRecordset and WPRCloneRecordset must move as one, while WPRMouseRecordset moves
 * by itself, which lets the leaf search use it without changing the current task.
 */
#include "estimate/tasks/TaskRecordsets.h"

#include "TaskFixture.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

// Root, 1..4 plain tasks, 5 with sub-tasks 6 and 7, then 8.
std::vector<test::TaskSpec> Tasks()
{
    // Positions follow the key order without gaps. Task 5 is the one with sub-tasks, so a walk
    // between 4 and 5.1 has to skip it in both directions.
    return {{RootKey, 0, QString()},
            {QStringLiteral("0101000000000000"), 1, QStringLiteral("1")},
            {QStringLiteral("0102000000000000"), 2, QStringLiteral("2")},
            {QStringLiteral("0103000000000000"), 3, QStringLiteral("3")},
            {QStringLiteral("0104000000000000"), 4, QStringLiteral("4")},
            {QStringLiteral("0105000000000000"), 5, QStringLiteral("5")},
            {QStringLiteral("0105010000000000"), 6, QStringLiteral("5.1")},
            {QStringLiteral("0105020000000000"), 7, QStringLiteral("5.2")},
            {QStringLiteral("0106000000000000"), 8, QStringLiteral("6")}};
}

class TaskRecordsetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = test::MakeEstimate(QStringLiteral("Recordsets"), Tasks());
        records_.open(workspace_, path_);
        records_.assign();
        tree_ = FillTaskTree(records_.TaskRecordset);
    }
    dao::Workspace workspace_ = dao::DBEngine::DefaultWorkspace();
    QString path_;
    TaskRecordsets records_;
    TaskTree tree_;
};

TEST_F(TaskRecordsetsTest, OneCursorUnderTwoNamesAndAnIndependentClone)
{
    records_.TaskRecordset.Seek(u"=", {3, QStringLiteral("0103000000000000")});
    EXPECT_EQ(records_.WPRCloneRecordset("WPRLabel").Value().toString(), QStringLiteral("3"));
    // The mouse cursor goes to position 8, yet the current task must stay at 3. GetPosOnScreen
    // also leaves its result in the global DialogValue8.
    records_.WPRMouseRecordset.MoveLast();
    EXPECT_EQ(records_.GetPosOnScreen(), 3);
    EXPECT_EQ(startup::G().DialogValue8, 3);
    EXPECT_EQ(records_.WPRMouseRecordset.Index(), QStringLiteral("MasterIndex"));
}

TEST_F(TaskRecordsetsTest, SaveAndRestoreKeepTheCurrentTaskAndIndex)
{
    // Both indexes are tried because the restore must bring back the index as well as the record,
    // while the mouse cursor is on MasterIndex in both rounds.
    for (const char* index : {"ScreenIndex", "MasterIndex"}) {
        records_.TaskRecordset.setIndex(QLatin1String(index));
        records_.TaskRecordset.MoveFirst();
        // Moves off the first record; a restore that merely reopened the table at its start would
        // otherwise pass.
        records_.TaskRecordset.Move(6);
        const QString key = records_.TaskRecordset("WPRIndex").Value().toString();
        // -1 saves the context and closes the recordsets, 0 reopens them and goes back to the
        // saved task. The path is passed again because nothing is open in between.
        records_.SaveRestoreWPRContext(-1, workspace_, path_);
        EXPECT_FALSE(records_.isOpen());
        records_.SaveRestoreWPRContext(0, workspace_, path_);
        EXPECT_EQ(records_.TaskRecordset("WPRIndex").Value().toString(), key) << index;
        EXPECT_EQ(records_.WPRCloneRecordset.Index(), QLatin1String(index));
        EXPECT_EQ(records_.WPRMouseRecordset.Index(), QStringLiteral("MasterIndex"));
    }
}

TEST_F(TaskRecordsetsTest, NextAndPreviousTasksWithoutSubTasks)
{
    dao::Recordset& mouse = records_.WPRMouseRecordset;
    EXPECT_EQ(NextOrPreviousLeaf(mouse, tree_, QStringLiteral("0104000000000000"), true),
              QStringLiteral("0105010000000000"));
    EXPECT_EQ(NextOrPreviousLeaf(mouse, tree_, QStringLiteral("0105020000000000"), true),
              QStringLiteral("0106000000000000"));
    EXPECT_EQ(NextOrPreviousLeaf(mouse, tree_, QStringLiteral("0105010000000000"), false),
              QStringLiteral("0104000000000000"));
    // Past the last leaf, or backwards from the root, the result is an empty string.
    EXPECT_EQ(NextOrPreviousLeaf(mouse, tree_, QStringLiteral("0106000000000000"), true), QString());
    EXPECT_EQ(NextOrPreviousLeaf(mouse, tree_, RootKey, false), QString());
    // The current task does not move.
    records_.TaskRecordset.MoveFirst();
    NextOrPreviousLeaf(mouse, tree_, QStringLiteral("0104000000000000"), true);
    EXPECT_EQ(records_.GetPosOnScreen(), 0);
}

} // namespace
} // namespace tasks
