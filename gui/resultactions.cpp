/*
 * Opens a document with the desktop's default program and turns failures into messages for the
 * user. locationFilePath reduces a location to an absolute local path, or to a null string when it
 * has none; shellExecute checks a path step by step and returns a code, which shellErrorMessage
 * translates. The default program comes from xdg-mime unless setDefaultProgramLookup has installed
 * a replacement.
 */
#include "gui/resultactions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace resultactions {

namespace {

// The one shared override, built on first use. Nothing here locks it, so install it before other
// threads ask.
std::function<QString(const QString &)> &lookupOverride()
{
    static std::function<QString(const QString &)> lookup;
    return lookup;
}

// Null means the question could not be answered; an empty but non-null string means xdg-mime ran
// normally and named no program. shellExecute reports NoAssociation only in the second case.
QString askXdgMime(const QString &mimeType)
{
    // By absolute path and with an argument list: the type never reaches a shell.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return QString();
    QProcess p;
    p.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Blocks the caller for up to five seconds, plus one more for a killed process to end.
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
    if (lookupOverride())
        return lookupOverride()(mimeType);
    return askXdgMime(mimeType);
}

void setDefaultProgramLookup(std::function<QString(const QString &)> lookup)
{
    lookupOverride() = std::move(lookup);
}

int shellExecute(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return FileNotFound;
    const QFileInfo info(path);
    // Tells a missing file from a missing folder: with /a present but /a/b absent, /a/x.txt gives
    // FileNotFound and /a/b/c.txt PathNotFound.
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    // A folder needs execute permission as well, or it cannot be entered.
    if (!info.isReadable() || (info.isDir() && !info.isExecutable()))
        return AccessDenied;
    const QString type = QMimeDatabase().mimeTypeForFile(info).name();
    const QString program = defaultProgram(type);
    if (!program.isNull() && program.isEmpty())
        return NoAssociation;
    // fromLocalFile escapes characters such as # and %, which would otherwise be read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? Opened : OpenFailed;
}

QString shellErrorMessage(int code)
{
    // The macro only marks the text for the translation tools; translate at the end looks it up,
    // so both must name the same context.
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
