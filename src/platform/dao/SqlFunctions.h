// What every connection to a database file registers: the text collation of
// the schemas ("JETTEXT", case-blind and accent-blind) and the SQL function
// JETLIKE(value, pattern), the wildcard matcher of JetLike.h.
#pragma once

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

} // namespace detail

} // namespace dao
