#pragma once
// An advisory lock held on one file for as long as the object holds it. The kernel
// drops it when the holding process dies, so "locked" always means a live holder.

#include <QString>

namespace plat {

class FileLock
{
public:
    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock() { unlock(); }

    // Takes an exclusive lock on path (creating the file, mode 0600) without waiting;
    // false when another holder has it or the file cannot be opened. True at once when
    // this object already holds a lock on the same path.
    bool tryLock(const QString &path);
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

    // Whether some live holder (in any process) has path locked.
    static bool isHeld(const QString &path);

private:
    int fd_ = -1;
    QString path_;
};

} // namespace plat
