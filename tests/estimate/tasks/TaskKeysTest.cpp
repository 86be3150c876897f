/*
 * Checks the depth read from a task key and the conversion between screen positions and tree node
 * keys.
 */
#include "estimate/tasks/TaskKeys.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

TEST(TaskKeysTest, DepthOfKeys)
{
    // Depth counts the pairs before the first 00, so 0100050000000000 gives 1. A leading FF counts
    // in either letter case, a leading ZZ or 0a gives 0, and a lone last digit counts as a pair.
    const struct {
        const char* key;
        int depth;
    } cases[] = {
        {"0100000000000000", 1},
        {"0102030000000000", 3},
        {"0102030405060708", 8},
        {"", 0},
        {"ZZ01000000000000", 0},
        {"FF01000000000000", 2},
        {"ff01000000000000", 2},
        {"0100050000000000", 1},
        {"0101A", 3},
        {"01f1", 2},
        {"0a01", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReturnIndent(QString::fromLatin1(c.key)), c.depth) << c.key;
}

TEST(TaskKeysTest, NodeKeys)
{
    EXPECT_EQ(NodeKey(0), QStringLiteral("0A"));
    EXPECT_EQ(NodeKey(12), QStringLiteral("12A"));
    EXPECT_EQ(NodeKey(19999), QStringLiteral("19999A"));
    EXPECT_EQ(NodeKey(-1), QStringLiteral("-1A"));
    EXPECT_EQ(NodePosition(QStringLiteral("12A")), 12);
}

} // namespace
} // namespace tasks
