// Advisory locks (open file description locks) on the files the program holds:
// the user's archives and databases, working copies, bases being written.
// "Is this file in use" means "can I take its lock".
#pragma once

#include <QString>

#include <functional>

namespace shell {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting; false when another holder has a
    // conflicting one or the file cannot be opened. The lock is on the file
    // at `path` once it is taken: a file renamed over the path meanwhile (a
    // save replacing it) is locked in its turn.
    bool lock(const QString& path, Mode mode);
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

    // True when another holder has a lock on the file that keeps us from
    // making ours exclusive; ours is left as it is.
    bool othersHold() const;
    // Renames the locked file to `target` (replacing a file there) and keeps
    // the lock, which follows the file; false with errno set when the rename
    // fails (the lock stays on the file at its old name).
    bool moveTo(const QString& target);
    const QString& path() const { return path_; }

    // True when another holder's lock keeps us from taking `mode` on the file.
    static bool IsLockedByOther(const QString& path, Mode mode = Mode::Exclusive);

    // Called by lock() between opening the file and taking its lock (tests
    // replace the file there); none by default.
    static void SetAfterOpenHook(std::function<void()> hook);

private:
    int fd_ = -1;
    QString path_;
};

} // namespace shell
