#pragma once
// The version information of program files: the raw version resource of a PE32 or
// PE32+ file, read with every offset and size bounded by the file. Stands in for the
// Windows version-information calls.

#include <QByteArray>
#include <QString>

namespace plat {

// Size in bytes of the file's version information; 0 when the file is not a PE file
// or has no version resource.
quint32 fileVersionInfoSize(const QString &path);
// The version resource, at most size bytes; false when there is none.
bool fileVersionInfo(const QString &path, quint32 size, QByteArray *data);

} // namespace plat
