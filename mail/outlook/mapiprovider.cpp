/*
 * Connects the VFS to the Outlook message stores through a MAPI library loaded at run time.
 * Constructing a provider does all the work: connect() loads the library, initialises it and logs
 * on, then createRoot() lays a root folder over the store list. Failure shows only as a missing
 * root folder, on which createProvider() discards the provider. The destructor ends the session
 * before it uninitialises the library, and unloads the library last.
 */
#include "mail/outlook/mapiprovider.h"

#include "core/settingsfiles.h"
#include "mail/outlook/mapistorelist.h"
#include "mail/outlook/outlookmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <new>

using namespace mapi;

namespace {

// The data files of "OUTLOOK/stores", read afresh each time: the search program may
// change the list while the agent runs.
void configuredOutlookStores(QStringList *paths)
{
    SettingsPtr settings = userSettings();
    QMutexLocker lock(&settings->mutex());
    settings->sync();
    *paths = settings->value(QStringLiteral("OUTLOOK/stores")).toStringList();
}

} // namespace

bool MAPIPlugin::init()
{
    loaded = true;
    return true;
}

VFSProvider *MAPIPlugin::createProvider()
{
    auto *provider = new (std::nothrow) MAPIProvider(this);
    // Construction has no return value, so the root folder is the test: createRoot() makes none
    // without a session.
    if (provider && provider->rootFolder()) {
        loaded = true;
        return provider;
    }
    loaded = false;
    delete provider;
    return nullptr;
}

MAPIProvider::MAPIProvider(VFSPlugin *plugin) : VFSProvider(plugin)
{
    connect();
    createRoot();
}

MAPIProvider::~MAPIProvider()
{
    // The store list goes before the logoff below, because its destructor still calls into stores
    // opened through this session.
    delete m_storeList;
    m_storeList = nullptr;
    delete m_rootFolder;
    m_rootFolder = nullptr;
    if (allResolved() && m_session) {
        m_session->Unadvise(m_sessionConnection);
        m_session->Logoff(0, 0, 0);
        m_session->Release();
        m_session = nullptr;
    }
    if (allResolved() && m_initialised) {
        m_functions.uninitialize();
        m_initialised = false;
    }
    // QLibrary does not unload in its own destructor. This must stay the last step, since the
    // calls above run code inside the library.
    if (m_library.isLoaded())
        m_library.unload();
}

QString MAPIProvider::outlookMapiDllPath()
{
    SettingsPtr settings = userSettings();
    QString path;
    {
        QMutexLocker lock(&settings->mutex());
        path = settings->value(QStringLiteral("OUTLOOK/mapi_library")).toString();
    }
    if (path.isEmpty())
        path = QStringLiteral("libtrovarexmapi.so");
    // With the programs in /opt/app, an unset option gives /opt/app/libtrovarexmapi.so and
    // "lib/m.so" gives /opt/app/lib/m.so; an absolute path is kept as it is.
    if (QFileInfo(path).isRelative())
        path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path);
    return path;
}

bool MAPIProvider::allResolved() const
{
    return m_functions.adminProfiles && m_functions.initialize && m_functions.uninitialize && m_functions.logonEx &&
           m_functions.freeBuffer;
}

bool MAPIProvider::loadMapiLibrary()
{
    const QString path = outlookMapiDllPath();
    if (path.isEmpty())
        return false;
    m_library.setFileName(path);
    if (!m_library.load())
        return false;
    m_functions.initialize = reinterpret_cast<MAPIINITIALIZE>(m_library.resolve("MAPIInitialize"));
    m_functions.adminProfiles = reinterpret_cast<MAPIADMINPROFILES>(m_library.resolve("MAPIAdminProfiles"));
    m_functions.logonEx = reinterpret_cast<MAPILOGONEX>(m_library.resolve("MAPILogonEx"));
    m_functions.uninitialize = reinterpret_cast<MAPIUNINITIALIZE>(m_library.resolve("MAPIUninitialize"));
    m_functions.freeBuffer = reinterpret_cast<MAPIFREEBUFFER>(m_library.resolve("MAPIFreeBuffer"));
    // Our own library takes the store list from here; another one has its own profile.
    if (auto setStoreList = reinterpret_cast<MAPISETSTORELIST>(m_library.resolve("MAPISetStoreList")))
        setStoreList(&configuredOutlookStores);
    return allResolved();
}

void MAPIProvider::connect()
{
    if (m_session || !loadMapiLibrary())
        return;
    // The working directory belongs to the whole process, so it is put back on each way out, in
    // case a library call moves it.
    const QString cwd = QDir::currentPath();
    try {
        // Kept apart from m_session: after a failed logon, another connect() must not initialise
        // again, and the destructor still has one initialisation to undo.
        if (!m_initialised) {
            MAPIINIT_0 init;
            init.ulVersion = 0;
            init.ulFlags = MAPI_MULTITHREAD_NOTIFICATIONS;
            if (failed(m_functions.initialize(&init))) {
                QDir::setCurrent(cwd);
                return;
            }
            m_initialised = true;
        }
        QDir::setCurrent(cwd);
        Session *session = nullptr;
        if (m_functions.logonEx(0, nullptr, nullptr, 0x806A, &session) == S_OK && session) {
            m_session = session;
            AdviseSink *wrapper = nullptr;
            bool advised = false;
            if (HrThisThreadAdviseSink(&m_sessionSink, &wrapper) == S_OK && wrapper) {
                advised = m_session->Advise(QByteArray(), fnevExtended | fnevObjectDeleted | fnevObjectCreated |
                                                              fnevCriticalError,
                                            wrapper, &m_sessionConnection) == S_OK;
                wrapper->Release(); // the session holds its own reference
            }
            // A session without its notification sink is not kept. Logging off here leaves
            // m_session null, so createRoot() builds nothing.
            if (!advised) {
                m_session->Logoff(0, 0, 0);
                m_session->Release();
                m_session = nullptr;
            }
        } else if (session) {
            session->Release();
        }
        QDir::setCurrent(cwd);
    } catch (...) {
        QDir::setCurrent(cwd);
    }
}

void MAPIProvider::createRoot()
{
    if (!m_session || m_rootFolder)
        return;
    if (!m_storeList) {
        try {
            m_storeList = new MAPIStoreList(&m_functions, m_session);
        } catch (...) {
            m_storeList = nullptr;
        }
    }
    // The root is made even when the store list threw and is null, so a working session still
    // yields a provider.
    m_rootFolder = new OutlookMAPIFolder(m_storeList);
}

int MAPIProvider::openRoot(const char *, VFSNode **root)
{
    if (!root)
        return VFS_NOT_APPLICABLE;
    *root = nullptr;
    // Retries the root only, not the logon: without a session this stays null and the call reports
    // not applicable. Each success makes a new node over the one shared root folder.
    if (!m_rootFolder)
        createRoot();
    if (!m_rootFolder)
        return VFS_NOT_APPLICABLE;
    *root = new MAPIFolderNode(this, nullptr, m_rootFolder, m_rootFolder->identifier(), false);
    return VFS_OK;
}

VFSPlugin *createOutlookPlugin()
{
    return new (std::nothrow) MAPIPlugin;
}
