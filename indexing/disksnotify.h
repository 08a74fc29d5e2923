#pragma once
// The agent's change-notification thread: runs one folder watcher per watched root,
// drops changes in excluded, hidden or unreadable places and outside every watched
// location, and hands on the rest with the indexes and locations they concern.

#include "core/threadexcept.h"
#include "core/threadloop.h"
#include "indexing/foldernotify.h"
#include "indexing/notifyinfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>

namespace fnotif {

// A folder of a filter list: its path ("/" separators, trailing "/") and the watched
// locations (or, for exclusions, the identifiers) filed under it. A soft exclusion still
// lets through the changes of a watched location that lies inside it.
struct FilterItem
{
    QString path;
    QList<ProtocolEntry> entries;
    bool soft = false;
};

enum DisksNotifyEvent : int { NotifyInfoEventKind = 0 };

class NotifyInfoEvent : public trd::BaseEvents<DisksNotifyEvent>
{
public:
    explicit NotifyInfoEvent(const NotifyInfoCPtr &info) : BaseEvents(NotifyInfoEventKind), m_info(info) {}
    const NotifyInfoCPtr &info() const { return m_info; }

private:
    NotifyInfoCPtr m_info;
};

class DisksNotify : public trdexcept::ThreadEventLoop<trd::BaseEvents<DisksNotifyEvent>>
{
    Q_OBJECT
public:
    DisksNotify();
    ~DisksNotify() override;

    bool isEnabled() const { return m_enabled; }

    // Matches a change against the lists; on success out is the change with the
    // entries of every watched location that holds it. Public for the tests.
    bool accept(const NotifyInfo &info, NotifyInfo &out) const;

    // What is watched now (for the tests and diagnostics).
    QStringList watchedRoots() const;
    QList<FilterItem> protocolItems() const;
    QList<FilterItem> excludeItems() const;

public slots:
    // Runs in the watcher threads: only queues.
    void notifyInfo(const fnotif::NotifyInfoCPtr &info);
    void appendExcludeFilter(const QString &path, const cmnt::IndexId &index);
    // The temporary folder: never watched as part of a location around it, but a folder
    // the user chose to index inside it is (on Linux it is shared by everything).
    void appendSoftExcludeFilter(const QString &path, const cmnt::IndexId &index);
    void appendProtocol(const vfs::VFSLoc &location, const cmnt::IndexId &index);
    void clear();
    void setEnabled(bool enabled) { m_enabled = enabled; }

signals:
    void change(const fnotif::NotifyInfoCPtr &info);

protected:
    void tryRun() override;
    void handle(trd::BaseEvents<DisksNotifyEvent> *event) override;

private:
    using FilterList = QMap<QString, FilterItem>; // sorted by path, one item per path

    void addFilterEntry(const QString &path, const cmnt::IndexId &index, const vfs::VFSLoc &location,
                        FilterList &list, bool soft = false);
    void addWatch(const QString &root);
    void stopWatchers();
    QString rootOf(const QString &path) const;

    mutable QMutex m_mutex; // the two lists and the stopping of the watchers
    FilterList m_protocol;
    FilterList m_exclude;
    QList<FolderNotify *> m_watchers; // owned; roots never nest
    QStringList m_roots;              // the watchers' roots, for matching without the watchers
    std::atomic<bool> m_enabled{true};
};

} // namespace fnotif
