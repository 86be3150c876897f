// The quotation-management database (.TRC) with its quotations, versions,
// clients, project kinds and people, and the fast-open database that finds an
// estimate file by the virtual number of its quotation.
#pragma once

#include <QString>

namespace database {

// Make the empty database at `path` (Jet 3.x). Text and memo fields default to
// the empty text, numbers to 0, dates to the day of creation. Engine errors
// reach the caller as dao::Error, among them 3204 for a file already there.
void CreateManagementDatabase(const QString& path);
void CreateFastOpenDatabase(const QString& path);

} // namespace database
