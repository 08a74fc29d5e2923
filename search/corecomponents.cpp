#include "search/corecomponents.h"

#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "search/directsearchtask.h"
#include "search/kxalternate.h"
#include "search/morphadapter.h"
#include "search/searchquery.h"
#include "search/searchtask.h"
#include "vfs/textextractor.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <list>

namespace {
constexpr int kExtractKey = 1;
// How long the end of the program waits for a direct search's walker.
constexpr unsigned long kExitWaitMs = 3000;

// A walker held in the file system at the end, with what it still reads: its query
// context and the word providers behind it. Deleted once the walker has ended.
struct LeftWalk
{
    std::unique_ptr<MorphAdapter> morphology;
    std::unique_ptr<KXAlternateCharacterAliases> aliases;
    std::unique_ptr<SearchQuery> query;
    std::unique_ptr<DirectSearchTask> task;
};

QMutex g_leftLock;

std::list<LeftWalk> &leftWalkList()
{
    static std::list<LeftWalk> *left = new std::list<LeftWalk>; // never destroyed under a walker
    return *left;
}
} // namespace

CoreComponents::CoreComponents(int mode)
{
    build(mode, QCoreApplication::applicationDirPath().toLocal8Bit(), QString());
}

CoreComponents::CoreComponents(int mode, const QByteArray &programFolder, const QString &dataFolder)
{
    build(mode, programFolder, dataFolder);
}

CoreComponents::CoreComponents(const QByteArray &programFolder)
{
    build(FullMode, programFolder, QString());
}

void CoreComponents::build(int mode, const QByteArray &programFolder, const QString &dataFolder)
{
    // Indexes, settings and journals live in the data folder: without it there is
    // nothing to search, and every member stays empty.
    const QString data = dataFolder.isEmpty() ? dataDirPath() : dataFolder;
    if (!QDir().mkpath(data))
        return;

    if (!programFolder.isEmpty()) {
        try {
            morphology_.reset(MorphAdapter::create(programFolder));
        } catch (...) {
            // Without morphology words are searched as typed.
            morphology_.reset();
        }
    }
    if (mode != FullMode)
        return;

    textExtractor_ = std::make_unique<TextExtractor>(kExtractKey);
    aliases_.reset(KXAlternateCharacterAliases::create());
    indexQuery_ = std::make_unique<SearchQuery>(morphology_.get(), aliases_.get());
    directQuery_ = std::make_unique<SearchQuery>(morphology_.get(), aliases_.get());
    searchTask_ = std::make_unique<SearchTask>(indexQuery_.get(), workingIndexPaths());
    directTask_ = std::make_unique<DirectSearchTask>(directQuery_.get());
}

CoreComponents::~CoreComponents()
{
    if (textExtractor_)
        textExtractor_->stop();
    // The index search is waited for without a limit and announces its stop.
    if (searchTask_)
        searchTask_->stop();
    if (directTask_) {
        directTask_->stopDirectSearch();
        // A walker inside a folder of a dead mount can be held for minutes: after a
        // bounded wait it is left to end by itself, with what it reads.
        if (!directTask_->wait(kExitWaitMs)) {
            LeftWalk left;
            left.task = std::move(directTask_);
            left.query = std::move(directQuery_);
            left.morphology = std::move(morphology_);
            left.aliases = std::move(aliases_);
            QMutexLocker lock(&g_leftLock);
            leftWalkList().push_back(std::move(left));
        }
    }
    textExtractor_.reset();
    searchTask_.reset();
    directTask_.reset();
    indexQuery_.reset();
    directQuery_.reset();
    morphology_.reset();
    aliases_.reset();
}

int CoreComponents::leftWalks()
{
    QMutexLocker lock(&g_leftLock);
    std::list<LeftWalk> &left = leftWalkList();
    for (auto it = left.begin(); it != left.end();) {
        if (it->task->isFinished()) {
            it->task.reset();
            it->query.reset();
            it = left.erase(it);
        } else {
            ++it;
        }
    }
    return int(left.size());
}

QStringList CoreComponents::workingIndexPaths()
{
    return IndexPool::instance()->storagePaths();
}
