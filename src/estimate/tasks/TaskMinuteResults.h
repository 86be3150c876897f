// The results of a task's minute written into its task record.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace tasks {

// WriteValidDataInWPR: the minute's cost and its error flag into the WordProc
// record of `key` (16 characters; other keys and unknown tasks change nothing).
// The task's selling prices are left to the recalculation, which the error flag
// or a changed cost asks for.
void WriteValidDataInWPR(const dao::Database& estimate, const QString& key, double cost, bool wrong);

} // namespace tasks
