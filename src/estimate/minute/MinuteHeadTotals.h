// The head rows of the rows-in-columns display: a head row ("C" in the
// grouped-status column) stands for its line and the companion lines that
// follow it, whose rows ("H") are hidden unless the debug mode shows them.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// Shows on head row `headRow` (line `headLine` of task `key`) the totals of its
// line and of every companion line below it (cost totals and selling price),
// the companion rows showing 0; in debug mode each row shows its own line's
// values. The current record of `table` is kept. Answers the rows visited (the
// companion rows + 1); 0 when `headRow` is no head row.
int ShowGroupHeadTotals(sheet::Sheet& sheet, const ColumnMap& map, dao::Recordset& table, const QString& key,
                        int headLine, int headRow, bool debugMode);

} // namespace minute
