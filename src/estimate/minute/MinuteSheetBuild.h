// The minute sheet build: lays the minute workbook out from the view's column
// definitions and writes the open task's minute, and the minutes of the tasks
// after it, as stacked task blocks (header rows, line rows, total row).
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace minute {

class MinuteWindow;

// BindToODBC: a full build when the state is not bound (or in view "N"), else
// the rows only. With mapOnly and a full build due, stops once the field columns
// are mapped, leaving the sheet hidden. Answers true when the columns were laid out.
bool BuildMinuteSheet(MinuteWindow& window, bool mapOnly);

// Writes the line `line` stands on into sheet row `row` again, as the build writes it.
void ShowMinuteLine(MinuteWindow& window, int row, const dao::Recordset& line);

// The text shown for -1 (a price forced to zero) with `rounding` (SharedRoundedMinute).
QString ForcedZeroText(qint16 rounding);

} // namespace minute
