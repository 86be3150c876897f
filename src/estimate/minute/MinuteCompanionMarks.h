// The run marks of the rows-in-columns display: a line followed by lines of
// the same article that carry other kinds, each with a kind column of its own,
// is a head line (EncodingFreeNumField 1) and they are its companions (2).
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace minute {

struct ColumnMap;

// Marks the head and companion lines of the minute of `onlyTask` (a task key),
// or of every minute when it is empty, from scratch. Only in the minute of
// `onlyTask`, an empty companion (both parts empty) other than line 1 is
// deleted and the lines after it close up. Returns the number deleted.
int MarkCompanionLines(const dao::Database& estimate, const ColumnMap& map, const QString& onlyTask);

} // namespace minute
