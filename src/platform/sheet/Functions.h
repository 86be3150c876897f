// The worksheet functions.
#pragma once

#include "platform/sheet/Evaluator.h"

#include <QStringView>

#include <cstdint>

namespace sheet {

enum FunctionFlags : std::uint8_t {
    FnVolatile = 1,   // recalculated on every calculation
    FnPositional = 2, // the value follows where cells stand, or reads past the range written (SUMIF's sum range)
};

using FunctionImpl = Operand (*)(Evaluator& e, const std::int32_t* args, int argc);

struct FunctionInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    std::uint8_t flags;
    FunctionImpl impl;
};

// The function's id, or -1 when unknown (any case).
int FindFunction(QStringView name);
const FunctionInfo& FunctionAt(int id);

} // namespace sheet
