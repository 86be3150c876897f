// Brackets drawn beside the groups of minute lines.
#pragma once

namespace sheet {
class Sheet;
}

namespace minute {

// Draws the brackets of the groups between firstRow and nextBlockRow. Not built
// yet: no bracket is drawn.
void DrawMinuteGroupBrackets(sheet::Sheet& sheet, bool laidOut, int firstRow, int nextBlockRow);

} // namespace minute
