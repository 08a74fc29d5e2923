/*
 * Runs a queue of locations on a worker thread and hands the documents made from them to
 * addDocument(). Control calls fill the queue under mutexes and set atomic flags; the thread body
 * takes one location at a time, resolves it into a chain of links, walks from the last link and
 * frees the chain. walkNode() and processNode() reach each other through walkChild() and
 * walkStream(), so the descent is plain recursion, and links hand over or drop their documents on
 * the way out. Stop and pause are polled between steps and take effect at the next check, not at
 * once.
 */
#include "indexing/walkingtask.h"

#include "analysis/casesetting.h"
#include "platform/priority.h"
#include "vfs/sbstream.h"
#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

#include <QDebug>
#include <QMutexLocker>

#include <CLucene.h>

#include <memory>

#include <time.h>

using lucene::document::Document;

// ---- WalkLink

WalkLink::WalkLink(WalkLink *parent, const vfs::VFSLoc &location, WalkingTask *task)
    : parent(parent), location(location), task(task), timed(parent && parent->timed)
{
}

WalkLink::~WalkLink()
{
    // An untimed object has a remaining time of -1 and passes this test; only a used-up limit
    // gives 0.
    if (document && task && !task->stopRequested() && !deferred && task->remainingTime() != 0)
        flushDocument();
    delete node;
    // Still set only when the document was not handed over, since flushDocument() clears the
    // pointer.
    if (document)
        _CLDELETE(document);
}

WalkLink *WalkLink::documentHolder()
{
    if (!node)
        return this;
    VFSNode *owner = node->owner;
    if (!owner || owner == node)
        return this;
    for (WalkLink *up = parent; up; up = up->parent) {
        if (up->node == owner)
            return up;
    }
    return this;
}

int WalkLink::flushDocument()
{
    if (!document)
        return 1;
    if (!task || task->stopRequested() || deferred)
        return 1;
    Document *doc = document;
    // Cleared before the call: addDocument() owns the document from then on, and the destructor
    // must neither hand it over again nor delete it.
    document = nullptr;
    return task->addDocument(doc);
}

vfs::VFSLoc WalkLink::containerLocation() const
{
    for (const WalkLink *up = this; up; up = up->parent) {
        if (up->node && up->node->isContainer())
            return up->location;
    }
    return vfs::VFSLoc();
}

QByteArray WalkLink::pluginId() const
{
    for (const WalkLink *up = this; up; up = up->parent) {
        // The first node with a provider ends the search, even when that provider has no plug-in;
        // the result is then empty.
        if (up->node && up->node->provider) {
            VFSPlugin *plugin = up->node->provider->plugin();
            return plugin ? QByteArray(plugin->identifier()) : QByteArray();
        }
    }
    return QByteArray();
}

// ---- WalkingTaskState

bool WalkingTaskState::isStopped()
{
    // May block: the task waits out a pause before it answers, so provider code that polls this
    // pauses along with the walk.
    return task->isStopped();
}

void WalkingTaskState::waitWhilePaused()
{
    task->waitWhilePaused();
}

bool WalkingTaskState::isTimedOut()
{
    return task->isTimedOut();
}

bool WalkingTaskState::isPaused()
{
    return task->isPaused();
}

bool WalkingTaskState::isRunning()
{
    return task->isBodyRunning();
}

// ---- WalkingTask: construction and control

WalkingTask::WalkingTask(int taskKey, QObject *parent)
    : trdexcept::ThreadExcept(parent), taskKey_(taskKey), state_(this),
      caseSensitiveFields_(caseSensitiveSearchEnabled())
{
    providers_ = VFSPluginRegistry::instance()->createProviders(taskKey, &state_);
    // Direct connections run both slots on the worker itself. A queued one would wait for the
    // event loop of the thread that owns this object.
    connect(this, &QThread::started, this, &WalkingTask::threadgStarted, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &WalkingTask::threadFinished, Qt::DirectConnection);
}

WalkingTask::~WalkingTask()
{
    stopWalking(QString());
    // A stop before the body took the flag must still end it.
    stop_ = true;
    pause_.resume();
    wait();
}

