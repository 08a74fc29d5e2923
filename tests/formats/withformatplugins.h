#pragma once
// The process-wide plug-in registry, rebuilt with the format plug-ins for one test and
// rebuilt without them afterwards.

#include "formats/registerformats.h"
#include "vfs/vfsregistry.h"

struct WithFormatPlugins
{
    WithFormatPlugins()
    {
        registerFormatPlugins();
        VFSPluginRegistry::destroyInstance();
    }
    ~WithFormatPlugins()
    {
        VFSPluginRegistry::destroyInstance();
        for (const char *id : {"7zip", "rtf", "msole", "mp3", "exe", "pdf", "AVInfo", "Picinfo"})
            registerPluginFactory(id, nullptr);
    }
    WithFormatPlugins(const WithFormatPlugins &) = delete;
    WithFormatPlugins &operator=(const WithFormatPlugins &) = delete;
};
