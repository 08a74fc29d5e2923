/*
 * Registers three factory functions with the plug-in registry, one for each location name below.
 */
#include "vfs/locationplugins.h"

#include "vfs/uncplugin.h"
#include "vfs/vfsregistry.h"
#include "vfs/waplugin.h"

void registerLocationPlugins()
{
    registerPluginFactory("unc", &createUncPlugin);
    registerPluginFactory("unca", &createUncaPlugin);
    registerPluginFactory("wa", &createWaPlugin);
}
