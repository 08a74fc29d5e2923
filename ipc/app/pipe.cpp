// trovarex-pipe: the search program's end of the pipes, for scripts, tests and hands.
#include "core/indexreport.h"
#include "core/namedhandle.h"
#include "ipc/endpoints.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

const char kUsage[] =
    "usage: trovarex-pipe [--listen] STEP...\n"
    "Sends requests to the running agent as the search program does, one STEP after another.\n"
    "  --listen              act as the search program: hold its exists and started locks and\n"
    "                        print every message the agent sends, one line each\n"
    "Steps:\n"
    "  wait-agent MS         wait up to MS ms until the agent takes messages\n"
    "  get-state             print the agent's state: \"get-state N\" or \"get-state none\"\n"
    "  start-indexing [IDS]  index the working indexes (IDS: comma-separated index identifiers)\n"
    "  stop-indexing [IDS]   stop indexing\n"
    "  stop-all              stop the foreground and the background indexing\n"
    "  change-language       make the agent read its language again\n"
    "  change-priority normal|idle\n"
    "  request-state         ask for the state reply (printed as \"response-state N\" with --listen)\n"
    "  finish                ask the agent to finish\n"
    "  wait-state N MS       with --listen: wait up to MS ms until the agent has reported the\n"
    "                        foreground state N\n"
    "  sleep MS\n"
    "Exit status: 0 all steps done, 1 a request was not delivered, 2 a wait timed out,\n"
    "3 a search program already runs, 64 bad arguments.\n";

// Held for the whole --listen run, to keep a second search program out.
const char kZorvelExists[] = "Local\\mutname_ZorvelExists";

// Guards both g_states and standard output. It is not recursive, so say() must not be called while
// it is held.
std::mutex g_mutex;
std::condition_variable g_changed;
// The foreground states reported so far, in order of arrival. Nothing is removed, so wait-state
// also sees states that came before it.
QList<int> g_states;

