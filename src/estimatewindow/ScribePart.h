// The scribe export of the estimate window: what it reads of the open estimate,
// and the configuration file chosen last, kept for the window's lifetime.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "exchange/scribe/ScribeExport.h"

#include <QString>

namespace estimatewindow {

class ScribePart : public scribe::ScribeWindow, public scribe::ScribeCommands {
public:
    explicit ScribePart(EstimateSession& session) : session_(session) {}

    void ScribeExternal() override { scribe::ScribeExternal(*this); }

    bool ScribePricesWrong() const override { return session_.Window->GlobalPVIsWrong; }
    const dao::Database& ScribeEstimate() const override { return session_.WPRObject; }
    dao::Recordset& ScribeTaskRecords() override { return session_.WPRMouseRecordset; }
    const tasks::TaskTree& ScribeTaskTree() const override { return session_.Tree; }
    QString ScribeEstimateFileName() const override;
    QString& LastScribeConfiguration() override { return lastConfiguration_; }

private:
    EstimateSession& session_;
    QString lastConfiguration_;
};

} // namespace estimatewindow
