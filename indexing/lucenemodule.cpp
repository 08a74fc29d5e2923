#include "indexing/lucenemodule.h"

#include "analysis/casesetting.h"
#include "analysis/kxanalyzer.h"
#include "core/exceptions.h"
#include "indexing/writedirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <memory>

using lucene::document::Document;
using lucene::document::Field;
using lucene::index::IndexReader;
using lucene::index::IndexWriter;
using lucene::index::Term;

namespace {

// The writer's folder object, closed and given back; after its writer, which uses it.
void releaseDirectory(lucene::store::Directory *dir)
{
    if (dir) {
        dir->close();
        _CLDECDELETE(dir);
    }
}

const qint64 searcherMaxAgeMs = 10000;

std::wstring wide(const QString &s)
{
    return s.toStdWString();
}

} // namespace

LuceneModule::LuceneModule(bool readOnly)
    : readOnly_(readOnly), analyzer_(new KXAnalyzer(caseSensitiveSearchEnabled()))
{
    qRegisterMetaType<vfs::VFSLoc>();
}

LuceneModule::~LuceneModule()
{
    {
        QMutexLocker w(&writerMutex_);
        QMutexLocker r(&readerMutex_);
        QMutexLocker s(&searcherMutex_);
        try {
            closeWriter();
            closeReader();
            closeSearcher();
        } catch (...) {
        }
        owner_.unlock();
    }
    delete analyzer_;
}

// ---- opening

QString LuceneModule::indexPath() const
{
    QMutexLocker lock(&writerMutex_);
    return QFile::decodeName(path_);
}

QString LuceneModule::ownerFile() const
{
    return QFile::decodeName(path_) + "/trovarex.owner";
}

bool LuceneModule::indexExists() const
{
    return !path_.isEmpty() && IndexReader::indexExists(path_.constData());
}

bool LuceneModule::takeOwnership()
{
    if (!owner_.tryLock(ownerFile()))
        return false;
    // Every writer of this system holds the owner file, and we hold it now: a lock file
    // left in the folder belongs to a writer that is gone.
    try {
        if (IndexReader::isLocked(path_.constData()))
            IndexReader::unlock(path_.constData());
    } catch (...) {
        // A lock that cannot be removed makes the writer fail later, with its own error.
    }
    return true;
}

bool LuceneModule::open(const QString &path)
{
    QMutexLocker w(&writerMutex_);
    QMutexLocker r(&readerMutex_);
    QMutexLocker s(&searcherMutex_);
    QMutexLocker o(&openMutex_);
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists() && !QDir().mkdir(path))
        return false;

    try {
        closeWriter();
        closeReader();
        closeSearcher();
    } catch (...) {
    }
    owner_.unlock();
    path_ = QFile::encodeName(QDir(path).absolutePath());
    writerDirty_ = readerDirty_ = readerStale_ = false;

    if (readOnly_) {
        try {
            ensureReader();
        } catch (...) {
        }
    } else {
        const bool exists = indexExists();
        takeOwnership();
        recreate(!exists);
    }
    emit indexChanged();
    return true;
}

bool LuceneModule::clearIndex()
{
    {
        QMutexLocker w(&writerMutex_);
        QMutexLocker r(&readerMutex_);
        QMutexLocker s(&searcherMutex_);
        if (path_.isEmpty())
            return false;
        if (!owner_.isLocked() && !takeOwnership())
            return false;
        recreate(true);
        if (readOnly_) {
            try {
                closeWriter();
            } catch (...) {
            }
            owner_.unlock();
        }
    }
    emit indexCleared();
    return true;
}

void LuceneModule::releaseIndex()
{
    {
        QMutexLocker w(&writerMutex_);
        QMutexLocker r(&readerMutex_);
        QMutexLocker s(&searcherMutex_);
        try {
            closeWriter();
        } catch (...) {
        }
        try {
            closeReader();
        } catch (...) {
        }
        try {
            closeSearcher();
        } catch (...) {
        }
        writerDirty_ = readerDirty_ = readerStale_ = false;
        owner_.unlock();
    }
    emit indexReleased();
}

// ---- internal steps

