/*
 * Checks a search that walks a bordereau's tasks for the next one failing a ticked check, and the
 * dialog that edits which checks are ticked. The search gets its tasks, start position and check
 * flags as arguments, so one table of cases covers it. The dialog works on flags held in shared
 * state, so its test sets them before building a dialog and puts them back at the end.
 */
#include "estimate/bordereau/AnomalySearch.h"

#include "startup/Globals.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace bordereau {
namespace {

using startup::G;

// Positions 1..5: 1 a parent of 2 and 3, then 4 and 5.
std::vector<TaskCheckFacts> Tasks()
{
    std::vector<TaskCheckFacts> tasks(5);
    for (int i = 0; i < 5; ++i) {
        tasks[std::size_t(i)].position = i + 1;
        tasks[std::size_t(i)].quantity = 1;
        tasks[std::size_t(i)].unit = QStringLiteral("m2");
        tasks[std::size_t(i)].thirdLines = QStringLiteral("Enduit complet");
    }
    // Makes position 1 a parent, which the quantity cases need: under flags 91 a quantity of 2 is
    // reported on task 1 but not on leaf task 2.
    tasks[0].hasSubTasks = true;
    return tasks;
}

TEST(FindTaskAnomaly, StopsOnTheNextTaskFailingATickedCheckAndWrapsOnce)
{
    auto withQuantity0 = Tasks();
    withQuantity0[3].quantity = 0; // task 4
    auto optionHead = Tasks();
    optionHead[3].quantity = 0;
    optionHead[3].option = 1; // an option head is not reported for its quantity
    // Copied from optionHead to keep quantity 0, so only the option value, 3 instead of 1,
    // separates the two cases.
    auto insideOption = optionHead;
    insideOption[3].option = 3; // a task inside an option is
    auto parentQuantity2 = Tasks();
    parentQuantity2[0].quantity = 2; // task 1, a parent
    auto leafQuantity2 = Tasks();
    leafQuantity2[1].quantity = 2; // task 2, a leaf
    auto noQuantity = Tasks();
    // An absent quantity is expected to give the same message as a zero one, 7395, with bit 0
    // alone ticked.
    noQuantity[4].quantity.reset();
    auto shortText = Tasks();
    shortText[2].thirdLines = QStringLiteral(" ab ");
    auto blankUnit = Tasks();
    blankUnit[1].unit = QStringLiteral("  ");
    struct Case {
        const char* what;
        std::vector<TaskCheckFacts> tasks;
        int start;
        qint16 flags;
        std::optional<int> position;
        int message;
    } cases[] = {
        {"quantity 0", withQuantity0, 0, 91, 4, 7395},
        {"from the task itself it comes last", withQuantity0, 4, 91, 4, 7395},
        {"past the end to the top", withQuantity0, 5, 91, 4, 7395},
        {"check not ticked", withQuantity0, 0, 91 & ~1, std::nullopt, 0},
        {"option head", optionHead, 0, 91, std::nullopt, 0},
        {"inside an option", insideOption, 0, 91, 4, 7395},
        {"parent quantity other than 1", parentQuantity2, 0, 91, 1, 7394},
        {"leaf quantity other than 1 not ticked by default", leafQuantity2, 0, 91, std::nullopt, 0},
        {"leaf quantity other than 1 ticked", leafQuantity2, 0, 4, 2, 7394},
        {"no quantity", noQuantity, 0, 1, 5, 7395},
        {"extra text of two characters", shortText, 0, 91, 3, 7392},
        {"blank unit", blankUnit, 0, 91, 2, 7393},
        {"nothing ticked", withQuantity0, 0, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TaskAnomaly> found = FindTaskAnomaly(c.tasks, c.start, c.flags);
        // A mismatch ends the whole test here, so the dereference of c.position below happens only
        // when both sides hold a value.
        ASSERT_EQ(found.has_value(), c.position.has_value());
        if (found) {
            EXPECT_EQ(found->position, *c.position);
            EXPECT_EQ(found->messageText, c.message);
        }
    }
}

TEST(TroubleBordereau, OkStoresTheTickedChecksAndCancelKeepsThem)
{
    AnomalySearch().BordereauAnomalySearchFlags = BordereauAnomalySearchFlagsAtStart;
    {
        TroubleBordereau dialog;
        // 91: boxes 0, 1, 3, 4 and 6.
        for (int k = 0; k < TroubleBordereau::CheckCount; ++k)
            EXPECT_EQ(dialog.Check1[std::size_t(k)]->isChecked(), k == 0 || k == 1 || k == 3 || k == 4 || k == 6);
        // Box 7 is clear in 91, so storing this tick would give 91 + 128 = 219; the cancel must
        // leave 91.
        dialog.Check1[7]->setChecked(true);
        dialog.Command1[1]->click();
        EXPECT_EQ(AnomalySearch().BordereauAnomalySearchFlags, 91);
        EXPECT_TRUE(G().DialogReply.isEmpty());
    }
    TroubleBordereau dialog;
    for (QCheckBox* box : dialog.Check1)
        box->setChecked(false);
    dialog.Command1[0]->click();
    EXPECT_EQ(AnomalySearch().BordereauAnomalySearchFlags, 0);
    EXPECT_EQ(G().DialogReply, QStringLiteral("OK"));
    // The flags outlive the dialogs, and the 0 just stored would otherwise carry over to later
    // tests in the same process.
    AnomalySearch().BordereauAnomalySearchFlags = BordereauAnomalySearchFlagsAtStart;
}

} // namespace
} // namespace bordereau
