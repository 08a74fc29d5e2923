#pragma once
// What a failing program leaves behind: a crash record (".dmp") and an error text
// (".err"), both named after one GUID per process, in the private crash folder
// (runtime folder + "/crash", mode 0700), and one start of the crash-report sender
// `faultmail`, which lies beside the program, with the two bare file names.
// Only the first failure of a process writes the files and starts the sender.

#include "platform/crashsignals.h"

#include <QString>

// Installs the fatal-signal handlers and the terminate handler and prepares every
// path the handlers need. Call it first in main.
void installCrashHandler();

// The crash identifier: "{GUID}" in upper case, made once per process; empty when no
// GUID could be made.
QString crashGuid();
// The private folder of the crash files; empty when it cannot be made safely.
QString crashFolder();
QString crashDumpPath();
QString crashErrPath();

// With close false: whether no crash record has been written yet. With close true:
// no record will be written any more; gives false.
bool crashGate(bool close);

// Writes a crash record of the calling thread into fd.
bool writeMiniDump(const plat::CrashInfo *info, int fd);

// The process-wide filter: writes the record and the "Unhandled exception" line the
// first time, then starts the sender. 1 when the record is written (or was already),
// 0 when it could not be. Signal-safe once installCrashHandler ran.
int unhandledExceptionFilter(const plat::CrashInfo *info);

// Starts the sender once per process, by absolute path, when the program is
// `trovarex` or `trovarexagent`; other programs (tests, tools) start none.
void startCrashReporter();

namespace trdexcept {

// Writes the failure text (UTF-8) as the error file; only the first call of a process writes.
void writeErrFile(const QString &text);

// The worker threads' filter: the record and the "Thread exception filter" line the
// first time. 1: go on to the handler; 0: the record could not be written.
int threadExceptionFilter(unsigned code);

// Marks the calling thread as running a worker body, so that a fatal signal there is
// reported with the worker's failure text.
void setInWorkerBody(bool inBody);

} // namespace trdexcept