void LuceneModule::closeWriter()
{
    if (!writer_)
        return;
    // CLucene drops buffered documents when a writer is deleted without close().
    std::unique_ptr<IndexWriter> w(writer_);
    writer_ = nullptr;
    // The folder object goes after the writer, also when closing failed.
    struct Release
    {
        lucene::store::Directory *dir;
        std::unique_ptr<IndexWriter> &writer;
        ~Release()
        {
            writer.reset();
            releaseDirectory(dir);
        }
    } release{writerDir_, w};
    writerDir_ = nullptr;
    try {
        w->close();
    } catch (const CLuceneError &e) {
        // The writer goes all the same, and what it held with it.
        if (e.number() == CL_ERR_IO)
            noteLostWrites(release.dir);
        throw;
    }
    noteFlushed();
}

void LuceneModule::abandonWriter()
{
    if (!writer_)
        return;
    // A writer that failed to write keeps the failed merge, and CLucene loops for ever
    // recording a second one: the next document gets a new writer over the last commit.
    std::unique_ptr<IndexWriter> w(writer_);
    lucene::store::Directory *dir = writerDir_;
    writer_ = nullptr;
    writerDir_ = nullptr;
    writerDirty_ = false;
    noteLostWrites(dir);
    try {
        w->abort();
    } catch (...) {
    }
    w.reset();
    releaseDirectory(dir);
    QMutexLocker l(&locsMutex_);
    bufferedLocs_.clear();
}

void LuceneModule::noteLostWrites(lucene::store::Directory *dir)
{
    const auto *write = dynamic_cast<WriteDirectory *>(dir);
    lostWriteError_ = write ? write->failedError() : 0;
    ++lostWrites_;
}

void LuceneModule::flushWriter()
{
    try {
        writer_->flush();
    } catch (const CLuceneError &e) {
        if (e.number() == CL_ERR_IO)
            abandonWriter();
        throw;
    }
    writerDirty_ = false;
    noteFlushed();
    QMutexLocker r(&readerMutex_);
    readerStale_ = true;
    ++staleCommits_;
}

void LuceneModule::noteFlushed()
{
    QMutexLocker l(&locsMutex_);
    committedLocs_.unite(bufferedLocs_);
    bufferedLocs_.clear();
}

void LuceneModule::closeReader()
{
    if (!reader_)
        return;
    IndexReader *r = reader_;
    lucene::store::Directory *dir = readerDir_;
    reader_ = nullptr;
    readerDir_ = nullptr;
    // Likewise, only close() writes a reader's deletions.
    closeOpened(r, dir);
}

void LuceneModule::closeSearcher()
{
    if (!searcher_)
        return;
    IndexReader *r = searcher_->getReader();
    lucene::store::Directory *dir = searcherDir_;
    {
        // A searcher made over a reader leaves that reader open.
        std::unique_ptr<lucene::search::IndexSearcher> s(searcher_);
        searcher_ = nullptr;
        searcherDir_ = nullptr;
        try {
            s->close();
        } catch (...) {
        }
    }
    try {
        closeOpened(r, dir);
    } catch (...) {
    }
}

void LuceneModule::openSearcher()
{
    lucene::store::Directory *dir = nullptr;
    IndexReader *reader = openReader(path_.constData(), &dir);
    if (!reader)
        return;
    searcherDir_ = dir;
    searcher_ = _CLNEW lucene::search::IndexSearcher(reader);
    searcherAge_.start();
}

void LuceneModule::createWriter(bool create)
{
    // A read-only module writes only to clear the index.
    if (path_.isEmpty() || (readOnly_ && !create))
        return;
    if (!owner_.isLocked() && !takeOwnership())
        return; // another live process writes this index
    // Written through a folder object of our own: a failed write fails this writer's
    // work instead of ending the process.
    auto *dir = _CLNEW WriteDirectory(path_.constData());
    IndexWriter *w = nullptr;
    try {
        w = new IndexWriter(dir, analyzer_, create);
    } catch (...) {
        releaseDirectory(dir);
        throw;
    }
    writerDir_ = dir;
    w->setMaxFieldLength(10000000);
    // Document-count merging: 100 documents per segment, merged by ten up to 10,000.
    w->setMergePolicy(_CLNEW lucene::index::LogDocMergePolicy());
    w->setMergeFactor(10);
    w->setMaxBufferedDocs(100);
    w->setMaxMergeDocs(10000);
    writer_ = w;
}

