/*
 * Replaces the fcntl of SQLite's "unix" VFS so that lock requests on registered files go to one
 * shared descriptor per file. SharedHold fills the registry, keyed by device and inode, and
 * RoutedFcntl looks each descriptor up in it. A file without a hold keeps SQLite's ordinary locks,
 * so the hold has to be acquired before SQLite first locks the file and kept while it is in use.
 * One mutex guards the registry.
 */
#include "platform/dao/FileLocks.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace dao::detail {

namespace {

// A byte of the page that holds SQLite's lock bytes (0x40000000 to 0x400001FF),
// which never holds data with pages of 1024 bytes or more.
constexpr off_t kPresenceByte = 0x40000300;

using FcntlFunction = int (*)(int, int, ...);
// Set before RoutedFcntl is installed, which therefore finds it non-null.
FcntlFunction originalFcntl = nullptr;

struct Entry {
    int fd = -1;
    int holders = 0;
};

using Key = std::pair<unsigned long long, unsigned long long>;

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Keyed by device and inode rather than by path, so that a symbolic or hard link leads to the same
// entry.
std::map<Key, Entry>& Registry()
{
    static std::map<Key, Entry> registry;
    return registry;
}

// fcntl is given only a descriptor, so the file's identity comes from fstat. -1 means that no hold
// exists and the caller should use the original call.
int RoutedDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    std::lock_guard guard(RegistryMutex());
    const auto found = Registry().find(Key(st.st_dev, st.st_ino));
    return found == Registry().end() ? -1 : found->second.fd;
}

// SQLite's fcntl: its POSIX locks on our files become locks of the file's
// shared descriptor; everything else passes through.
int RoutedFcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command != F_GETLK && command != F_SETLK && command != F_SETLKW)
        return originalFcntl(fd, command, argument);
    auto* lock = static_cast<struct flock*>(argument);
    const int target = RoutedDescriptor(fd);
    if (target < 0)
        return originalFcntl(fd, command, lock);
    struct flock ofd = *lock;
    // Linux refuses open file description lock commands with EINVAL unless l_pid is 0.
    ofd.l_pid = 0;
    const int ofdCommand = command == F_GETLK ? F_OFD_GETLK : command == F_SETLK ? F_OFD_SETLK : F_OFD_SETLKW;
    const int rc = ::fcntl(target, ofdCommand, &ofd);
    // F_GETLK answers through the structure, and the kernel wrote into the local copy, so the
    // answer has to be carried back to SQLite.
    if (rc == 0 && command == F_GETLK) {
        lock->l_type = ofd.l_type;
        lock->l_whence = ofd.l_whence;
        lock->l_start = ofd.l_start;
        lock->l_len = ofd.l_len;
        lock->l_pid = ofd.l_pid;
    }
    return rc;
}

} // namespace

void InstallLockRouting()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No memory statistics: the program reads none, and keeping them takes a global
        // mutex at each of SQLite's allocations (several for each row a statement reads).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // sqlite3_config is accepted only before the library is initialised, so this must stay
        // after it.
        sqlite3_initialize();
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        // The system call methods exist from version 3 of the VFS structure on; reading them in an
        // older one would go past its end.
        if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall)
            return;
        originalFcntl = reinterpret_cast<FcntlFunction>(vfs->xGetSystemCall(vfs, "fcntl"));
        if (originalFcntl)
            vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&RoutedFcntl));
    });
}

int SharedHold::Acquire(const QString& path, std::shared_ptr<SharedHold>& hold)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return 3051;
    const Key key(st.st_dev, st.st_ino);
    std::lock_guard guard(RegistryMutex());
    Entry& entry = Registry()[key];
    if (entry.fd < 0) {
        // A write lock needs a descriptor open for writing, so read-write is tried first;
        // read-only serves files that cannot be written.
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // The lookup above has already created the entry; left in place, it would stand for a
            // hold that does not exist.
            Registry().erase(key);
            return 3051;
        }
        struct flock presence {};
        presence.l_type = F_RDLCK;
        presence.l_whence = SEEK_SET;
        presence.l_start = kPresenceByte;
        presence.l_len = 1;
        if (::fcntl(fd, F_OFD_SETLK, &presence) != 0) {
            // close may change errno, so it is saved first.
            const int error = errno;
            ::close(fd);
            Registry().erase(key);
            return (error == EAGAIN || error == EACCES) ? 3356 : 3050;
        }
        entry.fd = fd;
    }
    ++entry.holders;
    // The constructor is private, which rules out make_shared.
    hold.reset(new SharedHold);
    hold->device_ = key.first;
    hold->inode_ = key.second;
    return 0;
}

SharedHold::~SharedHold()
{
    std::lock_guard guard(RegistryMutex());
    const auto found = Registry().find(Key(device_, inode_));
    if (found == Registry().end())
        return;
    // The last holder closes the descriptor, which also releases the presence lock and SQLite's
    // locks made through it.
    if (--found->second.holders <= 0) {
        ::close(found->second.fd);
        Registry().erase(found);
    }
}

bool IsNetworkFileSystem(const QString& path)
{
    struct statfs fs {};
    // The folder is asked, not the file, so a database not yet created gets an answer too. If
    // statfs fails, the path counts as local.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statfs(folder.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x564CUL:     // NCP
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x65735546UL: // FUSE (sshfs and the like)
    case 0x0BD00BD0UL: // Lustre
    case 0x01161970UL: // GFS2
    case 0x7461636FUL: // OCFS2
    case 0x47504653UL: // GPFS
        return true;
    default: return false;
    }
}

} // namespace dao::detail
