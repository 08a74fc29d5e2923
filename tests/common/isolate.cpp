#include "tests/common/isolate.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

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
} // namespace

void isolateEnvironment()
{
    char tmpl[] = "/tmp/trx-test-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    g_root = tmpl;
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
