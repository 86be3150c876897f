#include "estimate/nomenclature/NomenclatureSheet.h"

#include "platform/sheet/Sheet.h"

namespace nomview {

RowLine LineOfRow(const sheet::Sheet& sheet, int row)
{
    return {sheet.text(row, TaskKeyColumn), int(sheet.number(row, LineNumberColumn))};
}

} // namespace nomview
