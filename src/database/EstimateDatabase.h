// The estimate database (.DEV): its tables, their fields and indexes, and the
// first rows of a new estimate.
#pragma once

#include "database/DatabaseCreation.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace database {

// The format version a new estimate records ("VersionIdentifier").
constexpr int CurrentEstimateVersion = 603;

// The VAT rate of a new estimate, in percent.
constexpr double DefaultVatRate = 20;
// A VAT rate as the program takes it: one out of 0 to 100 becomes the default.
constexpr double VatRateOrDefault(double rate)
{
    return rate < 0 || rate > 100 ? DefaultVatRate : rate;
}

constexpr int WordProcFieldCount = 247;
constexpr int MinuteFieldCount = 96;

// Makes a new estimate database at `path` (a blank path only beeps):
// - useJet3: the Jet 3.x format, else 2.x;
// - noFirstRows: every table stays empty, else the first rows of a usable
//   estimate are written (two tasks, and with the full schema two minute
//   lines, 99 currencies, labour rates and supply kinds, the environment
//   record and the default options);
// - reducedSchema: only WordProc, Minute and CurrencyTable (the buffer).
// Failures of the engine are thrown (dao::Error); what was made before the
// failure stays in the file.
void CreateEstimateDatabase(const QString& path, bool useJet3, bool noFirstRows, bool reducedSchema);

// The tables (and, unless noFirstRows, the first rows) of CreateEstimateDatabase
// made in a new, empty database.
void BuildEstimateTables(const dao::Database& database, bool noFirstRows, bool reducedSchema);

// The schemas of the tables of BuildEstimateTables, in creation order.
std::vector<TableSpec> EstimateTableSpecs(bool reducedSchema);

// The schema of one table of the full estimate schema, by name (case-blind);
// empty (no name) for a table it does not have.
TableSpec EstimateTableSpec(const QString& name);

} // namespace database
