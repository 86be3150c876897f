// The program's registry values, the logged-on user's name, the drives and the
// folder chooser.
#pragma once

#include "platform/registry/Registry.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace startup {

using registry::Hkey;
using registry::HKEY_CLASSES_ROOT;
using registry::HKEY_CURRENT_USER;
using registry::HKEY_LOCAL_MACHINE;

// Creates the key when missing. Failures are not reported.
void CreateRegistryKey(Hkey root, const QString& subKey);
// Writes the number as a REG_DWORD, creating the key when missing.
void WriteRegistryDword(Hkey root, const QString& subKey, const QString& valueName, qint32 value);
// Writes the text as a REG_SZ, creating the key when missing.
void WriteRegistryString(Hkey root, const QString& subKey, const QString& valueName, const QString& text);
// The value when it exists and is a REG_DWORD; else `defaultValue`.
qint32 ReadRegistryDword(Hkey root, const QString& subKey, const QString& valueName, qint32 defaultValue = 0);
// The value up to its first NUL when it exists and is a REG_SZ; else `defaultValue`.
QString ReadRegistryString(Hkey root, const QString& subKey, const QString& valueName,
                           const QString& defaultValue = {});

// The user name the network layer reports: the login name of the session.
QString GetNetworkUserName();

// Where GetWindowsUserName looks before the registry's "NETWORK\LOGON" value.
struct UserNameSteps {
    std::function<QString()> networkUserName; // GetNetworkUserName
    std::function<QString()> logonUserName;   // the account's name
};
// The logged-on user's name: the first non-empty of the network user name, the
// logon name and the "username" value of HKEY_LOCAL_MACHINE\NETWORK\LOGON;
// empty when none gives one.
QString GetWindowsUserName();
QString GetWindowsUserName(const UserNameSteps& steps);

// The drive roots: the mount points, each with its trailing "/".
QStringList ListLogicalDrives();
// An English label of the kind of the drive at `root` ("Fixed Drive" ...).
QString GetDriveTypeLabel(const QString& root);

// True when the user is an administrator of the system.
bool IsWindowsAdministrator();
// False when the marker "USERISNOTADMIN.INI" lies in the user settings folder:
// the user's administrator rights are not used then.
bool IsAdminNotDenied();

// The folder chooser, starting at `startFolder`: the chosen folder without a
// trailing "/" (but "/" itself), or empty when the user cancels.
QString BrowseForFolder(const QString& title, const QString& startFolder);

} // namespace startup
