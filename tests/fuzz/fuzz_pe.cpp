// libFuzzer entry for the PE header and resource walk that finds a program's version
// resource, and the version blocks read from what it finds; built and run by hand with
// scripts/fuzz (target pe), never in the test run. The input is a whole file, written
// to a scratch file because the reader takes a path.
#include "vfs/textsink.h"

#include "formats/exe/versioninfoblock.h"
#include "platform/fileversion.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

void walk(const VersionInfoBlock &block, int depth, uint64_t &sum)
{
    for (VersionInfoBlock b = block.firstChild(); b.isValid() && depth < 8; b = b.nextSibling()) {
        sum += uint64_t(b.keyText().size() + b.valueText().size());
        walk(b, depth + 1, sum);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = [] {
        static QString p = QDir::tempPath() + QStringLiteral("/fuzz-pe-%1.exe").arg(getpid());
        std::atexit([] { QFile::remove(p); });
        return p;
    }();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const quint32 versionSize = plat::fileVersionInfoSize(path);
    if (versionSize == 0)
        return 0;
    if (versionSize > size)
        __builtin_trap();
    QByteArray info;
    if (!plat::fileVersionInfo(path, versionSize, &info))
        return 0;
    if (quint32(info.size()) > versionSize)
        __builtin_trap();
    uint64_t sum = 0;
    const VersionInfoBlock root(info.constData(), info.size());
    if (const uchar *fixed = root.fixedInfo())
        sum += fixed[51];
    walk(root, 0, sum);
    return sum == 1 ? 1 : 0;
}
