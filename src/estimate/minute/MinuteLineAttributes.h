// Stored attributes of minute lines (fonts, highlighter marks) painted on the sheet.
#pragma once

namespace sheet {
class Sheet;
}

namespace minute {

// Paints the attributes kept in FreeField of the line rows firstRow..lastRow.
// Not built yet: the rows keep the column formats.
void DisplayAttribs(sheet::Sheet& sheet, int firstRow, int lastRow, int mode);

} // namespace minute
