// libFuzzer entry for an index's settings file (".dat") in all its forms: the current one,
// version 0 with stream-form locations and older files with zero-terminated pairs, with
// the filter and heavy-file entries read as well. Built and run by hand with scripts/fuzz
// (target indexsettings), never in the test run. The input is the whole file; it is
// written under a fresh name each time so that no cached copy of an earlier one is read.
#include "indexing/indexdata.h"
#include "tests/fuzz/fuzzscratch.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The default filters and user settings are looked for in a data folder of our own.
    fuzzUseOwnDataFolder("indexsettings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFreshPath("indexsettings", ".dat");
    if (!fuzzWriteFile(path, QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    qint64 sum = 0;
    {
        IndexDataStorage entry;
        entry.path = path;
        IndexDataBase index(entry);
        sum += index.name().size() + index.description().size();
        for (const vfs::VFSLoc &loc : index.locations())
            sum += loc.toEscapedText().size();
        index.filter().matches(QStringLiteral("report.txt"));
        sum += index.heavyFiles().count();
        // Both legacy location forms, whatever version the file claims.
        QSettings settings(path, QSettings::IniFormat);
        for (int version : {0, 2}) {
            vfs::VFSLocQList out;
            IndexDataBase::loadLocations(version, settings, QStringLiteral("INDEX"), out);
            sum += out.size();
        }
    }
    QFile::remove(path);
    return sum == -1 ? 1 : 0;
}
