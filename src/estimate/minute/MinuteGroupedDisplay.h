// Grouped display of the minute: groups of lines folded under their head line.
#pragma once

namespace sheet {
class Sheet;
}

namespace minute {

// Closes the last group of a task block ending before `nextBlockRow`. Not built
// yet: a block is shown unfolded.
void CloseLastMinuteGroup(sheet::Sheet& sheet, int nextBlockRow);

} // namespace minute
