// The agent's side of the pipes as a real second process, for the messaging tests.
//   ipcpeer agent   serves the agent channel, holds the agent's started mutex and prints
//                   one line per signal it receives ("ready" once it serves). On its
//                   standard input it takes:
//                     state N   the answer to get-state: N as a state, "none" for an
//                               empty payload, "big" for a 200,000-byte payload;
//                               answered with "state set"
//                     zorvel    sends every message the agent sends to the search
//                               program, then prints "sent"
//                   and it ends with its standard input.
#include "core/indexreport.h"
#include "core/namedhandle.h"
#include "ipc/endpoints.h"
#include "platform/pipe.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// Keeps lines whole: signal handlers may print from another thread while the main thread answers a
// command.
std::mutex g_out;
// >= 0: a state; -1: empty payload; -2: a large payload.
std::atomic<int> g_state{-1};

void say(const QByteArray &line)
{
    std::lock_guard<std::mutex> lock(g_out);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is normally buffered in blocks, so without the flush a test waiting for a
    // line might not get it until much later.
    std::fflush(stdout);
}

QByteArray ids(const cmnt::IndexIdList &list)
{
    if (list.isEmpty())
        return "-";
    QStringList texts;
    for (const cmnt::IndexId &id : list)
        texts << id.toString();
    return texts.join(QLatin1Char(',')).toLatin1();
}

void wire(snd::ReceiverAgent *r)
{
    using R = snd::ReceiverAgent;
    // Each handler must run inside the emit. The main thread blocks in fgets() and runs no event
    // loop, so queued calls would not arrive, and getState needs its payload filled in before the
    // emit returns.
    const auto d = Qt::DirectConnection;
    QObject::connect(
        r, &R::startIndexing, r, [](cmnt::IndexIdList l) { say("startIndexing " + ids(l)); }, d);
    QObject::connect(
        r, &R::stopIndexing, r, [](cmnt::IndexIdList l) { say("stopIndexing " + ids(l)); }, d);
    QObject::connect(
        r, &R::stopAllIndexing, r, [] { say("stopAllIndexing"); }, d);
    QObject::connect(
        r, &R::stopBackgroundIndexing, r, [] { say("stopBackgroundIndexing"); }, d);
    QObject::connect(
        r, &R::releaseIndex, r, [](cmnt::IndexIdList l) { say("releaseIndex " + ids(l)); }, d);
    QObject::connect(
        r, &R::changeIndex, r, [](cmnt::IndexIdList l) { say("changeIndex " + ids(l)); }, d);
    QObject::connect(
        r, &R::changeLanguage, r, [] { say("changeLanguage"); }, d);
    QObject::connect(
        r, &R::changePriority, r, [](bool b) { say("changePriority " + QByteArray::number(b)); }, d);
    QObject::connect(
        r, &R::applClosed, r, [] { say("applClosed"); }, d);
    QObject::connect(
        r, &R::finishApp, r, [] { say("finishApp"); }, d);
    QObject::connect(
        r, &R::indexCleared, r, [](cmnt::IndexIdList l) { say("indexCleared " + ids(l)); }, d);
    QObject::connect(
        r, &R::requestState, r, [](cmnt::IndexIdList l) { say("requestState " + ids(l)); }, d);
    QObject::connect(
        r, &R::heavyFilesChanged, r,
        [](cmnt::IndexId id, QByteArray b) {
            say("heavyFilesChanged " + id.toString().toLatin1() + " " + b.toHex());
        },
        d);
    QObject::connect(
        r, &R::getState, r,
        [](snd::ProcReturnMessageCPtr returned) {
            // Read once, so that a "state" command arriving meanwhile can't change the choice
            // halfway. For -1 neither branch runs and the payload stays as it came.
            const int state = g_state;
            if (state == -2) {
                // The bytes count 0 to 250 and start again. As 251 doesn't divide the usual block
                // sizes, a lost or repeated block shows: after 4096 bytes the pattern stands at
                // 80, not at 0.
                QByteArray big(200000, '\0');
                for (int i = 0; i < big.size(); ++i)
                    big[i] = char(i % 251);
                returned->setPayload(big);
            } else if (state >= 0) {
                // QDataStream writes a qint32 as four bytes, high byte first by default, so state
                // 3 becomes 00 00 00 03.
                QDataStream s(&returned->payload(), QIODevice::WriteOnly);
                s << qint32(state);
            }
            say("getState");
        },
        d);
}

// Takes a reference to the sender, sends the messages in a fixed order and gives the reference
// back before "sent" is printed. The arguments cover edge cases as well as plain ones: a non-ASCII
// text, both folder flags, a missing folder list and a null id.
void sendAll()
{
    snd::SenderZorvel *z = snd::SenderZorvel::instanceRef();
    const cmnt::IndexId one(QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
    const cmnt::IndexId two(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")));
    z->showMainWindow();
    z->indexingState(one, IndexState::Paused, QStringLiteral("Indexing paused"));
    z->indexingBackgroundState(IndexState::Completed, QStringLiteral("b\u00e4ckground"));
    z->currentLocation(two, QStringLiteral("/home/u/doc.txt"));
    auto *list = new cmnt::FolderStateListType;
    vfs::VFSLoc a, b;
    a.setPath(QStringLiteral("file"), QStringLiteral("/home/u"));
    b.setPath(QStringLiteral("file"), QStringLiteral("/srv/data"));
    list->append(qMakePair(a, true));
    list->append(qMakePair(b, false));
    z->folderState(one, cmnt::FolderStateListTypeCPtr(list));
    z->folderState(two, cmnt::FolderStateListTypeCPtr());
    z->responseState(cmnt::IndexId(), IndexState::Idle);
    snd::SenderZorvel::releaseRef();
    say("sent");
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QCoreApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "agent") != 0)
        return 64;

    NamedHandle exists;
    exists.createMutex(nullptr, false, "Local\\mutname_AgentExists");
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    // The handlers are connected before the started mutex exists and before "ready" is printed, so
    // a test that waits for either finds them in place.
    wire(receiver);
    NamedHandle started;
    started.createMutex(nullptr, false, snd::kAgentStartedMutex);
    say("ready");

    char line[256];
    // Ends when standard input closes, so the process goes away with the test that holds the other
    // end. A line of more than 255 characters would arrive in pieces; the commands are far
    // shorter.
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray cmd = QByteArray(line).trimmed();
        if (cmd.startsWith("state ")) {
            const QByteArray what = cmd.mid(6);
            // "state 3" leaves "3" after the six characters of the prefix. Text that is not a
            // number becomes 0, as toInt() returns that on failure.
            g_state = what == "none" ? -1 : what == "big" ? -2 : what.toInt();
            // Printed after the value is stored, so a test that has read this line knows that the
            // next get-state uses it.
            say("state set");
        } else if (cmd == "zorvel")
            sendAll();
    }
    // The started mutex goes before the receiver does, so that it no longer announces a running
    // agent while the channel is being given up.
    started.close();
    snd::ReceiverAgent::releaseRef();
    return 0;
}
