// The floating panel of reduced mode that shows the quantity typed for the
// current row, whose quantity column is not shown in that mode.
#pragma once

namespace sheet {
class SheetView;
}

namespace articles {

// Shows the current row's quantity (column 1) at the sheet's top left in
// reduced mode, hides the panel when it is blank or in the other modes.
void ShowArticleQuantityPanel(sheet::SheetView& sheet, bool reducedMode);

} // namespace articles
