/*
 * Starts programs by absolute path and finds those beside the running one, with both public
 * functions relying on the same file test.
 */
#include "platform/process.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace plat {

namespace {

bool isRunnable(const QString &program)
{
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return false;
    // QFileInfo follows symbolic links, so a link to an executable file passes.
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

} // namespace

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 *pid)
{
    if (!isRunnable(program))
        return false;
    // With an absolute path QProcess execs the file itself; it never uses a shell.
    return QProcess::startDetached(program, arguments, workingDir, pid);
}

QString siblingProgram(const QString &name)
{
    // Only a single path component is taken, so a name like "../x" cannot lead out of the
    // program's folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return {};
    const QString dir = programDir();
    if (dir.isEmpty())
        return {};
    const QString path = dir + QLatin1Char('/') + name;
    return isRunnable(path) ? path : QString();
}

} // namespace plat
