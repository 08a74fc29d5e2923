#pragma once
// The agent program's start-up: one agent per user, the process-wide services in a
// fixed order, the application object, the progress window and the indexing control
// thread wired together, the first update scheduled, the event loop, and the teardown
// in reverse order. A failure takes the crash path: the error and crash files and the
// crash-report sender.

#include <QtGlobal>

class AgentCommandLine;

// Milliseconds since the system started (CLOCK_BOOTTIME, 64-bit).
quint64 systemUptimeMs();

// The delay of the first update of the working indexes: none (-1) with
// "-no-update-index"; with "-wait N" the time until the system has run N minutes (0 once
// it has), else 0. Clamped to what a timer takes.
qint64 firstUpdateDelayMs(const AgentCommandLine &line, quint64 uptimeMs);

// 0 when another agent already runs, otherwise the result of the event loop. A failure
// writes its text as the error file and is thrown on.
int HandledMain(int argc, char **argv);

// The program's main: installs the crash handler, runs HandledMain, and turns an escaped
// failure into the crash record, the crash-report sender and -1.
int agentMain(int argc, char **argv);
