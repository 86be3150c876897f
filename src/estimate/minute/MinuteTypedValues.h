// Checks of the values typed into the minute sheet and the write of one field
// of the edited line.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

// Results of CheckTypedNumberOrFormula.
enum TypedNumber : int { TypedRefused = 0, TypedNumberValue = 1, TypedFormulaValue = 2 };

// A typed number ("," or "." as separator) or a formula ("=...", set into the
// active cell of `sheet` and evaluated); on success `text` holds the number in
// the user's notation. A refusal shows text 4866 (not a number) or 2473 (a
// formula without a number).
int CheckTypedNumberOrFormula(sheet::Sheet& sheet, QString& text);

// The rule of a typed number column: accepted range, its message, the digits kept.
struct NumberColumnRule {
    int field;
    double low;
    double high;
    int message;
    int digits;
};
// The rule of `field`, nullptr for a column without one.
const NumberColumnRule* FindNumberColumnRule(int field);

// The limit of a typed text column and its message; limit 0 for another field.
struct TextColumnRule {
    int field;
    int limit;
    int message;
};
TextColumnRule FindTextColumnRule(int field, bool chinese);

// Writes `text` into field `field` of line (key, line) of `table` (a Minute table
// recordset indexed on task and line); text fields get apostrophes for double
// quotes, number fields the user's decimal separator. A missing line is reported
// (texts 3306 and 2538).
void WriteFieldInMinuteLine(dao::Recordset& table, const QString& key, int line, int field, QString& text);

} // namespace minute