// Commits a stale reader may miss before it is opened anew all the same: it keeps the
// files of segments merged away since, on the disk.
static constexpr int kMaxStaleCommits = 64;
static constexpr int kOpenAttempts = 10;

void LuceneModule::ensureReader(const QString *loc)
{
    if (reader_ && readerStale_) {
        // A stale reader still tells the truth about every location not added since it
        // was opened; opening one after each of thousands of small commits (one per
        // put-off object) cost more than all the lookups.
        bool renew = !loc || staleCommits_ > kMaxStaleCommits;
        if (!renew) {
            QMutexLocker l(&locsMutex_);
            renew = committedLocs_.contains(qHash(*loc));
        }
        if (renew) {
            // Opened anew (closing writes its deletions): CLucene's own reopen() leaves
            // a reader that crashes on its first term lookup.
            closeReader();
            readerStale_ = false;
        }
    }
    if (!reader_ && indexExists())
        renewReader();
}

void LuceneModule::renewReader()
{
    if (reader_ && readerDirty_)
        closeReader(); // its deletions first, for the new one to see them
    // Only what was flushed before the open is surely in the new reader: a lookup opens
    // it while the writer thread flushes, and the locations of that flush are kept.
    QSet<uint> flushed;
    {
        QMutexLocker l(&locsMutex_);
        flushed = committedLocs_;
    }
    lucene::store::Directory *dir = nullptr;
    IndexReader *fresh = openReader(path_.constData(), &dir);
    if (!fresh)
        _CLTHROWA(CL_ERR_IO, "no index");
    closeReader();
    reader_ = fresh;
    readerDir_ = dir;
    readerDirty_ = readerStale_ = false;
    staleCommits_ = 0;
    QMutexLocker l(&locsMutex_);
    committedLocs_.subtract(flushed);
}

IndexReader *LuceneModule::openReader(const char *path, lucene::store::Directory **directory)
{
    // A commit (its merges) may remove files of the commit being opened, and while one
    // commit replaces another the folder may list neither: the next try reads the newer.
    // CLucene's open by path then gives the folder's directory object, shared by every
    // reader and writer of the folder in the process, back once too often, and it is
    // freed under them: the reader is opened over a hold of our own instead. The test
    // comes first: a folder that holds no index would leak the directory object.
    *directory = nullptr;
    for (int attempt = 1;; ++attempt) {
        bool exists = false;
        try {
            exists = IndexReader::indexExists(path);
        } catch (const CLuceneError &) {
        }
        if (exists) {
            lucene::store::FSDirectory *dir = lucene::store::FSDirectory::getDirectory(path);
            // It counts our hold twice; its own open by path gives one back the same way,
            // else the object outlives its last close.
            _CL_LDECREF(dir);
            try {
                IndexReader *reader = IndexReader::open(dir, false);
                *directory = dir;
                return reader;
            } catch (const CLuceneError &) {
                dir->close();
                if (attempt >= kOpenAttempts)
                    throw;
                continue;
            }
        }
        if (attempt >= kOpenAttempts)
            return nullptr;
    }
}

void LuceneModule::closeOpened(IndexReader *reader, lucene::store::Directory *directory)
{
    // The reader first, deleted also when its close fails; the hold on the directory after it.
    try {
        std::unique_ptr<IndexReader> r(reader);
        r->close();
    } catch (...) {
        directory->close();
        throw;
    }
    directory->close();
}

void LuceneModule::ensureWriter()
{
    if (reader_ && readerDirty_) {
        closeReader();
        readerDirty_ = false;
    }
    if (!writer_)
        createWriter(false);
}

bool LuceneModule::readerMayDelete() const
{
    // CLucene refuses a deletion through a reader older than the index and leaves it to
    // crash when it is closed. One holding deletions has the index's write lock, so
    // nothing was committed since.
    return reader_ && !writerDirty_ && !readerStale_ && (readerDirty_ || reader_->isCurrent());
}

void LuceneModule::prepareDeletion()
{
    closeWriter();
    if (!reader_) {
        ensureReader();
        readerDirty_ = false;
    } else if (!readerMayDelete()) {
        // A fresh reader sees the documents just written and whatever else was
        // committed since it was opened.
        writerDirty_ = false;
        renewReader();
    }
}

void LuceneModule::recreate(bool create)
{
    try {
        closeWriter();
        closeReader();
        closeSearcher();
        writerDirty_ = readerStale_ = false;
        createWriter(create);
        ensureReader();
        readerDirty_ = false;
    } catch (...) {
    }
}

