// A second process for the named-mutex and priority tests.
//   mutexkit hold <name>  creates the mutex and prints "created <last error>"; a second
//                         instance (183) ends at once with 0, the first holds the name
//                         until its standard input closes
//   mutexkit priority     as an unprivileged user lowers the priority class to idle and
//                         raises it back to normal; prints both results (77: cannot test)
#include "core/namedhandle.h"
#include "platform/priority.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int hold(const char *name)
{
    NamedHandle handle;
    const bool ok = handle.createMutex(nullptr, false, name) != nullptr;
    std::printf("created %u\n", ok ? handle.lastError() : 9999u);
    std::fflush(stdout);
    if (!ok)
        return 2;
    if (handle.lastError() == 183)
        return 0; // another instance runs
    char buf[64];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    return 0;
}

int priority()
{
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::printf("cannot drop to uid 65534\n");
            return 77;
        }
    }
    struct rlimit rl
    {
    };
    if (::getrlimit(RLIMIT_NICE, &rl) == 0 && rl.rlim_cur > 1) {
        std::printf("RLIMIT_NICE lets this user raise its priority\n");
        return 77;
    }
    // A second thread, so the class must reach every thread of the process.
    std::thread idler([] { ::usleep(200000); });
    const bool lowered = plat::setPriorityClass(plat::IdlePriorityClass);
    const bool raised = plat::setPriorityClass(plat::NormalPriorityClass);
    idler.join();
    std::printf("lowered %d raised %d class %u nice %d\n", lowered, raised, plat::priorityClass(),
                ::getpriority(PRIO_PROCESS, 0));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc > 2 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "priority") == 0)
        return priority();
    return 64;
}
