#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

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

} // namespace testutil
