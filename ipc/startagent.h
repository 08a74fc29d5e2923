#pragma once
// Making sure an agent runs and takes messages, from the search program.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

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

// startAgent for a GUI thread: returns at once, and then(ready) comes later on context's
// thread, with true once the agent takes messages, false after the same 30 s (or when
// the program file is missing). Nothing is called once context is gone.
void startAgentThen(bool normalPriority, QObject *context, std::function<void(bool)> then);
void startAgentFromThen(const QString &appDir, bool normalPriority, QObject *context,
                        std::function<void(bool)> then);

// The agent's folder to work in: the program folder less a last component "release"
// or "debug" in any case.
QString agentWorkingDir(const QString &appDir);
// The agent's arguments for a start from the search program.
QStringList agentArguments(bool normalPriority);

} // namespace snd
