// What the environment view shows around the active cell: the cell box above
// the sheet, and whether the print-area tools apply to the sheet.
#pragma once

namespace sheet {
class Workbook;
}
namespace estimatefile {
struct EstimateOptions;
}

namespace environment {

enum class CellBox {
    Hidden,
    Value,                 // the active cell's text
    Auto,                  // a coefficient cell that holds its automatic formula
    Notice,                // the cell is not to be typed in (text 2305, red)
    PriceFromSellingPrice, // a summary figure that the selling price typed in C7 sets
    PriceFromKinds,        // a summary figure that the coefficients typed per kind set
};

// The cell box for the active cell of the current sheet in price mode `priceMode`.
CellBox EnvironCellBox(const sheet::Workbook& book, int priceMode);

// The labour, supply, supplier and currency sheets, whose cells offer choices in the cell combo.
bool IsChoiceSheet(int number);
// The print-area and page set-up tools: on a free or summary sheet that is not locked.
bool PrintToolsEnabled(const sheet::Workbook& book, const estimatefile::EstimateOptions& options);

} // namespace environment
