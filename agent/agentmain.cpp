#include "agent/agentmain.h"

#include "agent/agentcommandline.h"
#include "agent/agentdialogs.h"
#include "agent/kxindexprogress.h"
#include "agent/qkxapplication.h"
#include "core/crashhandler.h"
#include "core/errorjournal.h"
#include "core/exceptions.h"
#include "core/msgsender.h"
#include "core/namedhandle.h"
#include "core/testhooks.h"
#include "core/threadexcept.h"
#include "formats/registerformats.h"
#include "indexing/applauncher.h"
#include "indexing/idleobserver.h"
#include "indexing/logjournal.h"
#include "ipc/endpoints.h"
#include "mail/lotus/lotusbase.h"
#include "mail/registermail.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

const char kInstallMutex[] = "Global\\mutname_AgentInstall";
const char kExistsMutex[] = "Local\\mutname_AgentExists";
// The code a C++ exception carries on the crash path.
constexpr unsigned kCppExceptionCode = 0xE06D7363;

// The references on the pipe endpoints, dropped in the teardown's order.
struct EndpointRefs
{
    EndpointRefs()
    {
        snd::ReceiverAgent::instanceRef();
        snd::SenderZorvel::instanceRef();
    }
    ~EndpointRefs()
    {
        snd::SenderZorvel::releaseRef();
        snd::ReceiverAgent::releaseRef();
    }
};

// A termination request (the session ending, a service manager, kill) ends the agent as
// its tray's Exit does, the walks stopped and their work committed, instead of dropping
// what is buffered. The handler only writes to a pipe that the main thread reads; a
// second request meets the default action.
int g_termPipe[2] = {-1, -1};

extern "C" void onTermSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (::write(g_termPipe[1], &byte, 1) < 0) {
        // Full already: the main thread has a request to read.
    }
    errno = saved;
}

std::unique_ptr<QSocketNotifier> watchTermination(QKXApplication *app)
{
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_termPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, app, [app] {
        char bytes[16];
        while (::read(g_termPipe[0], bytes, sizeof bytes) > 0) {
        }
        emit app->quitAgent();
    });
    struct sigaction action = {};
    action.sa_handler = onTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

