// Lock colours of the nomenclature rows: the text colours that show which values
// of an aggregated minute line the user may not change there. Colours only; no lock.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;
struct RowProtectionSettings;

// Paints sheet row `row` from the line's attribute text (FreeField, 10 characters):
// its price state (position 4), calculation workbook (9) and driven quantity (10).
// `settings.Substitutes` are the nomenclature's substitution columns.
void PaintRowLockColours(sheet::Sheet& sheet, const ColumnMap& map, const RowProtectionSettings& settings, int row,
                         const QString& attributes);

} // namespace minute
