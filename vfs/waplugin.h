#pragma once
// The "wa" plug-in: the user's personal documents as one location that follows the
// profile. Its root lists the desktop and documents folders (the XDG user folders) as
// they are configured at the time of the walk; each is walked as an ordinary folder.

#include "vfs/fileplugin.h"
#include "vfs/vfsplugin.h"

#include <QByteArray>
#include <QStringList>

class WaPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "wa"; }
    const char *displayName() const override { return "Personal documents"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 128; }
    VFSProvider *createProvider() override;
};

VFSPlugin *createWaPlugin();

class WaProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *id, VFSNode **root) override;
};

// Items: the desktop folder, the documents folder (each when it exists), then the text
// item "Personal documents".
class WaPersonalNode : public VFSNode
{
public:
    explicit WaPersonalNode(VFSProvider *provider) : VFSNode(provider, nullptr, nullptr, nullptr) {}

    qint64 size() override { return 0; }
    qint64 mtime() override { return 0; }
    quint32 crc() override { return 0; }
    const char *mimeType() override { return "winalias/personal documents"; }
    int compareState(qint64, qint64, quint32) override { return 2; }
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    bool isContainer() override { return true; }
    int openStream(SBStream_ **stream, qint64 *size) override { return VFSNode::openStream(stream, size); }
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;

    int nextItem(const char **name) override;
    // A full path is opened as it stands (a stored location keeps working after the
    // user's folders moved); a bare name is looked up among the user's folders by their
    // last component. Nothing is opened relative to the working folder.
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int readText(TextSink *sink) override;
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;

    // The user's desktop and documents folders that exist now, "/" separated.
    static QStringList personalFolders();

private:
    void buildFolderList();

    QStringList m_folders;
    int m_position = -1;
    QByteArray m_current;
    bool m_returned = false; // a folder was returned and not opened
    bool m_textGiven = false;
};

// One personal folder: its entries whose path ends with "$" are never returned.
class WaFolderNode : public FileDirNode
{
public:
    using FileDirNode::FileDirNode;
    const char *mimeType() override { return "winalias/folder"; }
    bool acceptEntry(const QString &path) override;
};
