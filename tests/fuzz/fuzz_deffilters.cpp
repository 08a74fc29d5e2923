// libFuzzer entry for "DefFilters.ini": the default filter set and extension list read
// back as the programs read them, each filter matched against a few names, then the
// filter set and the filter in force read from the same file as an index keeps them.
// Built and run by hand with scripts/fuzz (target deffilters), never in the test run.
// The input is the whole file, written under a fresh name each time.
#include "tests/fuzz/fuzzscratch.h"
#include "vfs/deffilters.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The process-wide default set is looked for in a data folder of our own.
    fuzzUseOwnDataFolder("deffilters");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFreshPath("deffilters", ".ini");
    if (!fuzzWriteFile(path, QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    qint64 sum = 0;
    {
        SettingsPtr settings(new SettingsFile(path));
        QList<FileFilterMask> set;
        QStringList extensions;
        DefaultFilters::readDefaultSet(settings, set, extensions);
        sum += extensions.size();
        for (const FileFilterMask &f : qAsConst(set)) {
            f.matches(QStringLiteral("report.txt"));
            f.matches(QStringLiteral("Photo 01.JPG"));
            sum += f.includeText().size() + f.excludeText().size() + f.displayName().size();
        }
        QList<FileFilterMask> own;
        QString current;
        DefaultFilters::readFilterSet(*settings, own, current);
        FileFilterMask inForce;
        DefaultFilters::readCurrentFilter(*settings, inForce);
        sum += own.size() + current.size();
    }
    QFile::remove(path);
    return sum == -1 ? 1 : 0;
}
