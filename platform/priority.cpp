#include "platform/priority.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

std::atomic<unsigned> g_class{NormalPriorityClass};

// ioprio_set has no glibc wrapper.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

bool setIoPriority(pid_t tid, int ioClass, int level)
{
    return ::syscall(SYS_ioprio_set, kIoprioWhoProcess, tid, (ioClass << kIoprioClassShift) | level) == 0;
}

struct Mapping
{
    unsigned cls;
    int nice;
    int ioClass; // 0: leave the I/O priority alone
    int ioLevel;
};

const Mapping kMappings[] = {
    {IdlePriorityClass, 19, kIoprioClassIdle, 0},
    {BelowNormalPriorityClass, 10, kIoprioClassBestEffort, 7},
    {NormalPriorityClass, 0, kIoprioClassBestEffort, 4},
    {AboveNormalPriorityClass, -5, 0, 0},
    {HighPriorityClass, -10, 0, 0},
};

const Mapping *mappingOf(unsigned priorityClass)
{
    for (const Mapping &candidate : kMappings)
        if (candidate.cls == priorityClass)
            return &candidate;
    return nullptr; // realtime and unknown classes
}

bool applyToThread(pid_t tid, const Mapping *m)
{
    bool ok = true;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), m->nice) != 0 && errno != ESRCH)
        ok = false;
    // The I/O priority can come back from idle without privileges: do it even when
    // the nice value was refused, so a slow-down stays reversible for the disk.
    if (m->ioClass != 0 && !setIoPriority(tid, m->ioClass, m->ioLevel) && errno != ESRCH)
        ok = false;
    return ok;
}

// Applies m to every thread of the process; the thread except, when not 0, gets keep.
bool applyToThreads(const Mapping *m, pid_t except, const Mapping *keep)
{
    bool ok = true;
    DIR *dir = ::opendir("/proc/self/task");
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const pid_t tid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (!applyToThread(tid, tid == except ? keep : m))
            ok = false;
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool setPriorityClass(unsigned priorityClass)
{
    g_class = priorityClass;
    const Mapping *m = mappingOf(priorityClass);
    if (!m)
        return false;
    return applyToThreads(m, 0, m);
}

bool setPriorityClassExceptThisThread(unsigned priorityClass)
{
    g_class = priorityClass;
    const Mapping *m = mappingOf(priorityClass);
    if (!m)
        return false;
    return applyToThreads(m, static_cast<pid_t>(::syscall(SYS_gettid)), mappingOf(NormalPriorityClass));
}

bool setThisThreadPriorityClass(unsigned priorityClass)
{
    const Mapping *m = mappingOf(priorityClass);
    if (!m)
        return false;
    return applyToThread(static_cast<pid_t>(::syscall(SYS_gettid)), m);
}

unsigned priorityClass()
{
    return g_class;
}

bool applyPriorityClassToThisThread()
{
    const Mapping *m = mappingOf(g_class);
    if (!m)
        return false;
    return applyToThread(static_cast<pid_t>(::syscall(SYS_gettid)), m);
}

} // namespace plat
