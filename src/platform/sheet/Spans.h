// The cells a formula reads beyond those its references name.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/References.h"

#include <functional>

namespace sheet {

class Sheet;
class Workbook;
struct FormulaCell;

// Whether ForEachSpan may find anything in the code: names may hold what it looks for.
inline bool MayReadSpans(const CompiledFormula& code)
{
    return code.readsSpans || code.usesNames;
}
// fn(sheet, range) for each range a positional formula reads past or between the cells its
// references name: SUMIF's sum range, as tall and wide as its criteria range, and the range
// between two references. Each is found from references written or named, or within INDEX;
// the compiler makes a formula that finds them any other way volatile. False when the cells a
// formula reads are not all known before it is calculated: a range not found (given by a name
// defined by IF, CHOOSE..., or an error) or a volatile name called; such a formula is
// calculated every time.
bool ForEachSpan(const Workbook& wb, const FormulaCell& f, const std::function<void(Sheet*, const Range&)>& fn);

} // namespace sheet
