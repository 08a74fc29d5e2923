// For the screenshot scene: indexes a folder into the data folder's working index, runs
// a real search over it, builds the data cloud from the found snippets as the result page
// does, points at one word and saves the cloud.
// Usage: trx-cloudshot FOLDER QUERY WORD OUTPUT.png

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "formats/registerformats.h"
#include "gui/app/shotwalk.h"
#include "gui/cloud/datacloud.h"
#include "gui/cloud/wordcloudwidget.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTimer>

#include <CLucene.h>

#include <cstdio>
#include <memory>

namespace {

// Runs one pass from folder to picture: indexIntoPool walks the folder with an all-files filter
// into a Lucene index and commits it, and main then reloads the index pool, searches, feeds each
// result's snippet to a DataCloud and shows the built entries in a widget. Order carries the data
// between the stages, since the index must be committed before the pool is reloaded and the search
// must end before its results are read. An event loop bounds the search, and two timers on the
// application's loop drive the hover and the grab. A walk that does not complete makes the
// function return false before the commit, and main exits with 1.
bool indexIntoPool(const QString &folder)
{
    vfs::VFSLoc location;
    location.setPath(QStringLiteral("file"), QDir(folder).absolutePath());
    const QString dat = dataDirPath() + QStringLiteral("/cloud.dat");
    IndexDataBase data(IndexDataStorage{dat, true, cmnt::IndexId()});
    data.setLocations({location});
    cmnt::saveWorkingIndices({data.storageInfo()});
    LuceneModule module(false);
    module.open(indexDirFromDataFile(dat));
    {
        // The inner block destroys the walk, which holds a pointer to the module, before the
        // module commits.
        ShotWalk walk(&module);
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        // The filter is registered under this walk's own task key, so it can be set only once the
        // walk exists, and it has to be in place before startWalking.
        VFSPluginRegistry::instance()->setIndexFilter(all, walk.taskKey());
        walk.addLocation(location);
        walk.startWalking();
        walk.wait();
        if (walk.finishStatus() != WalkFinishStatus::Completed)
            return false;
    }
    module.commit();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER QUERY WORD OUTPUT.png\n", argv[0]);
        return 2;
    }
    registerFormatPlugins();
    if (!indexIntoPool(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "indexing failed\n");
        return 1;
    }
    IndexData::setReadOnlyModules(true);
    IndexPool::instance()->reload();
    // Failure is the default: the code becomes 0 only when the grab below has been saved.
    int rc = 1;
    {
        CoreComponents components(CoreComponents::FullMode, QByteArray(), dataDirPath());
        QKXSearchEngine engine(&components);
        QEventLoop loop;
        // Finished and aborted searches both end the wait, and the 60-second timer below ends it
        // when neither signal comes. The code then goes on with whatever results the engine holds.
        QObject::connect(&engine, &QKXSearchEngine::signal_searchdone, &loop, &QEventLoop::quit);
        QObject::connect(&engine, &QKXSearchEngine::signal_searchaborted, &loop, &QEventLoop::quit);
        engine.startSearch(false, false, {}, QLatin1Char(' ') + QString::fromLocal8Bit(argv[2]), false, false, 0.0,
                           false);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();

        DataCloud cloud(&engine);
        const QSet<QString> queryTexts = components.indexQuery()->termTexts();
        cloud.select(queryTexts.values());
        for (const QKXSearchEngineResult &r : engine.results(false))
            cloud.addSnippet(r.snippet().tokens, r.snippet().tokenTypes);
        std::vector<DataCloudEntry *> entries = cloud.build();
        std::fprintf(stderr, "%d results, %d cloud words\n", int(engine.results(false).size()),
                     int(entries.size()));

        WordCloudWidget widget;
        widget.setWindowTitle(QStringLiteral("Data Cloud"));
        widget.resize(520, 340);
        widget.show();
        widget.showCloud(entries, queryTexts);
        qDeleteAll(entries);
        const QString word = QString::fromLocal8Bit(argv[3]);
        // After the 20 steps of the animation the words are at rest: point at the word.
        QTimer::singleShot(1800, [&] {
            for (const CloudItem *item : widget.items()) {
                if (item->text != word || !item->sceneItem)
                    continue;
                // The centre is taken in the item's own coordinates, then mapped to the scene and
                // from there to the viewport, which is why the event goes to the viewport and not
                // to the widget. A word that is not in the cloud sends no event, and the picture
                // is still saved.
                const QPoint at = widget.mapFromScene(
                    item->sceneItem->mapToScene(item->sceneItem->boundingRect().center()));
                QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(widget.viewport(), &move);
            }
        });
        // Fires 600 ms after the hover timer, so that the widget can react to the mouse move and
        // repaint before it is grabbed.
        QTimer::singleShot(2400, [&] {
            rc = widget.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
            app.quit();
        });
        app.exec();
    }
    // Called after the block so that the components, the engine and the widget are already
    // destroyed when the plugin registry goes.
    VFSPluginRegistry::destroyInstance();
    return rc;
}
