// The ordering grid as a sheet: its lines in the order shown, cut into groups of the first
// key with subtotals and a grand total, or one row per group when the grid shows groups;
// saved as a workbook opened with the desktop's program, or printed.
#pragma once

#include "ordering/OrderGrid.h"

class QWidget;

namespace sheet {
class Sheet;
}

namespace ordering {

inline const QString OrderExportName = QStringLiteral("TRNomenclature.xlsx");

struct OrderSheetInput {
    std::vector<GridColumn> columns; // the grid's, in grid order
    const std::vector<OrderRow>* lines = nullptr; // in the order shown
    bool detail = true;
    bool groupDetails = false;
};

// Fills the empty `sheet` with the layout of `input`, its page set-up included.
void BuildOrderSheet(sheet::Sheet& sheet, const OrderSheetInput& input);

// The sheet saved as OrderExportName in the temporary folder and opened with the desktop's
// program (toExcel), or printed through the print dialog. An older export that cannot be
// deleted stops both, with a message.
void ExportOrderGrid(const OrderSheetInput& input, bool toExcel, QWidget* parent);

} // namespace ordering
