#pragma once
// For tests of any folder that need "a folder indexed by the walk": walks folders through
// the same walk and document builder the agent uses into a CLucene index of a temporary
// folder, and finds the documents that hold a word. Link the target trx_test_walk.
//
//     walktest::FolderIndexer indexer(tmp.path() + "/test.index");
//     indexer.index({folder});
//     QStringList locs = indexer.search("needle");     // the "loc" texts of the hits
//
// The plug-ins are those of the process-wide registry: register format plug-ins before
// the first index() call, as the programs do.

#include "indexing/walkingtask.h"
#include "vfs/vfsregistry.h"

#include <QString>
#include <QStringList>

#include <memory>

class LuceneModule;

namespace walktest {

// A walk into one index module, without the agent's heavy-file, time-limit and throttling
// rules: every object is walked, a document replaces the stored copies of its location
// that have another time, and an unchanged object is passed over.
class ModuleWalk : public WalkingTask
{
    Q_OBJECT
public:
    // The module must outlive the walk.
    ModuleWalk(LuceneModule *module, int taskKey = VFS_TASK_FOREGROUND);
    ~ModuleWalk() override;

    int addDocument(lucene::document::Document *doc) override;
    // Documents added since the walk was made.
    int added() const { return added_; }

protected:
    bool isUnchanged(WalkLink *link) override;
    void throttle(WalkLink *, int) override {}
    void writeIndexingLoc(const QString &) override {}
    void writeStartIndexing(const cmnt::IndexId &) override {}
    void writeStopIndexing(const ProgressNodeInfo &) override {}
    void writeFinishIndexing(const ProgressNodeInfo &) override {}

private:
    LuceneModule *module_;
    int added_ = 0;
};

class FolderIndexer
{
public:
    // Opens (creating) the index in folder indexDir.
    explicit FolderIndexer(const QString &indexDir);
    ~FolderIndexer();

    // Walks the folders (file-system paths) and everything below them, with every file
    // name accepted, and waits for the walk to end. Returns the documents added, or -1
    // when the walk did not complete.
    int index(const QStringList &folders);
    // The same walk over any locations (the root of a mail plug-in, for one).
    int indexLocations(const vfs::VFSLocQList &locations);
    // Live documents in the index.
    int documentCount() const;
    // The "loc" texts of the documents holding the word as a term (lower-cased) in the
    // field, or in any indexed field when field is empty; sorted.
    QStringList search(const QString &word, const QString &field = QString()) const;
    // The stored value of a field of the document with that "loc" text; null when absent.
    QString storedField(const QString &loc, const QString &field) const;

    LuceneModule *module() const { return module_.get(); }
    QString indexDir() const { return indexDir_; }

private:
    QString indexDir_;
    std::unique_ptr<LuceneModule> module_;
};

// The same two look-ups on any index folder (for instance a working index of the pool,
// IndexData::storagePath()), read-only.
QStringList searchIndex(const QString &indexDir, const QString &word, const QString &field = QString());
QString storedFieldOf(const QString &indexDir, const QString &loc, const QString &field);

// The "file" location of a file-system path.
vfs::VFSLoc fileLocation(const QString &path);

} // namespace walktest
