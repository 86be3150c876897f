// Supplier configuration files (TRV-*.ini): the supplier article base that a
// configuration works with, kept in database directory 9.
#pragma once

#include <QString>

namespace attachments {

// The section of a configuration that says how its supplier base is updated.
inline const QString UpgradeSection = QStringLiteral("UPGRADE");

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool IsBareFileName(const QString& name);

// A value of the configuration file, trimmed; empty when absent. A switch is
// on when its value is "YES" (any case).
QString ConfigurationValue(const QString& section, const QString& key, const QString& configFile);
bool ConfigurationSwitch(const QString& section, const QString& key, const QString& configFile);

// Database directory 9, with its separator; empty when it is not set.
QString SupplierBaseFolder();

// Whether a test file can be written in `folder` (not empty); the test file
// is removed again.
bool SupplierDirectoryAcceptsWriting(const QString& folder);

// The file of database directory 9 that the configuration's [UPGRADE]
// databasename names with `extension` (".TRB", ".LUD"); empty when directory 9
// is not set or the name would leave it.
QString ConfigurationBaseFile(const QString& configFile, const QString& extension);

// EnsureConfigurationDatabase: the base that the configuration file at
// `configFile` names ([UPGRADE] databasename followed by ".TRB") is made
// present in database directory 9, copied from [INIDATABASE] pathandfile when
// it is missing. `failed` is set (after a message) when it is not there.
void EnsureConfigurationDatabase(const QString& configFile, bool& failed);

} // namespace attachments
