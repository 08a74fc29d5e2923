/*
 * Serves message stores held in memory through the session, store, folder, message, table and
 * stream interfaces. A session opens a StoreData by entry id; the objects opened from it share
 * that data by shared_ptr, lock the store's mutex while they read it, and return copies in
 * buffers, tables or streams. Folder contents and message bodies may come from loaders that run at
 * first use. Store changes and object events reach the sinks through deliver(). Where locks nest
 * here, the order is g_delivery, then the session's mutex, then a store's.
 */
#include "platform/mapimemory.h"

#include <stdexcept>

namespace mapi {
namespace mem {

namespace {

// In each tag the upper half is the property id and the lower half the type: 0x0FFF0102 is id
// 0x0FFF with type PT_BINARY (0x0102).
constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_INSTANCE_KEY = 0x0FF60102;
constexpr ULONG PR_DISPLAY_NAME_W = 0x3001001F;
constexpr ULONG PR_RESOURCE_FLAGS = 0x30090003;
constexpr ULONG PR_IPM_SUBTREE_ENTRYID = 0x35E00102;
constexpr ULONG PR_MESSAGE_ATTACHMENTS = 0x0E13000D;
constexpr ULONG PR_HASATTACH = 0x0E1B000B;
constexpr ULONG PR_ATTACH_LONG_FILENAME_W = 0x3707001F;
constexpr ULONG PR_ATTACH_NUM = 0x0E210003;
constexpr ULONG PR_ATTACH_DATA_BIN = 0x37010102;

using PropMap = QMap<ULONG, PropValue>;

// Every notification is delivered under this lock, and Unadvise takes it, so a sink is
// never discarded while it is being called. One lock for tables and stores keeps the
// order of locks the same on every thread.
std::recursive_mutex g_delivery;

// The value of a stored property as the requested type, or false.
bool convert(const PropValue &stored, ULONG wantedTag, PropValue *out)
{
    const ULONG want = propType(wantedTag);
    const ULONG have = propType(stored.ulPropTag);
    *out = stored;
    // The result takes the id that was asked for but keeps the stored type. A named value may be
    // stored under another id than the one the store assigned to its name.
    out->ulPropTag = propTag(have, propId(wantedTag));
    if (want == PT_UNSPECIFIED || want == have)
        return true;
    // The two text types are the only pair converted, both ways through Latin-1, so characters
    // outside it do not survive the step to PT_STRING8. On any other mismatch the result is false
    // and out already holds the unconverted value, which callers must ignore.
    if (want == PT_UNICODE && have == PT_STRING8) {
        *out = PropValue::text(wantedTag, QString::fromLatin1(stored.bin));
        return true;
    }
    if (want == PT_STRING8 && have == PT_UNICODE) {
        *out = PropValue::binary(wantedTag, stored.str.toLatin1());
        return true;
    }
    return false;
}

// Maps are keyed by property id alone, so a request for 0x3001001E finds a value stored as
// 0x3001001F and convert() turns the text into bytes. A type that cannot be converted looks the
// same to the caller as a missing property.
PropValue lookup(const PropMap &props, ULONG tag)
{
    auto it = props.constFind(propId(tag));
    PropValue v;
    if (it != props.constEnd() && convert(*it, tag, &v))
        return v;
    return PropValue::error(propId(tag), MAPI_E_NOT_FOUND);
}

// Text is given as raw UTF-16 in the machine's byte order without a terminating zero, so "ab"
// makes 4 bytes. Types other than text and binary give an empty stream, not an error.
QByteArray streamBytes(const PropValue &v)
{
    switch (propType(v.ulPropTag)) {
    case PT_UNICODE:
        return QByteArray(reinterpret_cast<const char *>(v.str.utf16()), v.str.size() * 2);
    case PT_STRING8:
    case PT_BINARY:
        return v.bin;
    default:
        return QByteArray();
    }
}

// A read-only stream over its own QByteArray, so it stays readable after the message or store it
// came from has changed or gone.
class MemoryStream final : public Stream
{
public:
    explicit MemoryStream(const QByteArray &data) : m_data(data) {}
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override
    {
        const ULONG n = m_ref.release();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT Stat(uint64_t *size) override
    {
        if (!size)
            return MAPI_E_INVALID_PARAMETER;
        *size = uint64_t(m_data.size());
        return S_OK;
    }
    HRESULT Seek(int64_t offset, int origin, uint64_t *position) override
    {
        // Any origin other than 0 and 1 counts from the end. In a stream of 10 bytes, offset -4
        // from the end moves to 6, and a following Read() of 8 bytes gets 4.
        const int64_t base = origin == 0 ? 0 : origin == 1 ? m_pos : m_data.size();
        const int64_t to = base + offset;
        // A position before the start is refused and the old one kept. One past the end is
        // accepted, and Read() then finds nothing left.
        if (to < 0)
            return MAPI_E_INVALID_PARAMETER;
        m_pos = to;
        if (position)
            *position = uint64_t(to);
        return S_OK;
    }
    HRESULT Read(void *data, ULONG size, ULONG *read) override
    {
        // Reaching the end is not an error: the call succeeds with a count of 0, so callers must
        // stop on the count and not on the result.
        const int64_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
        const ULONG n = ULONG(std::min<int64_t>(left, size));
        if (n)
            memcpy(data, m_data.constData() + m_pos, n);
        m_pos += n;
        if (read)
            *read = n;
        return S_OK;
    }

private:
    RefCount m_ref;
    QByteArray m_data;
    int64_t m_pos = 0;
};

// A snapshot of rows with a cursor. Later changes to the store do not alter it; they arrive as
// notifications, and only a table made with a session can subscribe to those.
class MemoryTable final : public Table
{
public:
    MemoryTable(std::vector<PropMap> rows, MemorySession *session = nullptr)
        : m_rows(std::move(rows)), m_session(session)
    {
        // The table holds a reference on the session because Advise() and Unadvise() forward to
        // it, so the session outlives its tables.
        if (m_session)
            m_session->AddRef();
    }
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override
    {
        const ULONG n = m_ref.release();
        if (n == 0) {
            if (m_session)
                m_session->Release();
            delete this;
        }
        return n;
    }
    HRESULT Advise(ULONG mask, AdviseSink *sink, ULONG *connection) override
    {
        if (!m_session)
            return MAPI_E_NO_SUPPORT;
        return m_session->adviseTable(mask, sink, connection);
    }
    HRESULT Unadvise(ULONG connection) override
    {
        if (!m_session)
            return MAPI_E_NO_SUPPORT;
        return m_session->Unadvise(connection);
    }
    HRESULT SetColumns(const std::vector<ULONG> &columns, ULONG) override
    {
        // The cursor stays where it is; only SeekToStart() rewinds it. An empty list brings back
        // whole rows.
        m_columns = columns;
        return S_OK;
    }
    HRESULT QueryRows(int32_t count, ULONG, RowSet **rows) override
    {
        if (!rows || count <= 0)
            return MAPI_E_INVALID_PARAMETER;
        auto *set = new RowSet;
        // The cursor moves on with each row, so repeated calls walk the table. At the end the
        // caller gets an empty set, not null, which is what stops HrQueryAllRows().
        while (count-- > 0 && m_cursor < m_rows.size()) {
            const PropMap &r = m_rows[m_cursor++];
            Row row;
            if (m_columns.empty()) {
                for (const PropValue &v : r)
                    row.props.push_back(v);
            } else {
                // Each requested column gives one value in the order of the request, with PT_ERROR
                // where the row lacks it, so callers can address values by position.
                for (ULONG c : m_columns)
                    row.props.push_back(lookup(r, c));
            }
            set->rows.push_back(std::move(row));
        }
        *rows = set;
        return S_OK;
    }
    HRESULT SeekToStart() override
    {
        m_cursor = 0;
        return S_OK;
    }

private:
    RefCount m_ref;
    std::vector<PropMap> m_rows;
    std::vector<ULONG> m_columns;
    size_t m_cursor = 0;
    MemorySession *m_session;
};

// GetProps over a map of values, with the named values of a message.
HRESULT getProps(StoreData &store, const PropMap &props, const MessageData *message, const std::vector<ULONG> *tags,
                 PropValues **out)
{
    if (!out)
        return MAPI_E_INVALID_PARAMETER;
    auto *values = new PropValues;
    bool missing = false;
    // Without a tag list the caller gets what the map holds, in order of id. Named values and the
    // stream-only rule play no part here.
    if (!tags) {
        for (const PropValue &v : props)
            values->values.push_back(v);
    } else {
        for (ULONG tag : *tags) {
            const ULONG id = propId(tag);
            PropValue v = PropValue::error(id, MAPI_E_NOT_FOUND);
            // Checked before the lookup, so a property marked stream-only is refused even when its
            // value is there. The caller is expected to read it with OpenProperty(), which does
            // not look at this mark.
            if (message && message->streamOnly.contains(id)) {
                v.err = MAPI_E_NOT_ENOUGH_MEMORY;
            } else if (id >= 0x8000 && message) {
                // Ids from 0x8000 up belong to named properties. The store turns the id back into
                // its name, and the message is searched by name, since its list holds names and
                // not the ids the store gave out.
                if (const NameId *name = store.idToName(id)) {
                    for (const auto &p : message->named) {
                        if (p.first == *name) {
                            PropValue c;
                            if (convert(p.second, tag, &c))
                                v = c;
                            // The first entry with the name decides. If its type cannot be
                            // converted, v keeps the not-found error set above.
                            break;
                        }
                    }
                }
            } else {
                v = lookup(props, tag);
            }
            missing = missing || propType(v.ulPropTag) == PT_ERROR;
            values->values.push_back(v);
        }
    }
    *out = values;
    // The warning is a positive HRESULT, so failed() is false for it and the values are still the
    // caller's to free. Callers must check each value for PT_ERROR.
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// The common base of the objects opened from a store: it counts references, starting at one for
// the caller, and shares the StoreData, so the data lives as long as any object opened from it.
template <class Base> class StoreObject : public Base
{
public:
    explicit StoreObject(std::shared_ptr<StoreData> store) : m_store(std::move(store)) {}
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override
    {
        const ULONG n = m_ref.release();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetIDsFromNames(const std::vector<NameId> &names, ULONG, PropTagArray **tags) override
    {
        if (!tags)
            return MAPI_E_INVALID_PARAMETER;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        auto *out = new PropTagArray;
        bool missing = false;
        for (const NameId &n : names) {
            if (m_store->unknownNames.contains(n)) {
                // The error code fills the whole tag slot, which keeps the answers in step with
                // the names. Compare the full value: its upper half, 0x8004, would by itself pass
                // for the id of a named property.
                out->tags.push_back(ULONG(MAPI_E_NOT_FOUND));
                missing = true;
            } else {
                // The type is left unspecified because a name says nothing about it. A caller may
                // use the tag as it is and get the stored type, or put in the type it wants.
                out->tags.push_back(propTag(PT_UNSPECIFIED, m_store->nameToId(n)));
            }
        }
        *tags = out;
        return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
    }

protected:
    std::shared_ptr<StoreData> m_store;

private:
    RefCount m_ref;
};

// Refers to its attachment by position in the message's list. The shared message keeps the list
// alive, but the list must not shrink or change order while such an object exists.
class MemoryAttach final : public StoreObject<Attach>
{
public:
    MemoryAttach(std::shared_ptr<StoreData> store, std::shared_ptr<MessageData> message, int index)
        : StoreObject(std::move(store)), m_message(std::move(message)), m_index(index)
    {
    }
    HRESULT GetProps(const std::vector<ULONG> *tags, ULONG, PropValues **values) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        const AttachmentData &a = m_message->attachments[m_index];
        PropMap props;
        if (a.hasLongName)
            props.insert(propId(PR_ATTACH_LONG_FILENAME_W), PropValue::text(PR_ATTACH_LONG_FILENAME_W, a.longName));
        props.insert(propId(PR_ATTACH_NUM), PropValue::number(PR_ATTACH_NUM, int32_t(a.number)));
        return getProps(*m_store, props, nullptr, tags, values);
    }
    HRESULT OpenProperty(ULONG tag, Iid iid, ULONG, ULONG, Unknown **object) override
    {
        if (!object)
            return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        if (propId(tag) != propId(PR_ATTACH_DATA_BIN) || iid != IID_IStream)
            return MAPI_E_NO_SUPPORT;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        AttachmentData &a = m_message->attachments[m_index];
        if (a.dataFails)
            return MAPI_E_NOT_FOUND;
        // The loader runs again at every open and its bytes are not kept, unlike a message's
        // loader, which is dropped after it succeeds. It runs with the store's mutex held.
        if (a.loader) {
            QByteArray data;
            if (!a.loader(data))
                return MAPI_E_CORRUPT_DATA;
            *object = new MemoryStream(data);
            return S_OK;
        }
        *object = new MemoryStream(a.data);
        return S_OK;
    }

private:
    std::shared_ptr<MessageData> m_message;
    int m_index;
};

// Gives out a message's values, streams, attachments and recipients. It keeps the MessageData
// itself and not an entry id, so it goes on working with the same message after the store's index
// is rebuilt.
class MemoryMessage final : public StoreObject<Message>
{
public:
    MemoryMessage(std::shared_ptr<StoreData> store, std::shared_ptr<MessageData> message)
        : StoreObject(std::move(store)), m_message(std::move(message))
    {
    }
    HRESULT GetProps(const std::vector<ULONG> *tags, ULONG, PropValues **values) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        PropMap props = m_message->props;
        // A stored value wins; otherwise the flag is worked out from the attachment list and put
        // into a copy, so the message itself is not changed.
        if (!props.contains(propId(PR_HASATTACH))) {
            PropValue has;
            has.ulPropTag = PR_HASATTACH;
            has.l = m_message->attachments.isEmpty() ? 0 : 1;
            props.insert(propId(PR_HASATTACH), has);
        }
        return getProps(*m_store, props, m_message.get(), tags, values);
    }
    HRESULT OpenProperty(ULONG tag, Iid iid, ULONG, ULONG, Unknown **object) override
    {
        if (!object)
            return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        // Two kinds of request share this method: the attachment list as a table, and a single
        // property as a stream. The row's PR_ATTACH_NUM is the number to pass to OpenAttach().
        if (iid == IID_IMAPITable) {
            if (propId(tag) != propId(PR_MESSAGE_ATTACHMENTS) || !m_message->hasAttachmentTable)
                return MAPI_E_NO_SUPPORT;
            std::vector<PropMap> rows;
            for (const AttachmentData &a : m_message->attachments) {
                PropMap r;
                if (a.hasLongName)
                    r.insert(propId(PR_ATTACH_LONG_FILENAME_W),
                             PropValue::text(PR_ATTACH_LONG_FILENAME_W, a.longName));
                r.insert(propId(PR_ATTACH_NUM), PropValue::number(PR_ATTACH_NUM, int32_t(a.number)));
                rows.push_back(r);
            }
            *object = new MemoryTable(std::move(rows));
            return S_OK;
        }
        if (iid != IID_IStream)
            return MAPI_E_NO_SUPPORT;
        const ULONG id = propId(tag);
        PropValue stored;
        bool found = false;
        // The same split as in getProps(): ids from 0x8000 up go through the store's names, lower
        // ones straight to the map.
        if (id >= 0x8000) {
            if (const NameId *name = m_store->idToName(id)) {
                for (const auto &p : m_message->named) {
                    if (p.first == *name) {
                        stored = p.second;
                        found = true;
                        break;
                    }
                }
            }
        } else if (m_message->props.contains(id)) {
            stored = m_message->props.value(id);
            found = true;
        }
        if (!found)
            return MAPI_E_NOT_FOUND;
        PropValue v;
        // The tag's type picks the encoding of the stream: a PT_STRING8 request on Unicode text
        // yields Latin-1 bytes, a PT_UNICODE one UTF-16.
        if (!convert(stored, tag, &v))
            return MAPI_E_NOT_FOUND;
        *object = new MemoryStream(streamBytes(v));
        return S_OK;
    }
    HRESULT GetRecipientTable(ULONG, Table **table) override
    {
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        *table = nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        if (!m_message->hasRecipientTable)
            return MAPI_E_NO_SUPPORT;
        std::vector<PropMap> rows(m_message->recipients.begin(), m_message->recipients.end());
        *table = new MemoryTable(std::move(rows));
        return S_OK;
    }
    HRESULT OpenAttach(ULONG number, Iid, ULONG, Attach **attach) override
    {
        if (!attach)
            return MAPI_E_INVALID_PARAMETER;
        *attach = nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        // Attachments are found by their number, which need not equal their position; the new
        // object is given the position. With duplicate numbers the first one is opened.
        for (int i = 0; i < m_message->attachments.size(); ++i) {
            if (m_message->attachments[i].number == number) {
                *attach = new MemoryAttach(m_store, m_message, i);
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }

private:
    std::shared_ptr<MessageData> m_message;
};

HRESULT openEntry(const std::shared_ptr<StoreData> &store, const QByteArray &entryId, ULONG *objectType,
                  Unknown **object);

// Holds only an entry id and looks the folder up at each call, so an open folder follows a
// reloaded store and answers MAPI_E_NOT_FOUND once its folder is gone.
class MemoryFolder final : public StoreObject<Folder>
{
public:
    MemoryFolder(std::shared_ptr<StoreData> store, const QByteArray &entryId)
        : StoreObject(std::move(store)), m_entryId(entryId)
    {
    }
    HRESULT GetProps(const std::vector<ULONG> *tags, ULONG, PropValues **values) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        std::shared_ptr<FolderData> f = current();
        if (!f)
            return MAPI_E_NOT_FOUND;
        PropMap props;
        props.insert(propId(PR_DISPLAY_NAME_W), PropValue::text(PR_DISPLAY_NAME_W, f->name));
        props.insert(propId(PR_ENTRYID), PropValue::binary(PR_ENTRYID, f->entryId));
        return getProps(*m_store, props, nullptr, tags, values);
    }
    HRESULT OpenProperty(ULONG, Iid, ULONG, ULONG, Unknown **object) override
    {
        if (object)
            *object = nullptr;
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT GetHierarchyTable(ULONG, Table **table) override
    {
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        *table = nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        std::shared_ptr<FolderData> f = current();
        if (!f)
            return MAPI_E_NOT_FOUND;
        // Fault switches: one throws, the other returns an error. The output is already null and
        // the lock guard frees the mutex as the exception leaves.
        if (f->hierarchyThrows)
            throw std::runtime_error("hierarchy table");
        if (f->hierarchyFails)
            return MAPI_E_CORRUPT_DATA;
        std::vector<PropMap> rows;
        // Lists direct subfolders only; a caller walks the tree by opening each PR_ENTRYID in
        // turn.
        for (const auto &sub : f->folders) {
            PropMap r;
            r.insert(propId(PR_ENTRYID), PropValue::binary(PR_ENTRYID, sub->entryId));
            r.insert(propId(PR_DISPLAY_NAME_W), PropValue::text(PR_DISPLAY_NAME_W, sub->name));
            rows.push_back(r);
        }
        *table = new MemoryTable(std::move(rows));
        return S_OK;
    }
    HRESULT GetContentsTable(ULONG, Table **table) override
    {
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        *table = nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        std::shared_ptr<FolderData> f = current();
        if (!f)
            return MAPI_E_NOT_FOUND;
        // Loading comes before the check of contentsFails because a failing loader is what sets
        // that flag. The store is told of the load, as the folder may now hold messages that its
        // index does not.
        if (f->loadContents())
            m_store->changeIndex();
        if (f->contentsFails)
            return MAPI_E_CORRUPT_DATA;
        std::vector<PropMap> rows;
        for (const auto &m : f->messages) {
            PropMap r = m->props;
            // Replaces any entry id among the message's own values, so the id in the row is the
            // one findMessage() knows.
            r.insert(propId(PR_ENTRYID), PropValue::binary(PR_ENTRYID, m->entryId));
            rows.push_back(r);
        }
        *table = new MemoryTable(std::move(rows));
        return S_OK;
    }
    HRESULT OpenEntry(const QByteArray &entryId, Iid, ULONG, ULONG *objectType, Unknown **object) override
    {
        return openEntry(m_store, entryId, objectType, object);
    }

private:
    // The folder as the store holds it now: a back end may have read its file again.
    std::shared_ptr<FolderData> current() { return m_store->findFolder(m_entryId); }

    QByteArray m_entryId;
};

// Opens a folder or a message anywhere in the store, whichever object the call came through.
// Folders are tried first, so a folder wins if both have the same id. The objectType is written
// only on success.
HRESULT openEntry(const std::shared_ptr<StoreData> &store, const QByteArray &entryId, ULONG *objectType,
                  Unknown **object)
{
    if (!object)
        return MAPI_E_INVALID_PARAMETER;
    *object = nullptr;
    std::lock_guard<std::recursive_mutex> lock(store->mutex);
    if (store->findFolder(entryId)) {
        if (objectType)
            *objectType = MAPI_FOLDER;
        *object = new MemoryFolder(store, entryId);
        return S_OK;
    }
    std::shared_ptr<MessageData> m = store->findMessage(entryId);
    if (!m)
        return MAPI_E_NOT_FOUND;
    if (m->openFails)
        return MAPI_E_CALL_FAILED;
    // The body is read at the first open. A failed loader stays in place, so the next open tries
    // again; after success it is dropped, along with whatever it captured.
    if (!m->loaded && m->loader) {
        if (!m->loader(*m))
            return MAPI_E_CORRUPT_DATA;
        m->loaded = true;
        m->loader = nullptr;
    }
    if (objectType)
        *objectType = MAPI_MESSAGE;
    *object = new MemoryMessage(store, m);
    return S_OK;
}

class MemoryStore final : public StoreObject<MsgStore>
{
public:
    using StoreObject::StoreObject;
    HRESULT GetProps(const std::vector<ULONG> *tags, ULONG, PropValues **values) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        PropMap props;
        if (m_store->root)
            props.insert(propId(PR_IPM_SUBTREE_ENTRYID),
                         PropValue::binary(PR_IPM_SUBTREE_ENTRYID, m_store->root->entryId));
        props.insert(propId(PR_DISPLAY_NAME_W), PropValue::text(PR_DISPLAY_NAME_W, m_store->name));
        props.insert(propId(PR_ENTRYID), PropValue::binary(PR_ENTRYID, m_store->entryId));
        return getProps(*m_store, props, nullptr, tags, values);
    }
    HRESULT OpenProperty(ULONG, Iid, ULONG, ULONG, Unknown **object) override
    {
        if (object)
            *object = nullptr;
        return MAPI_E_NO_SUPPORT;
    }
    // The entry id is ignored: a sink hears of events in the whole store that match its mask. The
    // store holds a reference on the sink until Unadvise(), and connection numbers count per
    // store.
    HRESULT Advise(const QByteArray &, ULONG mask, AdviseSink *sink, ULONG *connection) override
    {
        if (!sink || !connection)
            return MAPI_E_INVALID_PARAMETER;
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        sink->AddRef();
        *connection = m_store->nextConnection++;
        m_store->sinks.push_back({*connection, mask, sink});
        return S_OK;
    }
    HRESULT Unadvise(ULONG connection) override
    {
        // Waits for a delivery running on another thread, so once this returns that delivery is
        // over. The mutex is recursive, so a sink may also call this from its own OnNotify().
        // Taking it after the store's mutex could deadlock with notifyObject().
        std::lock_guard<std::recursive_mutex> delivery(g_delivery);
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        for (auto it = m_store->sinks.begin(); it != m_store->sinks.end(); ++it) {
            if (it->connection == connection) {
                it->sink->Release();
                m_store->sinks.erase(it);
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }
    HRESULT StoreLogoff(ULONG *flags) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->mutex);
        // Only counts the call and reports a state; sinks stay registered and objects stay usable.
        // With logoffNeverCompletes set, a caller that waits for LOGOFF_COMPLETE never sees it and
        // needs its own limit.
        ++m_store->logoffCalls;
        if (flags)
            *flags = m_store->logoffNeverCompletes ? LOGOFF_ORDERLY : LOGOFF_COMPLETE;
        return S_OK;
    }
    HRESULT OpenEntry(const QByteArray &entryId, Iid, ULONG, ULONG *objectType, Unknown **object) override
    {
        return openEntry(m_store, entryId, objectType, object);
    }

};

void indexTree(const std::shared_ptr<FolderData> &folder, QHash<QByteArray, std::shared_ptr<FolderData>> &folders,
               QHash<QByteArray, std::shared_ptr<MessageData>> &messages, int depth)
{
    // The root has depth 0, so 65 levels are indexed and anything deeper cannot be found by id.
    // The limit also bounds the recursion.
    if (!folder || depth > 64)
        return;
    // A later entry with the same id replaces an earlier one, so ids must be unique within the
    // store.
    folders.insert(folder->entryId, folder);
    for (const auto &m : folder->messages)
        messages.insert(m->entryId, m);
    for (const auto &sub : folder->folders)
        indexTree(sub, folders, messages, depth + 1);
}

} // namespace

// --- StoreData ---

ULONG StoreData::nameToId(const NameId &name)
{
    // A name keeps the id it got first; an unseen one is given the next free id. GetIDsFromNames()
    // thereby registers names that no message uses yet.
    for (const auto &p : m_names)
        if (p.first == name)
            return p.second;
    const ULONG id = m_nextId++;
    m_names.append({name, id});
    return id;
}

// The pointer leads into m_names, so use it under the same lock and before nameToId() adds another
// name. Null means that the id was never given out.
const NameId *StoreData::idToName(ULONG id) const
{
    for (const auto &p : m_names)
        if (p.second == id)
            return &p.first;
    return nullptr;
}

// Rebuilds both indexes from the root. Messages of folders whose contents are not loaded yet are
// absent until a later rebuild. The caller holds the store's mutex.
void StoreData::reindex()
{
    m_folderIndex.clear();
    m_messageIndex.clear();
    indexTree(root, m_folderIndex, m_messageIndex, 0);
    m_indexed = true;
}

// An empty id matches nothing. The index is built at the first lookup that needs it, and an
// unknown id gives a null pointer.
std::shared_ptr<FolderData> StoreData::findFolder(const QByteArray &entryId)
{
    if (entryId.isEmpty())
        return nullptr;
    if (!m_indexed)
        reindex();
    return m_folderIndex.value(entryId);
}

std::shared_ptr<MessageData> StoreData::findMessage(const QByteArray &entryId)
{
    if (entryId.isEmpty())
        return nullptr;
    if (!m_indexed)
        reindex();
    std::shared_ptr<MessageData> m = m_messageIndex.value(entryId);
    if (m)
        return m;
    // The message may sit in a folder not yet read, so a miss loads the contents of every indexed
    // folder. That makes the first unknown id costly; later misses find nothing left to load and
    // return at once.
    bool loaded = false;
    for (const auto &f : m_folderIndex)
        loaded = f->loadContents() || loaded;
    if (!loaded)
        return nullptr;
    // Rebuilt only after the loop, which is still walking the folder index.
    reindex();
    return m_messageIndex.value(entryId);
}

// Returns whether a load was attempted, not whether it worked; a failure shows in contentsFails.
// The true result tells the caller that its message index may be out of date.
bool FolderData::loadContents()
{
    if (contentsLoaded)
        return false;
    // Set before the loader runs, so a loader that fails is not tried again and one that comes
    // back here does not start over.
    contentsLoaded = true;
    if (contentsLoader && !contentsLoader(*this))
        contentsFails = true;
    contentsLoader = nullptr;
    return true;
}

// --- MemorySession ---

MemorySession::MemorySession() = default;

// Gives back the references of sinks that were never unadvised.
MemorySession::~MemorySession()
{
    for (const SessionSink &s : m_sinks)
        s.sink->Release();
}

ULONG MemorySession::Release()
{
    const ULONG n = m_ref.release();
    if (n == 0)
        delete this;
    return n;
}

// Sinks registered here carry a false table flag, so adding, removing and renaming stores passes
// them by. The entry id is ignored.
HRESULT MemorySession::Advise(const QByteArray &, ULONG mask, AdviseSink *sink, ULONG *connection)
{
    if (!sink || !connection)
        return MAPI_E_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (adviseFails)
        return MAPI_E_CALL_FAILED;
    sink->AddRef();
    *connection = m_nextConnection++;
    m_sinks.push_back({*connection, mask, sink, false});
    return S_OK;
}

// Shares the sink list and the connection counter with Advise(), so one Unadvise() serves both
// kinds. The adviseFails switch does not apply here.
HRESULT MemorySession::adviseTable(ULONG mask, AdviseSink *sink, ULONG *connection)
{
    if (!sink || !connection)
        return MAPI_E_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sink->AddRef();
    *connection = m_nextConnection++;
    m_sinks.push_back({*connection, mask, sink, true});
    return S_OK;
}

HRESULT MemorySession::Unadvise(ULONG connection)
{
    // Taken first, as in addStore() and its siblings, so a sink is not dropped while another
    // thread delivers to it.
    std::lock_guard<std::recursive_mutex> delivery(g_delivery);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->connection == connection) {
            it->sink->Release();
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return MAPI_E_NOT_FOUND;
}

HRESULT MemorySession::Logoff(uintptr_t, ULONG, ULONG)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++logoffCalls;
    return S_OK;
}

// Builds the row used both in the stores table and in notifications, so the two show the same
// columns. Callers hold the store's mutex, since its name can change.
Row MemorySession::storeRow(const StoreData &s) const
{
    Row row;
    row.props.push_back(PropValue::number(PR_RESOURCE_FLAGS, 0));
    row.props.push_back(PropValue::text(PR_DISPLAY_NAME_W, s.name));
    row.props.push_back(PropValue::binary(PR_ENTRYID, s.entryId));
    row.props.push_back(PropValue::binary(PR_INSTANCE_KEY, s.instanceKey));
    return row;
}

HRESULT MemorySession::GetMsgStoresTable(ULONG, Table **table)
{
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
    *table = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (storesTableFails)
        return MAPI_E_CALL_FAILED;
    std::vector<PropMap> rows;
    for (const auto &s : m_stores) {
        std::lock_guard<std::recursive_mutex> storeLock(s->mutex);
        PropMap r;
        // Turns the row into a map keyed by id, which is the form MemoryTable looks columns up in.
        for (const PropValue &v : storeRow(*s).props)
            r.insert(propId(v.ulPropTag), v);
        rows.push_back(r);
    }
    *table = new MemoryTable(std::move(rows), this);
    return S_OK;
}

// Every successful open makes a new object over the same StoreData, so changes and sinks are
// common to all of them.
HRESULT MemorySession::OpenMsgStore(uintptr_t, const QByteArray &entryId, Iid, ULONG, MsgStore **store)
{
    if (!store)
        return MAPI_E_INVALID_PARAMETER;
    *store = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto &s : m_stores) {
        std::lock_guard<std::recursive_mutex> storeLock(s->mutex);
        if (s->entryId != entryId)
            continue;
        // A lasting failure outranks the busy counter. With busyOpens at 2, two opens return
        // MAPI_E_BUSY and the third succeeds.
        if (s->openFails)
            return MAPI_E_CALL_FAILED;
        if (s->busyOpens > 0) {
            --s->busyOpens;
            return MAPI_E_BUSY;
        }
        *store = new MemoryStore(s);
        return S_OK;
    }
    return MAPI_E_NOT_FOUND;
}

// Expects one reference per sink, taken by the caller, and gives it back after the call. That
// reference keeps a sink alive even if it unadvises itself inside OnNotify(). Callers hold
// g_delivery but have left the blocks that lock the session or store.
void MemorySession::deliver(const std::vector<AdviseSink *> &sinks, const Notification &n)
{
    for (AdviseSink *sink : sinks) {
        sink->OnNotify(1, &n);
        sink->Release();
    }
}

// Adds the store, and if asked, collects the interested table sinks under the session's mutex and
// calls them after it is released. A sink can then open the new store without holding up the
// session's other users.
void MemorySession::addStore(const std::shared_ptr<StoreData> &store, bool notify)
{
    std::lock_guard<std::recursive_mutex> delivery(g_delivery);
    std::vector<AdviseSink *> sinks;
    Notification n;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_stores.push_back(store);
        if (!notify)
            return;
        n.ulEventType = fnevTableModified;
        n.tableEvent = TABLE_ROW_ADDED;
        {
            std::lock_guard<std::recursive_mutex> storeLock(store->mutex);
            n.row = storeRow(*store);
        }
        for (const SessionSink &s : m_sinks)
            if (s.table && (s.mask & fnevTableModified)) {
                s.sink->AddRef();
                sinks.push_back(s.sink);
            }
    }
    deliver(sinks, n);
}

// Takes the store off the session's list. Objects already opened from it keep working through
// their shared StoreData. Nothing is sent when the key is unknown.
void MemorySession::removeStore(const QByteArray &instanceKey, bool notify)
{
    std::lock_guard<std::recursive_mutex> delivery(g_delivery);
    std::vector<AdviseSink *> sinks;
    Notification n;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        bool found = false;
        for (auto it = m_stores.begin(); it != m_stores.end(); ++it) {
            if ((*it)->instanceKey == instanceKey) {
                m_stores.erase(it);
                found = true;
                break;
            }
        }
        if (!found || !notify)
            return;
        n.ulEventType = fnevTableModified;
        n.tableEvent = TABLE_ROW_DELETED;
        // The row is gone, so the instance key alone tells the receiver which one to drop; n.row
        // stays empty.
        n.propIndex = PropValue::binary(PR_INSTANCE_KEY, instanceKey);
        for (const SessionSink &s : m_sinks)
            if (s.table && (s.mask & fnevTableModified)) {
                s.sink->AddRef();
                sinks.push_back(s.sink);
            }
    }
    deliver(sinks, n);
}

