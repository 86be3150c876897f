// Totals of the bill of quantities published as defined names of the environment workbook.
#pragma once

namespace sheet {
class Workbook;
}

namespace environment {

// Recalculates `estimate`, then defines in `environ` the names of texts 1273, 1272
// and 1693 as the selling total, the total and the cost-price total of its task
// sheet's summary row (row 3, columns 9, 6 and 27); a zero or unreadable total
// gives "#N/A". `environ` is recalculated after. Failures are ignored.
void SetNamesFromBordereau(sheet::Workbook& estimate, sheet::Workbook& environ);

} // namespace environment
