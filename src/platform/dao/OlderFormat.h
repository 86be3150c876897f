// Database files of the older engine's own format (its pages, not SQLite):
// told by the signature of their first page and read whole, through MDB Tools,
// into a new database file of ours. The older file itself is never written.
#pragma once

#include <QString>

#include <functional>

namespace dao {

// True when the file at `path` begins with the older engine's signature.
bool IsOlderFormatFile(const QString& path);

// Reads every table of the older-format file `source` (fields with their type,
// size, required, zero-length and default properties; the primary, unique
// and other indexes; every row) into the new database file `destination`,
// which appears only once whole. Errors: 3031 protected by a password that
// cannot be opened, 3343 a format newer than the reader knows, 3049 damaged
// (a page that does not read, rows missing), 3204 `destination` exists,
// 3051 it cannot be written; a value that breaks its field's rules fails as
// its write would.
void ReadOlderFormatFile(const QString& source, const QString& destination);

// Brings the older-format file at `path` to our format under the same path:
// read into a new file beside it, then the untouched original renamed to
// `kept` (which must not exist) and the new file put in its place. On any
// failure the original is back at `path` and nothing is left beside it.
void ConvertOlderFormatFile(const QString& path, const QString& kept);

// What Workspace::OpenDatabase does with a file of the older format before
// opening it: `convert(path)` leaves a file of ours at `path` or throws. Without
// one, such a file fails with 3343. Gives back the conversion set before.
std::function<void(const QString& path)> SetOlderFormatConversion(std::function<void(const QString& path)> convert);

namespace detail {
// Runs the conversion set for the older-format file at `path`.
void ConvertBeforeOpen(const QString& path);
} // namespace detail

} // namespace dao
