/*
 * Walks one folder and yields the entries that pass its type, hidden-folder and mask rules, or
 * looks up a single name under the same rules. Construction fetches the first entry ahead; next()
 * makes the fetched entry current and has advance() fetch another, so m_valid tells whether one is
 * waiting. A base that is a bare server root is listed from the server's shares instead of the
 * folder reader. next() and the accessors of the current entry take m_mutex, while advance() and
 * its helpers rely on the caller holding it.
 */
#include "vfs/fsdiriterator.h"

#include <QFile>
#include <QMutexLocker>

namespace {

// A server root: "//name/" (or the Windows form "\\name\") and nothing below it.
bool serverRoot(const QString &base, QString *server)
{
    if (!base.startsWith(QLatin1String("//")))
        return false;
    // Empty parts are dropped: "//nas/" gives one part and matches, "//nas/docs/" gives two and
    // "//" none, so neither of those is a server root.
    const QStringList parts = base.split('/', Qt::SkipEmptyParts);
    if (parts.size() != 1)
        return false;
    *server = QLatin1String("//") + parts.first();
    return true;
}

// Names come from a remote server: keep only ones that fit and name one folder.
bool usableShareName(const QString &name)
{
    return !name.isEmpty() && name.size() <= FsDirIterator::MaxShareName && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains('/') && !name.contains(QChar(0));
}

// A server's list is held whole; a hostile one must not grow it without bound.
constexpr int MaxShares = 65536;

} // namespace

FsDirIterator::FsDirIterator(const QString &basePath, bool foldersOnly, const QStringList &include,
                             const QStringList &exclude, const QSet<int> &skip, void *userData,
                             CancelCallback cancel, int acceptLimit, int scanLimit)
    : m_base(basePath), m_foldersOnly(foldersOnly), m_patterns(FileFilterMask::Custom),
      m_skipHidden(skip.contains(SkipHiddenFolders)), m_userData(userData), m_cancel(cancel),
      m_acceptLimit(acceptLimit), m_scanLimit(scanLimit)
{
    // Other paths keep their backslashes, which are legal characters in a Linux name.
    if (m_base.startsWith(QLatin1String("\\\\")))
        m_base.replace('\\', '/');
    if (!m_base.isEmpty() && !m_base.endsWith('/'))
        m_base += '/';
    m_nativeBase = QFile::encodeName(m_base);
    init(include, exclude);
}

FsDirIterator::FsDirIterator(NativeTag, const QByteArray &nativeBase, bool foldersOnly,
                             const QStringList &include, const QStringList &exclude, const QSet<int> &skip,
                             void *userData, CancelCallback cancel, int acceptLimit, int scanLimit)
    : m_base(QFile::decodeName(nativeBase)), m_nativeBase(nativeBase), m_foldersOnly(foldersOnly),
      m_patterns(FileFilterMask::Custom), m_skipHidden(skip.contains(SkipHiddenFolders)),
      m_userData(userData), m_cancel(cancel), m_acceptLimit(acceptLimit), m_scanLimit(scanLimit)
{
    // Both forms get the slash together, so a full path is base plus name: "/home/" and "a" give
    // "/home/a". An empty base stays empty.
    if (!m_nativeBase.isEmpty() && !m_nativeBase.endsWith('/')) {
        m_nativeBase += '/';
        m_base += '/';
    }
    init(include, exclude);
}

FsDirIterator::FsDirIterator(OnlyTag, const QByteArray &nativeBase, const QByteArray &onlyName, bool foldersOnly,
                             const QStringList &include, const QStringList &exclude, const QSet<int> &skip,
                             void *userData, CancelCallback cancel)
    : FsDirIterator(Native, nativeBase, foldersOnly, include, exclude, skip, userData, cancel, -1, 0)
{
    // The delegated constructor read nothing (scan limit 0); now look the one name up.
    m_scanLimit = -1;
    // Under limit 0 the first advance() counted to 1 and gave up before opening the folder. Count
    // and limit are reset because lookupOnly() may call advance() for a server's shares.
    m_scanCount = 0;
    m_onlyName = onlyName;
    QMutexLocker lock(&m_mutex);
    m_valid = lookupOnly();
    // Set last, since advance() yields nothing in this mode and the look-up may need it.
    m_onlyMode = true;
}

void FsDirIterator::init(const QStringList &include, const QStringList &exclude)
{
    // No include masks means every file, as "*" does.
    m_patterns.setIncludeMasks(include.isEmpty() ? QStringList{QStringLiteral("*")} : include);
    m_patterns.setExcludeMasks(exclude);
    QMutexLocker lock(&m_mutex);
    m_valid = advance();
}

