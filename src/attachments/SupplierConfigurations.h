// Supplier configuration files (TRV-*.ini): the supplier article base that a
// configuration works with, kept in database directory 9.
#pragma once

#include <QString>

namespace attachments {

// A value of the configuration file, trimmed; empty when absent. A switch is
// on when its value is "YES" (any case).
QString ConfigurationValue(const QString& section, const QString& key, const QString& configFile);
bool ConfigurationSwitch(const QString& section, const QString& key, const QString& configFile);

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
