// The calculation marks of an estimate's minutes.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace estimatefile {

// Clears the calculation mark (FreeDouble2 of line 0) of the minute of
// `taskToSelect` (a 16-character task key, any case), or of every minute of
// the estimate for any other argument, so that those minutes are recalculated.
void MarkWorkbooksToBeCalculated(const dao::Database& estimate, const QString& taskToSelect = {});

} // namespace estimatefile
