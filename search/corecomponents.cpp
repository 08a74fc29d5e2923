#include "search/corecomponents.h"

#include "indexing/indexpool.h"
#include "search/directsearchtask.h"
#include "search/kxalternate.h"
#include "search/morphadapter.h"
#include "search/searchquery.h"
#include "search/searchtask.h"
#include "vfs/vfsregistry.h"

CoreComponents::CoreComponents(const QByteArray &programFolder)
{
    if (!programFolder.isEmpty()) {
        try {
            morphology_.reset(MorphAdapter::create(programFolder));
        } catch (...) {
            // Without morphology words are searched as typed.
            morphology_.reset();
        }
    }
    providers_ = VFSPluginRegistry::instance()->createProviders(VFS_TASK_BROWSE, nullptr);
    aliases_.reset(KXAlternateCharacterAliases::create());
    indexQuery_ = std::make_unique<SearchQuery>(morphology_.get(), aliases_.get());
    directQuery_ = std::make_unique<SearchQuery>(morphology_.get(), aliases_.get());
    searchTask_ = std::make_unique<SearchTask>(indexQuery_.get(), workingIndexPaths());
    directTask_ = std::make_unique<DirectSearchTask>(directQuery_.get());
}

CoreComponents::~CoreComponents()
{
    directTask_.reset();
    searchTask_.reset();
}

QStringList CoreComponents::workingIndexPaths()
{
    return IndexPool::instance()->storagePaths();
}
