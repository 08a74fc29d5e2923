#pragma once
// The location plug-ins of the Windows Mail and Outlook Express stores (Thunderbird's is in
// mail/thunderbird/thunderbirdplugin.h). Each is loaded when its store is found in the
// registry; each provider owns one store and opens its top-level folder as a root node.

#include "mail/stores/oestore.h"
#include "mail/stores/wmstore.h"
#include "vfs/vfsplugin.h"

class WindowsMailPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "WindowsMail"; }
    const char *displayName() const override { return "Windows Mail"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 200; }
    bool init() override;
    // Null when the registry names no "Store Root".
    VFSProvider *createProvider() override;
};

class WindowsMailProvider : public VFSProvider
{
public:
    explicit WindowsMailProvider(VFSPlugin *plugin) : VFSProvider(plugin) {}
    ~WindowsMailProvider() override;
    // Every root node shares the one store-level folder the provider keeps; 1 when the
    // store has no usable root.
    int openRoot(const char *name, VFSNode **root) override;

private:
    WindowsMailStore m_store;
    MailFolderInterface *m_rootFolder = nullptr;
};

class OutlookExpressPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "outlookExpress"; }
    const char *displayName() const override { return "Outlook Express"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 200; }
    QString extraExtensions() const override { return QStringLiteral("eml"); }
    bool init() override;
    // Null when no identity has a readable folder list.
    VFSProvider *createProvider() override;
};

class OutlookExpressProvider : public VFSProvider
{
public:
    explicit OutlookExpressProvider(VFSPlugin *plugin) : VFSProvider(plugin) {}
    // A new store-level folder for every root node, owned by that node; 1 when the store
    // has no identity folders.
    int openRoot(const char *name, VFSNode **root) override;

private:
    OutlookExpressStore m_store;
};

VFSPlugin *createWindowsMailPlugin();
VFSPlugin *createOutlookExpressPlugin();
