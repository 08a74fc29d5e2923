// A stand-in agent for the start routine's tests. It records its arguments and working
// folder in $TRX_AGENTKIT_OUT/args, holds the agent's exists-mutex at once and its
// started mutex after 2 s (writing "ready" just before), and ends when
// $TRX_AGENTKIT_OUT/stop appears (removing it), or after a minute at most.
#include "core/namedhandle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <clocale>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const QString out = QString::fromLocal8Bit(qgetenv("TRX_AGENTKIT_OUT"));
    if (out.isEmpty())
        return 2;
    NamedHandle exists;
    exists.createMutex(nullptr, false, "Local\\mutname_AgentExists");

    QByteArray record = QDir::currentPath().toUtf8() + '\n';
    for (int i = 1; i < argc; ++i)
        record += QByteArray(argv[i]) + '\n';
    QFile args(out + "/args");
    if (!args.open(QIODevice::WriteOnly))
        return 3;
    args.write(record);
    args.close();

    ::usleep(2000 * 1000);
    QFile ready(out + "/ready");
    if (ready.open(QIODevice::WriteOnly))
        ready.close();
    NamedHandle started;
    started.createMutex(nullptr, false, "Local\\mutname_AgentStarted");

    // The stop file is taken away when seen, so that a test can wait for the stand-in's
    // end before it removes the folder (a folder gone first would leave it for a minute).
    for (int i = 0; i < 3000; ++i) {
        if (QFile::remove(out + "/stop"))
            break;
        ::usleep(20 * 1000);
    }
    return 0;
}
