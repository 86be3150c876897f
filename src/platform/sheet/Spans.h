// The cells a formula reads beyond those its references name.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/References.h"

#include <functional>

namespace sheet {

class Sheet;
class Workbook;
struct FormulaCell;

// fn(sheet, range) for each range a positional formula reads past or between the cells its
// references name: SUMIF's sum range, as tall and wide as its criteria range, and the range
// between two references. Each is found from references written or named, or within INDEX;
// the compiler makes a formula that finds them any other way volatile.
// Whether ForEachSpan may find anything in the code: names may hold what it looks for.
inline bool MayReadSpans(const CompiledFormula& code)
{
    return code.readsSpans || code.usesNames;
}
void ForEachSpan(const Workbook& wb, const FormulaCell& f, const std::function<void(Sheet*, const Range&)>& fn);

} // namespace sheet
