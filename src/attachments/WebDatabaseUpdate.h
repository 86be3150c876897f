// The start of the outside program that renews the article bases downloaded
// from the web, from the Data menu or from the base-update schedule.
#pragma once

#include <QString>

namespace attachments {

// The outside update program's file name in the program folder, and the lock
// file it is known to run by (in the temporary folder).
inline const QString WebUpdateProgramName = QStringLiteral("VAVod.exe");
inline const QString WebUpdateLockName = QStringLiteral("TRCLNET.TMP");

// The folder of the web article bases: database directory 9 when the first
// server is the maker's (or user-defined), else directory 10.
QString WebDatabasesFolder();

// LaunchWebDatabaseUpdate: checks the user may write the web bases, saves the
// settings (interactive start only), leaves the lock file and starts the
// update program (with "/AUTO" when `automatic`) without waiting on it.
void LaunchWebDatabaseUpdate(bool automatic);

} // namespace attachments
