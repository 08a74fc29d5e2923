/*
 * Writes mail attachments as files into one temporary folder of the process and removes them
 * again. writeAttachmentFile gets the folder, cleans the name, tries numbered variants until one
 * is free and records the path it wrote. That record, shared under one mutex, decides what
 * removeAttachmentFile may delete and what is cleared away when the program exits normally.
 */
#include "mail/attachmentfile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailtemp {

namespace {

// Longest file name we make, in bytes; file systems allow 255.
constexpr int MaxNameBytes = 200;
// The last variant tried ends in " (9999)", 7 bytes more, so a 200-byte name grows to 207 and
// still fits.
constexpr int MaxTries = 10000;

struct State
{
    QMutex mutex;
    QByteArray folder;
    std::set<QByteArray> files;

    ~State()
    {
        // Files go first because rmdir removes only an empty folder; one that holds anything
        // unrecorded stays.
        for (const QByteArray &f : files)
            ::unlink(f.constData());
        if (!folder.isEmpty())
            ::rmdir(folder.constData());
    }
};

State &state()
{
    static State s;
    return s;
}

bool isOurFolder(const QByteArray &path)
{
    struct stat st;
    // lstat does not follow a link, so a link to a folder fails the test. The mode must give group
    // and others nothing: 0700 passes, 0750 does not.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Caller holds the mutex. Makes the folder again when something removed it.
QByteArray folderLocked(State &s)
{
    if (!s.folder.isEmpty() && isOurFolder(s.folder))
        return s.folder;
    // mkdtemp replaces the six X in this buffer with the name it chose and creates the folder with
    // mode 0700.
    QByteArray templ = QFile::encodeName(QDir::tempPath()) + "/trovarex-att-XXXXXX";
    if (!::mkdtemp(templ.data()))
        return {};
    s.folder = templ;
    return s.folder;
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *p = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        // One write may take only part: if 4 of 10 bytes go out, the loop continues with the 6
        // left.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

QString candidate(const QString &name, int n)
{
    if (n == 0)
        return name;
    // The number goes before the last extension: "report.pdf" with 2 becomes "report (2).pdf". A
    // leading dot starts no extension, so ".profile" with 1 becomes ".profile (1)".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExt = dot > 0;
    const QString base = hasExt ? name.left(dot) : name;
    const QString ext = hasExt ? name.mid(dot) : QString();
    return base + QStringLiteral(" (%1)").arg(n) + ext;
}

} // namespace

QString safeFileName(const QString &attachmentName)
{
    QString name = attachmentName;
    // The later of the two separators counts, whatever the sender's system: "C:\docs\a.txt" gives
    // "a.txt". A name ending in a separator leaves nothing and becomes "attachment" below.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 32 && c.unicode() != 127)
            clean += c;
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        clean = QStringLiteral("attachment");
    // Too long: shorten the base and keep a short extension.
    if (QFile::encodeName(clean).size() > MaxNameBytes) {
        const int dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        QString base = clean.left(clean.size() - ext.size());
        // The limit is in encoded bytes, while chop removes UTF-16 units, so the size is measured
        // anew each time. 300 ASCII letters plus ".pdf" end as 196 letters plus ".pdf".
        while (!base.isEmpty() && QFile::encodeName(base + ext).size() > MaxNameBytes)
            base.chop(1);
        clean = base + ext;
    }
    return clean;
}

QString attachmentFolder()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return QFile::decodeName(folderLocked(s));
}

QString writeAttachmentFile(const QString &attachmentName, const QByteArray &content)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    const QByteArray folder = folderLocked(s);
    if (folder.isEmpty())
        return {};
    const QString name = safeFileName(attachmentName);
    for (int n = 0; n < MaxTries; ++n) {
        const QByteArray path = folder + '/' + QFile::encodeName(candidate(name, n));
        // O_EXCL makes the test for a free name and the creation one step, so an existing file is
        // not overwritten. EEXIST leads to the next number; other errors give up.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool ok = writeAll(fd, content);
        // close comes first in the condition so that the descriptor is released even after a
        // failed write. Its own result counts too, as a write error may surface only there.
        if (::close(fd) != 0 || !ok) {
            ::unlink(path.constData());
            return {};
        }
        s.files.insert(path);
        return QFile::decodeName(path);
    }
    return {};
}

bool removeAttachmentFile(const QString &path)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // The path must match the one writeAttachmentFile returned; others are refused and left
    // untouched. True means the record was dropped, even if the file was already gone.
    const auto it = s.files.find(QFile::encodeName(path));
    if (it == s.files.end())
        return false;
    ::unlink(it->constData());
    s.files.erase(it);
    return true;
}

} // namespace mailtemp
