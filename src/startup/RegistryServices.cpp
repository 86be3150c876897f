/*
 * Puts a thin layer over the registry, shell and folder chooser calls and adds the program's own
 * rules to their results. Registry reads fall back to a default when a value is missing or of
 * another type, and user names obey the limits of a fixed buffer. GetWindowsUserName ties these
 * together by trying its sources in order until one gives a usable name.
 */
#include "startup/RegistryServices.h"

#include "platform/shell/Drives.h"
#include "platform/shell/System.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QFileInfo>

namespace startup {

namespace {

// A text as a fixed buffer of `capacity` characters gives it: cut at its first
// NUL, and nothing when it does not fit with its terminating NUL.
QString FromBuffer(const QString& text, int capacity)
{
    // Without a NUL, indexOf gives -1, and left(-1) returns the whole text.
    const QString cut = text.left(text.indexOf(QChar(0)));
    // The terminating NUL takes one place: with a capacity of 255, 254 characters pass and 255
    // give an empty text, not a shortened one.
    return cut.size() < capacity ? cut : QString();
}

} // namespace

void CreateRegistryKey(Hkey root, const QString& subKey)
{
    registry::CreateKey(root, subKey);
}

void WriteRegistryDword(Hkey root, const QString& subKey, const QString& valueName, qint32 value)
{
    // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and ReadRegistryDword turns it back
    // into -1.
    registry::SetValue(root, subKey, valueName, registry::Value::Dword(static_cast<std::uint32_t>(value)));
}

void WriteRegistryString(Hkey root, const QString& subKey, const QString& valueName, const QString& text)
{
    registry::SetValue(root, subKey, valueName, registry::Value::String(text));
}

qint32 ReadRegistryDword(Hkey root, const QString& subKey, const QString& valueName, qint32 defaultValue)
{
    const auto value = registry::QueryValue(root, subKey, valueName);
    if (!value || value->type != registry::REG_DWORD)
        return defaultValue;
    return static_cast<qint32>(value->dword);
}

QString ReadRegistryString(Hkey root, const QString& subKey, const QString& valueName, const QString& defaultValue)
{
    const auto value = registry::QueryValue(root, subKey, valueName);
    if (!value || value->type != registry::REG_SZ)
        return defaultValue;
    return value->text.left(value->text.indexOf(QChar(0)));
}

QString GetNetworkUserName()
{
    return FromBuffer(shell::SessionUserName(), 255);
}

QString GetWindowsUserName()
{
    return GetWindowsUserName({GetNetworkUserName, shell::AccountUserName});
}

QString GetWindowsUserName(const UserNameSteps& steps)
{
    // Steps run one at a time, so the logon name is asked for only when the network gives none. An
    // unset step, or a name too long for the buffer, counts as empty.
    for (const auto& step : {steps.networkUserName, steps.logonUserName}) {
        const QString name = step ? FromBuffer(step(), 255) : QString();
        if (!name.isEmpty())
            return name;
    }
    const auto logon =
        registry::QueryValue(HKEY_LOCAL_MACHINE, QStringLiteral("NETWORK\\LOGON"), QStringLiteral("username"));
    if (logon && logon->type == registry::REG_SZ)
        return FromBuffer(logon->text, 256);
    return {};
}

QStringList ListLogicalDrives()
{
    QStringList roots;
    for (const shell::Drive& drive : shell::MountedDrives())
        roots.append(drive.root);
    return roots;
}

QString GetDriveTypeLabel(const QString& root)
{
    switch (shell::DriveKindOf(root)) {
    case shell::DriveKind::Unknown: return QStringLiteral("Unknown Drive Type");
    case shell::DriveKind::NoRootDir: return QStringLiteral("Drive does not exist");
    case shell::DriveKind::Removable: return QStringLiteral("Removable Media");
    case shell::DriveKind::Fixed: return QStringLiteral("Fixed Drive");
    case shell::DriveKind::Remote: return QStringLiteral("Network Drive");
    case shell::DriveKind::CdRom: return QStringLiteral("CD Rom");
    case shell::DriveKind::RamDisk: return QStringLiteral("Ram Disk");
    }
    // Reached only by a value outside the listed kinds.
    return {};
}

bool IsWindowsAdministrator()
{
    return shell::IsAdministrator();
}

bool IsAdminNotDenied()
{
    // The name is appended directly, so UserSettingsFolder must end with a separator. Only the
    // marker's existence counts, not its contents.
    return !QFileInfo::exists(G().UserSettingsFolder + QStringLiteral("USERISNOTADMIN.INI"));
}

QString BrowseForFolder(const QString& title, const QString& startFolder)
{
    QString folder = ui::ChooseFolder(title, startFolder);
    // Stops at one character to keep the root: "/data//" becomes "/data", and "//" becomes "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace startup
