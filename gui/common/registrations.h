#pragma once
// What the search program sets up before main and the small process-wide helpers its
// windows share: the shared value types as meta types, the cached case-sensitivity
// setting and the program's version text.

#include <QString>
#include <QStringList>

// Registers every value type that crosses threads, the pipe or a settings file under
// its qualified name and the part after the first "::". Runs before main; calling it
// again is harmless. Gives the registered names.
QStringList registerSearchProgramTypes();

// "PLUGINS/CaseSensitiveSearchEnabled" of user.ini equal to 1, read once per process.
bool isCaseSensitiveSearchEnabled();
// Forgets the cached value, so the next call reads user.ini again (tests).
void resetCaseSensitiveSearchCache();

// The running program's product version as "a.b.c.d", from the version compiled into it.
QString fileVersionString();
// The same for any program file of ours: the four 16-bit words of its version section.
QString versionStringOfFile(const QString &fileName);
