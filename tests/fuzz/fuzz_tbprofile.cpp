// libFuzzer entry for the readers of Thunderbird's "profiles.ini" and "prefs.js"; built
// and run by hand with scripts/fuzz (target tbprofile), never in the test run. The first
// byte picks the file, the rest is its content, written to a scratch folder because
// both readers take paths.
#include "mail/thunderbird/thunderbirdstore.h"
#include "tests/fuzz/fuzzscratch.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool profiles = data[0] & 1;
    const QString folder = fuzzScratchFolder("tbprofile");
    const QString path = folder + (profiles ? QStringLiteral("/profiles.ini") : QStringLiteral("/prefs.js"));
    if (!fuzzWriteFile(path, QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1))))
        return 0;
    qint64 sum = 0;
    if (profiles) {
        for (const ThunderbirdProfile &p : ThunderbirdStore::readProfiles(folder))
            sum += p.name.size() + p.path.size();
    } else {
        for (const ThunderbirdAccount &a : ThunderbirdStore::readAccounts(path))
            sum += a.name.size() + a.directory.size();
    }
    return sum == -1 ? 1 : 0;
}
