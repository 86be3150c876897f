// The group level of the selected minute lines raised or lowered through the
// group-level column, with the quantities per unit of a group made or cleared.
#pragma once

namespace minute {

class MinuteStoreWindow;

// Raises (increment) or lowers the level of the lines of the sheet selection:
// lines without a level become a group (head 1, members 2 with their quantity
// as quantity per unit); levels 0 and 1 only are dissolved. The minute is then
// recalculated.
void ChangeMinuteGroupLevel(MinuteStoreWindow& window, bool increment);

} // namespace minute
