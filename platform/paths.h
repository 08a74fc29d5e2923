#pragma once
// The program's own file and folder, and the user's standard folders.

#include <QByteArray>
#include <QString>

namespace plat {

// Absolute path of the running program (/proc/self/exe); empty when unreadable.
QString programPath();
// Folder of the running program, without a final slash.
QString programDir();
// Absolute path of the file (program or shared library) that holds address; empty
// when it cannot be found.
QString modulePathOf(const void *address);

// The Windows shell folder numbers the system asks for.
enum SpecialFolder {
    Personal = 0x0005,     // documents
    Desktop = 0x0010,      // desktop
    AppData = 0x001A,      // roaming application data
    LocalAppData = 0x001C, // local application data
    Windows = 0x0024,      // no Linux equivalent
};

// The Linux folder standing in for a shell folder number (XDG folders through
// QStandardPaths); empty when there is none.
QString specialFolder(int csidl);

// Length of the well-formed UTF-8 sequence at p (at most n bytes), or 0.
int utf8SequenceLength(const unsigned char *p, int n);

// A Linux path is bytes and need not be UTF-8. decodePath keeps every byte: UTF-8 is
// decoded, any other byte b becomes the lone surrogate U+DC00 + b, which encodePath turns
// back into b, so a path survives the trip through a QString exactly.
QString decodePath(const QByteArray &bytes);
QByteArray encodePath(const QString &path);

} // namespace plat
