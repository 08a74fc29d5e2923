#pragma once
// The one thread that lists the children of locations for every folder tree of the
// search program. A model hands it a request record; a lister thread resolves the
// location through its own provider set, fills the record's children and sends the
// record back by a queued signal. Every model gets every answer and keeps those it owns.
//
// Requests are answered one at a time, in order. A listing that blocks (a dead network
// mount) stops holding the queue after a second: the next request goes to another lister,
// and later requests for the same location wait behind the blocked one.

#include "core/commontypes.h"
#include "core/cptr.h"
#include "core/threadexcept.h"
#include "core/vfsloc.h"

#include <QVector>

#include <memory>

class BrowseListers;

struct BrowseTaskItem
{
    const void *owner = nullptr;      // compared, never dereferenced
    cmnt::NodeIdList nodePath;        // from the tree's root down to the item
    vfs::VFSLoc location;
    int childLimit = -1;              // negative: no limit
    QVector<vfs::VFSTypedRef> children; // written by the thread only
};

// Shared between a model and the thread; the last holder frees the record.
using BrowseTaskItemCPtr = trx::SharedHolder<BrowseTaskItem>;
Q_DECLARE_METATYPE(BrowseTaskItemCPtr)

enum BrowseTaskEvent : int { BrowseChildren = 0 };

class BrowseTaskEvents : public trd::BaseEvents<BrowseTaskEvent>
{
public:
    BrowseTaskEvents(BrowseTaskEvent kind, const BrowseTaskItemCPtr &item) : BaseEvents(kind), item(item) {}
    BrowseTaskItemCPtr item;
};

class BrowseTask : public trdexcept::ThreadEventLoop<BrowseTaskEvents>
{
    Q_OBJECT
public:
    // The process-wide thread, created and started on first use.
    static BrowseTask *instance();
    // Stops the thread and deletes it, waiting a few seconds at most for the listings in
    // hand; one still blocked is left to end by itself (or with the process) and never
    // answers. The program calls it before its application object goes; instance() makes
    // a new one afterwards. True when no listing was left.
    static bool shutdown();
    // Listings left blocked by shutdown that have not ended yet. They use the plug-in
    // registry: it must not go while there are any.
    static int leftListings();
    // Waits up to ms for the left listings to end; true when none is left.
    static bool waitForLeftListings(int ms);

signals:
    void children(BrowseTaskItemCPtr item);

public slots:
    void browseLocation(BrowseTaskItemCPtr item);
    void deleteFakeItems(void *owner, const cmnt::NodeIdList &path);
    void deleteLocationsById(void *owner);
    void stopBrowsing();

protected:
    void tryRun() override;
    void handle(BrowseTaskEvents *event) override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    BrowseTask();
    ~BrowseTask() override;

    std::shared_ptr<BrowseListers> m_listers;
};
