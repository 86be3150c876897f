// Format helpers of the generated pages.
#pragma once

#include "platform/sheet/CellFormat.h"

namespace sheet {
class Sheet;
struct Range;
} // namespace sheet

namespace environment {

// A solid fill of `colour`; NoFillColour takes the fill away.
void FillRange(sheet::Sheet& sheet, const sheet::Range& range, sheet::Color colour);
void LockRange(sheet::Sheet& sheet, const sheet::Range& range, bool locked);

} // namespace environment
