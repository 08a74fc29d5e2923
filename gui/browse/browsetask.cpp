#include "gui/browse/browsetask.h"

#include "core/testhooks.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>

namespace {

// A listing in hand this long no longer holds the requests behind it.
constexpr int kBlockedMs = 1000;
// Lister threads at most, blocked ones included; past that requests wait for one.
constexpr int kMaxListers = 8;
// What shutdown waits for the listings in hand, all together.
constexpr int kExitWaitMs = 3000;

QMutex g_instanceLock;
BrowseTask *g_instance = nullptr;

[[maybe_unused]] const int kItemType = trx::registerType<BrowseTaskItemCPtr>("BrowseTaskItemCPtr");

class BrowseLister;

} // namespace

// What the queue thread and its listers share; it outlives the task for a lister left
// blocked at shutdown. Every field is guarded by lock.
class BrowseListers
{
public:
    QMutex lock;
    QWaitCondition answered;          // a lister finished a listing
    VFSPluginRegistry *registry = nullptr; // set where the task is made, before any lister
    BrowseTask *task = nullptr;       // null once the task goes: nobody to answer to
    bool closing = false;
    QList<BrowseLister *> listers;
};

namespace {

class BrowseLister : public QThread
{
public:
    explicit BrowseLister(std::shared_ptr<BrowseListers> shared) : m_shared(std::move(shared)) {}

    // Guarded by the shared lock.
    BrowseTaskItemCPtr current;         // the request in hand; null when idle
    QList<BrowseTaskItemCPtr> parked;   // requests for current's location, in order
    bool blocked = false;
    bool stop = false;
    QWaitCondition wake;

protected:
    void run() override;

private:
    void list(VFSProviders *providers, BrowseTaskItem *item);

    std::shared_ptr<BrowseListers> m_shared;
    BrowseTaskState m_state;
};

QList<BrowseLister *> &leftListers()
{
    static QList<BrowseLister *> left; // reachable, so never counted as a leak
    return left;
}

// Deletes the left listers that have ended; the number still running. Under g_instanceLock.
int reapLeftListers(int ms)
{
    QDeadlineTimer deadline(ms);
    QList<BrowseLister *> &left = leftListers();
    for (int i = left.size() - 1; i >= 0; --i) {
        if (left.at(i)->wait(deadline)) {
            delete left.at(i);
            left.removeAt(i);
        }
    }
    return left.size();
}

void BrowseLister::list(VFSProviders *providers, BrowseTaskItem *item)
{
    if (!providers)
        return;
    // A folder that lists slowly, for the end-to-end run's stall probe.
    const int slowMs = testhooks::number("TROVAREX_TEST_LISTING_MS");
    if (slowMs > 0)
        QThread::msleep(static_cast<unsigned long>(slowMs));
    HSNode *root = nullptr;
    HSNode *leaf = nullptr;
    const int resolved = providers->resolve(item->location, &root, &leaf, nullptr);
    VFSNode *node = resolved == VFS_OK && leaf ? leaf->node : nullptr;
    if (node) {
        QVector<vfs::VFSTypedRef *> refs;
        const int listed = node->listChildren(refs, item->childLimit);
        item->children.clear();
        if (listed == VFS_OK || listed == VFS_NOTHING_TO_EXTRACT) {
            for (const vfs::VFSTypedRef *r : refs) {
                if (r)
                    item->children.append(*r);
            }
        }
        qDeleteAll(refs);
    }
    VFSProviders::releaseChain(leaf);
}

void BrowseLister::run()
{
    // The registry pointer is set before any lister exists and never changes.
    std::unique_ptr<VFSProviders> providers(
        m_shared->registry ? m_shared->registry->createSeparateProviders(VFS_TASK_BROWSE, &m_state) : nullptr);
    QMutexLocker lock(&m_shared->lock);
    for (;;) {
        while (!current && !stop)
            wake.wait(&m_shared->lock);
        if (stop)
            break;
        BrowseTaskItemCPtr item = current;
        lock.unlock();
        list(providers.get(), item.get());
        lock.relock();
        // Emitted under the lock: the task cannot go in between.
        if (m_shared->task && !stop)
            emit m_shared->task->children(item);
        current = parked.isEmpty() ? BrowseTaskItemCPtr() : parked.takeFirst();
        if (!current)
            blocked = false;
        m_shared->answered.wakeAll();
    }
    current = BrowseTaskItemCPtr();
    parked.clear();
}

bool sameRequestFamily(const BrowseTaskItem *item, void *owner, const cmnt::NodeIdList *path)
{
    if (!item || item->owner != owner)
        return false;
    if (!path)
        return true;
    if (item->nodePath.size() < path->size())
        return false;
    for (int i = 0; i < path->size(); ++i) {
        if (!(item->nodePath.at(i) == path->at(i)))
            return false;
    }
    return true;
}

} // namespace

