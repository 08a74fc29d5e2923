#pragma once
// Starting other programs: always by absolute path with an argument list, never by
// a bare name looked up in PATH and never through a shell.

#include <QString>
#include <QStringList>

namespace plat {

// Starts program detached. Refuses (false) a relative path or a file that is not an
// executable regular file. workingDir empty: the caller's working folder.
bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir = QString(),
                   qint64 *pid = nullptr);

// Absolute path of a program that lives beside the running one ("faultmail",
// "trovarexagent"); empty when there is no such executable file there.
QString siblingProgram(const QString &name);

} // namespace plat