void WalkingTask::setPriority(QThread::Priority priority)
{
    // Kept for the next start() as well, because QThread::setPriority() works only on a running
    // thread.
    priority_ = priority;
    if (isRunning())
        QThread::setPriority(priority);
}

void WalkingTask::setRecursive(bool recursive)
{
    recursive_ = recursive;
}

void WalkingTask::markEnding()
{
    QMutexLocker lock(&controlMutex_);
    ending_ = true;
}

void WalkingTask::startWalking()
{
    QMutexLocker lock(&controlMutex_);
    if (isRunning() && !ending_)
        return;
    // The worker cannot wait for its own end.
    if (QThread::currentThread() == this)
        return;
    // A walk that has decided to end (or is announcing its end) runs out first; then it
    // starts again, so the work queued since is not left waiting for the next start.
    lock.unlock();
    wait();
    lock.relock();
    if (isRunning())
        return; // started by another caller meanwhile
    // Cleared here, not in the body, so a stop right after the start holds.
    stop_ = false;
    // Left set, it would make the next start take the new walk for one that is ending and wait for
    // it.
    ending_ = false;
    {
        QMutexLocker text(&textMutex_);
        finishText_.clear();
    }
    pause_.resume();
    start(priority_);
}

void WalkingTask::stopWalking(const QString &text)
{
    // Without a running thread nothing is changed: the queued locations stay for the next start.
    if (!isRunning())
        return;
    QMutexLocker lock(&controlMutex_);
    // Set before the resume, so a walker woken from a pause finds the stop flag instead of going
    // on.
    stop_ = true;
    {
        QMutexLocker guard(&textMutex_);
        finishText_ = text;
    }
    pause_.resume();
    // Locks the control mutex a second time on this thread, which works because it is recursive.
    clearLocations();
    writeStopRequest(progress());
}

void WalkingTask::resumeWalking()
{
    if (!isRunning() || !pause_.isPaused())
        return;
    QMutexLocker lock(&controlMutex_);
    pause_.resume();
}

void WalkingTask::pauseWalking()
{
    if (!isRunning() || pause_.isPaused())
        return;
    QMutexLocker lock(&controlMutex_);
    pause_.pause();
}

void WalkingTask::addLocation(const vfs::VFSLoc &location)
{
    QMutexLocker control(&controlMutex_);
    QMutexLocker queue(&queueMutex_);
    // Only waiting locations count as duplicates. The one being walked has left the queue already
    // and can be added again, which responseWalkingTimeout() relies on. The control mutex is taken
    // before the queue mutex here and in the other queue changes; keep that order to avoid a
    // deadlock.
    for (const vfs::VFSLoc &queued : qAsConst(locations_)) {
        if (queued == location)
            return;
    }
    locations_.append(location);
}

void WalkingTask::addLocations(const vfs::VFSLocQList &locations)
{
    for (const vfs::VFSLoc &location : locations)
        addLocation(location);
}

void WalkingTask::deleteLocation(const vfs::VFSLoc &location)
{
    QMutexLocker control(&controlMutex_);
    QMutexLocker queue(&queueMutex_);
    // Runs backwards so that a removal does not shift the entries still to be compared. The
    // deferred queue is not touched.
    for (int i = locations_.size() - 1; i >= 0; --i) {
        if (locations_.at(i) == location)
            locations_.removeAt(i);
    }
}

void WalkingTask::clearLocations()
{
    QMutexLocker control(&controlMutex_);
    QMutexLocker queue(&queueMutex_);
    locations_.clear();
    deferred_.clear();
}

int WalkingTask::queuedLocations() const
{
    QMutexLocker queue(&queueMutex_);
    return locations_.size();
}

QList<QPair<vfs::VFSLoc, qint64>> WalkingTask::deferredLocations() const
{
    QMutexLocker queue(&queueMutex_);
    return deferred_;
}

ProgressNodeInfo WalkingTask::progress() const
{
    QMutexLocker lock(&progressMutex_);
    return progress_;
}

