#pragma once
// The "file" location plug-in: the machine's volumes, folders and files as nodes.
//
// Mount points stand where drive letters would be. The "drives" are the root file
// system (named by the empty text, so "/home/u" is the elements "", "home", "u"),
// mounted network shares (named by their mount root) and removable or CD-ROM media that
// the removable-drive registry knows (named by their volume serial, shown by their mount
// root, so a medium is found again wherever it is mounted). Other fixed volumes are
// reached as folders of the root file system.

#include "vfs/fileagent.h"
#include "vfs/fsdiriterator.h"
#include "vfs/vfsplugin.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <memory>

namespace filefs {

enum DriveType { NoDrive = 0, Removable, Fixed, Remote, CdRom };

// The type of the drive named name ("" for the root file system, else a mount root).
DriveType driveType(const QString &name);
// The drives present now, in mount order with the root file system first.
QList<QString> driveNames();
// The drive name of a mount root: "" for "/", the root itself otherwise.
QString driveNameOfRoot(const QString &root);
// The folder a drive name stands for: "/" for "", the mount root otherwise, with "/".
QString drivePath(const QString &name);
// The element of a drive in "file" locations; isNull() when the drive is not there or
// a removable medium is not registered.
struct DriveElement
{
    vfs::VFSLocElement element;
    const char *type = nullptr; // "media/hdd", "media/networkdrive", "media/removable-disk"
    bool isNull() const { return type == nullptr; }
};
DriveElement driveElement(const QString &name);

extern const char *const kFolderMime;          // "inode/directory"
extern const char *const kRemovableFolderMime; // "inode/removable-directory"

} // namespace filefs

class FilePlugin : public VFSPlugin
{
    Q_OBJECT
public:
    FilePlugin();
    ~FilePlugin() override;

    const char *identifier() const override { return "file"; }
    const char *displayName() const override { return "Local File System"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 128; }
    VFSProvider *createProvider() override;

    FileAgent *agent() const { return m_agent.get(); }

private:
    std::unique_ptr<FileAgent> m_agent;
};

VFSPlugin *createFilePlugin();

class FileProvider : public VFSProvider
{
public:
    explicit FileProvider(VFSPlugin *plugin) : VFSProvider(plugin) {}
    // The root for a null or empty id or exactly "localhost"; 1 for any other host.
    int openRoot(const char *id, VFSNode **root) override;
};

class FileRootNode : public VFSNode
{
public:
    explicit FileRootNode(VFSProvider *provider) : VFSNode(provider, nullptr, nullptr, nullptr) {}

    qint64 size() override { return 0; }
    qint64 mtime() override { return 0; }
    quint32 crc() override { return 0; }
    const char *mimeType() override { return nullptr; }
    int compareState(qint64, qint64, quint32) override { return 2; }
    bool isContainer() override { return true; }
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;

    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;

    void refreshDrives();

private:
    enum State { Ready = 1, Returned = 2, End = 3 };
    struct RemovableDrive
    {
        QString name;
        quint32 serial;
    };
    QList<QString> m_drives;
    QList<RemovableDrive> m_removable;
    int m_position = -1;
    QByteArray m_current;
    bool m_hasCurrent = false;
    int m_state = Ready;
};

class FileDirNode : public VFSNode
{
public:
    // native: the folder's path as its own bytes; empty takes it from info.
    FileDirNode(VFSProvider *provider, VFSNode *parent, const char *name, const QFileInfo &info,
                const QByteArray &native = QByteArray());
    ~FileDirNode() override;

    qint64 size() override { return 0; }
    qint64 mtime() override;
    quint32 crc() override { return 0; }
    const char *mimeType() override { return filefs::kFolderMime; }
    // A folder always reports itself changed: its entries are compared one by one.
    int compareState(qint64, qint64, quint32) override { return 1; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;
    bool isContainer() override { return true; }
    int openChild(VFSNode **child) override;
    int openStream(SBStream_ **stream, qint64 *size) override;
    int readText(TextSink *sink) override;
    bool saveIteration() override;
    bool restoreIteration() override;
    bool restartIteration() override;

    // Opens a fresh listing: 0, or 3 when the folder cannot be read.
    virtual int openListing();
    // Whether the current entry (full path) may be returned.
    virtual bool acceptEntry(const QString &path);

    const QFileInfo &info() const { return m_info; }
    // The path as its own bytes: names on Linux may be any bytes, which no QString keeps.
    const QByteArray &nativePath() const { return m_native; }

protected:
    virtual FileDirNode *makeFolderNode(const char *name, const QFileInfo &info, const QByteArray &native);
    static bool abortListing(void *node);

private:
    enum State { TextLeft = 0, TextCurrent = 1, Ready = 2, ChildCurrent = 3, End = 4 };
    bool readable() const;
    void listAll();

    QFileInfo m_info;
    QByteArray m_native;
    std::unique_ptr<FsDirIterator> m_lister;
    qint64 m_mtime = 0;
    bool m_listingOpened = false;
    // The listing holds only the entry the last selectItem() looked up; the next step
    // through the folder reads the whole listing up to there first.
    bool m_onlyListing = false;
    QByteArray m_onlyMatch; // the entry it found
    QString m_currentPath; // for the masks
    QByteArray m_currentNative;
    QByteArray m_current;
    int m_state = Ready;
    int m_savedState = Ready;
    QByteArray m_savedName;
    QString m_savedPath;
    QByteArray m_savedNative;
};

// The root folder of a removable or CD-ROM medium.
class FileDirNodeRemove : public FileDirNode
{
public:
    using FileDirNode::FileDirNode;
    const char *mimeType() override { return filefs::kRemovableFolderMime; }
};

class FileFileNode : public VFSNode
{
public:
    FileFileNode(VFSProvider *provider, VFSNode *parent, const char *name, const QFileInfo &info,
                 const QByteArray &native = QByteArray());

    qint64 size() override;
    qint64 mtime() override;
    quint32 crc() override { return 0; }
    // The file's own type by its name; "application/octet-stream" when unknown.
    const char *mimeType() override;
    int compareState(qint64 size, qint64 mtime, quint32 crc) override;
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int rewindItems() override { return VFS_NOTHING_TO_EXTRACT; }
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;
    int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts) override;
    bool isContainer() override { return false; }
    int openChild(VFSNode **child) override;
    int openStream(SBStream_ **stream, qint64 *size) override;
    int readText(TextSink *sink) override;

private:
    enum State { Opened = 0, TextCurrent = 1, BeforeStream = 2, StreamCurrent = 3, End = 4 };
    bool statFile();
    QFileInfo m_info;
    QByteArray m_native;
    bool m_statDone = false;
    qint64 m_size = -1;
    qint64 m_mtime = -1;
    QByteArray m_mime;
    int m_state = BeforeStream;
};
