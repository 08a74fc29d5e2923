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
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <list>

namespace {
constexpr int kExtractKey = 1;
// How long the end of the program waits for the search threads.
constexpr unsigned long kExitWaitMs = 3000;

// Search threads held in the file system at the end (a dead mount), with what they
// still read: their query contexts and the word providers behind them. Deleted once
// every thread of the record has ended.
struct LeftTasks
{
    std::unique_ptr<MorphAdapter> morphology;
    std::unique_ptr<KXAlternateCharacterAliases> aliases;
    std::unique_ptr<SearchQuery> indexQuery;
    std::unique_ptr<SearchQuery> directQuery;
    std::unique_ptr<SearchTask> searchTask;
    std::unique_ptr<DirectSearchTask> directTask;

    bool ended() const
    {
        return (!searchTask || searchTask->isFinished()) && (!directTask || directTask->isFinished());
    }
};

QMutex g_leftLock;

std::list<LeftTasks> &leftTaskList()
{
    static auto *left = new std::list<LeftTasks>; // never destroyed under a thread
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
    // A thread inside a folder or an index of a dead mount can be held for minutes:
    // after a bounded wait it is left to end by itself, with what it reads.
    QDeadlineTimer deadline(kExitWaitMs);
    bool indexHeld = false;
    if (searchTask_) {
        searchTask_->requestStop();
        indexHeld = !searchTask_->wait(deadline);
        // Gives the readers back and announces the stop.
        if (!indexHeld)
            searchTask_->stop();
    }
    bool directHeld = false;
    if (directTask_) {
        directTask_->stopDirectSearch();
        directHeld = !directTask_->wait(deadline);
    }
    if (indexHeld || directHeld) {
        LeftTasks left;
        if (indexHeld) {
            left.searchTask = std::move(searchTask_);
            left.indexQuery = std::move(indexQuery_);
        }
        if (directHeld) {
            left.directTask = std::move(directTask_);
            left.directQuery = std::move(directQuery_);
        }
        left.morphology = std::move(morphology_);
        left.aliases = std::move(aliases_);
        QMutexLocker lock(&g_leftLock);
        leftTaskList().push_back(std::move(left));
    }
    textExtractor_.reset();
    searchTask_.reset();
    directTask_.reset();
    indexQuery_.reset();
    directQuery_.reset();
    morphology_.reset();
    aliases_.reset();
}

int CoreComponents::leftTasks()
{
    QMutexLocker lock(&g_leftLock);
    std::list<LeftTasks> &left = leftTaskList();
    for (auto it = left.begin(); it != left.end();) {
        if (it->ended())
            it = left.erase(it); // the tasks first, then their queries and providers
        else
            ++it;
    }
    return int(left.size());
}

QStringList CoreComponents::workingIndexPaths()
{
    return IndexPool::instance()->storagePaths();
}