BrowseTask *BrowseTask::instance()
{
    QMutexLocker lock(&g_instanceLock);
    if (!g_instance) {
        g_instance = new BrowseTask;
        g_instance->start();
    }
    return g_instance;
}

bool BrowseTask::shutdown()
{
    QMutexLocker lock(&g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
    return reapLeftListers(0) == 0;
}

int BrowseTask::leftListings()
{
    QMutexLocker lock(&g_instanceLock);
    return reapLeftListers(0);
}

bool BrowseTask::waitForLeftListings(int ms)
{
    QMutexLocker lock(&g_instanceLock);
    return reapLeftListers(ms) == 0;
}

BrowseTask::BrowseTask() : m_listers(std::make_shared<BrowseListers>())
{
    m_listers->task = this;
    // The registry is made on first use without a lock: here, in the thread that makes
    // the task, as before any other thread uses it.
    m_listers->registry = VFSPluginRegistry::instance();
}

BrowseTask::~BrowseTask()
{
    {
        QMutexLocker lock(&m_listers->lock);
        m_listers->closing = true;
        m_listers->answered.wakeAll();
    }
    // The queue thread only hands out requests and waits on the listers: it ends at once.
    finish();

    // Listers end after the listing in hand; one that blocks past the limit stays behind
    // and never answers, since the task is gone.
    QList<BrowseLister *> listers;
    {
        QMutexLocker lock(&m_listers->lock);
        m_listers->task = nullptr;
        listers = m_listers->listers;
        m_listers->listers.clear();
        for (BrowseLister *l : listers) {
            l->stop = true;
            l->parked.clear();
            l->wake.wakeAll();
        }
    }
    QDeadlineTimer deadline(kExitWaitMs);
    for (BrowseLister *l : listers) {
        if (l->wait(deadline))
            delete l;
        else
            leftListers().append(l); // under g_instanceLock, held by shutdown()
    }
}

void BrowseTask::tryRun()
{
    loop(false);
}

void BrowseTask::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed != this)
        stop(true);
}

void BrowseTask::browseLocation(BrowseTaskItemCPtr item)
{
    post(new BrowseTaskEvents(BrowseChildren, item));
}

void BrowseTask::deleteFakeItems(void *owner, const cmnt::NodeIdList &path)
{
    // The owner's requests for the item and everything below it.
    removeIf([owner, &path](BrowseTaskEvents *e) { return sameRequestFamily(e->item.get(), owner, &path); });
    QMutexLocker lock(&m_listers->lock);
    for (BrowseLister *l : m_listers->listers) {
        l->parked.erase(std::remove_if(l->parked.begin(), l->parked.end(),
                                       [&](const BrowseTaskItemCPtr &i) {
                                           return sameRequestFamily(i.get(), owner, &path);
                                       }),
                        l->parked.end());
    }
}

void BrowseTask::deleteLocationsById(void *owner)
{
    removeIf([owner](BrowseTaskEvents *e) { return e->item && e->item->owner == owner; });
    QMutexLocker lock(&m_listers->lock);
    for (BrowseLister *l : m_listers->listers) {
        l->parked.erase(
            std::remove_if(l->parked.begin(), l->parked.end(),
                           [&](const BrowseTaskItemCPtr &i) { return sameRequestFamily(i.get(), owner, nullptr); }),
            l->parked.end());
    }
}

void BrowseTask::stopBrowsing()
{
    clear();
    QMutexLocker lock(&m_listers->lock);
    for (BrowseLister *l : m_listers->listers)
        l->parked.clear();
}

void BrowseTask::handle(BrowseTaskEvents *event)
{
    if (event->kind() != BrowseChildren)
        return;
    BrowseTaskItemCPtr item = event->item;
    if (!item)
        return;
    BrowseListers &shared = *m_listers;
    QMutexLocker lock(&shared.lock);
    // A request for the location of a blocked listing waits behind it and takes no thread.
    for (BrowseLister *l : shared.listers) {
        if (l->blocked && l->current && l->current->location == item->location) {
            l->parked.append(item);
            return;
        }
    }
    BrowseLister *lister = nullptr;
    while (!lister) {
        if (shared.closing)
            return;
        for (BrowseLister *l : shared.listers) {
            if (!l->current) {
                lister = l;
                break;
            }
        }
        if (!lister && shared.listers.size() < kMaxListers) {
            lister = new BrowseLister(m_listers);
            shared.listers.append(lister);
            lister->start();
        }
        if (!lister)
            shared.answered.wait(&shared.lock, 100);
    }
    lister->current = item;
    lister->wake.wakeAll();

    // Answers go out one at a time, in order, unless this listing blocks.
    QDeadlineTimer deadline(kBlockedMs);
    while (lister->current.get() == item.get() && !shared.closing) {
        if (!shared.answered.wait(&shared.lock, deadline))
            break;
    }
    if (lister->current.get() == item.get())
        lister->blocked = true;
}
