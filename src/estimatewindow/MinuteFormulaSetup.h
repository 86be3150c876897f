// The formula setup of an estimate's minute for the recalculation run and the
// pass over all lines, taken from its column map, options and name tables.
#pragma once

#include "estimate/calc/LineFormulas.h"

namespace sheet {
class Workbook;
}

namespace minute {
struct SubstitutionFields;
}

namespace estimatewindow {

struct EstimateSession;

// `environ`: the environment workbook whose sheets hold the items of list columns.
calc::FormulaSetup MinuteFormulaSetup(const EstimateSession& session, const sheet::Workbook& environ,
                                      const minute::SubstitutionFields& substitutes);

} // namespace estimatewindow
