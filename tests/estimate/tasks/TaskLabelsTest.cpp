/*
 * Checks how the next task label is made from the previous one, and how a list of depths is turned
 * into labels.
 */
#include "estimate/tasks/TaskLabels.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

TEST(Intelligence_key, CountsUpTheLastNumberOrLetterRun)
{
    // The last run of digits or letters counts up with a carry and keeps its padding: 1.09 gives
    // 1.10 and AZ gives BA. What follows the run stays, as in B), and a text without such a run
    // comes back unchanged. Results are cut on the right to 15 characters: fifteen nines would
    // give 16 digits, so the last zero is lost.
    const struct {
        const char* previous;
        bool subTask;
        const char* next;
    } cases[] = {
        {"9", false, "10"},
        {"19", false, "20"},
        {"99", false, "100"},
        {"A9", false, "A10"},
        {"1.9", false, "1.10"},
        {"1.09", false, "1.10"},
        {"Z9", false, "Z10"},
        {"A", false, "B"},
        {"Z", false, "AA"},
        {"AZ", false, "BA"},
        {"ZZ", false, "AAA"},
        {"1.Z", false, "1.AA"},
        {"B)", false, "C)"},
        {"z", false, "aa"},
        {"A", true, "A.1"},
        {"A.2", true, "A.2.1"},
        {"", false, " "},
        {"", true, " .1"},
        {"--", false, "--"},
        {"é", false, "é"},
        {"999999999999999", false, "100000000000000"},
        {"ABCDEFGHIJKLMNZ", false, "ABCDEFGHIJKLMOA"},
        {"ZZZZZZZZZZZZZZZ", false, "AAAAAAAAAAAAAAA"},
        {"ABCDEFGHIJKLMN", true, "ABCDEFGHIJKLMN."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Intelligence_key(QString::fromUtf8(c.previous), c.subTask, QStringLiteral(".1")),
                  QString::fromUtf8(c.next))
            << c.previous << (c.subTask ? " (sub-task)" : "");
}

TEST(RenumberedLabels, FollowTheDepthsAndClimbBackToTheLabelOfTheirOwnDepth)
{
    // t1, t2 and t3 under t1, t4 under t3, t5; then a task two levels up.
    EXPECT_EQ(RenumberedLabels({2, 3, 3, 4, 2}, QStringLiteral("1"), QStringLiteral(".1")),
              (std::vector<QString>{"1", "1.1", "1.2", "1.2.1", "2"}));
    // Back at depth 2 the count goes on from the last label of that depth, not from the row above:
    // 1.1.1 is followed by 2.
    EXPECT_EQ(RenumberedLabels({2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2}, QStringLiteral("1"), QStringLiteral(".1")),
              (std::vector<QString>{"1", "1.1", "1.1.1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(RenumberedLabels({2, 3, 4, 3}, QStringLiteral("A"), QStringLiteral("-a")),
              (std::vector<QString>{"A", "A-a", "A-a-a", "A-b"}));
    // The tenth label checks the carry from 9 to 10.
    EXPECT_EQ(RenumberedLabels({2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, QStringLiteral("1"), QStringLiteral(".1")).back(),
              QStringLiteral("10"));
}

} // namespace
} // namespace tasks
