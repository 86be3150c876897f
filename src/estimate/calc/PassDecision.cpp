/*
 * Maps the state of the last pass and the result of its price check to the next state or to a stop
 * with a warning.
 */
#include "estimate/calc/PassDecision.h"

namespace calc {

namespace {

constexpr double kSmallGapPercent = 5;

} // namespace

PassDecision DecidePass(int state, bool coefficientMode, bool priceGroups, bool found, double gap, bool completed)
{
    const bool small = gap < kSmallGapPercent;
    // Three chains start at state 1: 2 then 3 for plain prices, 4 then 5 for price groups, 6 then
    // 7 in coefficient mode. From the second pass on, a gap of 4.9 percent goes on while 5 stops
    // with a warning.
    switch (state) {
    case 1:
        if (coefficientMode)
            return {found && completed ? 6 : 0};
        if (priceGroups)
            return {found ? 4 : 0};
        return {found && completed ? 2 : 0};
    case 2:
        if (!found || !completed)
            return {};
        return small ? PassDecision{3} : PassDecision{0, PassWarning::A};
    case 3: return {0, found && completed ? PassWarning::A : PassWarning::None};
    case 4:
        if (!found)
            return {};
        return small ? PassDecision{5} : PassDecision{0, PassWarning::B};
    case 6:
        if (!found || !completed)
            return {};
        return small ? PassDecision{7} : PassDecision{0, PassWarning::C};
    case 7: return {0, found && completed ? PassWarning::C : PassWarning::None};
    default: return {};
    }
}

} // namespace calc
