#pragma once
// Joins this library to the walk and the plug-in registry. Each program calls it before
// the registry's first use and before any walk runs.

void registerMailPlugins();
