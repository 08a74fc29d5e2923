// For the screenshot scene: opens the preview of one document with a query's hits
// marked and the named entities shown, steps to the first hit and saves the window.
// Usage: trx-previewshot DOCUMENT QUERY OUTPUT.png

#include "formats/registerformats.h"
#include "gui/preview/kxpreviewdialog.h"
#include "mail/registermail.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "skin/expander.h"
#include "skin/skinpictures.h"
#include "skin/textview.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

// Registers the plug-ins, prepares the query, opens the preview on the document and lets two
// timers do the rest inside the event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is made, which takes Qt's own options out of argc and argv.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DOCUMENT QUERY OUTPUT.png\n", argv[0]);
        return 2;
    }
    registerFormatPlugins();
    registerMailPlugins();
    initSkinPictures();
    // Stays 1 if the event loop ends before the picture is saved.
    int rc = 1;
    {
        CoreComponents components(CoreComponents::FullMode, QByteArray(), QString());
        QKXSearchEngine engine(&components);
        if (SearchQuery *q = components.indexQuery()) {
            q->setText(QString::fromLocal8Bit(argv[2]));
            q->prepare({"c:text"}, {}, nullptr, false, 0.5, false);
        }
        vfs::VFSLoc location;
        location.setPath(QStringLiteral("file"), QString::fromLocal8Bit(argv[1]));
        auto *dlg = new KXPreviewDialog(&engine, location);
        dlg->resize(900, 560);
        dlg->show();
        if (!dlg->expander()->isExpanded())
            dlg->expander()->expand_clicked();
        dlg->waitForWholeText();
        // Both timers count from about here: the click comes at 800 ms, the picture at 1600,
        // leaving some 800 ms for the step to be drawn. The lambdas use locals by reference, which
        // live until exec() returns.
        QTimer::singleShot(800, [&] {
            if (auto *next = dlg->findChild<QPushButton *>(QStringLiteral("btNextEntry")))
                next->click();
        });
        QTimer::singleShot(1600, [&] {
            rc = dlg->grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
            app.quit();
        });
        app.exec();
        // The dialog goes before the engine it was given, and the block ends before the plug-in
        // registry is destroyed.
        delete dlg;
    }
    VFSPluginRegistry::destroyInstance();
    return rc;
}
