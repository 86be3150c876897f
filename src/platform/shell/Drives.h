// The machine's "drives": here its mounted file systems, each with the kind of
// drive Windows would report for it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace shell {

// Windows drive types, with their numbers.
enum class DriveKind : int {
    Unknown = 0,
    NoRootDir = 1, // no file system is mounted there
    Removable = 2,
    Fixed = 3,
    Remote = 4,  // nfs, cifs/smb, sshfs
    CdRom = 5,   // iso9660, udf
    RamDisk = 6, // tmpfs, ramfs
};

struct Drive {
    QString root; // the mount point, with its trailing "/"
    DriveKind kind = DriveKind::Unknown;
    QString fileSystem;
    qint64 bytesAvailable = 0; // free space the user may use
    qint64 bytesTotal = 0;
};

// The kind of a file system of type `fileSystem` ("ext4", "nfs4" ...) mounted
// from `device`.
DriveKind DriveKindOfFileSystem(const QByteArray& fileSystem, const QByteArray& device);

// The mounted file systems that hold folders, sorted by mount point.
QList<Drive> MountedDrives();

// The kind of the drive mounted at `root` ("/media/usb" or "/media/usb/");
// NoRootDir when nothing is mounted there.
DriveKind DriveKindOf(const QString& root);

} // namespace shell
