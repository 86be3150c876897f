// The supply kinds, currencies and labour rates of an estimate read from its
// tables into the slot's arrays, which the pages and the calculation read.
#pragma once

namespace environment {

class EnvironmentWindow;

// Kinds and rates 1 to 99 by their index; a code is cut to three characters in
// upper case, a rate of 0 or less counts as 0, a unit length of 0 as 1 hour.
// Errors leave the arrays read so far.
void ReadKindLists(EnvironmentWindow& window);

} // namespace environment
