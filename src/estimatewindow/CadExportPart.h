// The parts-list exports of the estimate window: the candidate lines of the
// selected minute rows (views M, N) or of the selected task's branch (A, B).
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "exchange/cad/CadExportCommand.h"

namespace estimatewindow {

class CadExportPart : public cad::CadExportWindow, public cad::CadCommands {
public:
    CadExportPart(EstimateSession& session, std::function<void()> giveFocus)
        : session_(session), giveFocus_(std::move(giveFocus))
    {
    }

    void ExportSchemelectMaterialFile() override { cad::ExportSchemelectMaterialFile(*this); }
    void ExportSeeExpertPartsList() override { cad::ExportSeeExpertPartsList(*this); }

    bool CadTaskMode() const override;
    std::optional<QList<cad::CandidateLine>> CadCandidateLines() override;
    void GiveFocusTOActiveControl() override { giveFocus_(); }

private:
    std::optional<QList<cad::CandidateLine>> SheetLines() const;
    std::optional<QList<cad::CandidateLine>> TaskLines() const;
    EstimateSession& session_;
    std::function<void()> giveFocus_;
};

} // namespace estimatewindow
