#include "exchange/excel/ArraysExport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The tasks in screen order: a key and whether it has sub-tasks.
std::vector<excel::ArrayTaskRecord> ArrayTree(bool lastIsParent)
{
    return {{"0100000000000000", "A", "", true},  {"0101000000000000", "B", "", false},
            {"0102000000000000", "C", "", true},  {"0102010000000000", "D", "", false},
            {"0102020000000000", "E", "", false}, {"0200000000000000", "F", "", lastIsParent},
            {"FF00000000000000", "G", "", false}};
}

TEST(ArraysExport, TheCurrentTaskOrTheLeavesOfItsBranchInScreenOrder)
{
    const struct {
        int current;
        bool lastIsParent;
        QStringList labels;
    } cases[] = {
        {0, false, {"B", "D", "E"}}, // every leaf below, never the task itself
        {2, false, {"D", "E"}},      // stops at the sibling
        {1, false, {"B"}},           // a leaf alone
        {5, false, {"F"}},
        {5, true, {}},   // the end marker closes the branch
        {-1, false, {}}, // no current task
    };
    for (const auto& c : cases) {
        QStringList labels;
        for (const excel::ArrayTaskRecord& task : excel::TasksOfArraysExport(ArrayTree(c.lastIsParent), c.current))
            labels << task.label;
        EXPECT_EQ(labels, c.labels) << "current " << c.current;
    }
}

} // namespace
