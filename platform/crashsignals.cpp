/*
 * Catches fatal signals on an alternate stack, hands a CrashInfo to one registered handler and
 * then lets the process die of the same signal. installSignalHandlers comes first; other threads
 * call prepareThread when they start and releaseThread before they end. A handler can open its
 * output with createExclusive or openAppend, fill it with writeCrashRecord and start another
 * program with spawnDetached. The writing helpers all end in writeAll and format in stack buffers,
 * so they need no heap after a failure.
 */
#include "platform/crashsignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

extern char **environ;

namespace plat {
namespace crash {

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr std::size_t kAltStackSize = 256 * 1024; // room for the sanitizers' frames too

std::atomic<Handler> g_handler{nullptr};
alignas(16) char g_mainAltStack[kAltStackSize];
// The alternate stack this thread registered here, or null. The value g_mainAltStack marks the
// static one, which must not be freed.
thread_local void *t_altStack = nullptr;

void onSignal(int sig, siginfo_t *si, void *context)
{
    const int savedErrno = errno;
    CrashInfo info;
    info.signal = sig;
    info.signalCode = si ? si->si_code : 0;
    info.address = si ? si->si_addr : nullptr;
    info.context = context;
    info.code = codeForSignal(sig);
    if (Handler h = g_handler.load())
        h(info);
    errno = savedErrno;
    // The default action only now: a second thread failing meanwhile came through the
    // handler too (and waited there) instead of ending the process mid-write. The
    // signal stays blocked until we return, so this raise ends the process right after.
    struct sigaction dfl
    {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

// With SIGCHLD as the only flag and a null stack, clone behaves like fork: 0 in the child, the
// child's pid in the parent, -1 on failure.
pid_t rawFork()
{
    // The libc fork runs atfork handlers, which is not safe inside a signal handler.
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

char hexDigit(unsigned v)
{
    return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

bool writeReg(int fd, const char *name, unsigned long long value)
{
    return writeText(fd, "  ") && writeText(fd, name) && writeText(fd, " 0x") && writeHex(fd, value) &&
           writeText(fd, "\n");
}

void writeRegisters(int fd, const void *context)
{
    if (!context)
        return;
    const ucontext_t *uc = static_cast<const ucontext_t *>(context);
    writeText(fd, "registers:\n");
#if defined(__x86_64__)
    static const struct
    {
        const char *name;
        int index;
    } regs[] = {{"rip", REG_RIP}, {"rsp", REG_RSP},    {"rbp", REG_RBP}, {"rax", REG_RAX},
                {"rbx", REG_RBX}, {"rcx", REG_RCX},    {"rdx", REG_RDX}, {"rsi", REG_RSI},
                {"rdi", REG_RDI}, {"r8", REG_R8},      {"r9", REG_R9},   {"r10", REG_R10},
                {"r11", REG_R11}, {"r12", REG_R12},    {"r13", REG_R13}, {"r14", REG_R14},
                {"r15", REG_R15}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO}};
    for (const auto &r : regs)
        writeReg(fd, r.name, static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]));
#elif defined(__aarch64__)
    writeReg(fd, "pc", uc->uc_mcontext.pc);
    writeReg(fd, "sp", uc->uc_mcontext.sp);
    static const char *const names[] = {"x0",  "x1",  "x2",  "x3",  "x4",  "x5",  "x6",  "x7",
                                        "x8",  "x9",  "x10", "x11", "x12", "x13", "x14", "x15",
                                        "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23",
                                        "x24", "x25", "x26", "x27", "x28", "x29", "x30"};
    for (int i = 0; i < 31; ++i)
        writeReg(fd, names[i], uc->uc_mcontext.regs[i]);
#else
    writeText(fd, "  (not recorded on this architecture)\n");
#endif
}

// Copies until read gives 0, since files under /proc do not report a usable size beforehand. A
// read error ends the copy the same way; a failed open or write returns false.
bool copyFile(int out, const char *path)
{
    int in;
    do
        in = ::open(path, O_RDONLY | O_CLOEXEC);
    while (in < 0 && errno == EINTR);
    if (in < 0)
        return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!writeAll(out, buf, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

} // namespace

unsigned codeForSignal(int sig)
{
    switch (sig) {
    case SIGSEGV:
    case SIGBUS:
        return CodeAccessViolation;
    case SIGFPE:
        return CodeIntDivideByZero;
    case SIGILL:
        return CodeIllegalInstruction;
    case SIGABRT:
        return CodeAbort;
    // SIGSYS ends up here, as it has no code of its own.
    default:
        return CodeCppException;
    }
}

bool installSignalHandlers(Handler handler)
{
    // Stored before any sigaction call, so a signal arriving during the installation already finds
    // its handler.
    g_handler = handler;
    primeBacktrace();
    // A repeated call, or a thread that has been through prepareThread, keeps the stack it has. If
    // sigaltstack fails, the handlers are still installed and run on the normal stack.
    if (!t_altStack) {
        stack_t ss{};
        ss.ss_sp = g_mainAltStack;
        ss.ss_size = sizeof g_mainAltStack;
        if (::sigaltstack(&ss, nullptr) == 0)
            t_altStack = g_mainAltStack;
    }
    struct sigaction sa
    {
    };
    sa.sa_sigaction = onSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // A fault inside the handler, with its own signal blocked, ends the process at once.
    for (int sig : kSignals)
        sigaddset(&sa.sa_mask, sig);
    // sigaction stands before "&& ok", so one failure does not stop the remaining signals from
    // being installed.
    bool ok = true;
    for (int sig : kSignals)
        ok = ::sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

void prepareThread()
{
    if (t_altStack)
        return;
    // The heap is used here, so this belongs in normal thread start-up, not in a handler. Without
    // memory the thread just goes on with no alternate stack.
    void *mem = std::malloc(kAltStackSize);
    if (!mem)
        return;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kAltStackSize;
    if (::sigaltstack(&ss, nullptr) == 0)
        t_altStack = mem;
    else
        std::free(mem);
}

void releaseThread()
{
    if (!t_altStack || t_altStack == g_mainAltStack)
        return;
    // The kernel must forget the stack before it is freed, or a later signal would run on released
    // memory. Both the registration and t_altStack are per thread, so the owning thread has to
    // make this call.
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    ::sigaltstack(&ss, nullptr);
    std::free(t_altStack);
    t_altStack = nullptr;
}

int createExclusive(const char *path)
{
    int fd;
    do
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// O_NONBLOCK keeps the open from hanging on a FIFO that has no reader, and fstat then turns away
// whatever is not a regular file. If the file is missing but another process creates it first,
// createExclusive fails and the result is -1.
int openAppend(const char *path)
{
    int fd;
    do
        fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? createExclusive(path) : -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// write may take only part of the data, so the loop advances by what was accepted. On false, a
// leading part may already be in the file.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeText(int fd, const char *text)
{
    return writeAll(fd, text, std::strlen(text));
}

bool writeHex(int fd, unsigned long long value)
{
    char buf[17];
    // Digits are filled in from the end: 0x1F puts F at index 15 and 1 at 14, and the text starts
    // at 14. The do-while makes zero come out as "0".
    int pos = 16;
    buf[16] = '\0';
    do {
        buf[--pos] = hexDigit(static_cast<unsigned>(value & 0xF));
        value >>= 4;
    } while (value != 0);
    return writeText(fd, buf + pos);
}

bool writeDecimal(int fd, long long value)
{
    char buf[24];
    int pos = 23;
    buf[23] = '\0';
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type. Its 19 digits and sign take 20 of the 23 places.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        buf[--pos] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        buf[--pos] = '-';
    return writeText(fd, buf + pos);
}

// After a failed write the parts guarded by ok are skipped, while registers and backtrace are
// still tried and do not affect the result. A null info leaves out code, signal and registers.
bool writeCrashRecord(int fd, const CrashInfo *info)
{
    bool ok = writeText(fd, "Trovarex crash record\npid: ") && writeDecimal(fd, ::getpid()) &&
              writeText(fd, "\nthread: ") &&
              writeDecimal(fd, static_cast<long long>(::syscall(SYS_gettid))) && writeText(fd, "\n");
    char exe[1024];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len > 0) {
        exe[len] = '\0';
        ok = ok && writeText(fd, "program: ") && writeText(fd, exe) && writeText(fd, "\n");
    }
    if (info) {
        ok = ok && writeText(fd, "code: 0x") && writeHex(fd, info->code) && writeText(fd, "\n");
        if (info->signal != 0) {
            ok = ok && writeText(fd, "signal: ") && writeDecimal(fd, info->signal) &&
                 writeText(fd, " (code ") && writeDecimal(fd, info->signalCode) &&
                 writeText(fd, ")\naddress: 0x") &&
                 writeHex(fd, reinterpret_cast<unsigned long long>(info->address)) && writeText(fd, "\n");
        }
        writeRegisters(fd, info->context);
    }
    void *frames[64];
    const int n = ::backtrace(frames, 64);
    ok = ok && writeText(fd, "backtrace:\n");
    ::backtrace_symbols_fd(frames, n, fd);
    ok = ok && writeText(fd, "maps:\n") && copyFile(fd, "/proc/self/maps");
    return ok;
}

bool spawnDetached(const char *path, char *const argv[])
{
    // The pipe's write end closes when the grandchild executes the program; a byte on
    // it means the exec failed.
    int pfd[2];
    if (::pipe2(pfd, O_CLOEXEC) != 0)
        return false;
    // Two forks: the middle process exits at once and is reaped below, so the started program is
    // not our child and leaves us no zombie. As the middle one leads the new session, the program
    // itself cannot gain a controlling terminal by opening one.
    const pid_t child = rawFork();
    if (child < 0) {
        ::close(pfd[0]);
        ::close(pfd[1]);
        return false;
    }
    if (child == 0) {
        ::close(pfd[0]);
        ::setsid();
        const pid_t grandchild = rawFork();
        if (grandchild == 0) {
            // The signal mask survives execve. Started from the crash handler, the program would
            // otherwise run with the fatal signals blocked.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef SYS_close_range
            ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
            ::execve(path, argv, environ);
            // Reached only when execve has failed, since it does not return on success.
            const char failed = 1;
            (void)!::write(pfd[1], &failed, 1);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(pfd[1]);
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    // Our own write end had to be closed first, or this read would never see the end of the pipe.
    // It gives 0 after a successful exec and 1 after a failed one; if the second fork failed it
    // also gives 0, and then the exit status 1 tells.
    char byte;
    ssize_t n;
    do
        n = ::read(pfd[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    ::close(pfd[0]);
    // Someone else may reap our children (a SIGCHLD handler): then the pipe alone tells.
    const bool childOk = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return childOk && n == 0;
}

void primeBacktrace()
{
    void *frames[2];
    ::backtrace(frames, 2);
}

} // namespace crash
} // namespace plat
