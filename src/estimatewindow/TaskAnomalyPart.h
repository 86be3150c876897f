// The search of the bill of quantities for the next task that fails a chosen
// check (F9 and the check dialog of the task and bordereau views).
#pragma once

#include "estimate/bordereau/PricingCommands.h"
#include "estimatewindow/EstimateSession.h"

class QWidget;

namespace estimatewindow {

class TaskAnomalyPart : public bordereau::AnomalyCommands {
public:
    TaskAnomalyPart(EstimateSession& session, QWidget* frame) : session_(session), frame_(frame) {}

    // From the task of the cursor to the next task failing a ticked check, wrapping once;
    // its row becomes current and the check is named.
    void FindNextTaskAnomaly();
    // The check dialog, then the search when it was confirmed.
    void TroublesBordereau() override;

private:
    // The task position of the cursor's row (0 when none).
    int StartPosition() const;

    EstimateSession& session_;
    QWidget* frame_;
};

} // namespace estimatewindow
