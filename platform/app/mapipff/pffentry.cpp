// The message-store library over Outlook data files. It exports the entry points the
// Outlook plug-in resolves; its session holds the data files of the list the plug-in
// hands in (MAPISetStoreList) and watches them: a file that changes is read again and
// compared folder by folder, a file added to or removed from the list adds or removes a
// store.
// Every logon of the process shares one session, so the files are read and watched once
// however many provider sets log on; each file's libpff handle is used only under its
// store's mutex.

#include "platform/app/mapipff/pffstore.h"

#include <QFileInfo>

#include <libpff.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace mapi;
using namespace mapi::mem;

namespace {

// The files and the list are looked at no more often than this.
constexpr int PollMs = 1000;

// The program's list of data files; none handed in means no stores.
std::atomic<MAPISTORELIST> g_storeList{nullptr};

std::mutex g_initMutex;
int g_initCount = 0;

class PffSession;
// The process's session while any logon holds it; AddRef and the last Release happen
// under the mutex, so a logon never takes a session that is going away.
std::mutex g_sessionMutex;
PffSession *g_session = nullptr;
std::atomic<long> g_liveSessions{0};
std::atomic<long> g_watchRounds{0};
std::atomic<long> g_storeReads{0};

struct FileState
{
    QString path;
    QByteArray instanceKey;
    bool present = false;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileState &o) const
    {
        return present == o.present && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs &&
               ctimeNs == o.ctimeNs;
    }
};

FileState stateOf(const QString &path)
{
    FileState s;
    s.path = path;
    s.instanceKey = pffstore::instanceKeyOf(path);
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.present = true;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    }
    return s;
}

QStringList configuredStores()
{
    QStringList listed;
    if (const MAPISTORELIST list = g_storeList.load())
        list(&listed);
    QStringList out;
    for (const QString &p : listed) {
        const QString path = p.trimmed();
        if (!path.isEmpty() && !out.contains(QFileInfo(path).absoluteFilePath()))
            out << QFileInfo(path).absoluteFilePath();
    }
    return out;
}

class PffSession final : public MemorySession
{
public:
    PffSession()
    {
        ++g_liveSessions;
        // Each store has its own numbers for named properties, as stores of one profile do.
        for (const QString &path : configuredStores())
            openFile(path, false);
        m_thread = std::thread([this] { watch(); });
    }

    ULONG Release() override
    {
        std::lock_guard<std::mutex> lock(g_sessionMutex);
        const ULONG n = MemorySession::Release();
        if (n == 0 && g_session == this)
            g_session = nullptr;
        return n;
    }

protected:
    ~PffSession() override
    {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        --g_liveSessions;
    }

private:
    static std::shared_ptr<StoreData> readStore(const QString &path, QString *error)
    {
        ++g_storeReads;
        return pffstore::readStore(path, error);
    }

    void openFile(const QString &path, bool notify)
    {
        FileState state = stateOf(path);
        QString error;
        std::shared_ptr<StoreData> store = state.present ? readStore(path, &error) : nullptr;
        if (store) {
            store->setNameBase(0x8000 + 0x400 * (m_nextBase++ % 16));
            addStore(store, notify);
        }
        m_files.insert(path, state);
    }

