// What every connection to a database file registers: the text collation of
// the schemas ("JETTEXT", case-blind and accent-blind) and the SQL function
// JETLIKE(value, pattern), the wildcard matcher of JetLike.h.
#pragma once

#include "platform/dao/Types.h"

#include <string>

struct sqlite3;
struct sqlite3_value;

namespace dao {

inline constexpr char kTextCollation[] = "JETTEXT";

// SQLITE_OK, or SQLite's error code.
int RegisterSqlFunctions(sqlite3* db);

namespace detail {

// Appends the sort key of one value: keys compared byte by byte (a shorter key first)
// order as ORDER BY orders their values (nulls, numbers, texts through the collation,
// blobs), and keys of several values put end to end as the values one after the other.
void AppendValueSortKey(std::string& key, sqlite3_value* value);

// A value as it is stored (`storage`: SQLite's class of it), for the rules of its field:
// `number` a whole or real one; `text` a UTF-8 text of `bytes` bytes.
struct StoredValue {
    int storage = 0;
    qint64 integer = 0;
    double real = 0;
    const unsigned char* text = nullptr;
    qint64 bytes = 0;
};

// The error of the first rule FieldRules gives a field of `type`, `size` and
// `allowZeroLength` that `value` breaks, as those rules' SQL decides it; 0 for none.
int BrokenFieldRule(const StoredValue& value, DataType type, int size, bool allowZeroLength);

} // namespace detail

} // namespace dao
