#pragma once
// In-memory message stores for the Outlook tests, and the plumbing to reach them: a
// functions record over this program's own layer code, the test library that logs on to
// a given session, and the settings the plug-in reads.

#include "core/settingsfiles.h"
#include "mail/outlook/mapiitemdata.h"
#include "mail/outlook/mapistorelist.h"
#include "platform/mapimemory.h"
#include "tests/mail/fakemapi/fakemapi.h"

#include <QLibrary>
#include <QStringList>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace outlookfix {

using namespace mapi;
using namespace mapi::mem;
using namespace outlooktags;

inline QByteArray storeUid(int store)
{
    return QByteArray(16, char('A' + store));
}

inline QByteArray eid(int store, ULONG nid)
{
    return makeEntryId(storeUid(store), nid);
}

inline std::shared_ptr<FolderData> folder(int store, ULONG nid, const QString &name)
{
    auto f = std::make_shared<FolderData>();
    f->entryId = eid(store, nid);
    f->name = name;
    return f;
}

inline std::shared_ptr<MessageData> message(int store, ULONG nid, const QString &cls, qint64 deliveryMs = 1000,
                                            qint64 modifiedMs = 2000)
{
    auto m = std::make_shared<MessageData>();
    m->entryId = eid(store, nid);
    if (!cls.isNull())
        m->set(PropValue::text(PR_MESSAGE_CLASS_W, cls));
    m->set(PropValue::time(PR_MESSAGE_DELIVERY_TIME, fileTimeFromMs(deliveryMs)));
    m->set(PropValue::time(PR_LAST_MODIFICATION_TIME, fileTimeFromMs(modifiedMs)));
    m->set(PropValue::number(PR_MESSAGE_SIZE, 100));
    return m;
}

// A store whose IPM subtree is the root; folders go below it.
inline std::shared_ptr<StoreData> store(int n, const QString &name, ULONG nameBase = 0x8000)
{
    auto s = std::make_shared<StoreData>();
    s->entryId = "store-" + QByteArray::number(n);
    s->instanceKey = QByteArray(16, char('a' + n));
    s->name = name;
    s->root = folder(n, 0x8022, QStringLiteral("Top of Personal Folders"));
    s->setNameBase(nameBase);
    return s;
}

inline NameId lid(const char *set, int id)
{
    NameId n;
    n.guid = QUuid(QString::fromLatin1(set));
    n.kind = NameId::MNID_ID;
    n.id = id;
    return n;
}

inline NameId stringName(const char *set, const char *name)
{
    NameId n;
    n.guid = QUuid(QString::fromLatin1(set));
    n.kind = NameId::MNID_STRING;
    n.name = QString::fromLatin1(name);
    return n;
}

constexpr const char *PSETID_Address = "{00062004-0000-0000-C000-000000000046}";
constexpr const char *PSETID_Common = "{00062008-0000-0000-C000-000000000046}";
constexpr const char *PSETID_Appointment = "{00062002-0000-0000-C000-000000000046}";
constexpr const char *PSETID_Task = "{00062003-0000-0000-C000-000000000046}";
constexpr const char *PS_PUBLIC_STRINGS = "{00020329-0000-0000-C000-000000000046}";

inline PropValue multi(ULONG tag, const QStringList &values)
{
    PropValue v;
    v.ulPropTag = tag;
    v.mvStr = values;
    return v;
}

// The session, made with one reference that the holder gives back.
struct Session
{
    Session() : session(new MemorySessionHolder) {}
    ~Session() { session->Release(); }
    struct MemorySessionHolder : MemorySession
    {
    };
    MemorySession *operator->() const { return session; }
    MemorySession *get() const { return session; }
    MemorySession *session;
};

// The five entry points over this program's own layer code.
inline MAPIFunctions localFunctions()
{
    MAPIFunctions f;
    f.adminProfiles = [](ULONG, void **) -> HRESULT { return MAPI_E_NO_SUPPORT; };
    f.initialize = [](void *) -> HRESULT { return S_OK; };
    f.uninitialize = []() {};
    f.logonEx = [](uintptr_t, const char16_t *, const char16_t *, ULONG, mapi::Session **) -> HRESULT {
        return MAPI_E_LOGON_FAILED;
    };
    f.freeBuffer = &mapi::freeBuffer;
    return f;
}

// Every (name, value) pair of an item record.
inline QList<QPair<QString, QString>> pairsOf(MAPIItemData &item)
{
    QList<QPair<QString, QString>> out;
    QString name;
    QString value;
    for (bool more = item.firstPair(name, value); more; more = item.nextPair(name, value))
        out.append({name, value});
    return out;
}

inline QStringList labelsOf(const QList<QPair<QString, QString>> &pairs)
{
    QStringList out;
    for (const auto &p : pairs)
        out << p.first;
    return out;
}

inline QString valueOf(const QList<QPair<QString, QString>> &pairs, const QString &name)
{
    for (const auto &p : pairs)
        if (p.first == name)
            return p.second;
    return QStringLiteral("(missing)");
}

// The test library, loaded for the test's whole length.
struct FakeLibrary
{
    explicit FakeLibrary(const char *name = "libtrx_fakemapi.so")
        : path(QStringLiteral(TRX_BINARY_DIR "/tests/") + QLatin1String(name)), library(path)
    {
        if (library.load())
            if (auto fn = reinterpret_cast<FakeMapiControlFn>(library.resolve("fakeMapiControl")))
                control = fn();
        if (control)
            *control = FakeMapiControl();
    }
    ~FakeLibrary()
    {
        if (control)
            *control = FakeMapiControl();
    }
    QString path;
    QLibrary library;
    FakeMapiControl *control = nullptr;
};

} // namespace outlookfix
