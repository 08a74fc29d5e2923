#pragma once
// The private runtime folder R: $XDG_RUNTIME_DIR/trovarex, else /tmp/trovarex-<uid>
// ($TMPDIR in place of /tmp when set). When another user made that folder first, R is a
// folder made by mkdtemp beside it, whose name the user's cache folder keeps.

#include <QString>

namespace plat {

// Creates R (mode 0700) when missing and checks that it is ours and not a link.
// Gives an empty string when no safe folder can be had.
QString runtimeDir();

// Creates (mode 0700) and checks a private folder below R; empty on failure.
QString runtimeSubdir(const QString &name);

// True when path is a real folder (not a link) owned by us with no group or other rights.
bool isPrivateDir(const QString &path);

} // namespace plat
