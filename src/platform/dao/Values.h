// Values between the program, the engine's field types and SQLite: the
// conversions the engine applies when a value is written to a field, the
// values the program reads, and how fields are declared in the file.
#pragma once

#include "platform/dao/Types.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

struct sqlite3_stmt;
struct sqlite3_value;

namespace dao::detail {

// A value as the file holds it: null, qint64, double, QString or QByteArray.
using Stored = QVariant;

inline bool IsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Converts `value` for a field as the engine does, or throws its error (3421
// conversion, 3349 overflow, 3163 too long, 3315 zero-length not allowed).
Stored ToStored(const QVariant& value, DataType type, int size, bool allowZeroLength, const QString& fieldName);
// What the program reads from a stored value: QString (text, memo), QByteArray
// (long binary), int -1/0 (yes/no), int (byte, integer, long), float (single),
// double (double, currency), QDateTime (date); null stays an invalid QVariant.
QVariant FromStored(const Stored& stored, DataType type);

// Reads column `column` of the current row; `type` 0 reads by storage class.
QVariant ReadColumn(sqlite3_stmt* statement, int column, int type);
// The same of a column's value already fetched from the statement.
QVariant ReadValue(sqlite3_value* value, int type);

// What ReadValue reads, told without a QVariant when it is null or an int, float or
// double: that number's bits (an int or a float in the low 32 bits). Any other value
// (text, blob, date, a whole number beyond int) is Other. `storage` is the value's
// SQLite storage class.
struct Scalar {
    enum Kind : std::uint8_t { Null, Int, Float, Double, Other };
    std::uint64_t bits = 0;
    Kind kind = Null;
    int storage = 0;
};
Scalar ReadScalar(sqlite3_value* value, int type);
// The QVariant of a null or a number as ReadValue gives it (an invalid one for Other).
QVariant ScalarVariant(const Scalar& scalar);
Stored ReadStored(sqlite3_stmt* statement, int column);
// True when `value` is what binding `stored` writes: the same storage class and the
// same bits or bytes.
bool StoresAs(sqlite3_value* value, const Stored& stored);
// Equal as the index sees them (text through the collation).
bool StoredEqual(const Stored& a, const Stored& b);

void BindStored(sqlite3_stmt* statement, int index, const Stored& stored);
// Binds a parameter from the program: yes/no as -1/0, dates as day serials.
void BindParameter(sqlite3_stmt* statement, int index, const QVariant& value);

// Declared SQLite type of a field, keeping the engine's type name ("Text(16)",
// "Memo Text", "Single Real"...; the second word gives SQLite's storage class).
QByteArray DeclaredType(DataType type, int size);
// The field type and size a declared type stands for.
void ParseDeclaredType(const QString& declared, DataType& type, int& size);
// The size the engine reports for a type (characters for text).
int FixedSize(DataType type);

QByteArray SqlLiteral(const Stored& stored);
Stored ParseSqlLiteral(const QString& literal);
QByteArray QuoteIdentifier(const QString& name);

} // namespace dao::detail
