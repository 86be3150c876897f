// The quotation-management database (.TRC) with its quotations, versions,
// clients, project kinds and people, and the fast-open database that finds an
// estimate file by the virtual number of its quotation.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace database {

// Make the empty database at `path` (Jet 3.x), its settings showing the versions and the
// result of its quotations. Text and memo fields default to the empty text, numbers to 0,
// dates to the day of creation. Engine errors
// reach the caller as dao::Error, among them 3204 for a file already there.
void CreateManagementDatabase(const QString& path);
// Brings a base made by an older version up to date in one transaction that waits
// for the other writers: the tables and fields it lacks are added with their
// defaults, texts made narrower then (a client's company) are widened, and when
// the quotations gain their last-version fields each takes them from its last
// version (or its result), else from its own price and currency. A base up to
// date is left untouched. Engine errors reach the caller as dao::Error with
// nothing changed.
void UpgradeManagementDatabase(const dao::Database& base);
void CreateFastOpenDatabase(const QString& path);

} // namespace database
