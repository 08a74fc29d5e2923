#pragma once
// Lists one folder, one entry ahead, with the filters the file-system plug-ins need:
// include and exclude wildcard masks on file names, folders only, hidden folders passed
// over, caps on the entries delivered and on the reads made, and a cancel test polled
// after every read. A server root ("//server/") lists the server's disk shares as folders.
//
// Folder links are never delivered, so a walk never follows them (no loops, no escape
// from the tree); links to files are delivered as files. FIFOs, sockets, devices and
// dangling links are passed over: opening them could block or means nothing; so are
// folders where a kernel interface is mounted (/proc, /sys).

#include "core/filefiltermask.h"
#include "platform/dirlist.h"

#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>

class FsDirIterator
{
public:
    using CancelCallback = bool (*)(void *userData);
    // Skip-set member: pass over hidden folders.
    static constexpr int SkipHiddenFolders = 0;

    // A negative limit means no limit. Reads the first entry at once, so isValid()
    // answers right after construction.
    FsDirIterator(const QString &basePath, bool foldersOnly, const QStringList &include,
                  const QStringList &exclude, const QSet<int> &skip = QSet<int>(), void *userData = nullptr,
                  CancelCallback cancel = nullptr, int acceptLimit = -1, int scanLimit = -1);
    // The same for a folder given by its path's own bytes (names on Linux may be any
    // bytes, which no QString keeps).
    struct NativeTag
    {
    };
    static constexpr NativeTag Native{};
    FsDirIterator(NativeTag, const QByteArray &nativeBase, bool foldersOnly, const QStringList &include,
                  const QStringList &exclude, const QSet<int> &skip = QSet<int>(), void *userData = nullptr,
                  CancelCallback cancel = nullptr, int acceptLimit = -1, int scanLimit = -1);
    // A listing of the one entry onlyName of the folder, when the whole listing would give
    // it (same masks, same skipped kinds); looked up without reading the folder.
    struct OnlyTag
    {
    };
    static constexpr OnlyTag Only{};
    FsDirIterator(OnlyTag, const QByteArray &nativeBase, const QByteArray &onlyName, bool foldersOnly,
                  const QStringList &include, const QStringList &exclude, const QSet<int> &skip = QSet<int>(),
                  void *userData = nullptr, CancelCallback cancel = nullptr);
    ~FsDirIterator();
    FsDirIterator(const FsDirIterator &) = delete;
    FsDirIterator &operator=(const FsDirIterator &) = delete;

    // True while an entry is waiting to be taken by next().
    bool isValid() const;
    // Makes the waiting entry current and reads the one after it; false when none waits.
    bool next();

    // Empty while there is no current entry.
    QString currentName() const;
    QString currentPath() const;
    // The current name and path as their own bytes: the form that opens them.
    QByteArray currentNativeName() const;
    QByteArray currentNativePath() const;
    unsigned currentAttributes() const;
    bool isCurrentFolder() const;

    // Ends with "/" unless empty (the working folder).
    const QString &basePath() const { return m_base; }

    // Whether a file name passes the include and exclude masks.
    bool acceptsFile(const QString &name) const;

    // Longest share name taken from a server; longer ones are dropped.
    static constexpr int MaxShareName = 259;

private:
    void init(const QStringList &include, const QStringList &exclude);
    bool advance();
    bool lookupOnly();
    bool readEntry();
    bool passOver(const plat::DirEntry &entry) const;
    bool takeAccepted();
    bool shareFallback();
    void setShareEntry(const QString &name);

    QString m_base;
    QByteArray m_nativeBase;
    bool m_foldersOnly;
    FileFilterMask m_patterns;
    bool m_skipHidden;
    void *m_userData;
    CancelCallback m_cancel;
    int m_acceptLimit, m_acceptCount = 0;
    int m_scanLimit, m_scanCount = 0;

    plat::DirReader m_reader;
    plat::DirEntry m_prefetched;
    plat::DirEntry m_current;
    bool m_firstRead = true;
    bool m_hasCurrent = false;
    bool m_valid = false;
    bool m_shareMode = false;
    QStringList m_shares;
    bool m_onlyMode = false;
    QByteArray m_onlyName;
    int m_shareIndex = -1;
    mutable QRecursiveMutex m_mutex;
};
