/*
 * Keeps the list of open message stores, each with its root folder, in step with the session's
 * stores table. loadStores() subscribes to the table and opens the stores it lists; later table
 * notifications arrive through StoreTableAdviseSink and add, remove or rename single stores.
 * StoreAdviseSink listens to one store and marks the folders whose contents changed. m_stores,
 * keyed by the hex instance key, and m_storeFolders, searched by root identifier, change together
 * under one recursive lock, while stores are opened and released outside it.
 */
#include "mail/outlook/mapistorelist.h"

#include "mail/outlook/mapiitemdata.h"

#include <QDir>

#include <chrono>
#include <thread>

using namespace mapi;
using namespace outlooktags;

// --- sinks ---

ULONG StoreTableAdviseSink::OnNotify(ULONG count, const Notification *notifications)
{
    if (!notifications || !m_list)
        return 0;
    try {
        // The list takes its lock itself, only around its own changes.
        for (ULONG i = 0; i < count; ++i) {
            const Notification &n = notifications[i];
            if (!(n.ulEventType & fnevTableModified) || n.tableStatus != S_OK)
                continue;
            switch (n.tableEvent) {
            case TABLE_ROW_ADDED:
                m_list->openStore(n.row);
                break;
            case TABLE_ROW_DELETED:
                // A deleted row is known only by its index property, the instance key, whose hex
                // form is the key openStore() filed the store under.
                m_list->removeStore(mapiHex(n.propIndex.bin));
                break;
            case TABLE_ROW_MODIFIED:
                m_list->renameStore(n.row);
                break;
            default:
                break;
            }
        }
    } catch (...) {
        // Nothing may reach the notifying thread.
    }
    return 0;
}

ULONG StoreAdviseSink::OnNotify(ULONG count, const Notification *notifications)
{
    if (!notifications || !m_root)
        return 0;
    try {
        std::lock_guard<std::recursive_mutex> lock(*m_lock);
        for (ULONG i = 0; i < count; ++i) {
            const Notification &n = notifications[i];
            if (!(n.ulEventType & (fnevObjectCreated | fnevObjectDeleted | fnevObjectMoved)))
                continue;
            // The folder to mark is the parent, not the object itself. A parent that is not found
            // in this store's tree is passed over.
            if (std::shared_ptr<MAPIFolderData> f = m_root->find(mapiHex(n.parentId)))
                f->markChanged();
            // A move changes two folders: the new parent is marked above, the old one here.
            if (n.ulEventType & fnevObjectMoved)
                if (std::shared_ptr<MAPIFolderData> f = m_root->find(mapiHex(n.oldParentId)))
                    f->markChanged();
        }
    } catch (...) {
    }
    return 0;
}

// --- MAPIStoreList ---

MAPIStoreList::MAPIStoreList(const MAPIFunctions *functions, Session *session)
    : m_functions(functions), m_session(session), m_storeFolders(functions, nullptr, nullptr)
{
    if (!m_functions)
        return;
    const QString cwd = QDir::currentPath();
    try {
        loadStores();
    } catch (...) {
        QDir::setCurrent(cwd);
        // The directory is restored before the exception goes on to the creator, which then works
        // with no list.
        throw;
    }
    QDir::setCurrent(cwd);
}

MAPIStoreList::~MAPIStoreList()
{
    // Unadvise first and without the lock: a notification being delivered holds the
    // layer's delivery lock and waits for ours.
    if (m_table) {
        m_table->Unadvise(m_tableConnection);
        m_table->Release();
        m_table = nullptr;
    }
    delete m_tableSink;
    m_tableSink = nullptr;
    // No table notification comes any more; what is left is taken out under the lock and
    // let go of outside it.
    std::map<QString, MAPIStoreRecord> stores;
    std::vector<std::shared_ptr<MAPIFolderData>> folders;
    {
        std::lock_guard<std::recursive_mutex> lock(*m_lock);
        stores.swap(m_stores);
        // The copies keep the folder data alive past clear(), so it is let go at the end of the
        // destructor, after the lock is released.
        folders = m_storeFolders.entries();
        m_storeFolders.clear();
    }
    for (auto &entry : stores)
        releaseRecord(entry.second, true);
}

// Ends one store's subscription and gives up its reference; a record without a store is left
// alone. Callers take the record out of m_stores first and call this without holding the lock.
// Only the list's destructor asks for a logoff.
void MAPIStoreList::releaseRecord(MAPIStoreRecord &record, bool logoff)
{
    if (!record.store)
        return;
    if (record.sink) {
        // Unadvise comes before the delete, since until then the store may still call the sink.
        record.store->Unadvise(record.connection);
        delete record.sink;
        record.sink = nullptr;
    }
    if (logoff) {
        // A store that never reports complete is released after a bounded number of tries.
        for (int i = 0; i < MaxLogoffCalls; ++i) {
            // Set again on each pass, because the call writes its result into the same variable.
            ULONG flags = LOGOFF_ORDERLY;
            if (failed(record.store->StoreLogoff(&flags)) || flags == LOGOFF_COMPLETE)
                break;
        }
    }
    record.store->Release();
    record.store = nullptr;
}

