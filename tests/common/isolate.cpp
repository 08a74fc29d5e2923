#include "tests/common/isolate.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

namespace {
std::string g_root;

void removeRoot()
{
    if (g_root.empty())
        return;
    // Best effort; the folder lives under /tmp anyway.
    const std::string cmd = "rm -rf '" + g_root + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", g_root.c_str());
}
// A test killed by its time limit, or a program that ends with _Exit, never runs the
// removal above: the next test process removes the folders of owners that have gone.
// A folder without an owner note is removed only once it is a day old, so a folder
// whose owner is still writing the note is never taken.
void removeLeftRoots()
{
    DIR *tmp = ::opendir("/tmp");
    if (!tmp)
        return;
    const std::string prefix = "trx-test-";
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(tmp)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = "/tmp/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        bool gone = false;
        std::ifstream owner(path + "/owner");
        long pid = 0;
        if (owner >> pid)
            gone = pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        else
            gone = now - st.st_mtime > 24 * 3600;
        if (!gone)
            continue;
        const std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    ::closedir(tmp);
}
} // namespace

void isolateEnvironment()
{
    removeLeftRoots();
    char tmpl[] = "/tmp/trx-test-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    g_root = tmpl;
    std::ofstream(g_root + "/owner") << long(::getpid()) << '\n';
    const struct {
        const char *var;
        const char *sub;
    } dirs[] = {{"HOME", "/home"},
                {"XDG_CONFIG_HOME", "/home/.config"},
                {"XDG_DATA_HOME", "/home/.local/share"},
                {"XDG_CACHE_HOME", "/home/.cache"},
                {"XDG_RUNTIME_DIR", "/run"},
                {"TMPDIR", "/tmp"}};
    for (const auto &d : dirs) {
        const std::string path = g_root + d.sub;
        for (size_t i = 1; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '/')
                ::mkdir(path.substr(0, i).c_str(), 0700);
        setenv(d.var, path.c_str(), 1);
    }
    std::atexit(removeRoot);
}

} // namespace testutil
