// What the other parts of the estimate window ask of the tool state: the main
// toolbar's tools set from the estimate sheet's active cell.
#pragma once

namespace estimatewindow {

class CellToolsService {
public:
    virtual ~CellToolsService() = default;
    // The link tools for the task of the estimate sheet's active cell (none with links off).
    virtual void SetLinkToolsForActiveCell() = 0;
    // The tools of the estimate sheet's active cell (the bordereau's by its kind of row
    // and column), then its task's link marks 500 ms later.
    virtual void SetEstimateSheetCellTools() = 0;
};

} // namespace estimatewindow
