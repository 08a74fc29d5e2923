#pragma once
// The directory the index writer writes through: CLucene's own folder object for
// everything but new files, whose output survives a failed write. CLucene's file output
// keeps its buffer when a write fails (disk full, quota, file-size limit), and the
// destructor that CLucene runs while unwinding then flushes it again through a pure
// virtual call, which ends the process.

#include <CLucene.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class WriteDirectory : public lucene::store::Directory
{
public:
    // Over the shared folder object of path, held until close().
    explicit WriteDirectory(const char *path);
    ~WriteDirectory() override;

    bool list(std::vector<std::string> *names) const override;
    bool fileExists(const char *name) const override;
    int64_t fileModified(const char *name) const override;
    int64_t fileLength(const char *name) const override;
    bool openInput(const char *name, lucene::store::IndexInput *&ret, CLuceneError &error,
                   int32_t bufferSize = -1) override;
    void touchFile(const char *name) override;
    void renameFile(const char *from, const char *to) override;
    lucene::store::IndexOutput *createOutput(const char *name) override;
    lucene::store::LuceneLock *makeLock(const char *name) override;
    void clearLock(const char *name) override;
    std::string getLockID() override;
    void close() override;
    std::string toString() const override;
    const char *getObjectName() const override;
    static const char *getClassName();

    // The errno of the first write or file creation that failed through this object; 0 when none did.
    int failedError() const { return failure_->load(); }

protected:
    bool doDeleteFile(const char *name) override;

private:
    lucene::store::FSDirectory *fs_ = nullptr;
    std::string path_;
    // Shared with the outputs: CLucene may free an output after its folder object.
    std::shared_ptr<std::atomic<int>> failure_ = std::make_shared<std::atomic<int>>(0);
};
