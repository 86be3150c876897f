#include "estimate/minute/MinuteGroupedDisplay.h"

namespace minute {

void CloseLastMinuteGroup(sheet::Sheet& /*sheet*/, int /*nextBlockRow*/) {}

} // namespace minute