int runAgent(int &argc, char **argv)
{
    trdexcept::ThreadExceptDispatcher::instance();
    MsgSender::instance();
    LogJournal::instance();
    LogJournal::backgroundInstance();
    const AgentCommandLine &line = AgentCommandLine::instance(argc, argv);
    // Every plug-in library joins the registry before its first use.
    registerLocationPlugins();
    registerFormatPlugins();
    registerMailPlugins();
    setFormatErrorJournal(ErrorJournal::agentInstance());
    setMailErrorJournal(ErrorJournal::agentInstance());
    // For the memory test of the Notes reader, which rewrites an export many times.
    const int lotusCheckMs = testhooks::number("TROVAREX_TEST_LOTUS_CHECK_MS");
    if (lotusCheckMs > 0)
        lotus::LotusNotesBase::setCheckIntervalMs(lotusCheckMs);
    // Made here, before the progress window and the control thread both ask for it: the
    // registry's first use must not race.
    VFSPluginRegistry::instance();
    EndpointRefs refs;
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    snd::ReceiverAgent::releaseRef();

    auto app = std::make_unique<QKXApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto progress = std::make_unique<KXIndexProgress>();
    QKXApplication *a = app.get();
    KXIndexProgress *p = progress.get();

    QObject::connect(a, &QKXApplication::showIndexProgress, p, &KXIndexProgress::showDialog);
    QObject::connect(a, &QKXApplication::languageChanged, p, &KXIndexProgress::retranslateUi);
    QObject::connect(receiver, &snd::ReceiverAgent::finishApp, a,
                     &QKXApplication::on_actExitProgram_triggered);

    IdleObserver::instance();
    idleAttachWindow(p);
    if (line.prioritySet() && line.priority() == 64)
        idleSetForced(true);

    auto launcher = std::make_unique<AppLauncher>();
    AppLauncher *l = launcher.get();
    QObject::connect(a, &QKXApplication::quitAgent, l, &AppLauncher::indexingQuit);
    QObject::connect(l, &AppLauncher::quitAgent, a, &QCoreApplication::quit);
    QObject::connect(l, &AppLauncher::stopVisualization, p, &KXIndexProgress::stopVisualization,
                     Qt::DirectConnection);
    QObject::connect(trdexcept::ThreadExceptDispatcher::instance(),
                     &trdexcept::ThreadExceptDispatcher::applicationQuit, a, &QCoreApplication::quit);
    QObject::connect(MsgSender::instance(), &MsgSender::onSend, a, &QKXApplication::winMsgSender2);
    QObject::connect(a, &QKXApplication::stopIndexing, l, &AppLauncher::stopIndexing);
    QObject::connect(a, &QKXApplication::updateIndexing, l, &AppLauncher::updateIndex);
    QObject::connect(a, &QKXApplication::stopAllIndexing, l, &AppLauncher::stopAllIndexing);
    QObject::connect(a, &QKXApplication::stopBackgroundIndexing, l, &AppLauncher::stopBackgroundIndexing);
    QObject::connect(a, &QKXApplication::pauseIndexing, l, &AppLauncher::pauseIndexing);
    QObject::connect(a, &QKXApplication::resumeIndexing, l, &AppLauncher::resumeIndexing);
    QObject::connect(a, &QKXApplication::stopAllTasks, l, &AppLauncher::stopAllTasks);
    QObject::connect(p, &KXIndexProgress::stopIndexing, l, &AppLauncher::stopIndexing);
    QObject::connect(p, &KXIndexProgress::updateIndexing, l, &AppLauncher::updateIndex);
    QObject::connect(p, &KXIndexProgress::stopAllIndexing, l, &AppLauncher::stopAllIndexing);
    QObject::connect(p, &KXIndexProgress::stopBackgroundIndexing, l, &AppLauncher::stopBackgroundIndexing);
    QObject::connect(p, &KXIndexProgress::pauseIndexing, l, &AppLauncher::pauseIndexing);
    QObject::connect(p, &KXIndexProgress::resumeIndexing, l, &AppLauncher::resumeIndexing);
    QObject::connect(l, &AppLauncher::progressInfo, p, &KXIndexProgress::progressInfo);
    QObject::connect(l, &AppLauncher::nextIndexSelected, p, &KXIndexProgress::nextIndexSelected);
    QObject::connect(l, &AppLauncher::requestIndexingTimeout, a, &QKXApplication::requestIndexingTimeout);
    QObject::connect(a, &QKXApplication::responseIndexingTimeout, l, &AppLauncher::responseIndexingTimeout);

    // The started mutex comes from the control thread once it runs, after every
    // connection to it exists.
    launcher->start(QThread::InheritPriority);
    a->changeLanguage();

    // For the screenshots of the release build: the time-limit question, answering nothing.
    if (testhooks::shows("timelimit")) {
        auto *query = new LargeFileIndexingQuery;
        query->setAttribute(Qt::WA_DeleteOnClose);
        query->setTimeLimit(2);
        query->setLocationText(QDir::homePath() +
                               QStringLiteral("/Videos/holiday-2026/full-length recording.mkv"));
        query->prepare();
        query->show();
    }

    const qint64 delay = firstUpdateDelayMs(line, systemUptimeMs());
    if (delay >= 0)
        QTimer::singleShot(int(delay), l, &AppLauncher::updateIndexStart);

    std::unique_ptr<QSocketNotifier> termination = watchTermination(a);
    const int code = QApplication::exec();
    ::signal(SIGTERM, SIG_DFL);
    termination.reset();
    if (a->hasFailed())
        throw std::runtime_error(a->failureText().toStdString());

    idleStop();
    launcher.reset();
    progress.reset();
    app.reset();
    return code;
}

} // namespace

quint64 systemUptimeMs()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    return quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
}

qint64 firstUpdateDelayMs(const AgentCommandLine &line, quint64 uptimeMs)
{
    if (line.noUpdateIndex())
        return -1;
    if (!line.wait())
        return 0;
    // 64-bit: minutes up to 2^32 - 1 times 60,000 never wraps.
    const quint64 limit = quint64(line.minutes()) * 60000u;
    const quint64 delay = uptimeMs < limit ? limit - uptimeMs : 0;
    return qint64(qMin<quint64>(delay, quint64(INT_MAX)));
}

int HandledMain(int argc, char **argv)
{
    NamedHandle install;
    NamedHandle exists;
    install.createMutex(nullptr, false, kInstallMutex);
    exists.createMutex(nullptr, false, kExistsMutex);
    if (exists.lastError() == 183) {
        exists.close();
        install.close();
        return 0;
    }
    int code = 0;
    try {
        code = runAgent(argc, argv);
    } catch (const except::BaseException &e) {
        trdexcept::writeErrFile(QString::fromUtf8(e.what()));
        throw;
    } catch (const std::exception &e) {
        trdexcept::writeErrFile(QString::fromUtf8(e.what()));
        throw;
    } catch (...) {
        trdexcept::writeErrFile(QStringLiteral("Unknown error"));
        throw;
    }
    exists.close();
    install.close();
    return code;
}

int agentMain(int argc, char **argv)
{
    installCrashHandler();
    std::setlocale(LC_CTYPE, "C.UTF-8");
    int code = -1;
    try {
        code = HandledMain(argc, argv);
    } catch (...) {
        // Without a crash record the failure goes on to the terminate handler.
        if (trdexcept::threadExceptionFilter(kCppExceptionCode) == 0)
            throw;
        startCrashReporter();
        code = -1;
    }
    VFSPluginRegistry::destroyInstance();
    return code;
}