// Called from the main thread and from the receiver's thread. The lock keeps lines whole, and the
// flush lets a script reading the output see each line at once.
void say(const QString &line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A null identifier prints as "-", so the fields after it keep their position in the line.
QString idText(const cmnt::IndexId &id)
{
    return id.isNull() ? QStringLiteral("-") : id.toString();
}

// Prints each signal of the receiver as one line. The direct connections run the handlers in the
// emitting thread, which matters because main never starts an event loop that could deliver queued
// calls.
void listen(snd::ReceiverZorvel *r)
{
    using R = snd::ReceiverZorvel;
    const auto d = Qt::DirectConnection;
    QObject::connect(
        r, &R::indexingState, r,
        [](cmnt::IndexId id, IndexState state, QString text) {
            // The identifier and text are filled in by one arg() call, so a "%2" inside the text
            // is not taken for a placeholder. trimmed() removes the blank left by an empty text.
            say(QStringLiteral("indexing-state %1 %2 %3").arg(int(state)).arg(idText(id), text).trimmed());
            // Taken only after say() has released the same mutex; the other way round would
            // deadlock.
            std::lock_guard<std::mutex> lock(g_mutex);
            g_states.append(int(state));
            g_changed.notify_all();
        },
        d);
    QObject::connect(
        r, &R::indexingBackgroundState, r,
        [](IndexState state, QString text) {
            say(QStringLiteral("background-state %1 %2").arg(int(state)).arg(text).trimmed());
        },
        d);
    // Only printed: the state is not added to g_states, so an answer to request-state does not
    // satisfy wait-state.
    QObject::connect(
        r, &R::responseState, r,
        [](cmnt::IndexId id, IndexState state) {
            say(QStringLiteral("response-state %1 %2").arg(int(state)).arg(idText(id)));
        },
        d);
    QObject::connect(
        r, &R::currentLocation, r,
        [](cmnt::IndexId id, QString location) {
            say(QStringLiteral("current-location %1 %2").arg(idText(id), location));
        },
        d);
    QObject::connect(
        r, &R::folderState, r,
        [](cmnt::IndexId id, cmnt::FolderStateListTypeCPtr states) {
            say(QStringLiteral("folder-state %1 %2").arg(idText(id)).arg(states ? states->size() : 0));
        },
        d);
    QObject::connect(
        r, &R::showMainWindow, r, [] { say(QStringLiteral("show-main-window")); }, d);
}

// Parts that are not identifiers are skipped, so a word holding none gives an empty list. run()
// uses that to tell an identifier list from the next step.
cmnt::IndexIdList parseIds(const QString &text)
{
    cmnt::IndexIdList ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QUuid uuid(part);
        if (!uuid.isNull())
            ids.append(cmnt::IndexId(uuid));
    }
    return ids;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// Runs the steps in order until one sets a nonzero code, which becomes the exit status. Arguments
// are checked only when their step is reached, so earlier requests have already been sent when a
// later step turns out to be wrong.
int run(const QStringList &args, bool listening)
{
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    int code = 0;
    for (int i = 0; i < args.size() && code == 0; ++i) {
        const QString &step = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        // The optional list is consumed only if it holds an identifier. In "start-indexing sleep
        // 500", "sleep" gives none, so the request goes out with an empty list and sleep runs as
        // the next step.
        const bool hasIds = !next.isEmpty() && !parseIds(next).isEmpty();
        if (step == QLatin1String("wait-agent") && isNumber(next)) {
            ++i;
            QDeadlineTimer deadline(next.toInt());
            while (!snd::SenderAgent::isPeerStarted() && !deadline.hasExpired())
                QThread::msleep(20);
            // Asked once more, since the agent may have started just as the deadline passed.
            if (!snd::SenderAgent::isPeerStarted())
                code = 2;
            say(code == 0 ? QStringLiteral("agent ready") : QStringLiteral("agent not ready"));
        } else if (step == QLatin1String("get-state")) {
            snd::ProcReturnMessage returned;
            if (!sender->getState(returned)) {
                code = 1;
            } else if (returned.payload().isEmpty()) {
                say(QStringLiteral("get-state none"));
            } else {
                // The payload has to be read with the stream version the agent wrote it with.
                QDataStream s(returned.payload());
                s.setVersion(snd::kStreamVersion);
                IndexState state;
                s >> state;
                say(QStringLiteral("get-state %1").arg(int(state)));
            }
        } else if (step == QLatin1String("start-indexing")) {
            const cmnt::IndexIdList ids = hasIds ? parseIds(args.at(++i)) : cmnt::IndexIdList();
            code = sender->startIndexing(ids) ? 0 : 1;
        } else if (step == QLatin1String("stop-indexing")) {
            const cmnt::IndexIdList ids = hasIds ? parseIds(args.at(++i)) : cmnt::IndexIdList();
            code = sender->stopIndexing(ids) ? 0 : 1;
        } else if (step == QLatin1String("stop-all")) {
            code = sender->stopAllIndexing() ? 0 : 1;
        } else if (step == QLatin1String("change-language")) {
            code = sender->changeLanguage() ? 0 : 1;
        } else if (step == QLatin1String("change-priority") &&
                   (next == QLatin1String("normal") || next == QLatin1String("idle"))) {
            ++i;
            code = sender->changePriority(next == QLatin1String("normal")) ? 0 : 1;
        } else if (step == QLatin1String("request-state")) {
            code = sender->requestState(cmnt::IndexIdList()) ? 0 : 1;
        } else if (step == QLatin1String("finish")) {
            // Accepted only with --listen, because only the handlers set up by listen() fill
            // g_states; otherwise the step ends in the usage text and status 64.
            code = sender->finishApp() ? 0 : 1;
        } else if (step == QLatin1String("wait-state") && listening && isNumber(next) &&
                   i + 2 < args.size() && isNumber(args.at(i + 2))) {
            const int state = next.toInt();
            const int ms = args.at(i + 2).toInt();
            i += 2;
            std::unique_lock<std::mutex> lock(g_mutex);
            // The condition is tested before any waiting, so a state that was already reported
            // passes at once. While waiting, the mutex is released, which lets the handler append.
            if (!g_changed.wait_for(lock, std::chrono::milliseconds(ms),
                                    [&] { return g_states.contains(state); }))
                code = 2;
        } else if (step == QLatin1String("sleep") && isNumber(next)) {
            ++i;
            // A negative number would become a huge unsigned sleep, so it is raised to 0.
            QThread::msleep(ulong(qMax(0, next.toInt())));
        } else {
            std::fputs(kUsage, stderr);
            code = 64;
        }
        // The lock taken by wait-state ended with its block, so say() can take the mutex here. A
        // wait-agent timeout has already printed its own line.
        if (code == 1)
            say(QStringLiteral("%1 not delivered").arg(step));
        else if (code == 2 && step == QLatin1String("wait-state"))
            say(QStringLiteral("wait-state timed out"));
    }
    snd::SenderAgent::releaseRef();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // Help that was asked for goes to standard output with status 0; a missing argument list is an
    // error, with the same text on standard error and status 64.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 64 : 0;
    }
    // Recognised only as the first argument; further on it would be an unknown step.
    const bool listening = args.first() == QLatin1String("--listen");
    if (listening)
        args.removeFirst();

    NamedHandle exists;
    NamedHandle started;
    snd::ReceiverZorvel *receiver = nullptr;
    if (listening) {
        exists.createMutex(nullptr, false, kZorvelExists);
        // 183 is how createMutex reports that the name already exists, so another search program
        // holds it.
        if (exists.lastError() == 183) {
            std::fputs("trovarex-pipe: a search program already runs\n", stderr);
            return 3;
        }
        // Returns with the pipe already open. The handlers are connected next, before the started
        // mutex exists, so no message gated by that mutex can arrive without a handler to print
        // it.
        receiver = snd::ReceiverZorvel::instanceRef();
        listen(receiver);
        // Only now may the agent send: the pipe is served.
        started.createMutex(nullptr, false, snd::kZorvelStartedMutex);
    }
    // With --listen and no steps this returns 0 at once, so a script that wants to go on listening
    // needs a sleep or wait-state step.
    const int code = run(args, listening);
    if (listening) {
        // Taken down in reverse order: closing the started mutex stops the agent from sending,
        // then the receiver and its thread go, and only then may another search program start.
        started.close();
        snd::ReceiverZorvel::releaseRef();
        exists.close();
    }
    return code;
}
