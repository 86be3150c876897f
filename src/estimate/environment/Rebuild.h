// The rebuild of the generated pages (sheets 2 to 9) from the slot's arrays.
#pragma once

#include <QString>

namespace estimatefile {
struct EstimateOptions;
}
namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;

// Lays the generated pages out afresh and fills them from the kinds, rates and
// currencies of the window's slot; may be repeated at will. Ends with the rate check.
// The window's cover panel shows `caption` meanwhile (empty: its own caption stays).
void RebuildEnvironSheets(EnvironmentWindow& window, const QString& caption);

// The generated pages carry their option columns (the RefreshOptions or RefreshHat option).
bool OptionColumnsShown(const estimatefile::EstimateOptions& options);

// Columns R and S of the labour page for the price mode.
void SetFormulasInWorkForce(sheet::Workbook& book, int priceMode);

// The headings that name the base currency (sheet 8 B4) on sheets 3 to 8.
void WriteEnvironHeadings(sheet::Workbook& book);

} // namespace environment
