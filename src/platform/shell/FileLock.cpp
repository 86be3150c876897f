#include "platform/shell/FileLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace shell {

namespace {

std::function<void()>& AfterOpenHook()
{
    static std::function<void()> hook;
    return hook;
}

bool TakeLock(int fd, FileLock::Mode mode)
{
    struct flock fl {};
    fl.l_type = mode == FileLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether the open file `fd` is still the one the path names.
bool StillAtPath(int fd, const QByteArray& native)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    unlock();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool FileLock::lock(const QString& path, Mode mode)
{
    unlock();
    const QByteArray native = QFile::encodeName(path);
    // A file renamed over the path between the open and the lock would leave
    // us holding the file it replaced, while its writer holds the new one: the
    // file at the path is opened again, a few times before giving up.
    constexpr int Attempts = 8;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // A read lock needs read access, a write lock write access.
        const int fd = ::open(native.constData(), (mode == Mode::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (AfterOpenHook())
            AfterOpenHook()();
        if (!TakeLock(fd, mode)) {
            ::close(fd);
            return false;
        }
        if (StillAtPath(fd, native)) {
            fd_ = fd;
            path_ = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void FileLock::unlock()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool FileLock::othersHold() const
{
    if (fd_ < 0)
        return false;
    // A query through our own descriptor reports only the locks of others.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

bool FileLock::moveTo(const QString& target)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    path_ = target;
    return true;
}

void FileLock::SetAfterOpenHook(std::function<void()> hook)
{
    AfterOpenHook() = std::move(hook);
}

bool FileLock::IsLockedByOther(const QString& path, Mode mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace shell
