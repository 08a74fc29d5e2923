#pragma once
// The message-store layer that stands in for Extended MAPI. The Outlook plug-in talks to
// sessions, stores, folders, tables, messages, attachments and streams through these
// interfaces, with HRESULT-style results, so each of its failure branches stays. Two back
// ends implement them: the in-memory stores of platform/mapimemory.h (tests and fault
// injection) and the Outlook data-file reader built as its own shared library.
//
// Objects are reference-counted (AddRef/Release). Everything the layer hands out as a
// "buffer" (property values, tag arrays, row sets) derives from Buffer and is given back
// through the library's MAPIFreeBuffer or FreeProws; the allocating side counts them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <vector>

namespace mapi {

using HRESULT = int32_t;
using ULONG = uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT MAPI_E_CALL_FAILED = HRESULT(0x80004005u);
constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT MAPI_E_INVALID_PARAMETER = HRESULT(0x80070057u);
constexpr HRESULT MAPI_E_NO_SUPPORT = HRESULT(0x80040102u);
constexpr HRESULT MAPI_E_NOT_FOUND = HRESULT(0x8004010Fu);
constexpr HRESULT MAPI_E_BUSY = HRESULT(0x8004010Bu);
constexpr HRESULT MAPI_E_LOGON_FAILED = HRESULT(0x80040111u);
constexpr HRESULT MAPI_E_CORRUPT_DATA = HRESULT(0x8004011Bu);
constexpr HRESULT MAPI_E_NOT_INITIALIZED = HRESULT(0x80040605u);
constexpr HRESULT MAPI_W_ERRORS_RETURNED = HRESULT(0x00040380u);

inline bool failed(HRESULT hr) { return hr < 0; }

// Property types and tags.
constexpr ULONG PT_UNSPECIFIED = 0x0000;
constexpr ULONG PT_LONG = 0x0003;
constexpr ULONG PT_ERROR = 0x000A;
constexpr ULONG PT_BOOLEAN = 0x000B;
constexpr ULONG PT_OBJECT = 0x000D;
constexpr ULONG PT_I8 = 0x0014;
constexpr ULONG PT_STRING8 = 0x001E;
constexpr ULONG PT_UNICODE = 0x001F;
constexpr ULONG PT_SYSTIME = 0x0040;
constexpr ULONG PT_BINARY = 0x0102;
constexpr ULONG PT_MV_STRING8 = 0x101E;
constexpr ULONG PT_MV_UNICODE = 0x101F;

constexpr ULONG propTag(ULONG type, ULONG id) { return (id << 16) | type; }
constexpr ULONG propId(ULONG tag) { return tag >> 16; }
constexpr ULONG propType(ULONG tag) { return tag & 0xFFFF; }

constexpr ULONG MAPI_UNICODE = 0x80000000u;
constexpr ULONG MAPI_FOLDER = 3;
constexpr ULONG MAPI_MESSAGE = 5;
constexpr ULONG MAPI_STORE = 1;
constexpr ULONG TBL_BATCH = 2;

// Notification events and table events.
constexpr ULONG fnevCriticalError = 0x00000001;
constexpr ULONG fnevObjectCreated = 0x00000004;
constexpr ULONG fnevObjectDeleted = 0x00000008;
constexpr ULONG fnevObjectModified = 0x00000010;
constexpr ULONG fnevObjectMoved = 0x00000020;
constexpr ULONG fnevTableModified = 0x00000100;
constexpr ULONG fnevExtended = 0x80000000u;
constexpr ULONG TABLE_ROW_ADDED = 3;
constexpr ULONG TABLE_ROW_DELETED = 4;
constexpr ULONG TABLE_ROW_MODIFIED = 5;

constexpr ULONG LOGOFF_ORDERLY = 0x00000002;
constexpr ULONG LOGOFF_COMPLETE = 0x00010000;

enum Iid { IID_None = 0, IID_IStream = 1, IID_IMAPITable = 2 };

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME
{
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

// Anything the layer allocates for its caller. The live count is the allocating
// binary's: zero once every buffer went back.
class Buffer
{
public:
    Buffer();
    virtual ~Buffer();
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
};
long liveBuffers();

struct PropValue
{
    ULONG ulPropTag = 0;
    int32_t l = 0;        // PT_LONG, PT_BOOLEAN
    int64_t li = 0;       // PT_I8
    FILETIME ft;          // PT_SYSTIME
    HRESULT err = 0;      // PT_ERROR
    QByteArray bin;       // PT_BINARY, PT_STRING8
    QString str;          // PT_UNICODE
    QStringList mvStr;    // PT_MV_UNICODE
    QList<QByteArray> mvStr8; // PT_MV_STRING8

    static PropValue error(ULONG id, HRESULT code);
    static PropValue text(ULONG tag, const QString &value);
    static PropValue binary(ULONG tag, const QByteArray &value);
    static PropValue number(ULONG tag, int32_t value);
    static PropValue time(ULONG tag, FILETIME value);
};

struct PropValues : Buffer
{
    std::vector<PropValue> values;
};

struct PropTagArray : Buffer
{
    std::vector<ULONG> tags;
};

struct Row
{
    std::vector<PropValue> props;
};

struct RowSet : Buffer
{
    std::vector<Row> rows;
};

// A named property: a property set and a number (MNID_ID) or a string (MNID_STRING).
struct NameId
{
    enum Kind { MNID_ID = 0, MNID_STRING = 1 };
    QUuid guid;
    Kind kind = MNID_ID;
    int32_t id = 0;
    QString name;
    bool operator==(const NameId &o) const
    {
        return guid == o.guid && kind == o.kind && (kind == MNID_ID ? id == o.id : name == o.name);
    }
};

struct Notification
{
    ULONG ulEventType = 0;
    // Object notifications.
    QByteArray entryId;
    QByteArray parentId;
    QByteArray oldParentId;
    // Table notifications.
    ULONG tableEvent = 0;
    HRESULT tableStatus = S_OK;
    PropValue propIndex;
    Row row;
};

class Unknown
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~Unknown() = default;
};

class AdviseSink
{
public:
    virtual HRESULT QueryInterface(int iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual ULONG OnNotify(ULONG count, const Notification *notifications) = 0;

protected:
    virtual ~AdviseSink() = default;
};

class Stream : public Unknown
{
public:
    virtual HRESULT Stat(uint64_t *size) = 0;
    // origin 0: from the start, 1: from the current position, 2: from the end.
    virtual HRESULT Seek(int64_t offset, int origin, uint64_t *position) = 0;
    virtual HRESULT Read(void *data, ULONG size, ULONG *read) = 0;
};

class Table : public Unknown
{
public:
    virtual HRESULT Advise(ULONG mask, AdviseSink *sink, ULONG *connection) = 0;
    virtual HRESULT Unadvise(ULONG connection) = 0;
    virtual HRESULT SetColumns(const std::vector<ULONG> &columns, ULONG flags) = 0;
    // Up to count rows from the current position; an empty set at the end.
    virtual HRESULT QueryRows(int32_t count, ULONG flags, RowSet **rows) = 0;
    virtual HRESULT SeekToStart() = 0;
};

class MAPIProp : public Unknown
{
public:
    // Null tags asks for every property. A missing one comes back as PT_ERROR with
    // MAPI_W_ERRORS_RETURNED.
    virtual HRESULT GetProps(const std::vector<ULONG> *tags, ULONG flags, PropValues **values) = 0;
    virtual HRESULT OpenProperty(ULONG tag, Iid iid, ULONG options, ULONG flags, Unknown **object) = 0;
    // A name the store does not know gives the tag MAPI_E_NOT_FOUND.
    virtual HRESULT GetIDsFromNames(const std::vector<NameId> &names, ULONG flags, PropTagArray **tags) = 0;
};

class Container : public MAPIProp
{
public:
    virtual HRESULT GetHierarchyTable(ULONG flags, Table **table) = 0;
    virtual HRESULT GetContentsTable(ULONG flags, Table **table) = 0;
    virtual HRESULT OpenEntry(const QByteArray &entryId, Iid iid, ULONG flags, ULONG *objectType,
                              Unknown **object) = 0;
};

class Folder : public Container
{
};

class Attach : public MAPIProp
{
};

class Message : public MAPIProp
{
public:
    virtual HRESULT GetRecipientTable(ULONG flags, Table **table) = 0;
    virtual HRESULT OpenAttach(ULONG number, Iid iid, ULONG flags, Attach **attach) = 0;
};

class MsgStore : public MAPIProp
{
public:
    virtual HRESULT Advise(const QByteArray &entryId, ULONG mask, AdviseSink *sink, ULONG *connection) = 0;
    virtual HRESULT Unadvise(ULONG connection) = 0;
    virtual HRESULT StoreLogoff(ULONG *flags) = 0;
    virtual HRESULT OpenEntry(const QByteArray &entryId, Iid iid, ULONG flags, ULONG *objectType,
                              Unknown **object) = 0;
};

class Session : public Unknown
{
public:
    virtual HRESULT Advise(const QByteArray &entryId, ULONG mask, AdviseSink *sink, ULONG *connection) = 0;
    virtual HRESULT Unadvise(ULONG connection) = 0;
    virtual HRESULT Logoff(uintptr_t uiParam, ULONG flags, ULONG reserved) = 0;
    virtual HRESULT GetMsgStoresTable(ULONG flags, Table **table) = 0;
    virtual HRESULT OpenMsgStore(uintptr_t uiParam, const QByteArray &entryId, Iid iid, ULONG flags,
                                 MsgStore **store) = 0;
};

// The entry points a back-end library exports under these names.
struct MAPIINIT_0
{
    ULONG ulVersion = 0;
    ULONG ulFlags = 0;
};
constexpr ULONG MAPI_MULTITHREAD_NOTIFICATIONS = 1;
using MAPIADMINPROFILES = HRESULT (*)(ULONG flags, void **admin);
using MAPIINITIALIZE = HRESULT (*)(void *init);
using MAPIUNINITIALIZE = void (*)();
using MAPILOGONEX = HRESULT (*)(uintptr_t uiParam, const char16_t *profile, const char16_t *password, ULONG flags,
                                Session **session);
using MAPIFREEBUFFER = ULONG (*)(void *buffer);
using MAPILIVEBUFFERS = long (*)();
// Optional: the program hands the library the function that lists the data files to open
// (paths as the user gave them); the library asks it again on each look for changes.
using MAPISTORELIST = void (*)(QStringList *paths);
using MAPISETSTORELIST = void (*)(MAPISTORELIST list);

// The utility functions (MAPI32's ordinals 42, 75, 140, 135).
HRESULT HrThisThreadAdviseSink(AdviseSink *sink, AdviseSink **wrapped);
HRESULT HrQueryAllRows(Table *table, const std::vector<ULONG> *columns, const void *restriction, const void *sort,
                       int32_t maxRows, RowSet **rows);
void FreeProws(RowSet *rows);
HRESULT HrGetOneProp(MAPIProp *object, ULONG tag, PropValues **value);

// MAPIFreeBuffer of a back end: gives a Buffer back.
ULONG freeBuffer(void *buffer);

// Holds one reference and releases it at the end of the scope.
template <class T> class Ref
{
public:
    Ref() = default;
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    void reset(T *p = nullptr)
    {
        if (m_p)
            m_p->Release();
        m_p = p;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T **out()
    {
        reset();
        return &m_p;
    }
    T *take()
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T *m_p = nullptr;
};

// A plain reference count for the implementations.
class RefCount
{
public:
    ULONG addRef() { return ++m_count; }
    ULONG release() { return --m_count; }

private:
    std::atomic<ULONG> m_count{1};
};

} // namespace mapi
