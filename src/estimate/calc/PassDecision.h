// Whether a global recalculation runs another pass after a price check.
#pragma once

namespace calc {

enum class PassWarning { None, A, B, C };

struct PassDecision {
    int next = 0; // the next pass state; 0 stops
    PassWarning warning = PassWarning::None;
};

// Pass states 1 to 7: after the pass of `state`, the check found a gap
// (`found`, `gap` percent); `completed` is DialogValue6 -1; `coefficientMode`
// a price mode above 1 or a forced minute; `priceGroups` bit 0x2000 of
// EnvirWord. State 5 ends without a check. At most three passes run.
PassDecision DecidePass(int state, bool coefficientMode, bool priceGroups, bool found, double gap, bool completed);

} // namespace calc
