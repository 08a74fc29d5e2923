#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace plat {

QString programPath()
{
    // readlink does not say when it truncated; grow until the answer fits.
    std::vector<char> buf(260);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return QFile::decodeName(QByteArray(buf.data(), static_cast<int>(n)));
        if (buf.size() > (1u << 16))
            return {};
        buf.resize(buf.size() + 260);
    }
}

QString programDir()
{
    const QString path = programPath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

QString modulePathOf(const void *address)
{
    if (!address)
        return programPath();
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    const QString name = QFile::decodeName(info.dli_fname);
    // The main program is reported under the name it was started by.
    return QFileInfo(name).absoluteFilePath();
}

QString specialFolder(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case LocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case AppData:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case Personal:
        location = QStandardPaths::DocumentsLocation;
        break;
    default:
        return {};
    }
    return QStandardPaths::writableLocation(location);
}

} // namespace plat
