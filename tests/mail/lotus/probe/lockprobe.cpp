// Builds one Lotus Notes session whose initialisation takes a while and writes when it
// started and ended into the file named by its argument; the tests run two at once.

#include "mail/lotus/lotussession.h"

#include "../fakes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    lotus::nx::setSessionFactory([out] {
        auto *s = new lotus::test::FakeSession;
        s->onInitialise = [out] {
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
                return;
            f.write("start " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\n");
            f.flush();
            QThread::msleep(400);
            f.write("end " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\n");
        };
        return lotus::nx::NRef<lotus::nx::Session>(s);
    });
    lotus::LotusSession session;
    return session.isNull() ? 1 : 0;
}
