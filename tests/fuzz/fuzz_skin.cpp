// libFuzzer entry for a skin: "images.ini" and two element files ("*.skn", one by zone
// rectangle, one by zone list) written into a skin folder, loaded whole, then every
// element's zones and parameters read. Built and run by hand with scripts/fuzz (target
// skin), never in the test run. The input holds the three files, each after "\n##\n" in
// this order; a small picture "p.png" lies in the folder for the names to find.
#include "skin/skinini.h"
#include "skin/skinloader.h"
#include "skin/skinnedbutton.h"
#include "skin/skinnedwidget.h"
#include "tests/fuzz/fuzzscratch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Never shows its error box.
class QuietLoader : public QSkinLoader
{
protected:
    bool askShowSkinErrors(const QString &) override { return true; }
};

QString root()
{
    static const QString dir = [] {
        const QString d = fuzzScratchFolder("skin");
        QDir().mkpath(d + QStringLiteral("/s"));
        QImage picture(12, 9, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        picture.save(d + QStringLiteral("/s/p.png"));
        return d;
    }();
    return dir;
}

} // namespace

// fontconfig keeps its configuration for the process; it is not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives as long as the process: destroyed at exit, it would leave the screen behind.
    new QApplication(*argc, *argv);
    root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QByteArray files[3];
    {
        const QByteArray marker("\n##\n");
        int n = 0;
        for (int at = bytes.indexOf(marker); at >= 0 && n < 3; ++n) {
            const int start = at + marker.size();
            const int next = bytes.indexOf(marker, start);
            files[n] = bytes.mid(start, next < 0 ? -1 : next - start);
            at = next;
        }
    }
    const QString folder = root() + QStringLiteral("/s/");
    fuzzWriteFile(folder + QStringLiteral("images.ini"), files[0]);
    fuzzWriteFile(folder + QStringLiteral("a.skn"), files[1]);
    fuzzWriteFile(root() + QStringLiteral("/missingskin.skn"), files[2]);

    qint64 sum = 0;
    {
        QuietLoader loader;
        loader.setSkinsRoot(root());
        loader.loadSkin(QStringLiteral("s"));
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("missingskin")}) {
            TWidgetSkin *element = loader.skinElement(name);
            if (!element)
                continue;
            // Every zone painted into a cell, as the panels do.
            QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&canvas);
            for (const QString &zone : element->zoneNames()) {
                if (const TSkinZone *z = element->zone(zone)) {
                    sum += z->source.width() + z->size.height();
                    QSkinnedPanel::paintZone(&painter, *z, QRect(3, 2, 40, 30));
                }
            }
            // The numbers and colours of the parameters, as a panel and a button read them.
            QSkinnedPanel panel;
            panel.applyParameters(element);
            QSkinnedButton button(QStringLiteral("b"), QStringLiteral("caption"), 0, nullptr);
            button.applyParameters(element);
        }
    }
    // The reader alone, with its field splitting.
    SkinIniFile ini;
    ini.parse(bytes);
    for (const QString &section : {QStringLiteral("ZONES"), QStringLiteral("PARAMETERS"), QStringLiteral("IMAGES")})
        for (const QString &key : ini.keys(section))
            sum += splitSkinFields(ini.value(section, key)).size();
    return sum == -1 ? 1 : 0;
}