void MAPIStoreList::loadStores()
{
    if (!m_functions || !m_session)
        return;
    if (m_table) {
        m_table->Unadvise(m_tableConnection);
        m_table->Release();
        m_table = nullptr;
        delete m_tableSink;
        m_tableSink = nullptr;
    }
    if (m_session->GetMsgStoresTable(0, &m_table) != S_OK || !m_table) {
        m_table = nullptr;
        return;
    }
    m_tableSink = new StoreTableAdviseSink(this);
    // Subscribing before reading the rows means a store added in between is not missed. If it is
    // then reported both ways, openStore() replaces the first record under the same key.
    m_table->Advise(fnevTableModified, m_tableSink, &m_tableConnection);
    // openStore() and renameStore() read these by position: 1 is the name, 2 the entry id, 3 the
    // instance key. Changing the order or number here means changing both.
    const std::vector<ULONG> columns{PR_RESOURCE_FLAGS, PR_DISPLAY_NAME_W, PR_ENTRYID, PR_INSTANCE_KEY};
    RowSet *rows = nullptr;
    if (failed(HrQueryAllRows(m_table, &columns, nullptr, nullptr, 0, &rows)) || !rows)
        return;
    for (const Row &row : rows->rows)
        openStore(row);
    FreeProws(rows);
}

// Opens the store of one table row and files it with its root folder. Called for the first rows
// and for each added one. Any failure before the record is built leaves the list as it was.
void MAPIStoreList::openStore(const Row &row)
{
    if (!m_session || row.props.size() != 4 || row.props[2].ulPropTag != PR_ENTRYID)
        return;
    QByteArray entryId = row.props[2].bin;
    if (entryId.isEmpty())
        return;

    // Busy stores are asked again with a growing pause, for a bounded time.
    MsgStore *store = nullptr;
    const auto start = std::chrono::steady_clock::now();
    int pauseMs = 10;
    for (;;) {
        const HRESULT hr = m_session->OpenMsgStore(0, entryId, IID_None, 0x81, &store);
        if (hr == S_OK || store)
            break;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Gives up before a pause that would overrun the limit, not after it. The pauses run 10,
        // 20, 40, 80, 160 and then 250 ms each.
        if (elapsed + pauseMs > OpenTimeoutMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, 250);
    }
    if (!store)
        return;
    // Holds the store's reference through the early returns below, until take() hands it to the
    // record.
    Ref<MsgStore> storeRef(store);

    PropValues *subtree = nullptr;
    // The root shown is the subtree that holds the user's folders. A store without this property
    // is opened at its own entry id instead.
    if (!failed(HrGetOneProp(store, PR_IPM_SUBTREE_ENTRYID, &subtree)) && subtree) {
        if (!subtree->values.empty())
            entryId = subtree->values[0].bin;
        m_functions->free(subtree);
    }
    ULONG type = 0;
    Unknown *object = nullptr;
    if (store->OpenEntry(entryId, IID_None, 0, &type, &object) != S_OK || !object)
        return;
    // The cast below relies on this check, since OpenEntry returns a general object.
    if (type != MAPI_FOLDER) {
        object->Release();
        return;
    }
    Ref<Folder> folder(static_cast<Folder *>(object));
    const QString name = row.props[1].ulPropTag == PR_DISPLAY_NAME_W ? row.props[1].str : QString();
    const QString key = row.props[3].ulPropTag == PR_INSTANCE_KEY ? mapiHex(row.props[3].bin) : QString();
    // Taken after entryId may have become the subtree's, so it names the folder really opened;
    // removal and renaming look the folder up by it.
    const QString rootId = mapiHex(entryId);

    auto root = std::make_shared<MAPIFolderData>(m_functions, store, folder.get(), name, rootId,
                                                 std::make_shared<MAPINamedTags>());
    MAPIStoreRecord record;
    record.store = storeRef.take();
    record.sink = new StoreAdviseSink(root, m_lock);
    record.rootIdentifier = rootId;
    // A store that refuses the subscription is still listed, but its folders are not marked on
    // changes. The null sink tells releaseRecord() to skip Unadvise.
    if (failed(record.store->Advise(QByteArray(), fnevObjectCreated | fnevObjectDeleted | fnevObjectModified |
                                                      fnevObjectMoved,
                                    record.sink, &record.connection))) {
        delete record.sink;
        record.sink = nullptr;
    }

    // A store that comes again under a known key replaces the old one, which goes first.
    MAPIStoreRecord old;
    std::shared_ptr<MAPIFolderData> oldFolder;
    {
        std::lock_guard<std::recursive_mutex> lock(*m_lock);
        auto it = m_stores.find(key);
        if (it != m_stores.end()) {
            old = it->second;
            oldFolder = m_storeFolders.remove(old.rootIdentifier);
            m_stores.erase(it);
        }
        m_storeFolders.append(root);
        m_stores[key] = record;
    }
    // Done outside the lock, because Unadvise may wait for a notification that itself wants the
    // lock. For a new key, old has no store and nothing happens.
    releaseRecord(old, false);
}

void MAPIStoreList::removeStore(const QString &instanceKey)
{
    MAPIStoreRecord record;
    std::shared_ptr<MAPIFolderData> folder;
    {
        std::lock_guard<std::recursive_mutex> lock(*m_lock);
        auto it = m_stores.find(instanceKey);
        if (it == m_stores.end() || !it->second.store)
            return;
        record = it->second;
        // The local pointer keeps the folder data until the function returns, so it is not
        // destroyed under the lock.
        folder = m_storeFolders.remove(record.rootIdentifier);
        m_stores.erase(it);
    }
    releaseRecord(record, false);
}

void MAPIStoreList::renameStore(const Row &row)
{
    if (row.props.size() != 4 || row.props[3].ulPropTag != PR_INSTANCE_KEY)
        return;
    // Held through setName(), so the store cannot be taken out of the list between the lookup and
    // the change.
    std::lock_guard<std::recursive_mutex> lock(*m_lock);
    auto it = m_stores.find(mapiHex(row.props[3].bin));
    if (it == m_stores.end() || row.props[1].ulPropTag != PR_DISPLAY_NAME_W)
        return;
    if (std::shared_ptr<MAPIFolderData> f = m_storeFolders.find(it->second.rootIdentifier))
        f->setName(row.props[1].str);
}
