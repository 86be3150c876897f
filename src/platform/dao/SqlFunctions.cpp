#include "platform/dao/SqlFunctions.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Error.h"
#include "platform/dao/JetLike.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace dao {

namespace detail {

void AppendValueSortKey(std::string& key, sqlite3_value* value)
{
    enum Tag : char { NullTag = 1, NumberTag, TextTag, BlobTag };
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: key.push_back(NullTag); break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        key.push_back(NumberTag);
        const double number = sqlite3_value_double(value);
        // Sign bit flipped for the positive numbers, every bit for the negative ones.
        auto bits = std::bit_cast<quint64>(number == 0 ? 0.0 : number);
        bits = (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
        for (int shift = 56; shift >= 0; shift -= 8)
            key.push_back(char(bits >> shift));
        break;
    }
    case SQLITE_TEXT:
        key.push_back(TextTag);
        AppendTextSortKey(key, reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        break;
    default: {
        // Each 0 byte doubled as 0 255; 0 0 ends the blob.
        key.push_back(BlobTag);
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        for (int b = 0; b < sqlite3_value_bytes(value); ++b) {
            key.push_back(bytes[b]);
            if (bytes[b] == 0)
                key.push_back(char(0xFF));
        }
        key.append(2, '\0');
        break;
    }
    }
}

} // namespace detail

namespace {

int CollateText(void*, int aLength, const void* a, int bLength, const void* b)
{
    return detail::CompareUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

QString ValueText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void DeletePattern(void* pattern)
{
    delete static_cast<JetPattern*>(pattern);
}

// JETLIKE(value, pattern): 1 or 0, NULL when either is NULL.
void JetLikeFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // A pattern kept from an earlier row was not NULL.
    auto* pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(context, 1));
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        (!pattern && sqlite3_value_type(arguments[1]) == SQLITE_NULL))
        return sqlite3_result_null(context);
    if (!pattern) {
        pattern = new JetPattern(ValueText(arguments[1]));
        sqlite3_set_auxdata(context, 1, pattern, DeletePattern);
        pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(context, 1));
        if (!pattern)
            return sqlite3_result_error_nomem(context);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    sqlite3_result_int(context, pattern->matchesUtf8(text, sqlite3_value_bytes(arguments[0])) ? 1 : 0);
}