void MemorySession::renameStore(const QByteArray &instanceKey, const QString &name, bool notify)
{
    std::lock_guard<std::recursive_mutex> delivery(g_delivery);
    std::vector<AdviseSink *> sinks;
    Notification n;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Locks the session's mutex a second time on this thread, which works because it is
        // recursive.
        std::shared_ptr<StoreData> s = store(instanceKey);
        if (!s)
            return;
        {
            std::lock_guard<std::recursive_mutex> storeLock(s->mutex);
            // The name changes even when notify is false. The row is built under the same lock, so
            // it carries the new name.
            s->name = name;
            n.row = storeRow(*s);
        }
        if (!notify)
            return;
        n.ulEventType = fnevTableModified;
        n.tableEvent = TABLE_ROW_MODIFIED;
        n.propIndex = PropValue::binary(PR_INSTANCE_KEY, instanceKey);
        for (const SessionSink &s : m_sinks)
            if (s.table && (s.mask & fnevTableModified)) {
                s.sink->AddRef();
                sinks.push_back(s.sink);
            }
    }
    deliver(sinks, n);
}

std::shared_ptr<StoreData> MemorySession::store(const QByteArray &instanceKey) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto &s : m_stores)
        if (s->instanceKey == instanceKey)
            return s;
    return nullptr;
}

