// Program-wide values of the minute sheet and its column definitions.
#pragma once

#include "estimate/minute/MinuteFieldDictionary.h"

namespace minute {

struct Globals {
    // Built once at start by BuildMinuteFieldTable, read-only afterwards.
    MinuteFieldTable MinuteFieldDictionary;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

} // namespace minute
