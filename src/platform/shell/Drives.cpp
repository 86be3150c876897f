/*
 * Lists the mounted volumes and sorts each into a Windows drive type. The file system's name
 * decides first; only when it settles nothing does the kernel's removable flag for the block
 * device choose between removable and fixed. MountedDrives builds a new list on each call and
 * DriveKindOf searches such a list for an exact root, so nothing is cached between calls.
 */
#include "platform/shell/Drives.h"

#include "platform/shell/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace shell {

namespace {

// The kernel's removable flag of a block device (of its disk for a partition).
bool IsRemovableDevice(const QByteArray& device)
{
    const QString node = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
    // canonicalFilePath() is empty when the device does not exist as a file, as with a source
    // written "host:/share", so such devices stop here.
    if (!node.startsWith(QLatin1String("/dev/")))
        return false;
    const QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(node).fileName()).canonicalFilePath();
    if (sys.isEmpty())
        return false;
    // For /dev/sdb1 the folder lies inside that of sdb and has no flag of its own, so the parent's
    // is read; a whole disk answers with the first path.
    for (const QString& flag : {sys + QStringLiteral("/removable"), sys + QStringLiteral("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

DriveKind DriveKindOfFileSystem(const QByteArray& fileSystem, const QByteArray& device)
{
    const QByteArray type = fileSystem.toLower();
    static const QByteArrayList remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs"};
    if (remote.contains(type))
        return DriveKind::Remote;
    if (type == "iso9660" || type == "udf")
        return DriveKind::CdRom;
    if (type == "tmpfs" || type == "ramfs")
        return DriveKind::RamDisk;
    if (type.isEmpty())
        return DriveKind::Unknown;
    // A device whose flag cannot be read counts as fixed.
    return IsRemovableDevice(device) ? DriveKind::Removable : DriveKind::Fixed;
}

QList<Drive> MountedDrives()
{
    QList<Drive> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !QFileInfo(volume.rootPath()).isDir())
            continue;
        Drive drive;
        drive.root = WithSeparator(volume.rootPath());
        drive.kind = DriveKindOfFileSystem(volume.fileSystemType(), volume.device());
        drive.fileSystem = QString::fromLatin1(volume.fileSystemType());
        drive.bytesAvailable = volume.isReady() ? volume.bytesAvailable() : 0;
        drive.bytesTotal = volume.isReady() ? volume.bytesTotal() : 0;
        // A file system mounted over another hides it: keep the last one.
        const auto same =
            std::find_if(drives.begin(), drives.end(), [&](const Drive& d) { return d.root == drive.root; });
        if (same != drives.end())
            *same = drive;
        else
            drives.append(drive);
    }
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.root < b.root; });
    return drives;
}

DriveKind DriveKindOf(const QString& root)
{
    if (root.trimmed().isEmpty())
        return DriveKind::NoRootDir;
    // "/media/usb" and "/media/usb/" both become "/media/usb/", the form MountedDrives stores; "/"
    // stays as it is.
    const QString wanted = WithSeparator(QDir::cleanPath(root.trimmed()));
    for (const Drive& drive : MountedDrives())
        if (drive.root == wanted)
            return drive.kind;
    return DriveKind::NoRootDir;
}

} // namespace shell
