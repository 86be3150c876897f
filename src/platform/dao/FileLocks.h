// Locks on database files. SQLite's own locks on a file opened shared are
// routed through one descriptor per file and process, as open file
// description locks: they then live beside the advisory locks of
// shell::FileLock (a whole-file lock taken by an exclusive opener conflicts
// with them), and closing another descriptor of the file (as a check of
// FileLock::IsLockedByOther does) no longer drops them.
#pragma once

#include <QString>

#include <memory>

namespace dao::detail {

// Routes SQLite's locks (once per process) before the first connection opens.
void InstallLockRouting();

// A process's hold on a database file it opens shared: the descriptor SQLite's
// locks go through, and a read lock on one byte of the file's lock page (a
// page that never holds data), so that an exclusive opener, here or in another
// process, finds the file in use. One hold per file and process, shared by
// every connection to it.
class SharedHold {
public:
    // 0, or the engine's error: 3356 (held exclusively elsewhere), 3051 (cannot
    // be read), 3050 (cannot be locked).
    static int Acquire(const QString& path, std::shared_ptr<SharedHold>& hold);
    ~SharedHold();
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

private:
    SharedHold() = default;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

// True for network file systems (NFS, SMB/CIFS, FUSE mounts and the like),
// where SQLite's write-ahead log cannot be shared safely.
bool IsNetworkFileSystem(const QString& path);

} // namespace dao::detail
