// The scenario and sharing columns of the estimate sheet: column 41 for the
// sharing of tasks between users and columns 42..46 for the five quantity
// scenarios, laid out to the right of the sheet's nine columns or cut away.
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace sheet {
class Sheet;
}

namespace minute {

struct ScenarioColumnSwitches {
    bool TheSimColsAreShown = false;
    bool TheShareColsAreShown = false;
    std::array<QString, 5> ScenarioNames; // Scenario1..Scenario5
};

// A scenario name over two heading lines, cut at the blank nearest its middle.
std::pair<QString, QString> SplitScenarioName(const QString& name);

// Lays the columns out on `sheet` (the current sheet of the estimate workbook),
// or cuts the sheet back to nine columns when neither block is shown.
void ShowScenarioAndShareColumns(sheet::Sheet& sheet, const ScenarioColumnSwitches& switches);

} // namespace minute
