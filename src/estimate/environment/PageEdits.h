// A cell typed on the supply-kind, labour-rate or currency page goes back into
// the estimate's tables and arrays.
#pragma once

#include <QStringList>

namespace environment {

class EnvironmentWindow;

// After the entry of (row, col) of sheet `sheetNumber` was stored: writes the
// kind, rate or currency it belongs to. False when the writer refused it (its
// message shown): the caller puts the previous entry back.
bool StoreEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col);

// The lists of the cell combo for the active cell: the six time units on the
// labour page's unit column, the currency codes on its currency column and on
// the currency page's master currency cell; empty elsewhere.
QStringList EnvironComboEntries(EnvironmentWindow& window);

// A unit or currency chosen in the cell combo for (row, col) of the current
// sheet: the rate is written with it (the unit's hours per unit with it), or the
// master currency changes. False when nothing changed; the cell keeps its text.
bool StoreEnvironChoice(EnvironmentWindow& window, int row, int col, const QString& chosen);

} // namespace environment
