// The open article and group windows of a base file read its rows again after
// the minute wrote into it.
#pragma once

#include <QString>

namespace estimatewindow {

// Whether a window showing `windowPath` from directory `windowDirectory` shows the
// base `fileName` (".TRB" or ".GRP", no folder) of directory `directory`: the
// dated copies of one supplier's base ("Name [MMYY].TRB") count as one.
bool WindowShowsBaseFile(const QString& windowPath, int windowDirectory, const QString& fileName, int directory);

// Refreshes every article window (forAdding passed on) or group window of that base.
void RefreshBaseWindowsOfFile(const QString& fileName, int directoryNumber, bool forAdding);

} // namespace estimatewindow
