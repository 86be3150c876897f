#include "estimate/minute/MinuteLineAttributes.h"

namespace minute {

void DisplayAttribs(sheet::Sheet& /*sheet*/, int /*firstRow*/, int /*lastRow*/, int /*mode*/) {}

} // namespace minute
