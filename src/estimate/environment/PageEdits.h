// A cell typed on the supply-kind, labour-rate or currency page goes back into
// the estimate's tables and arrays.
#pragma once

namespace environment {

class EnvironmentWindow;

// After the entry of (row, col) of sheet `sheetNumber` was stored: writes the
// kind, rate or currency it belongs to. False when the writer refused it (its
// message shown): the caller puts the previous entry back.
bool StoreEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col);

} // namespace environment
