// Column formulas of the minute sheet: templates written for sheet row 2,
// turned into the formulas of a task block's line rows and total row.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// The template with its references to row 2 (relative in their row) moved to `row`:
// E2*F2/100 for row 15 gives E15*F15/100; $E$2, E22, ATAN2 and numbers stay.
QString RewriteRowMarkers(const QString& formulaTemplate, int row);

// The ColumnFormula of `fieldSlot` in the view of estimate `slot`, without its
// total mark ("@" or "#"), for `row`.
QString ColumnFormulaForRow(int slot, int row, int fieldSlot);
// The FormulaOnGroups of `fieldSlot`, for `row`.
QString GroupFormulaForRow(int slot, int row, int fieldSlot);

// A FreeDouble2 formula whose result -1 shows `forcedZero` instead.
QString WithForcedZero(const QString& formula, const QString& forcedZero);

// The formulas of every formula column of a block whose lines are firstLine..lastLine
// (none when lastLine < firstLine) and whose total row is totalRow: set in the first
// line row and copied down by row offsets (relative references follow, absolute
// ones stay), the copied cells locked; then the totals asked by "@" (a SUM of the
// lines) and "#" (the template for the total row). `groupsClosed`: the grouped
// display closed a group in this block; a user column summed on groups then puts
// its formula on the lines outside groups only (a blank in position 3 of the
// FreeField shown in the sheet), the group lines keeping their sums.
void WriteColumnFormulas(sheet::Sheet& sheet, const ColumnMap& map, int slot, int firstLine, int lastLine, int totalRow,
                         const QString& forcedZero, bool groupsClosed);

} // namespace minute
