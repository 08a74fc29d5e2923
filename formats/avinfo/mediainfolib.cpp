#include "formats/avinfo/mediainfolib.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace mediainfo {

namespace {

std::mutex g_mutex;
std::string g_name = "libmediainfo.so.0";
std::map<std::string, std::unique_ptr<Library>> g_loaded; // by name; kept for the process, null when missing
std::atomic<bool> g_exiting{false};

void markExiting()
{
    g_exiting = true;
}

std::unique_ptr<Library> load(const std::string &name)
{
    // The standard library search only: never the working folder.
    void *so = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!so)
        return nullptr;
    auto lib = std::make_unique<Library>();
    bool complete = true;
    const auto sym = [&](auto &fn, const char *symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(so, symbol));
        complete = complete && fn;
    };
    sym(lib->create, "MediaInfo_New");
    sym(lib->destroy, "MediaInfo_Delete");
    sym(lib->option, "MediaInfo_Option");
    sym(lib->open, "MediaInfo_Open");
    sym(lib->close, "MediaInfo_Close");
    sym(lib->count, "MediaInfo_Count_Get");
    sym(lib->get, "MediaInfo_Get");
    if (!complete) {
        dlclose(so);
        return nullptr;
    }
    // Registered after the library's static objects were made, so it runs before they
    // are destroyed.
    std::atexit(&markExiting);
    return lib;
}

} // namespace

const Library *library()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_loaded.find(g_name);
    if (it == g_loaded.end())
        it = g_loaded.emplace(g_name, load(g_name)).first;
    return it->second.get();
}

void destroy(const Library *lib, void *handle)
{
    // At exit the process takes the handle's memory with it.
    if (lib && handle && !g_exiting)
        lib->destroy(handle);
}

void setLibraryName(const char *soname)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_name = soname;
}

} // namespace mediainfo
