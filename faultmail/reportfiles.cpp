/*
 * Decides which folder holds the crash files, which names and files count as crash files, and
 * where the settings file lies. crashDir expands the configured folder and falls back to
 * defaultCrashDir, which tries the runtime folders in a fixed order; reportFilePath then joins
 * that folder with a name that passed the pattern. Failure is reported as an empty string
 * throughout, and an empty folder makes reportFilePath refuse every name.
 */
#include "faultmail/reportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace fm {

namespace {

// The size of the expansion buffer, terminating zero included.
constexpr int kExpandBuffer = 32767;

// lstat does not follow a link, so a link to a private folder fails. Any group or other permission
// bit fails too: 0700 passes, 0750 does not (0750 & 077 is 050).
bool isPrivateDir(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

bool expandEnvironment(const QString &text, QString *result)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // A percent sign without a partner is plain text, and so is the rest.
        if (close < 0) {
            out += text.midRef(i);
            break;
        }
        out += text.midRef(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
        else
            out += text.midRef(open, close - open + 1);
        // A closing percent sign is used up even when the variable is unset. With A unset and B
        // set, "%A%B%" therefore stays as it is: "%A%" is copied, then "B%" has no pair. Inserted
        // values are not expanded again.
        i = close + 1;
        if (out.size() >= kExpandBuffer)
            break;
    }
    // The longest accepted result has 32,765 characters; the loop above merely stops early once
    // the limit is passed.
    if (out.size() + 1 >= kExpandBuffer) {
        result->clear();
        return false;
    }
    *result = out;
    return true;
}

namespace {

QString tempBase()
{
    const QString t = qEnvironmentVariable("TMPDIR");
    return t.startsWith(QLatin1Char('/')) ? QDir::cleanPath(t) : QStringLiteral("/tmp");
}

// The runtime folder the programs made with mkdtemp when another user had made
// /tmp/trovarex-<uid> first; they note its name in the user's cache folder.
QString notedRuntimeDir()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        cache = home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
    }
    // The note is believed only if it lies in a folder no other user can write to.
    if (cache.isEmpty() || !isPrivateDir(cache + QStringLiteral("/trovarex")))
        return {};
    QFile note(cache + QStringLiteral("/trovarex/runtime-folder"));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    // The bytes are not trimmed, so the note must hold the bare path without a line end.
    const QString noted = QFile::decodeName(note.read(4096));
    return noted.startsWith(QLatin1Char('/')) && isPrivateDir(noted) ? noted : QString();
}

} // namespace

QString defaultCrashDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        const QString r = xdg + QStringLiteral("/trovarex");
        if (isPrivateDir(r))
            return r + QStringLiteral("/crash");
    }
    const QString noted = notedRuntimeDir();
    if (!noted.isEmpty())
        return noted + QStringLiteral("/crash");
    // A folder of that name that another user made holds nothing of ours.
    const QString usual = tempBase() + QStringLiteral("/trovarex-%1").arg(::getuid());
    struct stat st
    {
    };
    // A folder that does not exist yet is still a valid answer; one that exists but is not private
    // gives an empty result.
    if (::lstat(QFile::encodeName(usual).constData(), &st) != 0 || isPrivateDir(usual))
        return usual + QStringLiteral("/crash");
    return {};
}

QString crashDir(const QString &setting)
{
    QString dir;
    if (!expandEnvironment(setting, &dir) || dir.isEmpty())
        return defaultCrashDir();
    return dir;
}

bool isCrashFileName(const QString &name)
{
    // \A and \z tie the pattern to the whole name, where $ would let a final line break through.
    // No slash can match, so a name cannot lead out of the folder. The ending is case-sensitive:
    // ".DMP" fails.
    static const QRegularExpression re(QStringLiteral(
        "\\A(\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}"
        "|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\.(dmp|err)\\z"));
    return re.match(name).hasMatch();
}

bool isReportFile(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString reportFilePath(const QString &dir, const QString &name)
{
    // Without the test for an empty folder the joined path would start at the root.
    if (dir.isEmpty() || !isCrashFileName(name))
        return {};
    const QString path = dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
    return isReportFile(path) ? path : QString();
}

QString settingsPathFor(const QString &programPath)
{
    const QFileInfo info(programPath);
    QString dir = info.absolutePath();
    // A development build runs from a "release" or "debug" folder below the one with the file.
    const QString last = dir.section(QLatin1Char('/'), -1);
    if (last.compare(QLatin1String("release"), Qt::CaseInsensitive) == 0 ||
        last.compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0) {
        // The slash goes as well: "/opt/app/release" becomes "/opt/app", while "/release" becomes
        // empty and is set back to "/".
        dir.chop(last.size() + 1);
        if (dir.isEmpty())
            dir = QStringLiteral("/");
    }
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    name += QLatin1String(".ini");
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace fm
