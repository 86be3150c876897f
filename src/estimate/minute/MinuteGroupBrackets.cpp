#include "estimate/minute/MinuteGroupBrackets.h"

namespace minute {

void DrawMinuteGroupBrackets(sheet::Sheet& /*sheet*/, bool /*laidOut*/, int /*firstRow*/, int /*nextBlockRow*/) {}

} // namespace minute
