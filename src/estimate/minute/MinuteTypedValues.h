// Checks of the values typed into the minute sheet and the write of one field
// of the edited line.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QVariant>

#include <optional>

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

// CheckTypedNumberOrFormula on the minute sheet, protected or not: the number,
// nothing when the text was refused.
std::optional<double> CheckTypedMinuteNumber(sheet::Sheet& sheet, QString& text);

// A number written in the user's notation, and read back (0 when it is none).
QString InUserNotation(double value);
double ReadUserNumber(QString text);

// The value of field `field` of line (key, line) of `table`; an invalid value
// when the line is missing.
QVariant ReadMinuteLineField(dao::Recordset& table, const QString& key, int line, int field);
// The ten flag characters of FreeField (blanks for a short or Null value).
QString FreeFieldFlags(const QVariant& freeField);
// Positions in FreeField of the group mark, the lock letter and the attachment letter.
constexpr int GroupMarkFlag = 2;
constexpr int LockFlag = 3;
constexpr int AttachmentFlag = 8;
constexpr QChar GroupHeadingMark = QLatin1Char('F');
constexpr QChar GroupMemberMark = QLatin1Char('G');
// An attachment letter of FreeField.
bool IsAttachmentLetter(QChar letter);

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