std::vector<int32_t> LuceneModule::documentsOf(const QString &loc)
{
    std::vector<int32_t> numbers;
    if (!reader_)
        return numbers;
    const std::wstring text = wide(loc);
    Term *term = _CLNEW Term(L"loc", text.c_str());
    lucene::index::TermDocs *docs = reader_->termDocs(term);
    _CLDECDELETE(term);
    if (!docs)
        return numbers;
    while (docs->next())
        numbers.push_back(docs->doc());
    docs->close();
    _CLDELETE(docs);
    return numbers;
}

// ---- documents

int LuceneModule::addDocument(Document *doc, TaskState *taskState)
{
    if (!doc)
        return NotAdded;
    QMutexLocker lock(&writerMutex_);
    if (readOnly_)
        return NotAdded;
    try {
        QMutexLocker r(&readerMutex_);
        ensureWriter();
    } catch (...) {
        return AddFailed;
    }
    if (!writer_)
        return NotAdded;
    struct Reset
    {
        KXAnalyzer *a;
        ~Reset() { a->taskState = nullptr; }
    } reset{analyzer_};
    analyzer_->taskState = taskState;
    // Noted first: a document that ends half-way may still be in the index.
    bufferedLocs_.insert(qHash(LuceneModule::storedText(*doc, L"loc")));
    try {
        writer_->addDocument(doc);
        writerDirty_ = true;
        return Added;
    } catch (const except::AbortExcept &) {
        return Added;
    } catch (const except::TimeoutExcept &) {
        return AddTimedOut;
    } catch (const CLuceneError &e) {
        if (e.number() == CL_ERR_IO)
            abandonWriter();
        return AddFailed;
    } catch (...) {
        return AddFailed;
    }
}

bool LuceneModule::deleteOutdated(const QString &loc, const QString &newTime, bool *add, const QString &newSize,
                                  const QString &newCrc)
{
    QMutexLocker lock(&writerMutex_);
    QMutexLocker r(&readerMutex_);
    bool dummy = true;
    if (!add)
        add = &dummy;
    *add = true;
    bool removed = false;
    if (readOnly_) {
        *add = false;
        return false;
    }
    // A copy the writer still holds is not in the reader: flushed, it is found like any
    // stored one. Two tasks, or two walks, may write one folder's document before the
    // first copy's flush.
    if (writer_ && bufferedLocs_.contains(qHash(loc)))
        flushWriter();
    ensureReader(&loc);
    std::vector<int32_t> numbers = documentsOf(loc);
    for (size_t i = 0; i < numbers.size(); ++i) {
        ensureReader(&loc);
        if (!reader_)
            break;
        Document doc;
        reader_->document(numbers[i], doc);
        const QString storedTime = LuceneModule::storedText(doc, L"mtime");
        if (!storedTime.isNull() && !newTime.isNull() && storedTime == newTime) {
            const QString storedSize = LuceneModule::storedText(doc, L"size");
            const QString storedCrc = LuceneModule::storedText(doc, L"crc");
            const auto agree = [](const QString &stored, const QString &fresh) {
                return fresh.isNull() || stored.isNull() || stored == fresh;
            };
            if (agree(storedSize, newSize) && agree(storedCrc, newCrc)) {
                // The stored copy is this very version.
                *add = false;
                break;
            }
        }
        if (writer_ || !readerMayDelete()) {
            // Deleting needs the writer closed and a current reader; the reader that
            // replaces the old one may number the documents anew, so start over on it.
            prepareDeletion();
            numbers = documentsOf(loc);
            i = size_t(-1);
            continue;
        }
        if (!owner_.isLocked() && !takeOwnership()) {
            *add = false;
            break;
        }
        reader_->deleteDocument(numbers[i]);
        readerDirty_ = true;
        removed = true;
    }
    return removed;
}

