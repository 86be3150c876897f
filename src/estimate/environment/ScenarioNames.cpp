/*
 * Cuts the title at a blank into two heading lines of the task workbook, then stores it whole, as
 * a quoted text, under a defined name of the environment workbook; an exception in one workbook
 * does not stop the work on the other.
 */
#include "estimate/environment/ScenarioNames.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <cmath>

namespace environment {

namespace {

constexpr int MaxSecondLine = 100;

} // namespace

void UpdateScenarioDefinedName(sheet::Workbook& environ, const QString& activeScenario)
{
    const QString name = startup::Text(8086);
    const QString definition = QLatin1Char('"') + activeScenario + QLatin1Char('"');
    try {
        if (environ.nameDefinition(name) != definition)
            environ.defineName(name, definition);
    } catch (const std::exception&) {
    }
}

void WriteActiveScenarioHeader(sheet::Workbook& tasks, sheet::Workbook& environ, const QString& activeScenario)
{
    const QString s = QLatin1Char(' ') + activeScenario + QLatin1Char(' ');
    // Positions count from 1; the middle rounds halves to the even number.
    const int p = int(std::nearbyint(double(s.size()) / 2 + 1));
    // "Base offer 2" with its added blanks has 14 characters, so p is 8. The blanks at b = 6 and f
    // = 12 lie 2 and 4 away, and the cut at 6 gives "Base" and "offer 2". A tie goes to f, which
    // keeps a single word whole on the first line.
    const int b = int(s.lastIndexOf(QLatin1Char(' '), p - 1)) + 1;
    const int f = int(s.indexOf(QLatin1Char(' '), p)) + 1;
    const int cut = p - b < f - p ? b : f;
    QString first, second;
    // An empty title has no blank after p, so f and cut are 0 and both heading lines are written
    // empty.
    if (cut >= 1) {
        first = s.left(cut).trimmed();
        second = s.mid(cut - 1, MaxSecondLine).trimmed();
    }
    try {
        sheet::Sheet& heading = tasks.sheet(1);
        heading.setText(1, 4, first);
        heading.setText(2, 4, second);
    } catch (const std::exception&) {
    }
    UpdateScenarioDefinedName(environ, activeScenario);
}

} // namespace environment
