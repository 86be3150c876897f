// A workbook handed to the spreadsheet program: a copy written to a work file and the
// program started on it.
#pragma once

#include <initializer_list>

class QString;

namespace sheet {
class Workbook;
} // namespace sheet

namespace sheetcommands {

// Writes a copy of `book` to `path` and starts the spreadsheet program on it; false when
// nothing was started. The file left from the last time is removed first (3434/1075 while
// the program still holds it); a program version that needs no print names gets none; a
// write failure shows 3307. In `trimmedSheets` the formats below the last used row are
// dropped. The book itself is left as it is.
bool OpenCopyInSpreadsheetProgram(const sheet::Workbook& book, const QString& path,
                                  std::initializer_list<int> trimmedSheets = {});

} // namespace sheetcommands
