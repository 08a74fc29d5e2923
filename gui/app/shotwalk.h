#pragma once
// For the picture tools: the agent's walk into one index module, every file taken, with
// no journal and no pauses.

#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "vfs/vfsregistry.h"

#include <CLucene.h>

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
