// What the main window's commands call of an estimate window on its
// nomenclature: the carry-back, the search, the catalogue page and the order.
#pragma once

#include "estimate/nomenclature/CatalogueEntry.h"

#include <optional>

namespace nomview {

// The defaults do nothing, for windows without a nomenclature.
class NomenclatureCommands {
public:
    virtual ~NomenclatureCommands() = default;
    // The values of the current row's line carried to its article's other lines, unless the
    // active column is a user column kept by each line.
    virtual void ReportValuesCommand() {}
    // The supplier order dialog, once the rows are grouped by article.
    virtual void ExportToNomOrder() {}
    // Copy and paste of cells and lines in the nomenclature.
    virtual void CopyInNomenclature() {}
    virtual void PasteInNOM() {}
    // The minute line of the one whole row selected written as a glossary entry the user picks.
    virtual void WriteRowToGlossary() {}
    // The find dialog on the nomenclature; its settings serve the next F3.
    virtual void FindInNomenclature() {}
    // The catalogue page's query of the current row's line; nothing (after a warning) when
    // the line has none.
    virtual std::optional<CatalogueQuery> OpenWebCatalogueForLine() { return std::nullopt; }
};

} // namespace nomview
