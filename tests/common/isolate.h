#pragma once
// Every test process gets its own home, XDG folders and runtime folder, so parallel
// runs never share settings, locks or sockets and never touch the real user's files.
namespace testutil {
void isolateEnvironment();
}
