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

// A number argument used as a count, a position or a number of digits: truncated toward
// zero and held within +-1e9 (past any sheet or text), so that the sum of two is still an int.
int WholeArg(double v);
// `x` rounded to `digits` decimals (negative: tens, hundreds...) as ROUND (mode 0, half away
// from zero), ROUNDUP (1, away from zero) and ROUNDDOWN (2, toward zero) round it.
double RoundDigits(double x, int digits, int mode);
// The cells SUMIF sums: as many rows and columns as its criteria range, from the first cell of
// its sum range as written (past the sheet's end: not valid).
Range SumIfRange(const Range& criteria, const Range& written);

} // namespace sheet