// Returns a copy of the list, so callers can walk it without the lock while stores come and go;
// the StoreData objects themselves are shared.
std::vector<std::shared_ptr<StoreData>> MemorySession::stores() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_stores;
}

// Sends an object event to the store's own sinks, not to those of the session. It changes no data,
// so make the change first, for instance with changeStore().
void MemorySession::notifyObject(const std::shared_ptr<StoreData> &store, ULONG event, const QByteArray &parentId,
                                 const QByteArray &oldParentId, const QByteArray &entryId)
{
    std::lock_guard<std::recursive_mutex> delivery(g_delivery);
    std::vector<AdviseSink *> sinks;
    {
        std::lock_guard<std::recursive_mutex> lock(store->mutex);
        for (const StoreSink &s : store->sinks)
            if (s.mask & event) {
                s.sink->AddRef();
                sinks.push_back(s.sink);
            }
    }
    Notification n;
    n.ulEventType = event;
    n.parentId = parentId;
    n.oldParentId = oldParentId;
    n.entryId = entryId;
    deliver(sinks, n);
}

// Runs the change under the store's mutex and then tells the store that its index changed, so
// later lookups by id can see added or removed entries. No notification is sent.
void MemorySession::changeStore(const std::shared_ptr<StoreData> &store, const std::function<void(StoreData &)> &change)
{
    std::lock_guard<std::recursive_mutex> lock(store->mutex);
    change(*store);
    store->changeIndex();
}

