#include "gui/results/resultactions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <memory>

namespace resultactions {

namespace {

QMutex g_lookupLock;

std::function<QString(const QString &)> &lookupOverride()
{
    static std::function<QString(const QString &)> lookup;
    return lookup;
}

QString askXdgMime(const QString &mimeType)
{
    // By absolute path and with an argument list: the type never reaches a shell.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return QString();
    QProcess p;
    p.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    const QString answer = QString::fromUtf8(p.readAllStandardOutput().left(4096)).trimmed();
    return answer.isEmpty() ? QStringLiteral("") : answer;
}

} // namespace

QString locationFilePath(const vfs::VFSLoc &location)
{
    if (location.isEmpty())
        return QString();
    const QByteArray root = location.at(0).scheme;
    if (root != "file" && root != "wa" && root != "unc" && root != "unca")
        return QString();
    // A content hop: the document lives inside a file and has no path of its own.
    for (int i = 1; i < location.count(); ++i) {
        if (!location.at(i).scheme.isEmpty())
            return QString();
    }
    // An absent medium, or a personal folder named without its path, gives a path that
    // is not absolute; nothing is ever taken relative to the working folder.
    const QString path = QFile::decodeName(location.toFilePath());
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    return path;
}

QString defaultProgram(const QString &mimeType)
{
    std::function<QString(const QString &)> lookup;
    {
        QMutexLocker lock(&g_lookupLock);
        lookup = lookupOverride();
    }
    if (lookup)
        return lookup(mimeType);
    return askXdgMime(mimeType);
}

void setDefaultProgramLookup(std::function<QString(const QString &)> lookup)
{
    QMutexLocker lock(&g_lookupLock);
    lookupOverride() = std::move(lookup);
}

int checkForOpening(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return FileNotFound;
    const QFileInfo info(path);
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    if (!info.isReadable() || (info.isDir() && !info.isExecutable()))
        return AccessDenied;
    const QString type = QMimeDatabase().mimeTypeForFile(info).name();
    const QString program = defaultProgram(type);
    if (!program.isNull() && program.isEmpty())
        return NoAssociation;
    return Opened;
}

namespace {

int openChecked(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())) ? Opened
                                                                                              : OpenFailed;
}

} // namespace

int shellExecute(const QString &path)
{
    const int code = checkForOpening(path);
    return code == Opened ? openChecked(path) : code;
}

void shellExecuteAsync(QObject *context, const QString &path, std::function<void(int)> done,
                       std::function<bool(const QString &)> wanted)
{
    // A dead network mount can hold a stat, and xdg-mime takes up to 5 s: one worker per
    // request, so a stuck one never holds the next.
    auto code = std::make_shared<int>(NotWanted);
    QThread *worker = QThread::create([code, path, wanted] {
        if (!wanted || wanted(path))
            *code = checkForOpening(path);
    });
    // The finished signal comes after the worker's last write.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, context, [code, path, done] {
        int result = *code;
        if (result == Opened)
            result = openChecked(path);
        if (done)
            done(result);
    });
    worker->start();
}

QString shellErrorMessage(int code)
{
    const char *text = QT_TRANSLATE_NOOP("QKXHomeMainWindowSkinnedPart", "Failed.");
    switch (code) {
    case FileNotFound:
    case PathNotFound:
        text = QT_TRANSLATE_NOOP("QKXHomeMainWindowSkinnedPart", "File not found.");
        break;
    case AccessDenied:
        text = QT_TRANSLATE_NOOP("QKXHomeMainWindowSkinnedPart", "Access denied.");
        break;
    case 27:
    case NoAssociation:
        text = QT_TRANSLATE_NOOP("QKXHomeMainWindowSkinnedPart",
                                 "There is no application associated with the given file name extension\n"
                                 "or the file name association is incomplete or invalid.");
        break;
    default:
        break;
    }
    return QCoreApplication::translate("QKXHomeMainWindowSkinnedPart", text);
}

} // namespace resultactions
