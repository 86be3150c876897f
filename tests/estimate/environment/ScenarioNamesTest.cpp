// The active scenario's title in the task heading and as a defined name.
#include "TestSupport.h"

#include "estimate/environment/ScenarioNames.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace environment {
namespace {

TEST(ScenarioNamesTest, TheTitleIsCutAtTheBlankNearestItsMiddle)
{
    // "Lot un avec options" has 19 characters and blanks at positions 3, 6 and 11 counted from 0.
    // The one at 11 is nearest the middle, so the cut falls after "avec". A title without a blank
    // stays whole on the first row.
    const struct {
        const char* title;
        const char* first;
        const char* second;
    } cases[] = {
        {"Scenario two", "Scenario", "two"},
        {"Alternative B", "Alternative", "B"},
        {"Variante", "Variante", ""},
        {"", "", ""},
        {"Lot un avec options", "Lot un avec", "options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        sheet::Workbook tasks, environ;
        WriteActiveScenarioHeader(tasks, environ, QString::fromUtf8(c.title));
        EXPECT_EQ(tasks.sheet(1).text(1, 4), QString::fromUtf8(c.first));
        EXPECT_EQ(tasks.sheet(1).text(2, 4), QString::fromUtf8(c.second));
        // The defined name takes the uncut title in double quotes; an empty title still gives a
        // pair of quotes.
        EXPECT_EQ(environ.nameDefinition(startup::Text(8086)),
                  QLatin1Char('"') + QString::fromUtf8(c.title) + QLatin1Char('"'));
    }
}

} // namespace
} // namespace environment
