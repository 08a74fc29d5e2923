#pragma once
// Changes below a folder tree, in place of a recursive directory-change read: one
// inotify watch per folder, added as folders appear. A new folder is scanned when its
// watch is added, so what was made in it before that is reported too. The two halves
// of a rename are paired by their cookie. When the kernel's queue overflows, changes
// were lost: the caller is told so and treats everything below the root as changed.

#include <QHash>
#include <QList>
#include <QString>

namespace plat {

struct DirChange
{
    enum Action { Added = 1, Removed = 2, Modified = 3, Renamed = 4 };
    int action = 0;
    QString path;    // full path, "/" separators, no trailing "/"
    QString oldPath; // renames: the previous full path
    bool isDir = false;
};

class DirWatch
{
public:
    enum Result {
        Changes,  // out holds what changed (possibly nothing)
        Woken,    // wake() was called
        TimedOut, // nothing within the time limit
        Overflow, // changes were lost; the watches were rebuilt
        RootLost, // the root folder is gone or unmounted; the watch is closed
        Failed    // not open, or the read failed
    };

    DirWatch();
    ~DirWatch();
    DirWatch(const DirWatch &) = delete;
    DirWatch &operator=(const DirWatch &) = delete;

    // Watches root (an existing folder) and every folder below it that is neither
    // hidden nor a link. False when the root cannot be watched.
    bool open(const QString &root);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString root() const { return m_root; }
    int watchCount() const { return m_paths.size(); }

    // Waits for changes, at most timeoutMs (< 0: without limit).
    Result read(QList<DirChange> &out, int timeoutMs = -1);
    // Waits for wake() at most timeoutMs; true when woken.
    bool sleep(int timeoutMs);
    // Ends a read() or sleep() in progress, or the next one; any thread.
    void wake();
    // Takes back a wake that was not consumed.
    void clearWake();

private:
    bool addTree(const QString &path, QList<DirChange> *found);
    int addOne(const QString &path);
    void dropTree(const QString &path);
    void renameTree(const QString &from, const QString &to);
    bool drain(QList<DirChange> &out, bool *overflow, bool *rootLost);

    int m_fd = -1;
    int m_wakeFd = -1;
    int m_rootWd = -1;
    QString m_root;
    QHash<int, QString> m_paths; // watch -> folder path
    // A move-out whose move-in has not been read yet.
    quint32 m_pendingCookie = 0;
    DirChange m_pending;
    bool m_hasPending = false;
    bool m_limitWarned = false;
};

} // namespace plat
