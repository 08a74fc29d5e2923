#pragma once
// The central object of the Lotus Notes reader: the session, the folder tree of the
// user's databases (mail file, address book, journal or notebook), the cache of item
// records (one per Notes document met), the change check every 10,000 ms on its own
// timer thread, the busy count that keeps the check away while indexing or loading
// runs, the recursive base mutex of base-level updates, and the failed flag.

#include "core/commontypes.h"
#include "core/localtimer.h"
#include "core/vfsloc.h"
#include "mail/lotus/lnfolder.h"
#include "mail/lotus/lotussession.h"
#include "mail/lotus/nxobjects.h"

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lotus {

class LNItem;

class LotusNotesBase : public QObject
{
    Q_OBJECT
public:
    // Builds the session and starts the change timer; throws except::LotusNotesExcept
    // "Error of session LotusNotes" when there is no session.
    LotusNotesBase();
    ~LotusNotesBase() override;
    LotusNotesBase(const LotusNotesBase &) = delete;
    LotusNotesBase &operator=(const LotusNotesBase &) = delete;

    LotusSession &session() { return *session_; }
    bool hasSession() const { return session_ && !session_->isNull(); }

    bool failed() const { return failed_.load(); }
    // Sets the failed flag; gives whether it was set before.
    bool setFailed() { return failed_.exchange(true); }

    QRecursiveMutex &mutex() { return mutex_; }
    // Waits while a base-level update holds the mutex, without keeping it.
    void waitMutex()
    {
        mutex_.lock();
        mutex_.unlock();
    }

    int busyCount() const { return busy_.load(); }
    void raiseBusy() { busy_.fetch_add(1); }
    void lowerBusy() { busy_.fetch_sub(1); }
    // Raises the busy count under the base mutex: a check that has read it as 0 ends
    // first, and no check starts while it stays raised.
    void raiseBusyAfterCheck()
    {
        QMutexLocker lock(&mutex_);
        raiseBusy();
    }

    nx::NRef<nx::DateTime> lastCheckTime() const;
    void setLastCheckTime(const nx::NRef<nx::DateTime> &time);

    // --- The folder tree ---
    // Loads the databases, outlines, views and user folders once.
    void loadStructure();
    bool structureLoaded() const { return loaded_.load(); }
    // Adds records for user folders of the mail file not in the tree yet.
    void buildMailFolderHierarchy();
    // The root records (one, the user, once loaded); read under the base mutex.
    std::vector<LNFolder *> rootFolders();
    // The record of a view name, or null.
    LNFolder *folderByViewName(const QString &viewName);
    // Every record of the folder index, ordered by view name.
    std::vector<LNFolder *> allFolders();

    // A folder's items, loaded from its view on first demand (empty once failed). The
    // stop test is asked after each document; a stopped load is repeated next time.
    using StopTest = std::function<bool()>;
    void loadItems(LNFolder *folder, const StopTest &stopped = StopTest());
    // The cached record of a document, made on first sight.
    LNItem *findOrCreateItem(const nx::NRef<nx::Document> &document);
    // The cached record of a primary identifier, or null.
    LNItem *findItem(const QString &primaryId);
    // Moves item out of its folder's list into folder's.
    void moveItemToFolder(LNItem *item, LNFolder *folder);

    // Guards every folder's item list and every item's folder; held only briefly,
    // never across a Notes call.
    QRecursiveMutex &listMutex() const { return listMutex_; }

    // --- Change watching ---
    // The location below the plug-in element: root, folders, item; empty without a folder.
    vfs::VFSLoc itemLocation(LNItem *item);
    bool placeByFolderRefs(LNItem *item);
    bool placeBySelectionFormulas(LNItem *item, const QString &names, bool exclude);

    // --- The client ---
    // The Notes client program (setting "LOTUS/client_path", an absolute path of an
    // executable file), or empty.
    QString clientPath() const { return clientPath_; }
    // Shows the item of a location in the client: the link of its document is the one
    // argument of the program. Does nothing without a client or an item.
    void openLocation(const vfs::VFSLoc &location);

    // The interval of the change timer for bases built from now on; 0 leaves the timer
    // stopped (tests call the check themselves).
    static void setCheckIntervalMs(int ms);
    static int checkIntervalMs();

signals:
    void elementChanged(vfs::VFSLocCPtr location);

public slots:
    void checkDatabaseUpdate();
    void clearAllItems(cmnt::IndexIdList ids);
    void indexingStarted();
    void indexingFinished();

private:
    void loadDatabase(LNFolder *root, QString label, const QString &viewName, const QString &category);
    LNFolder *addToIndex(std::unique_ptr<LNFolder> folder, LNFolder *parent);
    void walkChanged(const nx::NRef<nx::Database> &db, const nx::NVariant &old, nx::NVariant &newest,
                     const std::function<bool(LNItem *)> &place);
    void announce(LNItem *item);

    std::unique_ptr<LotusSession> session_;
    std::atomic<bool> failed_{false};
    std::atomic<int> busy_{0};
    mutable QRecursiveMutex mutex_;
    nx::NRef<nx::DateTime> lastCheck_;

    std::vector<std::unique_ptr<LNFolder>> roots_;
    std::multimap<QString, LNFolder *> index_;         // by view name, case-sensitive
    std::map<QString, std::unique_ptr<LNItem>> items_; // by primary identifier
    // Innermost lock of the list structure: the index, the sub-folder lists, the item
    // cache and every item's folder. Nothing of Notes is called while it is held.
    mutable QRecursiveMutex listMutex_;
    std::atomic<bool> loaded_{false};
    QString clientPath_;
    LocalTimer timer_;
};

// Raises a base's busy count for its lifetime; a null base is allowed. A reader from
// outside the base (a walk, a preview) raises it after any running check.
class BusyGuard
{
public:
    explicit BusyGuard(LotusNotesBase *base, bool afterCheck = false) : base_(base)
    {
        if (base_ && afterCheck)
            base_->raiseBusyAfterCheck();
        else if (base_)
            base_->raiseBusy();
    }
    ~BusyGuard()
    {
        if (base_)
            base_->lowerBusy();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    LotusNotesBase *base_;
};

} // namespace lotus
