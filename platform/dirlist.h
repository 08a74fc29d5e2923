#pragma once
// Folder listing on Linux with the entry attributes the file-system plug-ins test, and
// the share list of a network server. Attribute bits keep the Windows values, so the
// callers' tests read the same on every platform.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <sys/types.h>

namespace plat {

enum FileAttribute : unsigned {
    AttrHidden = 0x2,     // the name starts with "."
    AttrSystem = 0x4,     // a folder where a kernel interface is mounted (/proc, /sys, ...)
    AttrDirectory = 0x10, // a folder (for a link: its target is a folder)
    AttrDevice = 0x40,    // not a regular file or folder: FIFO, socket, device, broken link
    AttrReparse = 0x400,  // a symbolic link
};

struct DirEntry
{
    QString name;          // for people and masks: bytes that are no UTF-8 show as U+FFFD
    QByteArray nativeName; // the name's own bytes, the only form that opens the entry
    unsigned attributes = 0;
    bool is(unsigned attr) const { return (attributes & attr) != 0; }
};

// Reads one folder entry by entry, "." and ".." included, in the order the file system
// keeps them. Links are reported with their target's kind and never opened as folders.
class DirReader
{
public:
    DirReader() = default;
    ~DirReader();
    DirReader(const DirReader &) = delete;
    DirReader &operator=(const DirReader &) = delete;

    // Opens path ("" is the working folder); false when it is no readable folder.
    bool open(const QString &path);
    // The same for a path given by its own bytes.
    bool openNative(const QByteArray &path);
    // The next entry; false at the end of the folder or on a read error.
    bool next(DirEntry *entry);
    // The entry name of folder path (both their own bytes) as next() would report it,
    // without reading the folder; false when the folder cannot be opened or has no such
    // entry. Leaves the reader closed.
    bool lookupNative(const QByteArray &path, const QByteArray &name, DirEntry *entry);
    void close();
    bool isOpen() const { return m_dir != nullptr; }

private:
    DIR *m_dir = nullptr;
    dev_t m_device = 0;
};

// Shares of a network server, as the platform can enumerate them.
class ShareSource
{
public:
    virtual ~ShareSource() = default;
    // The disk shares of server (given as "//name"); false when they cannot be listed.
    virtual bool diskShares(const QString &server, QStringList *shares) = 0;
};

// The system lists no server's shares (Linux has no server browsing): mounted shares are
// walked as folders.
class SystemShareSource : public ShareSource
{
public:
    bool diskShares(const QString &server, QStringList *shares) override;
};

// The disk shares of server from the current source (the system's unless a test set one).
bool listServerShares(const QString &server, QStringList *shares);
// Replaces the source used by listServerShares(); null restores the system one. The
// caller keeps ownership. Meant for tests, before other threads ask.
void setShareSource(ShareSource *source);

} // namespace plat
