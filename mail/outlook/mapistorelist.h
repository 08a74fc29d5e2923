#pragma once
// The top of the Outlook tree: one root folder per message store of the session, and the
// two kinds of change that arrive on the message-store layer's notification threads:
// stores added, removed or renamed (the stores table) and objects created, deleted or
// moved inside a store (each store).
//
// The store list, the folder records and their lists are shared by the walk and those
// threads; the list's lock is held by the store sinks and by every enumeration of the mail
// model (OutlookMAPIFolder). The layer delivers notifications under a lock of its own
// (which Unadvise takes too), so the lock order is: delivery, then the list. The store
// list therefore never calls the layer's store or table objects while it holds its lock:
// it opens, advises, unadvises and releases outside, and only the map and the store
// folders change under the lock.

#include "mail/outlook/mapifolderdata.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

class MAPIStoreList;

class StoreTableAdviseSink final : public mapi::AdviseSink
{
public:
    explicit StoreTableAdviseSink(MAPIStoreList *list) : m_list(list) {}
    mapi::HRESULT QueryInterface(int, void **) override { return mapi::E_NOTIMPL; }
    mapi::ULONG AddRef() override { return ++m_count; }
    mapi::ULONG Release() override { return 0; }
    mapi::ULONG OnNotify(mapi::ULONG count, const mapi::Notification *notifications) override;

private:
    MAPIStoreList *m_list;
    std::atomic<mapi::ULONG> m_count{0};
};

class StoreAdviseSink final : public mapi::AdviseSink
{
public:
    StoreAdviseSink(std::shared_ptr<MAPIFolderData> root, std::shared_ptr<std::recursive_mutex> lock)
        : m_root(std::move(root)), m_lock(std::move(lock))
    {
    }
    mapi::HRESULT QueryInterface(int, void **) override { return mapi::E_NOTIMPL; }
    mapi::ULONG AddRef() override { return ++m_count; }
    mapi::ULONG Release() override { return 0; }
    mapi::ULONG OnNotify(mapi::ULONG count, const mapi::Notification *notifications) override;

private:
    std::shared_ptr<MAPIFolderData> m_root;
    std::shared_ptr<std::recursive_mutex> m_lock;
    std::atomic<mapi::ULONG> m_count{0};
};

struct MAPIStoreRecord
{
    mapi::MsgStore *store = nullptr;
    StoreAdviseSink *sink = nullptr;
    mapi::ULONG connection = 0;
    QString rootIdentifier;
};

class MAPIStoreList
{
public:
    MAPIStoreList(const MAPIFunctions *functions, mapi::Session *session);
    ~MAPIStoreList();
    MAPIStoreList(const MAPIStoreList &) = delete;
    MAPIStoreList &operator=(const MAPIStoreList &) = delete;

    void loadStores();
    void openStore(const mapi::Row &row);
    void removeStore(const QString &instanceKey);
    void renameStore(const mapi::Row &row);

    // Read and changed under lock().
    MAPIFolderDataList &storeFolders() { return m_storeFolders; }
    const std::shared_ptr<std::recursive_mutex> &lock() const { return m_lock; }
    size_t storeCount() const { return m_stores.size(); }

    // Longest time one store is tried while it answers busy.
    static constexpr int OpenTimeoutMs = 5000;
    // StoreLogoff is asked at most this often to complete before the store is released.
    static constexpr int MaxLogoffCalls = 100;

private:
    // Outside the lock: unadvise, log off when asked, release.
    static void releaseRecord(MAPIStoreRecord &record, bool logoff);

    const MAPIFunctions *m_functions;
    mapi::Session *m_session;
    MAPIFolderDataList m_storeFolders;
    std::map<QString, MAPIStoreRecord> m_stores;
    mapi::Table *m_table = nullptr;
    StoreTableAdviseSink *m_tableSink = nullptr;
    mapi::ULONG m_tableConnection = 0;
    std::shared_ptr<std::recursive_mutex> m_lock = std::make_shared<std::recursive_mutex>();
};
