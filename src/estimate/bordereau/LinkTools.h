// The task link tools of the main toolbar, which the bordereau coefficient option governs.
#pragma once

#include <QtGlobal>

namespace toolbar {
class ToolBarModel;
}

namespace bordereau {

// With the bordereau coefficient option (0x800 of `envirWord`) every link tool
// is disabled; without it "remove all links" is enabled and the automatic link
// tool keeps its state. The tools that act on one link are disabled either way.
void SetLinkTools(toolbar::ToolBarModel& tools, qint16 envirWord);

} // namespace bordereau