    void watch()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_stopMutex);
                m_wake.wait_for(lock, std::chrono::milliseconds(PollMs), [this] { return m_stop; });
                if (m_stop)
                    return;
            }
            ++g_watchRounds;
            try {
                checkOnce();
            } catch (...) {
                // A file that cannot be read now is tried again on the next round.
            }
        }
    }

    void checkOnce()
    {
        const QStringList wanted = configuredStores();
        for (const QString &path : m_files.keys()) {
            if (!wanted.contains(path)) {
                removeStore(m_files.value(path).instanceKey);
                m_files.remove(path);
            }
        }
        for (const QString &path : wanted) {
            if (!m_files.contains(path)) {
                openFile(path, true);
                continue;
            }
            const FileState now = stateOf(path);
            if (now == m_files.value(path))
                continue;
            reread(path, now);
        }
    }

    void reread(const QString &path, const FileState &now)
    {
        std::shared_ptr<StoreData> old = store(now.instanceKey);
        if (!now.present) {
            if (old)
                removeStore(now.instanceKey);
            m_files.insert(path, now);
            return;
        }
        QString error;
        std::shared_ptr<StoreData> fresh = readStore(path, &error);
        if (!fresh) {
            // Perhaps half-written: look again next round unless it stays the same; a file
            // that stays broken is read again only once it changes.
            if (stateOf(path) == now) {
                if (old)
                    removeStore(now.instanceKey);
                m_files.insert(path, now);
            }
            return;
        }
        m_files.insert(path, now);
        if (!old) {
            fresh->setNameBase(0x8000 + 0x400 * (m_nextBase++ % 16));
            addStore(fresh, true);
            return;
        }
        QByteArray oldRoot;
        QByteArray oldEntry;
        QString oldName;
        QMap<QByteArray, QByteArray> before;
        {
            std::lock_guard<std::recursive_mutex> lock(old->mutex);
            oldRoot = old->root ? old->root->entryId : QByteArray();
            oldEntry = old->entryId;
            oldName = old->name;
            before = pffstore::folderSignatures(*old);
        }
        const QByteArray newRoot = fresh->root ? fresh->root->entryId : QByteArray();
        if (oldRoot != newRoot || oldEntry != fresh->entryId) {
            // Another store under the same name: the old one goes, the new one comes.
            removeStore(now.instanceKey);
            fresh->setNameBase(0x8000 + 0x400 * (m_nextBase++ % 16));
            addStore(fresh, true);
            return;
        }
        const QMap<QByteArray, QByteArray> after = pffstore::folderSignatures(*fresh);
        changeStore(old, [&](StoreData &s) {
            s.root = fresh->root;
            s.backing = fresh->backing;
        });
        if (fresh->name != oldName)
            renameStore(now.instanceKey, fresh->name);
        // Each folder whose own contents differ is reported as the parent of a change.
        const QList<QByteArray> changed = pffstore::changedFolders(before, after);
        for (const QByteArray &id : changed)
            notifyObject(old, fnevObjectCreated, id);
    }

    std::thread m_thread;
    std::mutex m_stopMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QMap<QString, FileState> m_files;
    int m_nextBase = 0;
};

} // namespace

#define TRX_EXPORT extern "C" __attribute__((visibility("default")))

TRX_EXPORT HRESULT MAPIAdminProfiles(ULONG, void **admin)
{
    if (admin)
        *admin = nullptr;
    return MAPI_E_NO_SUPPORT;
}

TRX_EXPORT void MAPISetStoreList(MAPISTORELIST list)
{
    g_storeList.store(list);
}

TRX_EXPORT HRESULT MAPIInitialize(void *)
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initCount == 0)
        libpff_notify_set_verbose(0);
    ++g_initCount;
    return S_OK;
}

TRX_EXPORT void MAPIUninitialize()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initCount > 0)
        --g_initCount;
}

TRX_EXPORT HRESULT MAPILogonEx(uintptr_t, const char16_t *, const char16_t *, ULONG, Session **session)
{
    if (!session)
        return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_initMutex);
        if (g_initCount == 0)
            return MAPI_E_NOT_INITIALIZED;
    }
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    if (g_session) {
        g_session->AddRef();
        *session = g_session;
        return S_OK;
    }
    try {
        g_session = new PffSession;
    } catch (...) {
        return MAPI_E_LOGON_FAILED;
    }
    *session = g_session;
    return S_OK;
}

TRX_EXPORT ULONG MAPIFreeBuffer(void *buffer)
{
    return freeBuffer(buffer);
}

TRX_EXPORT long MAPILiveBuffers()
{
    return liveBuffers();
}

// For tests: sessions alive in the process, and the watch rounds run so far.
TRX_EXPORT long MAPILiveSessions()
{
    return g_liveSessions.load();
}

TRX_EXPORT long MAPIWatchRounds()
{
    return g_watchRounds.load();
}

// For tests: the data files read so far.
TRX_EXPORT long MAPIStoreReads()
{
    return g_storeReads.load();
}
