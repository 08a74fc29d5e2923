// libFuzzer entry for the update's texts: the signed description ("update.ini", read as
// the dialog reads it once its signature holds), release versions and the proxy
// setting. Built and run by hand with scripts/fuzz (target update), never in the test
// run. The first byte picks the reader: 0 the description file, 1 a version text,
// 2 the proxy text (its enabled value from the second byte).
#include "gui/update/updatecheck.h"
#include "tests/fuzz/fuzzscratch.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const QString path = fuzzFreshPath("update", ".ini");
        if (!fuzzWriteFile(path, bytes))
            return 0;
        const update::Description d = update::readDescription(path);
        d.version.toString();
        d.installer.toString();
        QFile::remove(path);
        break;
    }
    case 1: {
        const UpdateVersion v = UpdateVersion::fromText(QString::fromUtf8(bytes));
        // A version reads back from its own text.
        const UpdateVersion again = UpdateVersion::fromText(v.toString());
        if (!(again == v) || !again.complete || v.isNewerThan(again) || again.isNewerThan(v))
            std::abort();
        break;
    }
    case 2: {
        const UpdateProxy p = parseProxySetting(int(qint8(bytes[0])), QString::fromUtf8(bytes.mid(1)));
        if (p.port != 0 && (p.host.isEmpty() || p.port < 1 || p.port > 65535))
            std::abort();
        break;
    }
    }
    return 0;
}
