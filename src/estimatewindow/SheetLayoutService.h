// What the other parts of the estimate window ask of the estimate workbook's build
// and layout, and of the format tools that follow the sheets.
#pragma once

#include "estimate/tasks/EstimateSheet.h"
#include "platform/sheet/CellFormat.h"
#include "startup/WindowSlots.h"

#include <functional>

namespace estimatewindow {

// The estimate workbook rebuilt from the task records, and its rows laid out.
class SheetBuildService {
public:
    virtual ~SheetBuildService() = default;
    virtual tasks::RebuildSettings Settings() const = 0;
    virtual void X_ScanDataFillSpreadSheet() = 0;
    virtual void WriteTaskRowFormulas(int& firstRow, int& lastRow) = 0;
    virtual void ColourParentRowsByDepth() = 0;
    virtual void WriteSubTotalCaptions() = 0;
    // The three level styles given to the bordereau's rows and samples, with the sub-total captions.
    virtual void X_AssignFontsAndAlignment() = 0;
    // Shows the sharing and scenario columns of the estimate sheet as the options say.
    virtual void ShowScenarioAndShareColumns() = 0;
    // A rebuild or a long command is under way: deferred work waits for its end.
    virtual bool DeferredWorkMustWait() const = 0;
    // A right click on the headings of a free column: the column picked, the pop-up shown.
    virtual void PickSpecialColumn(int button, int y, int col) = 0;
};

// The format tools that follow the current cell, and the focus of the sheets.
class FormatToolsService {
public:
    virtual ~FormatToolsService() = default;
    virtual void RefreshFormatTools() = 0; // font boxes, face and alignment buttons, in that order
    // Applies `change` to the selection of view B or E, marking the estimate modified.
    virtual void FormatSelection(const std::function<void(sheet::CellFormat&)>& change) = 0;
    virtual void SetEnvironPrintTools() = 0;
    // Focus of the sheets: 0 estimate, 1 environment, 2 minute.
    virtual void F1Book1_GotFocus(int index) = 0;
    virtual void F1Book1_LostFocus(int index) = 0;
    // One tick of TimerGroupStructure redraws the group brackets of the lines of the task around the active cell.
    virtual void TimerGroupStructure_Timer() = 0;
};

// The sheet layout that every estimate window files.
inline SheetBuildService& SheetBuildOf(startup::EstimateWindowBase& window)
{
    return *window.Find<SheetBuildService>();
}
inline FormatToolsService& FormatToolsOf(startup::EstimateWindowBase& window)
{
    return *window.Find<FormatToolsService>();
}

} // namespace estimatewindow
