#pragma once
// Running the real agent and the pipe client in tests: both as child processes in the
// test's own (isolated) environment.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace agentkit {

// The environment for the built programs: the test's own plus sanitizer options that
// know Qt's offscreen leak and CLucene's.
QProcessEnvironment programEnvironment();

// Starts a program of the build folder (or the given path); the output is merged.
std::unique_ptr<QProcess> start(const QString &program, const QStringList &args,
                                const QProcessEnvironment &env = programEnvironment());
// Waits for the end; -1000 when it did not end in time (the process is killed).
int finish(QProcess &process, int ms);
// The output so far, as lines.
QStringList lines(QProcess &process);

// Whether the named lock ("Local\X") is held by a live process.
bool lockHeld(const char *name);
// Polls until the lock is held (or not); false on time-out.
bool waitLock(const char *name, bool held, int ms);

// The only working index, over folders, made through its settings file only (the agent
// walks it); gives the index folder.
QString makeWorkingIndex(const QString &settingsPath, const QStringList &folders);

} // namespace agentkit
