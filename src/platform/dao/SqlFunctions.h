// What every connection to a database file registers: the text collation of
// the schemas ("JETTEXT", case-blind and accent-blind) and the SQL function
// JETLIKE(value, pattern), the wildcard matcher of JetLike.h; JETSORTKEY(value, ...),
// a blob that sorts byte by byte as ORDER BY of its values through the collation.
#pragma once

struct sqlite3;

namespace dao {

inline constexpr char kTextCollation[] = "JETTEXT";

// SQLITE_OK, or SQLite's error code.
int RegisterSqlFunctions(sqlite3* db);

} // namespace dao
