#pragma once
// The location plug-in that makes the local mail of Thunderbird walkable. It is loaded when
// Thunderbird's "profiles.ini" is there; each provider reads the store once and opens its
// root folder as the root node of "Thunderbird" locations.

#include "mail/thunderbird/thunderbirdstore.h"
#include "vfs/vfsplugin.h"

#include <memory>

class ThunderbirdPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "Thunderbird"; }
    const char *displayName() const override { return "thunderbird"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 200; }
    bool init() override;
    // Null when there is no "profiles.ini".
    VFSProvider *createProvider() override;
};

class ThunderbirdProvider : public VFSProvider
{
public:
    explicit ThunderbirdProvider(VFSPlugin *plugin);
    ~ThunderbirdProvider() override;
    // Every root node shares the one root folder that the provider keeps.
    int openRoot(const char *name, VFSNode **root) override;

    ThunderbirdStore &store() { return m_store; }

private:
    MailFolderInterface *m_rootFolder = nullptr;
    ThunderbirdStore m_store;
};

VFSPlugin *createThunderbirdPlugin();
