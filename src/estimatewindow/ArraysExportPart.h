// The arrays export of the estimate window: the task records in screen order and
// the current task of the task sheet or the bordereau.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "exchange/excel/ArraysExport.h"

#include <functional>

namespace estimatewindow {

class ArraysExportPart : public excel::ArraysExportWindow, public excel::ArraysCommands {
public:
    ArraysExportPart(EstimateSession& session, std::function<void()> giveFocus)
        : session_(session), giveFocus_(std::move(giveFocus))
    {
    }

    void ExportArraysToExcel() override { excel::ExportArraysToExcel(*this); }

    std::vector<excel::ArrayTaskRecord> ArrayTaskRecords(int& current) override;
    const dao::Database& ArraysEstimate() const override { return session_.WPRObject; }
    void GiveFocusTOActiveControl() override { giveFocus_(); }

private:
    EstimateSession& session_;
    std::function<void()> giveFocus_;
};

} // namespace estimatewindow
