/*
 * Reads a row's hidden task key and line number back into its minute line, and lets only
 * positive-numbered lines outside line mode carry back.
 */
#include "estimate/nomenclature/NomenclatureSheet.h"

#include "platform/sheet/Sheet.h"

namespace nomview {

RowLine LineOfRow(const sheet::Sheet& sheet, int row)
{
    return {sheet.text(row, TaskKeyColumn), int(sheet.number(row, LineNumberColumn))};
}

bool CarriesBack(const sheet::Sheet& sheet, int row, bool lineMode)
{
    const RowLine line = LineOfRow(sheet, row);
    return !lineMode && line.valid() && line.lineNumber > 0;
}

} // namespace nomview