bool LuceneModule::storedState(const QString &loc, qint64 *mtime, qint64 *size, int *crc)
{
    // The reader alone: a lookup need not wait for the writer's flushes and merges.
    QMutexLocker lock(&readerMutex_);
    try {
        ensureReader(&loc);
        const std::vector<int32_t> numbers = documentsOf(loc);
        if (numbers.empty())
            return false;
        Document doc;
        reader_->document(numbers.back(), doc);
        const QString t = LuceneModule::storedText(doc, L"mtime");
        const QString s = LuceneModule::storedText(doc, L"size");
        const QString c = LuceneModule::storedText(doc, L"crc");
        if (mtime)
            *mtime = t.isNull() ? 0 : timeFromText(t);
        if (size)
            *size = s.toLongLong(); // 64-bit: sizes of 2 GiB and more compare equal too
        if (crc)
            *crc = c.toInt();
        return true;
    } catch (...) {
        return false;
    }
}

void LuceneModule::reopen()
{
    QMutexLocker lock(&writerMutex_);
    try {
        {
            QMutexLocker r(&readerMutex_);
            if (reader_ && readerDirty_)
                closeReader(); // its deletions reach the disk now; no writer is open then
        }
        if (writer_ && writerDirty_) {
            // Every flush of this writer is a commit: the buffered documents reach the
            // disk, and the reader is brought up to date when a lookup next needs it.
            // Cheaper than closing and re-creating both for each of thousands of
            // put-off objects, with the same segments written; lookups go on meanwhile.
            flushWriter();
        }
        QMutexLocker r(&readerMutex_);
        ensureWriter();
    } catch (...) {
    }
}

void LuceneModule::releaseWriterMemory()
{
    QMutexLocker lock(&writerMutex_);
    if (writerDirty_)
        return; // closing would write a segment of its own
    try {
        closeWriter();
    } catch (...) {
    }
}

void LuceneModule::commit()
{
    QMutexLocker lock(&writerMutex_);
    QMutexLocker r(&readerMutex_);
    if (!writerDirty_)
        return;
    try {
        writerDirty_ = false;
        closeWriter();
        createWriter(false);
        if (reader_)
            renewReader();
    } catch (...) {
    }
}

int LuceneModule::numDocs() const
{
    QMutexLocker lock(&writerMutex_);
    try {
        if (!indexExists())
            return -1;
        lucene::store::Directory *dir = nullptr;
        IndexReader *r = openReader(path_.constData(), &dir);
        if (!r)
            return -1;
        const int n = r->numDocs();
        try {
            closeOpened(r, dir);
        } catch (...) {
        }
        return n;
    } catch (...) {
        return -1;
    }
}

// ---- lookups

int LuceneModule::locationState(const vfs::VFSLoc &loc)
{
    QMutexLocker lock(&searcherMutex_);
    int state = NotIndexed;
    try {
        if (searcher_ && searcherAge_.elapsed() > searcherMaxAgeMs && !searcher_->getReader()->isCurrent())
            closeSearcher();
        if (!searcher_ && !path_.isEmpty())
            openSearcher();
        if (!searcher_)
            return NotIndexed;
        IndexReader *reader = searcher_->getReader();
        const QString text = loc.toEscapedText();
        const std::wstring t = wide(text);
        Term *term = _CLNEW Term(L"loc", t.c_str());
        lucene::index::TermDocs *docs = reader->termDocs(term);
        _CLDECDELETE(term);
        const bool found = docs && docs->next();
        if (docs) {
            docs->close();
            _CLDELETE(docs);
        }
        if (found)
            return Indexed;

        const std::wstring p = wide(text + "/");
        Term *prefix = _CLNEW Term(L"loc", p.c_str());
        lucene::index::TermEnum *terms = reader->terms(prefix);
        _CLDECDELETE(prefix);
        if (terms) {
            const Term *current = terms->term(false);
            if (current && std::wcscmp(current->field(), L"loc") == 0 &&
                std::wcsncmp(current->text(), p.c_str(), p.size()) == 0)
                state = PartlyIndexed;
            terms->close();
            _CLDELETE(terms);
        }
    } catch (...) {
    }
    return state;
}

void LuceneModule::getIndexingState(const vfs::VFSLoc &loc)
{
    emit folderState(loc, locationState(loc));
}

// ---- times

QString LuceneModule::timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms / 1000 * 1000, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ss") + "Z";
}

qint64 LuceneModule::timeFromText(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return 0;
    if (t.timeSpec() == Qt::LocalTime)
        t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

QString LuceneModule::storedText(const lucene::document::Document &doc, const TCHAR *name)
{
    const TCHAR *v = doc.get(name);
    return v ? QString::fromWCharArray(v) : QString();
}
