#pragma once
// What the indexing control thread asks of the agent application. The agent program
// implements it; tests hand in their own.

#include <QtGlobal>

class AgentServices
{
public:
    virtual ~AgentServices() = default;
    // Whether every drive that holds a working index has required bytes free besides
    // its reserve.
    virtual bool hasFreeDiskSpace(quint64 required);
};

// For every storage path of the working indexes, in turn: the space free to the caller
// on its volume must be at least required plus the reserve. The reserve starts at
// 10 MiB and becomes 300 MiB on the root file system and 50 MiB on other fixed or
// removable volumes; other volumes keep the previous path's reserve. A path whose free
// space cannot be read counts as sufficient.
bool hasFreeDiskSpace(quint64 required);
