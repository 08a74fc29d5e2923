#pragma once
// The Outlook plug-in. Each provider loads the message-store library (setting
// "OUTLOOK/mapi_library", by default beside the programs), initialises it, logs on and
// builds the root folder over the store list. A provider that cannot do so is discarded,
// and the provider set works without Outlook.

#include "mail/outlook/mapitags.h"
#include "vfs/vfsplugin.h"

#include <QLibrary>

#include <atomic>

class MAPIStoreList;
class OutlookMAPIFolder;

// The session's sink: counts references and ignores every notification.
class MAPIAdviseSink final : public mapi::AdviseSink
{
public:
    mapi::HRESULT QueryInterface(int, void **) override { return mapi::E_NOTIMPL; }
    mapi::ULONG AddRef() override { return ++m_count; }
    // The sink is a member of its provider: nothing is freed.
    mapi::ULONG Release() override { return 0; }
    mapi::ULONG OnNotify(mapi::ULONG, const mapi::Notification *) override { return 0; }

private:
    std::atomic<mapi::ULONG> m_count{0};
};

class MAPIPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "outlook"; }
    const char *displayName() const override { return "Outlook"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 200; }
    bool init() override;
    VFSProvider *createProvider() override;
    QString extraExtensions() const override { return QStringLiteral("msg"); }
};

class MAPIProvider : public VFSProvider
{
public:
    explicit MAPIProvider(VFSPlugin *plugin);
    ~MAPIProvider() override;
    int openRoot(const char *name, VFSNode **root) override;

    // The library's absolute path from the setting; a relative one is taken beside the
    // programs, so the library search path is never asked.
    static QString outlookMapiDllPath();
    bool loadMapiLibrary();
    void connect();
    void createRoot();

    OutlookMAPIFolder *rootFolder() const { return m_rootFolder; }
    MAPIStoreList *storeList() const { return m_storeList; }
    bool isConnected() const { return m_session != nullptr; }

private:
    bool allResolved() const;

    QLibrary m_library;
    bool m_initialised = false;
    mapi::Session *m_session = nullptr;
    OutlookMAPIFolder *m_rootFolder = nullptr;
    MAPIStoreList *m_storeList = nullptr;
    MAPIAdviseSink m_sessionSink;
    mapi::ULONG m_sessionConnection = 0;
    MAPIFunctions m_functions;
};

VFSPlugin *createOutlookPlugin();
