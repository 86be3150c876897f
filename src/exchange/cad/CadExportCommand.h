// The two parts-list export commands: the settings file, the folder the user
// picks, the lines the estimate window gives and the file written.
#pragma once

#include "exchange/cad/CadExport.h"

#include <QList>
#include <QString>

#include <optional>

namespace cad {

// The estimate window's tools that reach the commands.
class CadCommands {
public:
    virtual ~CadCommands() = default;
    virtual void ExportSchemelectMaterialFile() {}
    virtual void ExportSeeExpertPartsList() {}
};

// What the export reads of the estimate window.
class CadExportWindow {
public:
    virtual ~CadExportWindow() = default;
    // Views A and B export the selected task's branch, M and N the selected sheet rows.
    virtual bool CadTaskMode() const = 0;
    // The candidate lines; none after the window has told the user why (or beeped).
    virtual std::optional<QList<CandidateLine>> CadCandidateLines() = 0;
    virtual void GiveFocusTOActiveControl() = 0;
};

void ExportSchemelectMaterialFile(CadExportWindow& window);
void ExportSeeExpertPartsList(CadExportWindow& window);

} // namespace cad
