#pragma once
// For the picture tools: the agent's walk into one index module, every file taken, with
// no journal and no pauses; a folder indexed through it as the one working index; the
// event loop run until something holds.

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "formats/registerformats.h"
#include "indexing/indexdata.h"
#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "mail/registermail.h"
#include "skin/skinpictures.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <CLucene.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

class ShotWalk : public WalkingTask
{
public:
    explicit ShotWalk(LuceneModule *module) : WalkingTask(VFS_TASK_FOREGROUND), m_module(module) {}
    ~ShotWalk() override
    {
        stopWalking();
        wait();
    }
    int addDocument(lucene::document::Document *doc) override
    {
        std::unique_ptr<lucene::document::Document> owned(doc);
        return doc ? m_module->addDocument(doc, taskState()) : 1;
    }

protected:
    bool isUnchanged(WalkLink *) override { return false; }
    void throttle(WalkLink *, int) override {}
    void writeIndexingLoc(const QString &) override {}
    void writeStartIndexing(const cmnt::IndexId &) override {}
    void writeStopIndexing(const ProgressNodeInfo &) override {}
    void writeFinishIndexing(const ProgressNodeInfo &) override {}

private:
    LuceneModule *m_module;
};

inline vfs::VFSLoc shotFileLocation(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), QDir(path).absolutePath());
    return loc;
}

// Indexes the folder into the index of the settings file datName in the data folder and
// makes it the one working index; false when the walk did not complete.
inline bool shotIndexFolder(const QString &folder, const QString &datName)
{
    const QString dat = dataDirPath() + QLatin1Char('/') + datName;
    IndexDataBase data(IndexDataStorage{dat, true, cmnt::IndexId()});
    data.setLocations({shotFileLocation(folder)});
    cmnt::saveWorkingIndices({data.storageInfo()});
    LuceneModule module(false);
    module.open(indexDirFromDataFile(dat));
    bool ok = false;
    {
        ShotWalk walk(&module);
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        VFSPluginRegistry::instance()->setIndexFilter(all, walk.taskKey());
        walk.addLocation(shotFileLocation(folder));
        walk.startWalking();
        walk.wait();
        ok = walk.finishStatus() == WalkFinishStatus::Completed;
    }
    module.commit();
    module.releaseIndex();
    return ok;
}

// Runs the event loop until pred holds or ms passed.
inline bool shotWaitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline void shotSettle(int ms)
{
    shotWaitFor([] { return false; }, ms);
}

// The program's plug-ins and pictures, and the folder indexed as the one working index
// ("screenshots.dat"); false (with a message) when indexing failed.
inline bool shotIndexWithThePrograms(const QString &folder)
{
    registerFormatPlugins();
    registerMailPlugins();
    registerLocationPlugins();
    initSkinPictures();
    QDir().mkpath(dataDirPath());
    if (shotIndexFolder(folder, QStringLiteral("screenshots.dat")))
        return true;
    std::fprintf(stderr, "indexing %s failed\n", qPrintable(folder));
    return false;
}
