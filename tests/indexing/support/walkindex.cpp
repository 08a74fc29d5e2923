/*
 * Runs a walk that feeds documents into a LuceneModule, then reads the resulting index back
 * through CLucene. FolderIndexer owns the module and makes one ModuleWalk per indexing call; the
 * walk asks isUnchanged whether an object can be passed over and hands built documents to
 * addDocument. Once the walk has ended, the module is committed and reopened. The look-ups open a
 * reader of their own on the index folder, so they depend on that commit and not on the module's
 * state.
 */
#include "tests/indexing/support/walkindex.h"

#include "core/filefiltermask.h"
#include "indexing/lucenemodule.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <CLucene.h>

#include <memory>

using lucene::document::Document;

namespace walktest {

namespace {

QString storedText(Document &doc, const QString &field)
{
    const std::wstring name = field.toStdWString();
    // The returned pointer belongs to doc; converting it to a QString copies the text, so the
    // result may outlive the document.
    const TCHAR *v = doc.get(name.c_str());
    return v ? QString::fromWCharArray(v) : QString();
}

} // namespace

// ---- ModuleWalk

ModuleWalk::ModuleWalk(LuceneModule *module, int taskKey) : WalkingTask(taskKey), module_(module) {}

// The walk must end here, not in the base destructor: by then this class's overrides and added_
// would already be gone, while a running walk could still call them.
ModuleWalk::~ModuleWalk()
{
    stopWalking();
    wait();
}

// Takes ownership of doc and frees it on every return path, so the caller must not use it
// afterwards. A null document gives 1.
int ModuleWalk::addDocument(Document *doc)
{
    std::unique_ptr<Document> owned(doc);
    if (!doc)
        return 1;
    const TCHAR *loc = doc->get(L"loc");
    const TCHAR *mtime = doc->get(L"mtime");
    const TCHAR *size = doc->get(L"size");
    const TCHAR *crc = doc->get(L"crc");
    // Stays true unless deleteOutdated clears it; a cleared flag means nothing is to be stored and
    // the call ends with 1, leaving added_ as it was. Fields the document lacks are passed as null
    // strings.
    bool add = true;
    module_->deleteOutdated(loc ? QString::fromWCharArray(loc) : QString(),
                            mtime ? QString::fromWCharArray(mtime) : QString(), &add,
                            size ? QString::fromWCharArray(size) : QString(),
                            crc ? QString::fromWCharArray(crc) : QString());
    if (!add)
        return 1;
    const int r = module_->addDocument(doc, taskState());
    if (r == LuceneModule::Added)
        ++added_;
    return r;
}

bool ModuleWalk::isUnchanged(WalkLink *link)
{
    // Links without a node, and nodes that have an owner, are never reported as unchanged, so the
    // stored state is not even looked up for them.
    if (!link->node || link->node->owner)
        return false;
    qint64 mtime = 0;
    qint64 size = 0;
    int crc = 0;
    if (!module_->storedState(link->location.toEscapedText(), &mtime, &size, &crc))
        return false;
    return link->node->compareState(size, mtime, quint32(crc)) == 0;
}

// ---- FolderIndexer

FolderIndexer::FolderIndexer(const QString &indexDir) : indexDir_(indexDir), module_(new LuceneModule(false))
{
    module_->open(indexDir);
}

FolderIndexer::~FolderIndexer() = default;

int FolderIndexer::index(const QStringList &folders)
{
    vfs::VFSLocQList locations;
    for (const QString &folder : folders)
        locations.append(fileLocation(folder));
    return indexLocations(locations);
}

int FolderIndexer::indexLocations(const vfs::VFSLocQList &locations)
{
    int added = -1;
    {
        // The inner block destroys the walk before the commit, so nothing can still be adding
        // documents to the module.
        ModuleWalk walk(module_.get());
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        // The mask is registered under the walk's own task key and before startWalking, so that it
        // is in place for the first object.
        VFSPluginRegistry::instance()->setIndexFilter(all, walk.taskKey());
        for (const vfs::VFSLoc &location : locations)
            walk.addLocation(location);
        walk.startWalking();
        walk.wait();
        // The count is read only after wait. A walk that added 3 documents and was then stopped
        // gives -1, yet those 3 still go through the commit below.
        if (walk.finishStatus() == WalkFinishStatus::Completed)
            added = walk.added();
    }
    module_->commit();
    module_->reopen();
    return added;
}

int FolderIndexer::documentCount() const
{
    return module_->numDocs();
}

QStringList FolderIndexer::search(const QString &word, const QString &field) const
{
    return searchIndex(indexDir_, word, field);
}

QString FolderIndexer::storedField(const QString &loc, const QString &field) const
{
    return storedFieldOf(indexDir_, loc, field);
}

QStringList searchIndex(const QString &indexDir, const QString &word, const QString &field)
{
    QStringList out;
    const QByteArray path = QFile::encodeName(indexDir);
    if (!lucene::index::IndexReader::indexExists(path.constData()))
        return out;
    std::unique_ptr<lucene::index::IndexReader> reader(lucene::index::IndexReader::open(path.constData()));
    QStringList fields;
    if (field.isEmpty()) {
        StringArrayWithDeletor names;
        reader->getFieldNames(lucene::index::IndexReader::INDEXED, names);
        for (size_t i = 0; i < names.size(); ++i)
            fields.append(QString::fromWCharArray(names[i]));
    } else {
        fields.append(field);
    }
    // The word is looked up as one exact term, with no analysis: "Needle" finds the term "needle",
    // while "two words" is not split.
    const std::wstring term = word.toLower().toStdWString();
    // A set, because a document holding the word in several fields turns up once per field but
    // must be listed once. Its order is arbitrary, hence the sort at the end.
    QSet<int> docs;
    for (const QString &f : qAsConst(fields)) {
        const std::wstring name = f.toStdWString();
        lucene::index::Term t(name.c_str(), term.c_str());
        std::unique_ptr<lucene::index::TermDocs> found(reader->termDocs(&t));
        while (found->next())
            docs.insert(found->doc());
        found->close();
    }
    for (int n : qAsConst(docs)) {
        if (reader->isDeleted(n))
            continue;
        Document doc;
        reader->document(n, doc);
        out.append(storedText(doc, QStringLiteral("loc")));
    }
    reader->close();
    out.sort();
    return out;
}

QString storedFieldOf(const QString &indexDir, const QString &loc, const QString &field)
{
    const QByteArray path = QFile::encodeName(indexDir);
    if (!lucene::index::IndexReader::indexExists(path.constData()))
        return QString();
    std::unique_ptr<lucene::index::IndexReader> reader(lucene::index::IndexReader::open(path.constData()));
    // Unlike the search word, the location is not lower-cased: it must equal the indexed "loc"
    // term exactly.
    const std::wstring value = loc.toStdWString();
    lucene::index::Term t(L"loc", value.c_str());
    std::unique_ptr<lucene::index::TermDocs> found(reader->termDocs(&t));
    QString out;
    while (found->next()) {
        if (reader->isDeleted(found->doc()))
            continue;
        Document doc;
        reader->document(found->doc(), doc);
        out = storedText(doc, field);
        // The first live document decides, even when it lacks the field and the result is null.
        break;
    }
    found->close();
    reader->close();
    return out;
}

vfs::VFSLoc fileLocation(const QString &path)
{
    // A relative path is resolved against the current directory: "docs" under /tmp becomes
    // /tmp/docs.
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), QDir(path).absolutePath());
    return loc;
}

} // namespace walktest
