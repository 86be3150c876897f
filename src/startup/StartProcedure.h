// The process entry and the checks of the start.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// The estimate file named on a command line: trimmed, enclosing double quotes removed.
QString TrimCommandLine(const QString& commandLine);

// The start of the process; `showMainWindow` shows the main window.
void Main(const QString& commandLine, const std::function<void()>& showMainWindow);

// Windows version text ("10.00" with the decimal separator), or "NT" when the
// system folder is a SYSTEM32 folder; ends the process on an unsupported version.
QString CheckWindowsVersion();

} // namespace startup
