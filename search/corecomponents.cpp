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

namespace {
constexpr int kExtractKey = 1;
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
    // No provider set of our own on the browse key: it belongs to the browse thread, whose
    // set must never be replaced while it lists.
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
        directTask_->wait();
    }
    textExtractor_.reset();
    searchTask_.reset();
    directTask_.reset();
    indexQuery_.reset();
    directQuery_.reset();
    morphology_.reset();
    aliases_.reset();
}

QStringList CoreComponents::workingIndexPaths()
{
    return IndexPool::instance()->storagePaths();
}
