#pragma once
// One watcher thread per watched root: reports every change below it as a NotifyInfo.

#include "core/threadexcept.h"
#include "indexing/notifyinfo.h"
#include "platform/dirwatch.h"

#include <QString>

#include <atomic>

namespace fnotif {

class FolderNotify : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    // File names, folder names, sizes and last-write times.
    static constexpr quint32 kDefaultFilter = 27;
    // How long a root that cannot be watched waits before it is tried again.
    static constexpr int kRetryMs = 1000;

    FolderNotify();
    ~FolderNotify() override;

    // Refused while the thread runs or when the folder does not exist. The root keeps
    // "/" separators and gets a trailing "/".
    bool setPath(const QString &path, quint32 filter = kDefaultFilter);
    // The same path as the root (after the same normalisation).
    bool isPath(const QString &path) const;
    QString root() const { return m_root; }

    // Ends the thread and waits for it; the watcher can be started again afterwards.
    void stop();

signals:
    // Emitted in the watcher's thread, once per change. After changes were lost (the
    // kernel's queue overflowed) the root itself is reported as an added folder, so
    // everything below it is looked at again; the same when a lost root is back.
    void notify(const fnotif::NotifyInfoCPtr &info);

protected:
    void tryRun() override;

private:
    void decode(const QList<plat::DirChange> &changes);
    void emitCopy(const NotifyInfo &info);
    // The root as an added folder: everything below it may have changed.
    void reportRoot();

    QString m_root;
    quint32 m_filter = kDefaultFilter;
    plat::DirWatch m_watch;
    std::atomic<bool> m_stop{false};
};

// "/" separators and one trailing "/"; empty when the path has no long form.
QString normalizeRoot(const QString &path);

} // namespace fnotif
