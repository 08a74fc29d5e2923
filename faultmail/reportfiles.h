#pragma once
// Where faultmail finds its settings and crash files, and which files it accepts.

#include <QString>

namespace fm {

// Windows-style expansion of %NAME% references from the environment. References to unset
// variables stay as they are. False when the result needs 32,767 characters or more
// (terminating zero included), the size of the buffer the settings were written for.
bool expandEnvironment(const QString &text, QString *result);

// The private crash folder the crash handler writes into: $XDG_RUNTIME_DIR/trovarex/crash,
// or, when that is not a private folder of ours, the crash folder of the runtime folder
// the programs noted in ~/.cache/trovarex/runtime-folder, else /tmp/trovarex-<uid>/crash
// ($TMPDIR for /tmp) unless another user made that folder (then empty).
QString defaultCrashDir();

// The crash folder from the "FAULTMAIL/crash_dir" setting: expanded, or the private default
// when the setting is empty or cannot be expanded.
QString crashDir(const QString &setting);

// A crash file's bare name: a GUID (with or without braces) followed by ".dmp" or ".err".
bool isCrashFileName(const QString &name);

// True for a regular file that is not a symbolic link.
bool isReportFile(const QString &path);

// The path of the named crash file in dir when the name is acceptable and a regular file of
// that name lies there; empty otherwise, so no argument can reach a file elsewhere.
QString reportFilePath(const QString &dir, const QString &name);

// The settings file beside the program: its folder (less a last "release" or "debug"
// folder) and its file name with ".ini" in place of ".exe", or appended.
QString settingsPathFor(const QString &programPath);

} // namespace fm
