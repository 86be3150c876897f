// The Tools menu commands of the repair tool: repair, optimise and the two
// conversions to the old formats.
#pragma once

#include "database/RepairDatabase.h"

namespace mainwindow {

struct Command;

// Closes the open estimate's undo point, then runs the repair tool in `mode`.
void RepairCommand(const Command& c, database::RepairMode mode);

} // namespace mainwindow
