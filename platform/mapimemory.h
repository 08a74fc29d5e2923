#pragma once
// Message stores held in memory behind the interfaces of platform/mapi.h. The data-file
// back end builds its stores as this data (messages read on first open); tests build
// them by hand, inject faults through the flags below and send notifications from a
// thread of their own, as MAPI's notification threads would.
//
// Every call on a store's objects holds that store's mutex; notifications are delivered
// outside it, one at a time per session.

#include "platform/mapi.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <memory>
#include <mutex>

namespace mapi {
namespace mem {

struct AttachmentData
{
    ULONG number = 0;
    QString longName;
    bool hasLongName = true;
    QByteArray data;
    // Reads the data on first use when set (the data-file back end).
    std::function<bool(QByteArray &)> loader;
    bool dataFails = false;
};

struct MessageData
{
    QByteArray entryId;
    // Ordinary properties by property identifier; named ones by name.
    QMap<ULONG, PropValue> props;
    QList<QPair<NameId, PropValue>> named;
    QList<QMap<ULONG, PropValue>> recipients;
    QList<AttachmentData> attachments;
    bool hasAttachmentTable = true;
    bool hasRecipientTable = true;
    // Property identifiers that GetProps reports as too large: only a stream reads them.
    QList<ULONG> streamOnly;
    bool openFails = false;
    // Fills the rest of the message on its first opening (the data-file back end).
    std::function<bool(MessageData &)> loader;
    bool loaded = true;

    void set(const PropValue &v) { props.insert(propId(v.ulPropTag), v); }
    void setNamed(const NameId &name, const PropValue &v) { named.append({name, v}); }
};

struct FolderData
{
    QByteArray entryId;
    QString name;
    std::vector<std::shared_ptr<FolderData>> folders;
    std::vector<std::shared_ptr<MessageData>> messages;
    bool hierarchyFails = false;
    bool hierarchyThrows = false;
    bool contentsFails = false;
    // Reads the messages when the contents are first asked for (the data-file back end).
    std::function<bool(FolderData &)> contentsLoader;
    bool contentsLoaded = true;
    // What identifies the contents without reading them (the data-file back end).
    QByteArray contentsKey;

    // Runs the loader once; the caller holds the store's mutex.
    bool loadContents();
};

struct StoreSink
{
    ULONG connection;
    ULONG mask;
    AdviseSink *sink;
};

struct StoreData
{
    QByteArray entryId;     // opens the store
    QByteArray instanceKey; // names its row in the stores table
    QString name;
    std::shared_ptr<FolderData> root; // the IPM subtree
    // Opening through the session fails with MAPI_E_BUSY this many times first.
    int busyOpens = 0;
    bool openFails = false;
    // StoreLogoff never reports LOGOFF_COMPLETE.
    bool logoffNeverCompletes = false;
    int logoffCalls = 0;
    // Names that GetIDsFromNames does not know.
    QList<NameId> unknownNames;
    // Keeps the back end's file (or anything else) alive with the store.
    std::shared_ptr<void> backing;

    std::recursive_mutex mutex;

    // The store's identifier for a named property; each store counts from its own base.
    ULONG nameToId(const NameId &name);
    const NameId *idToName(ULONG id) const;
    void setNameBase(ULONG base) { m_nextId = base; }

    // Looked up in an index of the tree, made again after changeIndex().
    std::shared_ptr<FolderData> findFolder(const QByteArray &entryId);
    // Reads folders not yet read when the message is not found in those that are.
    std::shared_ptr<MessageData> findMessage(const QByteArray &entryId);
    // The tree changed (MemorySession::changeStore calls it).
    void changeIndex() { m_indexed = false; }

    std::vector<StoreSink> sinks;
    ULONG nextConnection = 1;

private:
    void reindex();

    QList<QPair<NameId, ULONG>> m_names;
    QHash<QByteArray, std::shared_ptr<FolderData>> m_folderIndex;
    QHash<QByteArray, std::shared_ptr<MessageData>> m_messageIndex;
    bool m_indexed = false;
    ULONG m_nextId = 0x8000;
};

// A session over a set of stores, with the test controls.
class MemorySession : public Session
{
public:
    MemorySession();

    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override;
    HRESULT Advise(const QByteArray &entryId, ULONG mask, AdviseSink *sink, ULONG *connection) override;
    HRESULT Unadvise(ULONG connection) override;
    HRESULT Logoff(uintptr_t uiParam, ULONG flags, ULONG reserved) override;
    HRESULT GetMsgStoresTable(ULONG flags, Table **table) override;
    HRESULT OpenMsgStore(uintptr_t uiParam, const QByteArray &entryId, Iid iid, ULONG flags, MsgStore **store) override;

    // Test and back-end controls; any thread.
    void addStore(const std::shared_ptr<StoreData> &store, bool notify = true);
    void removeStore(const QByteArray &instanceKey, bool notify = true);
    void renameStore(const QByteArray &instanceKey, const QString &name, bool notify = true);
    std::shared_ptr<StoreData> store(const QByteArray &instanceKey) const;
    std::vector<std::shared_ptr<StoreData>> stores() const;
    // Sends an object notification to the sinks advised on the store.
    void notifyObject(const std::shared_ptr<StoreData> &store, ULONG event, const QByteArray &parentId,
                      const QByteArray &oldParentId = QByteArray(), const QByteArray &entryId = QByteArray());
    // Runs change under the store's mutex (changing its folders and messages).
    void changeStore(const std::shared_ptr<StoreData> &store, const std::function<void(StoreData &)> &change);
    int liveSinks() const;

    bool storesTableFails = false;
    bool adviseFails = false;
    int logoffCalls = 0;

    // Used by the stores table.
    HRESULT adviseTable(ULONG mask, AdviseSink *sink, ULONG *connection);

protected:
    ~MemorySession() override;
    Row storeRow(const StoreData &s) const;
    void deliver(const std::vector<AdviseSink *> &sinks, const Notification &n);

    mutable std::recursive_mutex m_mutex;

private:
    RefCount m_ref;
    std::vector<std::shared_ptr<StoreData>> m_stores;
    struct SessionSink
    {
        ULONG connection;
        ULONG mask;
        AdviseSink *sink;
        bool table;
    };
    std::vector<SessionSink> m_sinks;
    ULONG m_nextConnection = 1;
};

// A text, time or number value (helpers for building stores).
PropValue textProp(ULONG tag, const QString &value);
FILETIME fileTimeFromMs(qint64 msSince1970);
QByteArray makeEntryId(const QByteArray &storeUid, ULONG nid);

} // namespace mem
} // namespace mapi
