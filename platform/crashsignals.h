#pragma once
// The signal-safe half of the crash handler: fatal-signal handlers on an alternate
// stack, exclusive private file creation, a crash record in place of a minidump, and
// a detached start of another program. Everything called from the handler uses only
// async-signal-safe system calls on buffers prepared before the failure.

#include <cstddef>

namespace plat {

// Exception codes recorded for a failure, as the report server knows them.
enum : unsigned {
    CodeCppException = 0xE06D7363,
    CodeAccessViolation = 0xC0000005,
    CodeIntDivideByZero = 0xC0000094,
    CodeIllegalInstruction = 0xC000001D,
    CodeAbort = 0x40000015,
};

struct CrashInfo
{
    int signal = 0;                // 0 when the failure was not a signal
    int signalCode = 0;            // si_code
    const void *address = nullptr; // fault address
    const void *context = nullptr; // ucontext_t of the failing thread, may be null
    unsigned code = CodeCppException;
};

namespace crash {

using Handler = void (*)(const CrashInfo &);

// Installs the handler for SEGV, BUS, FPE, ILL, ABRT and SYS. After it returns the
// signal is raised again with its default action, so the process still dies of it.
bool installSignalHandlers(Handler handler);
// Gives the calling thread its own alternate signal stack (the installing thread has
// one already), so a stack overflow there still reaches the handler.
void prepareThread();
void releaseThread();

unsigned codeForSignal(int sig);

// New file, mode 0600, never an existing file or a link. -1 on failure.
int createExclusive(const char *path);
// Appends to a regular file, creating it exclusively (0600) when it is missing.
int openAppend(const char *path);
bool writeAll(int fd, const char *data, std::size_t size);
bool writeText(int fd, const char *text);
// Upper-case hexadecimal, no leading zeros, no prefix.
bool writeHex(int fd, unsigned long long value);
bool writeDecimal(int fd, long long value);

// The crash record: program, ids, code, signal, fault address, registers, backtrace
// of the calling thread and the memory map of the process.
bool writeCrashRecord(int fd, const CrashInfo *info);

// Starts path with argv (argv[0] first, null-terminated) detached in its own session,
// with default signal dispositions and only descriptors 0-2 open. Returns once the
// program has been executed (true) or could not be (false).
bool spawnDetached(const char *path, char *const argv[]);

// Loads what backtrace() needs so that the first call in a handler does not allocate.
void primeBacktrace();

} // namespace crash
} // namespace plat
