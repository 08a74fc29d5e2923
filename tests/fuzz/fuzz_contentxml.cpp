// libFuzzer entry for a skin's "content.xml": the toolbar's channels read, then each one's
// name, icon and search address for a query, in the channel's default language and in
// one that the file names. Built and run by hand with scripts/fuzz (target contentxml),
// never in the test run. The input is the file; a query follows its last "\n##\n".
#include "gui/web/infochannel.h"
#include "skin/skinnedbutton.h"
#include "tests/fuzz/fuzzscratch.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int cut = bytes.lastIndexOf("\n##\n");
    const QString query = cut < 0 ? QStringLiteral("two words & more") : QString::fromUtf8(bytes.mid(cut + 4));
    const QString path = fuzzScratchFolder("contentxml") + QStringLiteral("/content.xml");
    if (!fuzzWriteFile(path, cut < 0 ? bytes : bytes.left(cut)))
        return 0;
    QKXHomeMainWindowSkinnedPartConfig config;
    QList<QKXInfoChannelCategory *> channels;
    QKXInfoChannelCategory::readContentXml(path, &config, &channels);
    for (const QString &language : {QString(), QStringLiteral("de")}) {
        config.language = language;
        for (QKXInfoChannelCategory *c : qAsConst(channels)) {
            c->name();
            c->icon();
            c->searchUrl(query).toString();
            c->searchUrl(QString()).toString();
        }
    }
    qDeleteAll(channels);
    return 0;
}