void WalkingTask::responseWalkingTimeout(const cmnt::IndexId &id, bool skip, const vfs::VFSLocCPtr &location)
{
    // Queued before the resume: a walker that woke first could find both queues empty and end
    // without this location.
    if (id.isNull() && !skip && location)
        addLocation(*location);
    QMutexLocker lock(&controlMutex_);
    pause_.resume();
}

void WalkingTask::requestProgressInfo(bool current)
{
    auto *states = new cmnt::FolderStateListType;
    {
        QMutexLocker lock(&folderStatesMutex_);
        // Swapped out under the lock, so each folder state is reported once and the walker is held
        // up only briefly.
        states->swap(folderStates_);
    }
    ProgressNodeInfoCPtr record(new ProgressNodeInfo(progress()));
    emit responseProgressInfo(this, current, record, cmnt::FolderStateListTypeCPtr(states));
}

void WalkingTask::threadgStarted()
{
    emit walkingStarted();
}

void WalkingTask::threadFinished()
{
    QString text;
    {
        // Not the control mutex: a start may hold it while it waits for this end.
        QMutexLocker lock(&textMutex_);
        text = finishText_;
    }
    emit walkingFinished(finishStatus_.load(), text);
}

void WalkingTask::threadStop(trdexcept::ThreadExcept *failed)
{
    // A failure of this thread is only recorded here; the failure of another one stops this walk
    // and wakes it if it is paused.
    if (failed == this) {
        finishStatus_ = WalkFinishStatus::Failed;
        return;
    }
    stop_ = true;
    finishStatus_ = WalkFinishStatus::Aborted;
    pause_.resume();
}

void WalkingTask::reportFailure()
{
    // Known before the thread's end is announced.
    finishStatus_ = WalkFinishStatus::Failed;
    trdexcept::ThreadExcept::reportFailure();
}

// ---- pause and time

void WalkingTask::waitWhilePaused()
{
    if (!pause_.isPaused())
        return;
    emit walkingPaused();
    // Started before the flag is set, because remainingTime() reads this timer as soon as it sees
    // the flag.
    pauseTimer_.start();
    pauseRunning_ = true;
    pause_.waitWhilePaused();
    // The finished pause moves into the total; until then remainingTime() adds it from the running
    // timer. Either way a pause does not use up the object's time.
    pausedTotal_ += pauseTimer_.elapsed();
    pauseRunning_ = false;
    // Listeners are told the phase the walk returns to: a pause can also fall into the final wait,
    // where nothing resumes walking.
    if (packing_)
        emit walkinPacking();
    else
        emit walkingResumed();
}

bool WalkingTask::isStopped()
{
    waitWhilePaused();
    return stop_;
}

