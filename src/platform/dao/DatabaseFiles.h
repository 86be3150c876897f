// A database file and the files SQLite keeps beside it: the write-ahead log
// ("-wal", committed work not yet in the database file), the log's index
// ("-shm") and the rollback journal ("-journal", what an interrupted write
// must undo). They are one unit: listed, dated, copied and deleted together,
// never one without the others.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dao {

// The files SQLite may keep beside `database`, present or not.
QStringList SidecarPaths(const QString& database);

// Those of them that exist.
QStringList ExistingSidecars(const QString& database);

// True when `path` is a sidecar of a database file that exists: it goes with
// that file, never on its own.
bool IsSidecarOfDatabase(const QString& path);

// The newest modification time of `database` and its sidecars.
QDateTime LastModifiedWithSidecars(const QString& database);

// True when another holder has a lock on `database` or on one of its sidecars.
bool IsInUseWithSidecars(const QString& database);

// Deletes the sidecars of `path`, then `path` itself, unless another holder
// has a lock on one of them (then nothing is deleted). True when none of
// them is left.
bool DeleteWithSidecars(const QString& path);

} // namespace dao
