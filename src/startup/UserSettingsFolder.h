// The system, temporary and Windows folders, the user settings folder and the
// files it receives on a first run, the terminal-server settings and the two
// small version files.
#pragma once

#include <QString>

namespace startup {

// The main settings file in the user settings folder, and its older name.
inline const QString SettingsFileName = QStringLiteral("TRWINV6.INI");
inline const QString OldSettingsFileName = QStringLiteral("TRWINV5.INI");

// The system folder; sets TempFolder when it is not yet a usable folder; ends
// the process when there is no temporary folder.
QString GetSystemAndTempFolders();
QString GetWindowsFolder();
// The user settings folder, created when needed; ends the process when it cannot be.
QString GetUserSettingsFolder();
// UserSettingsFolder (WindowsFolder) of Globals, worked out first when still empty.
QString KnownUserSettingsFolder();
QString KnownWindowsFolder();

// The all-users setup folder (beside the all-users desktop), or empty.
QString GetAllUsersSetupFolder();

// Reads TRCITRIX.INF of the running program's folder into the terminal
// values; true when it says the program runs on a terminal server.
bool ReadTerminalServerSettings();

// The start's folders, the terminal-server mode, the settings folder and the
// first-run copies of the default files.
void PrepareUserSettingsFolder();

// Each copies the file `name` from its folder into the settings folder when the
// settings folder has no file of that name (any letter case) and the source
// folder has one (any letter case); the copy takes the spelling `name`.
void CopyFromProgramFolderIfMissing(const QString& name);
void CopyFromSystemFolderIfMissing(const QString& name);
void CopyFromWindowsFolderIfMissing(const QString& name);
void CopyFromTempFolderIfMissing(const QString& name);

// The folder of the program folder whose sub-folders "01" to "10" hold the
// bases shipped for the database directories of those numbers.
inline const QString ShippedBasesFolder = QStringLiteral("Bases/");

// The supplier order format shipped in the program folder, copied into the
// settings folder when missing there: the order dialog's format while the
// settings name none.
inline const QString ShippedOrderFormatName = QStringLiteral("Format de commande CSV.txt");

// The default settings file of the program folder, installed in the settings
// folder when it has neither TRWINV6.INI nor TRWINV5.INI: {HOME} becomes the root of the per-user folders and
// {PROGRAM} the running program's folder; the folders of lines 2 to 12 are made,
// the sample estimates of the program folder copied into the estimates folder
// and the shipped bases into the database directories.
void InstallDefaultSettingsFile();

// "major.minor.revision" of the running program.
QString InstalledVersionText();

// Records the version in VersionInstalled.ini; a new version drops the saved
// toolbar layouts.
void CheckInstalledVersion();

// Writes TRVARV6.INI (folder and version of the running program) in the
// system folder, except in terminal-server mode; errors are ignored.
void WriteProgramVersionFile();

// MacroToolbarMask from the first line of TRXLMacrMain2.INI; 0 when missing.
void LoadMacroToolsMask();

// Deletes the saved toolbar layouts (*.ATB) of `folder`, at most 11; errors are ignored.
void DeleteToolbarLayouts(const QString& folder);

} // namespace startup
