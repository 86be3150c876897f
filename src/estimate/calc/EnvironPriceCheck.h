// The check of the environment workbook's prices against the estimate's own
// totals after a recalculation.
#pragma once

namespace calc {

class CalcWindow;

// True when a price of the environment workbook or the task sheet's cost
// differs from the estimate's; `gap` gets the difference in percent of the
// estimate's price (100000 when that price is 0; the last failing comparison
// decides), 0 when none. A difference marks the global selling price wrong.
bool CheckEnvironPrices(CalcWindow& window, double& gap);

} // namespace calc