// dao_convert(value, type, size): the value converted to a field type as the
// engine converts it; fails with "dao:<number>" (used when a table is rebuilt).
void ConvertFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QVariant value;
    switch (sqlite3_value_type(arguments[0])) {
    case SQLITE_NULL: return sqlite3_result_null(context);
    case SQLITE_INTEGER: value = qint64(sqlite3_value_int64(arguments[0])); break;
    case SQLITE_FLOAT: value = sqlite3_value_double(arguments[0]); break;
    case SQLITE_TEXT: value = ValueText(arguments[0]); break;
    default:
        value =
            QByteArray(static_cast<const char*>(sqlite3_value_blob(arguments[0])), sqlite3_value_bytes(arguments[0]));
        break;
    }
    const auto type = static_cast<DataType>(sqlite3_value_int(arguments[1]));
    const int size = sqlite3_value_int(arguments[2]);
    detail::Stored stored;
    try {
        stored = detail::ToStored(value, type, size, true, QString());
    } catch (const Error& error) {
        const QByteArray message = "dao:" + QByteArray::number(error.Number());
        return sqlite3_result_error(context, message.constData(), int(message.size()));
    }
    switch (stored.typeId()) {
    case QMetaType::LongLong: return sqlite3_result_int64(context, stored.toLongLong());
    case QMetaType::Double: return sqlite3_result_double(context, stored.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        return sqlite3_result_blob64(context, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = stored.toString().toUtf8();
        return sqlite3_result_text64(context, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// SQLite's length() of a text: its characters before the first NUL.
qint64 TextLength(const unsigned char* text)
{
    qint64 continuations = 0;
    const unsigned char* at = text;
    while (*at != 0) {
        if (*at++ >= 0xc0) {
            for (; (*at & 0xc0) == 0x80; ++at)
                ++continuations;
        }
    }
    return (at - text) - continuations;
}

// BrokenFieldRule, inlined into the check of every value of a bulk copy.
inline int BrokenRule(const detail::StoredValue& value, DataType type, int size, bool allowZeroLength)
{
    constexpr int kWrongType = 3421;
    constexpr int kTooLong = 3163;
    constexpr int kEmpty = 3315;
    constexpr int kOutOfRange = 3349;
    if (value.storage == SQLITE_NULL)
        return 0;
    switch (type) {
    case dbText:
    case dbMemo: {
        if (value.storage != SQLITE_TEXT)
            return kWrongType;
        // A text no longer in bytes than its size holds no more characters; an
        // empty one has no bytes or a NUL first.
        if (type == dbText && value.bytes > size && TextLength(value.text) > size)
            return kTooLong;
        return !allowZeroLength && (value.bytes == 0 || value.text[0] == 0) ? kEmpty : 0;
    }
    case dbLongBinary: return value.storage != SQLITE_BLOB ? kWrongType : 0;
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong: {
        if (value.storage != SQLITE_INTEGER)
            return kWrongType;
        const qint64 number = value.integer;
        switch (type) {
        case dbBoolean: return number != 0 && number != -1 ? kWrongType : 0;
        case dbByte: return number < 0 || number > 255 ? kOutOfRange : 0;
        case dbInteger: return number < -32768 || number > 32767 ? kOutOfRange : 0;
        default: return number < -2147483648LL || number > 2147483647LL ? kOutOfRange : 0;
        }
    }
    case dbSingle:
    case dbDouble:
    case dbDate:
    case dbCurrency: {
        if (value.storage != SQLITE_FLOAT)
            return kWrongType;
        const double number = value.real;
        switch (type) {
        case dbSingle: return !(std::fabs(number) <= 3.4028234663852886e38) ? kOutOfRange : 0;
        case dbDate: return !(number >= -657434.0 && number <= 2958466.0) ? kOutOfRange : 0;
        case dbCurrency: return !(std::fabs(number) <= 922337203685477.5807) ? kOutOfRange : 0;
        default: return 0;
        }
    }
    }
    return 0;
}

// Whether a stored value breaks one of the rules FieldRules gives a field of
// `type`, `size` and `allowZeroLength`, reading of it only what they look at:
// nothing of an empty value or a double, the characters of a text only when
// it is longer in bytes than its size or must not be empty.
bool BreaksFieldRules(sqlite3_value* value, DataType type, int size, bool allowZeroLength)
{
    detail::StoredValue stored;
    stored.storage = sqlite3_value_type(value);
    switch (stored.storage) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: stored.integer = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT:
        if (type == dbDouble)
            return false;
        stored.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        stored.bytes = sqlite3_value_bytes(value);
        if ((type == dbText && stored.bytes > size) || (!allowZeroLength && stored.bytes > 0))
            stored.text = sqlite3_value_text(value);
        break;
    default: break;
    }
    return BrokenRule(stored, type, size, allowZeroLength) != 0;
}

} // namespace

int detail::BrokenFieldRule(const detail::StoredValue& value, DataType type, int size, bool allowZeroLength)
{
    return BrokenRule(value, type, size, allowZeroLength);
}

namespace {

// The fields dao_rules_broken checks, as its first argument gives them.
struct CheckedFields {
    struct Field {
        DataType type;
        int size;
        bool allowZeroLength;
    };
    std::vector<Field> fields;
};

void DeleteCheckedFields(void* fields)
{
    delete static_cast<CheckedFields*>(fields);
}

// dao_rules_broken(fields, value...): 1 when a value breaks a rule of its field,
// else 0. `fields` gives "type size allowZeroLength" for each value, separated
// by commas (used when the rules of a bulk copy are checked after it).
void RulesBrokenFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (count < 1)
        return sqlite3_result_error(context, "dao_rules_broken: no fields", -1);
    auto* checked = static_cast<CheckedFields*>(sqlite3_get_auxdata(context, 0));
    if (!checked) {
        auto made = std::make_unique<CheckedFields>();
        const QByteArray spec(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])),
                              sqlite3_value_bytes(arguments[0]));
        for (const QByteArray& field : spec.split(',')) {
            const QList<QByteArray> parts = field.split(' ');
            if (parts.size() != 3)
                return sqlite3_result_error(context, "dao_rules_broken: a field of three numbers", -1);
            made->fields.push_back({static_cast<DataType>(parts[0].toInt()), parts[1].toInt(), parts[2] != "0"});
        }
        if (int(made->fields.size()) != count - 1)
            return sqlite3_result_error(context, "dao_rules_broken: a field for each value", -1);
        sqlite3_set_auxdata(context, 0, made.release(), DeleteCheckedFields);
        checked = static_cast<CheckedFields*>(sqlite3_get_auxdata(context, 0));
        if (!checked)
            return sqlite3_result_error_nomem(context);
    }
    for (int i = 1; i < count; ++i) {
        const CheckedFields::Field& field = checked->fields[std::size_t(i - 1)];
        if (BreaksFieldRules(arguments[i], field.type, field.size, field.allowZeroLength))
            return sqlite3_result_int(context, 1);
    }
    sqlite3_result_int(context, 0);
}

} // namespace

int RegisterSqlFunctions(sqlite3* db)
{
    int rc = sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CollateText, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "JETLIKE", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, JetLikeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "dao_convert", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        ConvertFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "dao_rules_broken", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        RulesBrokenFunction, nullptr, nullptr, nullptr);
    return rc;
}

} // namespace dao
