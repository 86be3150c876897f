// What the tool tables of the main window read and set of the open estimate, and the
// main toolbar's tools set from the estimate sheet's active cell.
#pragma once

#include "estimatewindow/CellToolsService.h"
#include "estimatewindow/EstimateSession.h"
#include "toolbars/EstimateToolState.h"

namespace toolbar {
class ToolBarModel;
}

namespace estimatewindow {

class ToolStatePart : public toolbars::ToolStateWindow, public CellToolsService {
public:
    explicit ToolStatePart(EstimateSession& session) : session_(session) {}

    toolbars::EstimateToolState ToolState() const override;
    bool IsThatSheetLocked() override;
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings) override;
    void ReturnToManagement() override { session_.Options.DoNotRecordToManagement = false; }

    // --- the tools of the estimate sheet's active cell (CellTools.cpp)
    void SetLinkToolsForActiveCell() override;
    void SetEstimateSheetCellTools() override;

private:
    void SetBordereauCellTools(toolbar::ToolBarModel& bar);
    // The link marks of the task at task-sheet row `taskRow` drawn 500 ms later, when it has a link.
    void FollowLinkOfTaskRow(int taskRow);

    EstimateSession& session_;
};

} // namespace estimatewindow