namespace {

// The object time limits are minutes and are checked for every token: the coarse clock
// (a few milliseconds) costs a fraction of the precise one.
qint64 coarseMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    // 12 s and 345678901 ns give 12000 + 345 = 12345 ms.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

int WalkingTask::remainingTime() const
{
    if (!timerArmed_)
        return -1;
    const int limit = armedLimit_;
    if (limit < 0)
        return -1;
    // With a limit of 60000, a start at 1000, 5000 ms of finished pauses and the clock at 31000,
    // 60000 + 5000 - 30000 = 35000 ms are left. A limit of 0 is used up at once, unlike a negative
    // one, which means no limit.
    qint64 left = qint64(limit) + pausedTotal_.load() - (coarseMs() - objectStartMs_);
    if (pauseRunning_)
        left += pauseTimer_.elapsed();
    return left > 0 ? int(qMin<qint64>(left, INT_MAX)) : 0;
}

void WalkingTask::resetObjectTimer()
{
    // The armed limit and the start time may keep old values, as they are read only while the
    // timer is armed.
    timerArmed_ = false;
    timedLink_ = nullptr;
    pausedTotal_ = 0;
}

void WalkingTask::preNode(WalkLink *link)
{
    // The first timed link on the way down arms the timer. Timed links below it share its time
    // instead of getting their own.
    if (!timerArmed_ && link->timed) {
        pausedTotal_ = 0;
        armedLimit_ = fileTimeLimit();
        objectStartMs_ = coarseMs();
        timerArmed_ = true;
        timedLink_ = link;
    }
}

void WalkingTask::postNode(WalkLink *link)
{
    // Only the link that armed the timer disarms it, so the end of a child leaves the clock of the
    // object around it running.
    if (timerArmed_ && link == timedLink_) {
        pausedTotal_ = 0;
        timerArmed_ = false;
        timedLink_ = nullptr;
    }
}

// ---- the thread body

void WalkingTask::tryRun()
{
    // The thread that started us may not run at the class the process asked for.
    plat::applyPriorityClassToThisThread();
    packing_ = false;
    finishStatus_ = WalkFinishStatus::Completed;
    pausedTotal_ = 0;
    batchDone_ = false;
    // The answer is not needed here: locations queued by addLocation() are walked even when there
    // is no batch to choose.
    selectNextIndex();

    bool stopped = false;
    while (!stopped) {
        {
            QMutexLocker lock(&progressMutex_);
            progress_ = ProgressNodeInfo();
        }
        // Makes the first object of the new pass report its folder again.
        lastFolder_.clear();
        beginIndex();
        startPass();

        for (;;) {
            waitWhilePaused();
            if (stop_) {
                stopped = true;
                break;
            }
            vfs::VFSLoc location;
            {
                QMutexLocker lock(&queueMutex_);
                if ((locations_.isEmpty() && deferred_.isEmpty()) || batchDone_)
                    break;
                // Put-off objects come up only when no ordinary location waits, including
                // locations added during the walk.
                if (!locations_.isEmpty()) {
                    location = locations_.takeFirst();
                    deferredWalk_ = false;
                } else {
                    location = deferred_.takeFirst().first;
                    deferredWalk_ = true;
                }
            }
            WalkLink *root = nullptr;
            WalkLink *leaf = nullptr;
            int failed = 0;
            int r = resolve(location, &root, &leaf, &failed);
            // A location that fails to resolve is dropped, as it has already left the queue. A
            // stop during resolve() can pass this test with a shortened chain; processNode() then
            // returns before it reads an item.
            if (r != VFS_OK || !root || !leaf || !root->node || !leaf->node) {
                releaseChain(leaf);
                continue;
            }
            resetObjectTimer();
            topLevel_ = true;
            // Lets processNode() recognise the put-off object itself, so that only this link skips
            // the unchanged test and the objects below it do not.
            deferredObject_ = deferredWalk_ ? leaf : nullptr;
            try {
                r = walkNode(leaf, kSizeLimit);
            } catch (...) {
                // Cleared before the chain is freed, so it does not keep pointing at a deleted
                // link.
                deferredObject_ = nullptr;
                releaseChain(leaf);
                throw;
            }
            deferredObject_ = nullptr;
            releaseChain(leaf);
            // An abort ends the whole walk, not just this location, and endLocation() is not
            // called for it.
            if (r == VFS_WALK_ABORT) {
                stopped = true;
                break;
            }
            // Comes after the chain is freed, because the destructors of the links may still hand
            // over documents that belong to this location.
            endLocation();
            waitWhilePaused();
            if (stop_) {
                stopped = true;
                break;
            }
        }
        if (stopped)
            break;
        // Otherwise the inner loop of the next batch would end before its first location.
        batchDone_ = false;
        if (!selectNextIndex())
            break;
    }
    if (stopped && finishStatus_ != WalkFinishStatus::Failed)
        finishStatus_ = WalkFinishStatus::Aborted;
    // Set before the wait below: a start that arrives during the wait then waits for this thread
    // and starts it again, instead of taking it for a working walk.
    markEnding();

    if (!mayFinish()) {
        packing_ = true;
        emit walkinPacking();
        // Only mayFinish() ends this loop; the stop flag is not looked at.
        while (!mayFinish())
            msleep(200);
    }
}

// ---- resolution

int WalkingTask::resolve(const vfs::VFSLoc &location, WalkLink **root, WalkLink **leaf, int *failedElement)
{
    *root = nullptr;
    *leaf = nullptr;
    // Index of the element being opened. If the last of three elements fails, it is 2 and the
    // chain holds the two links before it.
    if (failedElement)
        *failedElement = 0;
    if (!providers_ || location.isEmpty() || location.at(0).scheme.isEmpty())
        return VFS_UNSUPPORTED;
    VFSProvider *rootProvider = providers_->providerForScheme(location.at(0));
    // The first element needs a location plug-in, as there is no outer object to open it from.
    if (!rootProvider || !rootProvider->plugin() || !rootProvider->plugin()->isLocationPlugin())
        return VFS_UNSUPPORTED;

    VFSNode *node = nullptr;
    int r = rootProvider->openRoot(location.at(0).id.constData(), &node);
    if (r != VFS_OK)
        return r;
    if (!node)
        return VFS_UNSUPPORTED;
    vfs::VFSLocElement first = location.at(0);
    // Names come from the opened nodes, so the chain carries them whatever names the given
    // location had.
    first.name = QByteArray(node->name());
    *root = *leaf = new WalkLink(nullptr, vfs::VFSLoc().append(first), this);
    (*root)->node = node;

    for (int i = 1; i < location.count(); ++i) {
        waitWhilePaused();
        if (stop_)
            return VFS_OK;
        if (failedElement)
            *failedElement = i;
        const vfs::VFSLocElement &element = location.at(i);
        VFSNode *next = nullptr;
        r = providers_->openElement((*leaf)->node, element, &next);
        if (r != VFS_OK)
            return r;
        if (!next)
            return VFS_UNSUPPORTED;
        vfs::VFSLocElement named = element;
        named.name = QByteArray(next->name());
        auto *link = new WalkLink(*leaf, vfs::VFSLoc((*leaf)->location, named), this);
        link->node = next;
        *leaf = link;
    }
    return VFS_OK;
}

void WalkingTask::releaseChain(WalkLink *leaf)
{
    while (leaf) {
        // Read before the delete. Going from leaf to root also means that no link outlives its
        // parent.
        WalkLink *parent = leaf->parent;
        delete leaf;
        leaf = parent;
    }
}

// ---- the walk

bool WalkingTask::isHeavy(const vfs::VFSLoc &, const char *, qint64)
{
    return false;
}

void WalkingTask::deferHeavy(const vfs::VFSLoc &, qint64) {}

bool WalkingTask::acceptNode(WalkLink *link)
{
    // Turns off the limit inherited from the parent, so in the base walk preNode() arms no timer.
    link->timed = false;
    return true;
}

void WalkingTask::askTimeout(WalkLink *link)
{
    // Paused before the signal goes out: an answer that arrives during the emit resumes the walk,
    // and pausing after it would leave the walker waiting with no answer to come.
    pause_.pause();
    emit requestWalkingTimeout(currentIndexId(), vfs::VFSLocCPtr(new vfs::VFSLoc(link->location)));
    waitWhilePaused();
}

int WalkingTask::walkNode(WalkLink *link, qint64 limit)
{
    if (remainingTime() == 0)
        return VFS_OK;
    if (!acceptNode(link))
        return VFS_OK;
    int r = VFS_OK;
    try {
        preNode(link);
        r = processNode(link, limit);
        // By now the items below have been walked, so texts that went up to this link through
        // documentHolder() are in the document. The time left is not checked here.
        link->flushDocument();
        if (link == timedLink_ && isTimedOut())
            askTimeout(link);
    } catch (...) {
        // Disarmed on a failure too, or the timer would keep pointing at a link about to be
        // deleted.
        postNode(link);
        throw;
    }
    postNode(link);
    return r;
}

void WalkingTask::appendFolderState(const vfs::VFSLoc &location, bool flag)
{
    QMutexLocker lock(&folderStatesMutex_);
    folderStates_.append(qMakePair(location, flag));
}

int WalkingTask::processNode(WalkLink *link, qint64 limit)
{
    if (remainingTime() == 0)
        return VFS_OK;
    waitWhilePaused();
    if (stop_)
        return VFS_OK;
    throttle(link, 0);
    writeIndexingLoc(link->location.toString(2));
    VFSNode *node = link->node;
    // Only plain top-level objects show up as the current one; containers and the parts inside an
    // object do not.
    if (topLevel_ && !link->folderDocument && !node->isContainer()) {
        QMutexLocker lock(&progressMutex_);
        progress_.currentObject = link->location;
        progress_.indexId = currentIndexId();
    }
    // A put-off object is not asked again: the answer that put it off may rest on what the
    // test learnt once only (a copy read within the second of its time).
    if (link != deferredObject_ && isUnchanged(link))
        return VFS_OK;
    // In a put-off walk nothing is put off again, otherwise a heavy object would keep returning to
    // the queue.
    if (!deferredWalk_) {
        const qint64 size = node->size();
        if (isHeavy(link->location, node->mimeType(), size)) {
            // A heavy part puts off the whole object around it: written now, the object's
            // document would make it unchanged for every later run, and an end before the
            // put-off walk (a stop, a killed process) would leave the part out for good.
            WalkLink *put = !topLevel_ && topObject_ ? topObject_ : link;
            // For a heavy attachment inside a mail, the location and size of the mail are queued,
            // not those of the attachment.
            deferHeavy(put->location, put == link ? size : put->node->size());
            // Each link from the heavy part up to the put-off object is marked, so their item
            // loops end and their documents are held back.
            for (WalkLink *up = link; up; up = up->parent) {
                up->deferred = true;
                if (up == put)
                    break;
            }
            // The link that collects the texts can lie above the marked ones; its document is held
            // back as well.
            link->documentHolder()->deferred = true;
            return VFS_OK;
        }
    }

    const char *itemName = nullptr;
    int kind = node->nextItem(&itemName);
    while (kind != VFS_ITEM_NONE) {
        // The copy stays valid while the item is processed, and a null name becomes an empty one.
        const QByteArray name(itemName ? itemName : "");
        const int r = processItem(kind, link, name.constData(), limit);
        // Only an abort ends the loop. Any other result, errors included, skips the item and goes
        // on with the next.
        if (r == VFS_WALK_ABORT)
            return VFS_WALK_ABORT;
        if (link->deferred)
            return VFS_OK; // put off whole by a heavy part: the rest waits for that walk
        if (remainingTime() == 0)
            return r;
        waitWhilePaused();
        if (stop_)
            return r;
        itemName = nullptr;
        kind = node->nextItem(&itemName);
    }

    // Reached when the items have run out. An object cut short by a stop or by its time limit is
    // neither counted nor reported with its folder.
    if (!link->deferred && !isStopped()) {
        if (node->isContainer()) {
            appendFolderState(link->location, true);
        } else {
            const vfs::VFSLoc container = link->containerLocation();
            // Compares with the last folder only: objects from folders X, X, Y, X report X, Y, X.
            if (container != lastFolder_) {
                lastFolder_ = container;
                appendFolderState(container, false);
            }
        }
        if (topLevel_ && !link->folderDocument) {
            QMutexLocker lock(&progressMutex_);
            progress_.lastIndexedObject = link->location;
            progress_.processedSize += node->size();
            progress_.processedObjects += 1;
        }
    }
    return VFS_OK;
}

int WalkingTask::processItem(int kind, WalkLink *link, const char *name, qint64 limit)
{
    if (remainingTime() == 0)
        return VFS_OK;
    throttle(link, 1);
    switch (kind) {
    case VFS_ITEM_CHILD:
        return walkChild(link, name, limit);
    case VFS_ITEM_STREAM:
        return walkStream(link, name, limit);
    case VFS_ITEM_TEXT:
        return addTextField(link, name, limit);
    default:
        // An unknown kind of item is skipped, since processNode() gives up only on an abort.
        return VFS_MISSING_COMPONENT;
    }
}

int WalkingTask::walkChild(WalkLink *link, const char *name, qint64 limit)
{
    if (remainingTime() == 0)
        return VFS_OK;
    // Without recursion not even the direct children of a container are walked. Children of other
    // objects still are, because they are part of the object's content.
    if (link->node->isContainer() && !recursive_)
        return VFS_OK;
    VFSNode *child = nullptr;
    int r = link->node->openChild(&child);
    if (r == VFS_MISSING_COMPONENT || r == VFS_WALK_ABORT)
        return r;
    // A child that cannot be opened is left out and its siblings are still walked.
    if (r != VFS_OK || !child)
        return VFS_OK;
    // The first part stays empty for a child the node opens itself; walkStream() puts the
    // identifier of the recognising plug-in there.
    const vfs::VFSLocElement element(QByteArray(), QByteArray(name), QByteArray(child->name()));
    // Owns the child node from here on, so both are freed when the walk below throws.
    std::unique_ptr<WalkLink> childLink(new WalkLink(link, vfs::VFSLoc(link->location, element), this));
    childLink->node = child;
    return walkNode(childLink.get(), limit);
}

int WalkingTask::walkStream(WalkLink *link, const char *name, qint64 limit)
{
    if (remainingTime() == 0)
        return VFS_OK;
    SBStream_ *raw = nullptr;
    qint64 streamSize = -1;
    int r = link->node->openStream(&raw, &streamSize);
    if (r == VFS_NOTHING_TO_EXTRACT)
        return VFS_UNSUPPORTED;
    if (r != VFS_OK)
        return r;
    SBStreamHolder holder(raw);
    if (!holder.isNull())
        makeRandomAccess(holder);
    if (holder.isNull()) {
        r = VFS_READ_ERROR;
    } else {
        VFSNode *child = nullptr;
        // Handed on unchanged through nested streams. A node without an owner becomes the owner of
        // what is found in its stream.
        VFSNode *owner = link->node->owner ? link->node->owner : link->node;
        r = providers_->recognise(holder, link->node, owner, name, &child);
        if (r == VFS_OK && child) {
            // Archive and media readers read only what they need of their stream.
            if (!walkkinds::is(walkkinds::WholeStreamReader, child) && holder->size() > limit) {
                // No link owns the child yet, so it is deleted by hand. Content of exactly the
                // limit is still walked.
                delete child;
                return VFS_OK;
            }
            VFSPlugin *plugin = child->provider ? child->provider->plugin() : nullptr;
            const vfs::VFSLocElement element(plugin ? QByteArray(plugin->identifier()) : QByteArray(),
                                             QByteArray(name), QByteArray(child->name()));
            std::unique_ptr<WalkLink> childLink(
                new WalkLink(link, vfs::VFSLoc(link->location, element), this));
            childLink->node = child;
            const bool top = topLevel_;
            WalkLink *const outer = topObject_;
            // Only the outermost object is remembered. Streams nested deeper leave it alone, so a
            // heavy part at any depth puts off the same whole object.
            if (top)
                topObject_ = link;
            // What lies in the stream is part of an object: it is not counted in the progress.
            topLevel_ = false;
            try {
                r = walkNode(childLink.get(), kSizeLimit);
            } catch (...) {
                // Restored on a failure too, so topObject_ does not keep a link that is about to
                // be freed.
                topLevel_ = top;
                topObject_ = outer;
                throw;
            }
            topLevel_ = top;
            topObject_ = outer;
        }
    }
    // The child link has gone out of scope above, so its node is deleted before the stream it was
    // recognised from is let go.
    holder.clear();
    // These three results go up to the caller; a read error or any other failure ends as VFS_OK
    // and costs only this stream.
    if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT || r == VFS_WALK_ABORT)
        return r;
    return VFS_OK;
}

// ---- journal hooks of a walk without an index

void WalkingTask::writeIndexingLoc(const QString &)
{
    qDebug("WalkingTask::writeIndexingLoc");
}

void WalkingTask::writeStartIndexing(const cmnt::IndexId &)
{
    qDebug("WalkingTask::writeStartIndexing");
}

void WalkingTask::writeStopIndexing(const ProgressNodeInfo &)
{
    qDebug("WalkingTask::writeStopIndexing");
}

void WalkingTask::writeFinishIndexing(const ProgressNodeInfo &)
{
    qDebug("WalkingTask::writeFinishIndexing");
}

// Called by stopWalking() on the caller's thread with the control mutex held. An override must not
// wait for the walk to end, because markEnding() needs that mutex.
void WalkingTask::writeStopRequest(const ProgressNodeInfo &) {}
