#pragma once
// Making sure an agent runs and takes messages, from the search program.

#include <QString>
#include <QStringList>

namespace snd {

// Starts "trovarexagent" from the program's folder unless an agent exists, then waits
// up to 30 s for its started mutex while the calling thread's events keep flowing.
// normalPriority picks the priority class 32, else 64. False at once when the program
// file is missing; false after the wait when the agent never became ready.
bool startAgent(bool normalPriority);

// True while an agent process of this user runs (it holds its exists mutex until it ends,
// killed or not).
bool isAgentRunning();
// The same with the folder the agent is taken from.
bool startAgentFrom(const QString &appDir, bool normalPriority);

// The agent's folder to work in: the program folder less a last component "release"
// or "debug" in any case.
QString agentWorkingDir(const QString &appDir);
// The agent's arguments for a start from the search program.
QStringList agentArguments(bool normalPriority);

} // namespace snd
