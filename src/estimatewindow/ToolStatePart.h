// What the tool tables of the main window read and set of the open estimate.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "toolbars/EstimateToolState.h"

namespace estimatewindow {

class ToolStatePart : public toolbars::ToolStateWindow {
public:
    explicit ToolStatePart(EstimateSession& session) : session_(session) {}

    toolbars::EstimateToolState ToolState() const override;
    bool IsThatSheetLocked() override;
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings) override;
    void ReturnToManagement() override { session_.Options.DoNotRecordToManagement = false; }

private:
    EstimateSession& session_;
};

} // namespace estimatewindow
