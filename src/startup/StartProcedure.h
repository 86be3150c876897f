// The process entry: the start steps in their fixed order, then the main window.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// What the start calls in later subsystems, given by the program's entry.
struct StartServices {
    // Shows the main window; its load runs within the call.
    std::function<void()> ShowMainWindow;
};

// The estimate file named on a command line: trimmed, enclosing double quotes removed.
QString TrimCommandLine(const QString& commandLine);

// The start of the process.
void Main(const QString& commandLine, const StartServices& services);

// Folders, settings, version file, shared workspace, write test, user name.
void RunStartupSequence();

// Windows version text ("10.00" with the decimal separator), or "NT" when the
// system folder is a SYSTEM32 folder; ends the process on an unsupported version.
QString CheckWindowsVersion();

// Sets TheWorkspace to the engine's default workspace.
void SetSharedWorkspace();

// Points the database engine's settings at the user settings folder; returns that path.
QString PointEngineAtSettingsFolder();

// Moves the help documents the installer left in its folder into the program folder.
void MoveInstallerHelpDocuments();

// Drops the saved toolbar layouts when the user asked for it or the language is Chinese.
void ResetToolbarLayoutsWhenAsked();

// Reads LockingDisplay and LockingAllow from the registry.
void ReadLockingFlags();

} // namespace startup
