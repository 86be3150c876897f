// The title of the quantity set in force, as a defined name of the
// environment workbook and as the heading of the task workbook.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace environment {

// The defined name of text 8086 holds the title in double quotes; left alone when it already does.
void UpdateScenarioDefinedName(sheet::Workbook& environ, const QString& activeScenario);

// D1 and D2 of the task workbook's sheet 1: the title cut in two lines at the
// blank nearest its middle; then the defined name.
void WriteActiveScenarioHeader(sheet::Workbook& tasks, sheet::Workbook& environ, const QString& activeScenario);

} // namespace environment
