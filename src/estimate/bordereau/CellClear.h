// The Delete command of the task sheet and the bordereau.
#pragma once

namespace sheetcommands {
struct FreeAreaBands;
}

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// Clears the active cell of the estimate workbook's current sheet (the task sheet, else
// the bordereau) as its column means: a forced price or coefficient released (on a parent
// of the task sheet, after a question, those of every leaf of its branch, then one
// recalculation), a label, unit or owner emptied in the task record, a quantity set to 0
// (1 for the whole estimate, with a message), a description emptied; on the bordereau the
// free area, the columns past Z and the rows without a task lose their contents and keep
// their formats. A cell that carries nothing to clear, a locked cell or a forced selling
// price in the way is refused with a message, and nothing changes.
void C_Clear(startup::EstimateWindowBase& window, const sheetcommands::FreeAreaBands& bands);

} // namespace bordereau
