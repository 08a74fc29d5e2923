// Ends the process with the plug-in registry still holding a MediaInfo provider, as a
// program does that leaves the registry to its static destruction. The registry is made
// before the MediaInfo library is loaded, so the library's own static objects go first.
#include "formats/registerformats.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerFormatPlugins();
    VFSPluginRegistry *registry = VFSPluginRegistry::instance();
    if (!registry->pluginById("AVInfo") || !registry->createProviders(VFS_TASK_EXTRACT, nullptr))
        return 2;
    std::printf("providers made\n");
    std::fflush(stdout);
    return 0;
}