bool FsDirIterator::lookupOnly()
{
    QString server;
    if (serverRoot(m_base, &server)) {
        // A server's share list: read it and keep the one share.
        while (advance()) {
            if (m_prefetched.nativeName == m_onlyName)
                return true;
        }
        return false;
    }
    if (!m_reader.lookupNative(m_nativeBase, m_onlyName, &m_prefetched))
        return false;
    if (m_cancel && m_cancel(m_userData))
        return false;
    // The rules of a full listing apply, so a masked-out file is not found even by its exact name.
    return !passOver(m_prefetched) && takeAccepted();
}

FsDirIterator::~FsDirIterator() = default;

bool FsDirIterator::isValid() const
{
    QMutexLocker lock(&m_mutex);
    return m_valid;
}

bool FsDirIterator::next()
{
    QMutexLocker lock(&m_mutex);
    if (!m_valid)
        return false;
    // Copied before advance() overwrites m_prefetched. When next() returns false, m_current is
    // left as it was and the accessors still answer for the last entry.
    m_current = m_prefetched;
    m_hasCurrent = true;
    m_valid = advance();
    return true;
}

QString FsDirIterator::currentName() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasCurrent ? m_current.name : QString();
}

QString FsDirIterator::currentPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasCurrent ? m_base + m_current.name : QString();
}

QByteArray FsDirIterator::currentNativeName() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasCurrent ? m_current.nativeName : QByteArray();
}

QByteArray FsDirIterator::currentNativePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasCurrent ? m_nativeBase + m_current.nativeName : QByteArray();
}

unsigned FsDirIterator::currentAttributes() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasCurrent ? m_current.attributes : 0;
}

bool FsDirIterator::isCurrentFolder() const
{
    return (currentAttributes() & plat::AttrDirectory) != 0;
}

bool FsDirIterator::acceptsFile(const QString &name) const
{
    return m_patterns.matches(name);
}

bool FsDirIterator::passOver(const plat::DirEntry &e) const
{
    if (e.is(plat::AttrDevice))
        return true;
    if (e.is(plat::AttrDirectory)) {
        if (e.name == QLatin1String(".") || e.name == QLatin1String(".."))
            return true;
        // A folder link is never followed: it may loop or lead out of the tree. Kernel
        // interfaces mounted below (/proc, /sys) hold no documents and may block readers.
        if (e.is(plat::AttrReparse) || e.is(plat::AttrSystem))
            return true;
        // Hidden files are not affected; the option concerns folders.
        return m_skipHidden && e.is(plat::AttrHidden);
    }
    return m_foldersOnly || !acceptsFile(e.name);
}

bool FsDirIterator::takeAccepted()
{
    if (m_acceptLimit < 0)
        return true;
    // With limit 2 the first two entries count to 1 and 2 and pass; the third counts to 3, and the
    // false result ends the walk. Limit 0 yields nothing.
    return ++m_acceptCount <= m_acceptLimit;
}

void FsDirIterator::setShareEntry(const QString &name)
{
    m_prefetched.name = name;
    m_prefetched.nativeName = QFile::encodeName(name);
    m_prefetched.attributes = plat::AttrDirectory;
}

bool FsDirIterator::advance()
{
    if (m_onlyMode)
        return false; // the one entry was all
    for (;;) {
        // Entries that are passed over count too, so this limit bounds the work, while the accept
        // limit bounds the result.
        if (m_scanLimit >= 0 && ++m_scanCount > m_scanLimit)
            return false;
        if (m_shareMode) {
            // shareFallback() has already given out index 0, so the index moves before it is used.
            if (++m_shareIndex >= m_shares.size())
                return false;
            setShareEntry(m_shares.at(m_shareIndex));
            return takeAccepted();
        }
        if (m_firstRead) {
            m_firstRead = false;
            QString server;
            // A server root skips the reader altogether. For another path a failed open also goes
            // to shareFallback(), which returns false, so an unreadable folder looks like an empty
            // one.
            if (serverRoot(m_base, &server) || !m_reader.openNative(m_nativeBase))
                return shareFallback();
        }
        if (!m_reader.next(&m_prefetched))
            return false;
        // Runs with m_mutex held. The entry just read is dropped and m_valid becomes false, so the
        // walk does not resume.
        if (m_cancel && m_cancel(m_userData))
            return false;
        if (!passOver(m_prefetched))
            return takeAccepted();
    }
}

bool FsDirIterator::shareFallback()
{
    QString server;
    if (!serverRoot(m_base, &server))
        return false;
    QStringList names;
    if (!plat::listServerShares(server, &names))
        return false;
    m_shareMode = true;
    for (const QString &n : names) {
        // Counts the names kept, so rejected ones do not use up the cap.
        if (m_shares.size() >= MaxShares)
            break;
        if (usableShareName(n))
            m_shares.append(n);
    }
    if (m_shares.isEmpty())
        return false;
    m_shareIndex = 0;
    setShareEntry(m_shares.first());
    return takeAccepted();
}
