#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace testutil {

// Folder of the committed fixtures (tests/fixtures).
QString fixturesDir();
// Path of one fixture file below tests/fixtures.
QString fixture(const QString &relative);
// Folder of the built programs (trovarex, trovarexagent, faultmail).
QString binDir();

// "0a ff 10" -> bytes; spaces and newlines are ignored.
QByteArray fromHex(const char *hex);
// bytes -> "0a ff 10"
QString toHex(const QByteArray &bytes);

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString &path);
// Writes a whole file, creating its folder; false on failure.
bool writeFile(const QString &path, const QByteArray &data);
// The same at a path given as its own bytes (a Linux name need not be UTF-8); the folder
// must exist.
bool writeFileAt(const QByteArray &nativePath, const QByteArray &data);

// A system program (mount, mkfs.vfat) from the usual folders; empty when it is missing.
QString systemTool(const char *name);
// Runs program with args for up to a minute, output and errors merged into output;
// true when it ended normally with code 0.
bool runTool(const QString &program, const QStringList &args, QString *output = nullptr);

// Runs the event loop until done() holds; false when ms passed first.
bool waitUntil(const std::function<bool()> &done, int ms = 60000);

// Runs body in a child process of its own, ended by an alarm after seconds, with SIGXFSZ
// ignored: writes past a lowered file-size limit then fail as on a full disk instead of
// ending it. The child ends without the exit handlers (no leak check of what a failed
// library write leaves). Gives body's result (0 to 127), 128 plus the signal that ended
// the child, or -1 when the child ended without a result.
int runInChild(const std::function<int()> &body, unsigned seconds);
// Sets this process's file-size limit (the soft one) to bytes; gives the limit before.
unsigned long long setFileSizeLimit(unsigned long long bytes);

} // namespace testutil
