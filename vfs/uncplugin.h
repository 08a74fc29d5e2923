#pragma once
// The network plug-ins: "unc" reaches servers and their shares, "unca" opens one share
// (or a folder in it) by its UNC path, the form in which network locations stand in an
// index's location list.
//
// Linux reaches a share through the folder where it is mounted (platform/netshares.h):
// the servers of "unc" are those with a mounted share, a server's children are its
// mounted shares (and whatever the platform's share source lists), and a UNC path opens
// the mounted folder it lies in. Below the share everything is the "file" plug-in's
// folders and files.

#include "vfs/fileplugin.h"
#include "vfs/vfsplugin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class UncPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "unc"; }
    const char *displayName() const override { return "Network Neighborhood"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 128; }
    VFSProvider *createProvider() override;
};

class UncaPlugin : public UncPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "unca"; }
    const char *displayName() const override { return "Network share alias"; }
    VFSProvider *createProvider() override;
};

VFSPlugin *createUncPlugin();
VFSPlugin *createUncaPlugin();

class UncProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *id, VFSNode **root) override;
};

class UncaProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *id, VFSNode **root) override;
};

// The root of "unc": the servers of the network context, named in upper case.
class UncServersNode : public VFSNode
{
public:
    explicit UncServersNode(VFSProvider *provider) : VFSNode(provider, nullptr, nullptr, nullptr) {}

    qint64 size() override { return 0; }
    qint64 mtime() override { return 0; }
    quint32 crc() override { return 0; }
    const char *mimeType() override { return nullptr; }
    int compareState(qint64, qint64, quint32) override { return 2; }
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    bool isContainer() override { return true; }
    int readText(TextSink *) override { return VFS_UNSUPPORTED; }
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;

    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;

private:
    enum State { Ready = 1, Returned = 2, End = 3 };
    void buildServerList();
    static QByteArray shownName(const QString &server);

    QStringList m_servers; // as the network reported them
    int m_position = -1;
    QByteArray m_current;
    bool m_hasCurrent = false;
    int m_state = Ready;
};

// One server: its children are its shares, then the text item "Folder" with its name.
// A server is no folder on Linux, so the listing is its own; each share opens as the
// ordinary folder where it is mounted.
class UncShareNode : public FileDirNode
{
public:
    // server: the server's name as a UNC path names it ("SRV", "192.168.0.7").
    UncShareNode(VFSProvider *provider, VFSNode *parent, const char *name, const QString &server);

    const char *mimeType() override { return "network/share"; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int readText(TextSink *sink) override;
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;
    bool saveIteration() override;
    bool restoreIteration() override;
    bool restartIteration() override;

    // The shares of a server: those mounted here, then those the platform lists.
    static QStringList sharesOf(const QString &server);

private:
    enum State { TextLeft = 0, TextCurrent = 1, Ready = 2, ChildCurrent = 3, End = 4 };
    void loadShares();

    QString m_server;
    QStringList m_shares;
    bool m_loaded = false;
    int m_position = 0; // the next share to return
    QByteArray m_current;
    int m_state = Ready;
    int m_savedState = Ready;
    int m_savedPosition = 0;
    QByteArray m_savedCurrent;
};

// The root of "unca": lists nothing; selecting a UNC path opens that share or folder.
class UncaServersNode : public VFSNode
{
public:
    explicit UncaServersNode(VFSProvider *provider) : VFSNode(provider, nullptr, nullptr, nullptr) {}

    qint64 size() override { return 0; }
    qint64 mtime() override { return 0; }
    quint32 crc() override { return 0; }
    const char *mimeType() override { return nullptr; }
    int compareState(qint64, qint64, quint32) override { return 2; }
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    bool isContainer() override { return true; }
    int readText(TextSink *) override { return VFS_UNSUPPORTED; }
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;

    // A bare alias root names no share: its walk ends at once.
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;

private:
    QString m_selected;  // the UNC text as selected, with two backslashes in front
    QString m_basePath;  // normalised: "\\server\share\dir\"
    QString m_server;    // set when the path is a server root
    QString m_localPath; // the mounted folder otherwise
    bool m_hasEntry = false;
};
