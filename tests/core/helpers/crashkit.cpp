// A program that fails on purpose, for the crash tests.
//   crashkit throw <std|kx|int|ptr>  a worker throws while a queue worker and a timer run;
//                                 a second worker fails after the first was reported
//   crashkit segv                 the main thread dereferences a null pointer
//   crashkit workersegv           a worker dereferences a null pointer
//   crashkit twosegv              two workers do so at the same moment
//   crashkit terminate            an exception leaves main
// Prints what it saw on stdout, one fact a line.
#include "core/crashhandler.h"
#include "core/exceptions.h"
#include "core/localtimer.h"
#include "core/threadexcept.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// A real access violation; the sanitizers must not turn it into their own report.
__attribute__((no_sanitize("undefined", "address"))) void touchNull()
{
    volatile int *p = nullptr;
    *p = 1;
}

enum class Kind : int { Nothing = 0 };
struct Ev : trd::BaseEvents<Kind>
{
    Ev() : BaseEvents(Kind::Nothing) {}
};

class QueueWorker : public trdexcept::ThreadEventLoop<Ev>
{
public:
    ~QueueWorker() override { finish(); }

protected:
    void tryRun() override { loop(false); }
    void handle(Ev *) override {}
    void threadStop(trdexcept::ThreadExcept *) override
    {
        stop(true);
        wait();
    }
};

class Failer : public trdexcept::ThreadExcept
{
public:
    Failer(const char *how, QSemaphore *before, std::atomic<int> *together = nullptr)
        : m_how(how), m_before(before), m_together(together)
    {
    }

protected:
    void tryRun() override
    {
        if (m_before)
            m_before->acquire();
        if (m_together) {
            // Both arrive, then both fault.
            ++*m_together;
            while (m_together->load() < 2) {
            }
        }
        if (std::strcmp(m_how, "kx") == 0)
            except::raiseKX(QStringLiteral("index is locked"), QStringLiteral("Worker::tryRun"), -1);
        if (std::strcmp(m_how, "int") == 0)
            throw 7;
        if (std::strcmp(m_how, "ptr") == 0)
            throw new std::runtime_error("failure by pointer");
        if (std::strcmp(m_how, "segv") == 0)
            touchNull();
        if (std::strcmp(m_how, "second") == 0)
            throw std::runtime_error("second failure");
        throw std::runtime_error("first failure");
    }

private:
    const char *m_how;
    QSemaphore *m_before;
    std::atomic<int> *m_together;
};

void say(const char *fact)
{
    std::printf("%s\n", fact);
    std::fflush(stdout);
}

int throwInWorker(int argc, char **argv, const char *how)
{
    QCoreApplication app(argc, argv);
    QObject::connect(trdexcept::ThreadExceptDispatcher::instance(),
                     &trdexcept::ThreadExceptDispatcher::applicationQuit, &app, &QCoreApplication::quit);
    QueueWorker queue;
    LocalTimer timer;
    QSemaphore firstReported;
    Failer first(how, nullptr);
    Failer second("second", &firstReported);
    QObject::connect(
        &first, &trdexcept::ThreadExcept::exception, &first,
        [&firstReported](QThread *) { firstReported.release(); }, Qt::DirectConnection);
    queue.start();
    timer.start(50);
    second.start();
    first.start();
    const int rc = app.exec();
    say("event loop ended");
    // The failed worker may still be leaving its catch block when the loop ends.
    first.wait();
    second.wait();
    if (queue.wait(10000))
        say("queue worker ended");
    if (timer.wait(10000))
        say("timer ended");
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    installCrashHandler();
    trdexcept::ThreadExceptDispatcher::instance();
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "throw") == 0)
        return throwInWorker(argc, argv, argc > 2 ? argv[2] : "std");
    if (std::strcmp(mode, "segv") == 0)
        touchNull();
    if (std::strcmp(mode, "workersegv") == 0) {
        Failer worker("segv", nullptr);
        worker.start();
        worker.wait();
    }
    if (std::strcmp(mode, "twosegv") == 0) {
        std::atomic<int> together{0};
        Failer a("segv", nullptr, &together);
        Failer b("segv", nullptr, &together);
        a.start();
        b.start();
        a.wait();
        b.wait();
    }
    if (std::strcmp(mode, "terminate") == 0)
        throw std::runtime_error("nobody catches this");
    say("no failure");
    return 3;
}
