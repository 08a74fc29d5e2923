#pragma once
// The one call that the main window and the home panel use to create or edit an index:
// runs the index wizard and, after Finish, makes the agent build the index. A message
// that does not reach the agent is shown to the user instead of being dropped, so a new
// index is never left unbuilt without a word.

#include "core/commontypes.h"
#include "core/vfsloc.h"

#include <functional>

class QWidget;

namespace indexwizard {

struct Outcome
{
    bool accepted = false;      // Finish succeeded
    cmnt::IndexId id;           // the created or edited index
    vfs::VFSLocQList locations; // its locations, nested ones merged
    bool agentTold = false;     // the agent, already running, took the message at once
};

// id null: create an index; else edit that one. afterFinish runs between a successful
// Finish and the message to the agent (the panel refills its folder tree there).
// normalPriority: the priority class the agent is started with (32, else 64).
Outcome run(QWidget *parent, const cmnt::IndexId &id, bool normalPriority = true,
            const std::function<void(const Outcome &)> &afterFinish = {});

// Makes sure the agent runs, then sends start indexing (created) or change index
// (edited) for the index. On failure a warning box tells the user; false then. A
// running agent is told at once; one that must be started first is told once it is
// ready, without waiting here: false is returned then, and done (when given) gets the
// outcome in either case.
bool tellAgent(QWidget *parent, bool created, const cmnt::IndexId &id, bool normalPriority,
               const std::function<void(bool)> &done = {});

} // namespace indexwizard
