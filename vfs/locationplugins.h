#pragma once
// Joins the network and personal-documents plug-ins ("unc", "unca", "wa") to the plug-in
// registry. Each program calls it before the registry's first use.

void registerLocationPlugins();
