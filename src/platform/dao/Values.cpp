/*
 * Converts values between the program's QVariants, the form a field keeps and what SQLite takes or
 * returns. On the way in, ToStored sorts a variant into a Given, coerces it to the field type and
 * checks its range, and BindStored hands the result to a statement; BindParameter skips the field
 * type and binds a value by its own kind. On the way out, ReadColumn passes through ReadValue and
 * ReadScalar to the program's types, while ReadStored keeps the storage class and the full integer
 * width. A stored value is thus a null, a qint64, a double, a QString or a QByteArray, and the
 * comparing, binding and literal functions choose their branch by that type. The rest turns field
 * types into column declarations and back, and values into SQL literals and back.
 */
#include "platform/dao/Values.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Error.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace dao {

namespace {

const QDate kSerialOrigin(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
constexpr double kFirstSerial = -657434.0;          // 0100-01-01
constexpr double kLastSerial = 2958465.99998842593; // 9999-12-31 23:59:59
// The largest 64-bit integer divided by 10000: 9223372036854775807 becomes 922337203685477.5807,
// the range of a number kept with four decimals.
constexpr double kCurrencyLimit = 922337203685477.5807;

} // namespace

QString TypeName(DataType type)
{
    switch (type) {
    case dbBoolean: return QStringLiteral("Yes/No");
    case dbByte: return QStringLiteral("Byte");
    case dbInteger: return QStringLiteral("Integer");
    case dbLong: return QStringLiteral("Long");
    case dbCurrency: return QStringLiteral("Currency");
    case dbSingle: return QStringLiteral("Single");
    case dbDouble: return QStringLiteral("Double");
    case dbDate: return QStringLiteral("Date");
    case dbText: return QStringLiteral("Text");
    case dbLongBinary: return QStringLiteral("Long binary");
    case dbMemo: return QStringLiteral("Memo");
    }
    // Reached for a number outside the enum, which gets an empty name.
    return QString();
}

double DateToSerial(const QDateTime& when)
{
    const double days = static_cast<double>(kSerialOrigin.daysTo(when.date()));
    // A date without a valid time counts as midnight.
    const double fraction = when.time().isValid() ? when.time().msecsSinceStartOfDay() / kMsPerDay : 0.0;
    // The time is added away from zero: two days before the origin at 18:00 gives -2 - 0.75 =
    // -2.75, where a plain sum would give -1.25 and name another day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime SerialToDate(double serial)
{
    // Truncation, not floor, undoes DateToSerial: -1.25 splits into day -1 and a fraction whose
    // absolute value, 0.25, is 06:00. For the same reason -0.25 and 0.25 both give 06:00 on the
    // origin day.
    double days = std::trunc(serial);
    // Rounded to the nearest millisecond, because a time divided by the length of a day is rarely
    // exact in binary and truncation could lose one.
    qint64 ms = std::llround(std::fabs(serial - days) * kMsPerDay);
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        days += serial < 0 ? -1 : 1;
    }
    return QDateTime(kSerialOrigin.addDays(static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace dao

namespace dao::detail {

namespace {

enum class Source { Null, Integer, Real, Text, Bytes, Date, Bool };

// A variant reduced to one of a few kinds. Source tells which member holds the value: integer for
// Integer and Bool, real for Real and Date (as a day serial), text for Text, bytes for Bytes. The
// other members keep their defaults.
struct Given {
    Source source = Source::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
};

// Settles the kind from the variant's type alone, without regard to the field, so the conversions
// that follow handle a few sources instead of every Qt type. A type it doesn't list is taken as
// text if QVariant can convert it to a QString, and fails with 3421 if not.
Given Classify(const QVariant& value)
{
    Given g;
    if (IsNull(value))
        return g;
    switch (value.typeId()) {
    case QMetaType::Bool:
        g.source = Source::Bool;
        // True is -1, the value a Yes/No field holds, so a bool put into a number field becomes -1
        // too.
        g.integer = value.toBool() ? -1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        g.source = Source::Integer;
        g.integer = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        // An unsigned value above the signed 64-bit maximum would turn negative as a qint64, so it
        // goes on as a double. It loses low digits, but the range checks still see it as large.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            g.source = Source::Real;
            g.real = double(value.toULongLong());
        } else {
            g.source = Source::Integer;
            g.integer = value.toLongLong();
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        g.source = Source::Real;
        g.real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        g.source = Source::Bytes;
        g.bytes = value.toByteArray();
        break;
    case QMetaType::QDate:
        g.source = Source::Date;
        g.real = DateToSerial(QDateTime(value.toDate(), QTime(0, 0)));
        break;
    case QMetaType::QDateTime:
        g.source = Source::Date;
        g.real = DateToSerial(value.toDateTime());
        break;
    case QMetaType::QTime:
        g.source = Source::Date;
        // A time alone is a fraction of the origin day: 06:00 gives 0.25.
        g.real = value.toTime().msecsSinceStartOfDay() / 86400000.0;
        break;
    default:
        if (!value.canConvert<QString>())
            Fail(3421);
        g.source = Source::Text;
        g.text = value.toString();
        break;
    }
    return g;
}

// A number typed as text: blanks around, "." or a lone "," as decimal separator.
bool ParseNumber(QString text, double& result)
{
    text = text.trimmed();
    // A blank text is not a number, so it is refused rather than read as 0.
    if (text.isEmpty())
        return false;
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.');
    bool ok = false;
    result = text.toDouble(&ok);
    return ok && std::isfinite(result);
}

// Tries ISO first, then the slashed forms, which put the day before the month: "03/04/2024" is 3
// April. On failure serial is left untouched.
bool ParseDate(const QString& text, double& serial)
{
    const QString t = text.trimmed();
    QDateTime when = QDateTime::fromString(t, Qt::ISODate);
    if (!when.isValid()) {
        static const char* const formats[] = {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy",
                                              "d/M/yyyy hh:mm:ss",   "d/M/yyyy hh:mm",   "d/M/yyyy"};
        for (const char* format : formats) {
            when = QDateTime::fromString(t, QString::fromLatin1(format));
            if (when.isValid())
                break;
        }
    }
    if (!when.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid())
            return false;
        when = QDateTime(day, QTime(0, 0));
    }
    serial = DateToSerial(when);
    return true;
}

// Accepts English and French words in either case, then falls back to a number, where nonzero is
// true: "oui" and "0,5" both give -1. Blank text and unknown words return false and leave result
// as it was.
bool ParseBool(const QString& text, qint64& result)
{
    const QString t = text.trimmed().toLower();
    static const QStringList yes = {"true", "yes", "on", "vrai", "oui"};
    static const QStringList no = {"false", "no", "off", "faux", "non"};
    if (yes.contains(t)) {
        result = -1;
        return true;
    }
    if (no.contains(t)) {
        result = 0;
        return true;
    }
    double number = 0;
    if (!ParseNumber(t, number))
        return false;
    result = number != 0 ? -1 : 0;
    return true;
}

// Whole numbers below 1e15 go through qint64 and so are written in full without an exponent.
// Others get `digits` significant digits: at 15, the sum 0.1 + 0.2 reads "0.3" rather than showing
// its binary remainder.
QString NumberText(double value, int digits)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', digits);
}

// The time is left out at midnight: 2.0 gives "1900-01-01" and 2.5 gives "1900-01-01 12:00:00".
// Milliseconds are not written.
QString DateText(double serial)
{
    const QDateTime when = SerialToDate(serial);
    if (when.time() == QTime(0, 0))
        return when.date().toString(Qt::ISODate);
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The given value as a number, for the numeric and date types.
double AsNumber(const Given& g, DataType type)
{
    switch (g.source) {
    case Source::Integer:
    case Source::Bool: return double(g.integer);
    case Source::Real:
    case Source::Date: return g.real;
    case Source::Text:
    case Source::Bytes: {
        // Bytes are read as Latin-1 characters and then parsed like typed text.
        const QString text = g.source == Source::Text ? g.text : QString::fromLatin1(g.bytes);
        double number = 0;
        if (ParseNumber(text, number))
            return number;
        // A date is tried after a number, and for date fields alone. So "45000" put into a date
        // field is day serial 45000, while "2024-01-05", which is no number, is parsed as a date.
        if (type == dbDate && ParseDate(text, number))
            return number;
        Fail(3421);
    }
    // ToStored returns before it gets here with a null, so the 0 below never stands in for one
    // there.
    case Source::Null: break;
    }
    return 0;
}

// Gives a whole number within low and high, both included, or fails. Integers and bools are
// compared as qint64 and never pass through a double; other kinds are rounded first.
qint64 ToWhole(const Given& g, qint64 low, qint64 high)
{
    if (g.source == Source::Integer || g.source == Source::Bool) {
        if (g.integer < low || g.integer > high)
            Fail(3349);
        return g.integer;
    }
    // Asking for dbLong keeps date text out: "2024-01-05" fails with 3421, although a QDate given
    // as such still yields its serial.
    const double number = AsNumber(g, dbLong);
    if (!std::isfinite(number))
        Fail(3421);
    // The range is checked on the rounded number: for a byte, 254.5 becomes 254 and passes, while
    // 255.5 becomes 256 and fails with 3349.
    const double rounded = std::nearbyint(number); // halves to even, as the engine rounds
    if (rounded < double(low) || rounded > double(high))
        Fail(3349);
    return qint64(rounded);
}

QString AsText(const Given& g, DataType from)
{
    switch (g.source) {
    case Source::Text: return g.text;
    case Source::Bytes: return QString::fromLatin1(g.bytes);
    case Source::Integer: return QString::number(g.integer);
    case Source::Bool: return g.integer ? QStringLiteral("True") : QStringLiteral("False");
    case Source::Real: return NumberText(g.real, from == dbSingle ? 7 : 15);
    case Source::Date: return DateText(g.real);
    case Source::Null: break;
    }
    return QString();
}

// A null QString binds as the empty text, never as NULL.
// Binds text in the connection's encoding (UTF-8): ASCII narrowed here, other text through
// SQLite's own conversion from UTF-16.
void BindText(sqlite3_stmt* statement, int index, const QString& text)
{
    // Kept between calls so that its memory is reused. SQLITE_TRANSIENT makes SQLite copy the text
    // at once, so the next call may overwrite the buffer.
    thread_local std::string narrowed;
    narrowed.resize(size_t(text.size()));
    char16_t seen = 0;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Gathers the bits of every unit, so one test after the loop tells whether the whole text
        // is ASCII: a single é (0xE9) sets bit 7 and sends the text down the UTF-16 path.
        seen |= units[i];
        narrowed[size_t(i)] = char(units[i]);
    }
    if (seen < 0x80) {
        // Given without its length, a text without a NUL is kept with its terminator: what
        // length() and the like read of it needs no copy.
        const bool terminated = std::strlen(narrowed.c_str()) == narrowed.size();
        sqlite3_bind_text(statement, index, narrowed.c_str(), terminated ? -1 : int(narrowed.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_bind_text16(statement, index, units, int(text.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

// Turns a value of the program into what the field keeps, or fails: 3421 when it can't be
// converted, 3349 when out of range, 3163 when longer than `size`, 3315 when empty and not allowed
// to be. A null stays null for every type. Whole-number and Yes/No fields give a qint64 and the
// other number and date fields a double, which the functions below rely on to choose their branch.
Stored ToStored(const QVariant& value, DataType type, int size, bool allowZeroLength, const QString& fieldName)
{
    // A text for a text field is stored as it is.
    if ((type == dbText || type == dbMemo) && value.typeId() == QMetaType::QString && !value.isNull()) {
        // Reads the string in place, without copying it out of the variant. Length is counted in
        // UTF-16 units, so a character outside the basic plane counts as two; a memo has no limit.
        const qsizetype length = static_cast<const QString*>(value.constData())->size();
        if (type == dbText && length > size)
            Fail(3163);
        if (length == 0 && !allowZeroLength)
            Fail(3315, {fieldName});
        return value;
    }
    const Given g = Classify(value);
    if (g.source == Source::Null)
        return Stored();
    switch (type) {
    case dbText:
    case dbMemo: {
        QString text = AsText(g, dbDouble);
        if (type == dbText && text.size() > size)
            Fail(3163);
        if (text.isEmpty() && !allowZeroLength)
            Fail(3315, {fieldName});
        return text;
    }
    case dbLongBinary:
        if (g.source == Source::Bytes)
            return g.bytes;
        if (g.source == Source::Text)
            return QByteArray(reinterpret_cast<const char*>(g.text.utf16()), g.text.size() * 2);
        Fail(3421);
    case dbBoolean:
        if (g.source == Source::Text || g.source == Source::Bytes) {
            qint64 flag = 0;
            if (!ParseBool(g.source == Source::Text ? g.text : QString::fromLatin1(g.bytes), flag))
                Fail(3421);
            return flag;
        }
        // Any nonzero number counts as true, so 0.5 is -1 without rounding to 0 first.
        return qint64(AsNumber(g, type) != 0 ? -1 : 0);
    case dbByte: return ToWhole(g, 0, 255);
    case dbInteger: return ToWhole(g, -32768, 32767);
    case dbLong: return ToWhole(g, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case dbSingle: {
        const double number = AsNumber(g, type);
        if (std::isnan(number))
            Fail(3421);
        // Infinity is not caught by the NaN test above; it ends here as out of range.
        if (std::fabs(number) > double(FLT_MAX))
            Fail(3349);
        // Rounded to single precision but kept as a double, so the value already equals what the
        // column will give back: 0.1 becomes 0.10000000149011612.
        return double(float(number));
    }
    case dbDouble: {
        const double number = AsNumber(g, type);
        if (!std::isfinite(number))
            Fail(3421);
        return number;
    }
    case dbCurrency: {
        const double number = AsNumber(g, type);
        if (!std::isfinite(number))
            Fail(3421);
        if (std::fabs(number) > kCurrencyLimit)
            Fail(3349);
        // Rounded to four decimals: 1.23456 is scaled to 12345.6, rounded to 12346 and kept as
        // 1.2346.
        return std::nearbyint(number * 10000.0) / 10000.0;
    }
    case dbDate: {
        const double number = AsNumber(g, type);
        if (!std::isfinite(number))
            Fail(3421);
        if (number < kFirstSerial || number > kLastSerial)
            Fail(3349);
        return number;
    }
    }
    Fail(3421);
}

// Gives the type the program expects for the field: Yes/No and the whole-number types come back as
// int, Single as float, dates as QDateTime. Null is an invalid QVariant whatever the type.
QVariant FromStored(const Stored& stored, DataType type)
{
    if (IsNull(stored))
        return QVariant();
    switch (type) {
    case dbText:
    case dbMemo: return stored.toString();
    case dbLongBinary: return stored.toByteArray();
    case dbBoolean: return stored.toLongLong() != 0 ? -1 : 0;
    case dbByte:
    case dbInteger:
    case dbLong: return int(stored.toLongLong());
    case dbSingle: return float(stored.toDouble());
    case dbDouble:
    case dbCurrency: return stored.toDouble();
    case dbDate: return SerialToDate(stored.toDouble());
    }
    return stored;
}

namespace {

// A column by its storage class; whole numbers as int when they fit (for the program).
QVariant ReadByStorage(sqlite3_value* value, bool narrow)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_value_int64(value);
        if (narrow && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return number;
    }
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        // The text is fetched before its length: the fetch may convert the value to UTF-8, and
        // sqlite3_value_bytes must count the converted bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QString::fromUtf8(text, sqlite3_value_bytes(value));
    }
    default: {
        const void* blob = sqlite3_value_blob(value);
        return QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(value));
    }
    }
}

} // namespace

// A column is read through one call into the statement, then from its value
// (a connection is used by one thread at a time, as sqlite3_value_* asks).
QVariant ReadColumn(sqlite3_stmt* statement, int column, int type)
{
    return ReadValue(sqlite3_column_value(statement, column), type);
}

QVariant ReadValue(sqlite3_value* value, int type)
{
    // Nulls and plain numbers are settled by ReadScalar. What is left is a date, a text, a blob or
    // an integer too wide for int; a null date never reaches SerialToDate.
    if (const Scalar scalar = ReadScalar(value, type); scalar.kind != Scalar::Other)
        return ScalarVariant(scalar);
    return type == dbDate ? QVariant(SerialToDate(sqlite3_value_double(value))) : ReadByStorage(value, true);
}

// Rebuilds the value from the bits ReadScalar packed. Int and Float use the low 32 bits and Double
// all 64, so the two functions must change together. Other gives the same invalid QVariant as
// Null, so a caller has to test for Other first, as ReadValue does.
QVariant ScalarVariant(const Scalar& scalar)
{
    switch (scalar.kind) {
    case Scalar::Int: return int(std::uint32_t(scalar.bits));
    case Scalar::Float: return std::bit_cast<float>(std::uint32_t(scalar.bits));
    case Scalar::Double: return std::bit_cast<double>(scalar.bits);
    case Scalar::Null:
    case Scalar::Other: break;
    }
    return QVariant();
}

// Reads a number without building a QVariant. For the number types the declared type decides, and
// SQLite converts what the column really holds; for text, memo, binary or an unknown type the
// storage class decides. Other means that the caller must read the value itself.
Scalar ReadScalar(sqlite3_value* value, int type)
{
    const auto ofInt = [](std::int64_t number, int storage) {
        // Passing through uint32 leaves the upper half of the bits zero: -1 is packed as
        // 0x00000000FFFFFFFF, and ScalarVariant turns it back into -1.
        return Scalar{std::uint32_t(int(number)), Scalar::Int, storage};
    };
    // Asked before any conversion, since reading a value in another form can change the class
    // SQLite reports.
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return {0, Scalar::Null, storage};
    switch (type) {
    case dbBoolean: return ofInt(sqlite3_value_int64(value) != 0 ? -1 : 0, storage);
    case dbByte:
    case dbInteger:
    case dbLong: return ofInt(sqlite3_value_int64(value), storage);
    case dbSingle: return {std::bit_cast<std::uint32_t>(float(sqlite3_value_double(value))), Scalar::Float, storage};
    case dbDouble:
    case dbCurrency: return {std::bit_cast<std::uint64_t>(sqlite3_value_double(value)), Scalar::Double, storage};
    case dbDate: return {0, Scalar::Other, storage};
    default: break;
    }
    // By storage class, a whole number as int when it fits (as ReadByStorage narrows it).
    if (storage == SQLITE_INTEGER) {
        const qint64 number = sqlite3_value_int64(value);
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return ofInt(number, storage);
    } else if (storage == SQLITE_FLOAT) {
        return {std::bit_cast<std::uint64_t>(sqlite3_value_double(value)), Scalar::Double, storage};
    }
    return {0, Scalar::Other, storage};
}

// Integers stay qint64, unlike in ReadColumn, so the result has the same types as ToStored gives
// and can go to StoredEqual, StoresAs or BindStored.
Stored ReadStored(sqlite3_stmt* statement, int column)
{
    return ReadByStorage(sqlite3_column_value(statement, column), false);
}

// Tells whether the column already holds exactly this value, storage class included. It is
// stricter than StoredEqual: integer 1 and real 1.0 differ here, and text is compared byte for
// byte rather than by collation.
bool StoresAs(sqlite3_value* value, const Stored& stored)
{
    const int storage = sqlite3_value_type(value);
    if (IsNull(stored))
        return storage == SQLITE_NULL;
    // The argument is evaluated before the body runs, so sqlite3_value_text has done its
    // conversion by the time the bytes are counted.
    const auto bytes = [&](const void* data) {
        return QByteArrayView(static_cast<const char*>(data), sqlite3_value_bytes(value));
    };
    switch (stored.typeId()) {
    case QMetaType::LongLong: return storage == SQLITE_INTEGER && sqlite3_value_int64(value) == stored.toLongLong();
    case QMetaType::Double:
        // Comparing bits tells 0.0 from -0.0 and lets a NaN match itself, neither of which ==
        // would do.
        return storage == SQLITE_FLOAT && std::bit_cast<std::uint64_t>(sqlite3_value_double(value)) ==
                                              std::bit_cast<std::uint64_t>(stored.toDouble());
    case QMetaType::QByteArray:
        return storage == SQLITE_BLOB && bytes(sqlite3_value_blob(value)) == stored.toByteArray();
    default: {
        if (storage != SQLITE_TEXT)
            return false;
        const QString text = stored.toString();
        const QByteArrayView utf8 = bytes(sqlite3_value_text(value));
        // ASCII compares unit by unit; UTF-8 is never shorter than UTF-16.
        if (utf8.size() < text.size())
            return false;
        const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
        qsizetype same = 0;
        // The length test above also keeps utf8[same] within bounds. While the units are ASCII,
        // unit and byte positions stay in step.
        while (same < text.size() && units[same] < 0x80 && char(units[same]) == utf8[same])
            ++same;
        // All of the text matched; the column is the same unless it goes on, as "abcd" does after
        // "abc".
        if (same == text.size())
            return utf8.size() == same;
        // The loop stopped at an ASCII unit, so the byte there differs and no conversion is needed
        // to know it. A stop at a wider unit settles nothing yet.
        if (units[same] < 0x80)
            return false;
        // A text with a lone surrogate is written as SQLite converts it: never taken as the same.
        return text.isValidUtf16() && utf8 == text.toUtf8();
    }
    }
}

// Equality as values: nulls equal each other and nothing else, text goes through CompareText, and
// a text or blob never equals a number, so '5' is not 5. Integer 1 does equal real 1.0.
bool StoredEqual(const Stored& a, const Stored& b)
{
    const bool aNull = IsNull(a);
    const bool bNull = IsNull(b);
    if (aNull || bNull)
        return aNull && bNull;
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return ta == tb && CompareText(a.toString(), b.toString()) == 0;
    if (ta == QMetaType::QByteArray || tb == QMetaType::QByteArray)
        return ta == tb && a.toByteArray() == b.toByteArray();
    // Two integers are compared as such, because a double can't tell 9007199254740993 from
    // 9007199254740992.
    if (ta == QMetaType::LongLong && tb == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

void BindStored(sqlite3_stmt* statement, int index, const Stored& stored)
{
    if (IsNull(stored)) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (stored.typeId()) {
    case QMetaType::LongLong: sqlite3_bind_int64(statement, index, stored.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(statement, index, stored.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        sqlite3_bind_blob64(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString text = stored.toString();
        BindText(statement, index, text);
        return;
    }
    }
}

// Binds a value with no field type at hand, so nothing is rounded or checked for range. Dates go
// in as day serials and bools as -1 or 0, matching what the columns hold.
void BindParameter(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // The common types straight from the variant; a number is never null.
    switch (value.typeId()) {
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, *static_cast<const double*>(value.constData()));
        return;
    case QMetaType::Int: sqlite3_bind_int64(statement, index, *static_cast<const int*>(value.constData())); return;
    case QMetaType::QString:
        // BindText would write a null string as empty text, so a null one goes on to Classify and
        // is bound as NULL.
        if (!IsNull(value)) {
            BindText(statement, index, *static_cast<const QString*>(value.constData()));
            return;
        }
        break;
    default: break;
    }
    const Given g = Classify(value);
    switch (g.source) {
    case Source::Null: sqlite3_bind_null(statement, index); break;
    case Source::Integer:
    case Source::Bool: sqlite3_bind_int64(statement, index, g.integer); break;
    case Source::Real:
    case Source::Date: sqlite3_bind_double(statement, index, g.real); break;
    case Source::Text: BindText(statement, index, g.text); break;
    case Source::Bytes:
        sqlite3_bind_blob64(statement, index, g.bytes.constData(), g.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
}

// SQLite derives a column's affinity from words inside the declared type, hence the added Text,
// Blob and Real. "Memo" alone would have numeric affinity and turn the text '007' into 7; "Date"
// alone would store 2.0 as the integer 2. ParseDeclaredType still recognises each declaration by
// how it begins. The quotes around Yes/No are there for the slash.
QByteArray DeclaredType(DataType type, int size)
{
    switch (type) {
    case dbText: return "Text(" + QByteArray::number(size) + ")";
    case dbMemo: return "Memo Text";
    case dbLongBinary: return "Long binary Blob";
    case dbBoolean: return "\"Yes/No\"";
    case dbByte: return "Byte";
    case dbInteger: return "Integer";
    case dbLong: return "Long";
    case dbSingle: return "Single Real";
    case dbDouble: return "Double";
    case dbDate: return "Date Real";
    case dbCurrency: return "Currency Real";
    }
    return "Double";
}

// Reads back what DeclaredType writes and also accepts common names from other SQL dialects. Case
// and extra blanks don't matter.
void ParseDeclaredType(const QString& declared, DataType& type, int& size)
{
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    const QString d = declared.simplified().toLower();
    // The first word ends at a blank (a single space once simplified) or a bracket.
    const QStringView word(d.cbegin(),
                           std::find_if(d.cbegin(), d.cend(), [](QChar c) { return c == u' ' || c == u'('; }));
    size = 0;
    if (word == u"text" || word == u"varchar" || word == u"char" || word == u"nvarchar") {
        type = dbText;
        const QRegularExpressionMatch m = sizePattern.match(d);
        // The size is kept within 1 to 255: Text(300) gives 255, Text(0) gives 1, and a text type
        // without a size gives 255.
        size = m.hasMatch() ? qBound(1, m.captured(1).toInt(), 255) : 255;
        return;
    }
    // The order of these tests matters. "long binary" comes before "long", since its first word is
    // also "long". The searches inside the name come last and catch what no exact word did:
    // "mediumint" becomes Long, "character varying(20)" Memo, and "decimal(10,2)" falls through to
    // Double. A column declared without a type is binary.
    if (word == u"memo" || word == u"longtext" || word == u"clob")
        type = dbMemo;
    else if (d.startsWith(u"long binary") || word == u"longbinary" || word == u"blob" || word.isEmpty())
        type = dbLongBinary;
    else if (word == u"yes/no" || word == u"yesno" || word == u"bit" || word == u"boolean")
        type = dbBoolean;
    else if (word == u"byte" || word == u"tinyint")
        type = dbByte;
    else if (word == u"integer" || word == u"smallint" || word == u"short")
        type = dbInteger;
    else if (word == u"long" || word == u"int" || word == u"bigint")
        type = dbLong;
    else if (word == u"single" || word == u"real")
        type = dbSingle;
    else if (word == u"double" || word == u"float")
        type = dbDouble;
    else if (word == u"date" || word == u"datetime")
        type = dbDate;
    else if (word == u"currency" || word == u"money")
        type = dbCurrency;
    else if (d.contains(u"int"))
        type = dbLong;
    else if (d.contains(u"char") || d.contains(u"clob") || d.contains(u"text"))
        type = dbMemo;
    else
        type = dbDouble;
    if (type != dbText)
        size = FixedSize(type);
}

// Size in bytes of the types that have a fixed one; text, memo and long binary give 0.
int FixedSize(DataType type)
{
    switch (type) {
    case dbBoolean:
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong:
    case dbSingle: return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate: return 8;
    default: return 0;
    }
}

// Writes a value so that ParseSqlLiteral gives back the same type and value for integers, finite
// reals, text and bytes.
QByteArray SqlLiteral(const Stored& stored)
{
    if (IsNull(stored))
        return "NULL";
    switch (stored.typeId()) {
    case QMetaType::LongLong: return QByteArray::number(stored.toLongLong());
    case QMetaType::Double: {
        // Seventeen significant digits are enough to restore any finite double exactly.
        QByteArray text = QByteArray::number(stored.toDouble(), 'g', 17);
        // A whole real gets ".0", so 5.0 is written "5.0" and not read back as the integer 5. A
        // text with an exponent, such as "1e+20", already reads as real.
        if (!text.contains('.') && !text.contains('e') && !text.contains('n') && !text.contains('i'))
            text += ".0";
        return text;
    }
    case QMetaType::QByteArray: return "X'" + stored.toByteArray().toHex() + "'";
    default: return "'" + stored.toString().replace(u'\'', QStringLiteral("''")).toUtf8() + "'";
    }
}

// Undoes SqlLiteral and tolerates looser input: blank text or NULL in either case is null, while a
// quoted empty string is an empty text. A bare word that is neither number nor quoted is kept as
// text.
Stored ParseSqlLiteral(const QString& literal)
{
    const QString t = literal.trimmed();
    if (t.isEmpty() || t.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return Stored();
    // The length test keeps a lone quote, which both starts and ends the text, from being taken
    // for a quoted string.
    if (t.startsWith(u'\'') && t.endsWith(u'\'') && t.size() >= 2)
        return t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if ((t.startsWith(u"X'") || t.startsWith(u"x'")) && t.endsWith(u'\''))
        return QByteArray::fromHex(t.mid(2, t.size() - 3).toLatin1());
    bool ok = false;
    // Integers are tried first, so "5" is a qint64 and "5.0" a double. A whole number beyond 64
    // bits fails here and is read as a double.
    const qint64 whole = t.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = t.toDouble(&ok);
    return ok ? Stored(real) : Stored(t);
}

// Quotes a name for use in SQL, whatever blanks, keywords or quotes it contains: a"b becomes
// "a""b".
QByteArray QuoteIdentifier(const QString& name)
{
    QByteArray quoted = name.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

} // namespace dao::detail
