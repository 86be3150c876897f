// The open minute of the estimate window as the target of a group insertion:
// what the group expansion reads of the estimate and asks of its minute.
#pragma once

#include "estimatewindow/MinuteToolsPart.h"
#include "transfer/GroupExpansion.h"

namespace estimatewindow {

class MinuteToolsPart::MinuteGroupTarget : public transfer::GroupInsertTarget {
public:
    explicit MinuteGroupTarget(MinuteToolsPart& tools) : tools_(tools) {}
    transfer::GroupEstimateContext EstimateContext() const override;
    bool InsertTransferFile(const transfer::MinuteInsertRequest& request) override;
    void InsertBlankLineAtCursor() override;
    void BeginMinuteUndo(const QString& text) override;
    void DeferMinuteRecalculation(bool deferred) override;
    void RecalculateMinute() override;
    transfer::ReplacedLineLabels CurrentLineLabels() const override;
    int SelectedConfigurationBlocks() const override;
    bool SelectionOnAGroup() const override;
    bool WriteGroupVariables(sheet::Workbook& book) override;

private:
    MinuteToolsPart& tools_;
};

} // namespace estimatewindow
