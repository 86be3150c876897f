#include "estimate/minute/MinuteKindColumns.h"

namespace minute {

void ResetEntryForKindColumns(int /*slot*/) {}

} // namespace minute