// Counts the registrations with the session and with the stores still on its list; a removed
// store's sinks are no longer included.
int MemorySession::liveSinks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int n = int(m_sinks.size());
    for (const auto &s : m_stores) {
        std::lock_guard<std::recursive_mutex> storeLock(s->mutex);
        n += int(s->sinks.size());
    }
    return n;
}

// --- helpers ---

PropValue textProp(ULONG tag, const QString &value)
{
    return PropValue::text(tag, value);
}

FILETIME fileTimeFromMs(qint64 ms)
{
    // Moves the start from 1970 back to 1601 and turns each millisecond into 10000 units of 100
    // ns. For ms 0 the ticks are 116444736000000000, which split into high 0x019DB1DE and low
    // 0xD53E8000.
    const quint64 ticks = quint64(ms + 11644473600000LL) * 10000ULL;
    FILETIME ft;
    ft.dwLowDateTime = uint32_t(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = uint32_t(ticks >> 32);
    return ft;
}

// Builds a 24-byte id: 4 zero bytes, the store uid cut or zero-padded to 16, and nid with its
// lowest byte first. A nid of 0x8082 ends the id with 82 80 00 00. Uids that share their first 16
// bytes give equal ids.
QByteArray makeEntryId(const QByteArray &storeUid, ULONG nid)
{
    QByteArray id(4, '\0');
    id += storeUid.left(16).leftJustified(16, '\0');
    for (int i = 0; i < 4; ++i)
        id += char((nid >> (8 * i)) & 0xFF);
    return id;
}

} // namespace mem
} // namespace mapi
