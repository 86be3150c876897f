// Minute lines shown in kind columns: lines of one kind merged into the kind
// column groups of a sheet row.
#pragma once

namespace minute {

// Typing goes through the kind columns while they are shown: the entry rights
// of the column definitions of `slot` give way. Not built yet: leaves them.
void ResetEntryForKindColumns(int slot);

} // namespace minute
