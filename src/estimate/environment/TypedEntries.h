// Values typed into the environment workbook, checked before the cell takes
// them; the writers of the list pages then store them (PageEdits).
#pragma once

#include <QString>

namespace environment {

class EnvironmentWindow;

// The hours per time unit typed for a labour rate of unit `unitName`: the value
// kept and, when the typed one had to be replaced, the message telling it (else 0).
struct CheckedHours {
    double value = 0;
    int message = 0;
};
CheckedHours CheckHoursPerUnit(const QString& unitName, double typed);

// Checks `text` typed at (row, col) of sheet `sheetNumber` of the environment
// workbook and may replace it. False, with its message shown, when refused;
// the cell then keeps its former content.
bool CheckTypedEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col, QString& text);

} // namespace environment
