// The rows of the minute sheet as the printing layer prints them.
#pragma once

#include "estimate/minute/MinuteSheetState.h"

#include <QStringList>

#include <vector>

namespace sheet {
class Sheet;
}

namespace minute {

// The headings of the shown field columns, then the shown texts of rows
// firstRow..lastRow that are not hidden; rows with no text at all are left out.
std::vector<QStringList> MinutePrintRows(const sheet::Sheet& sheet, const ColumnMap& map, int firstRow, int lastRow);

} // namespace minute
