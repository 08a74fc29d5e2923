/*
 * Forwards folder operations to CLucene's folder object, except that createOutput opens new files
 * itself and hands back a SafeOutput. CLucene fills the output's buffer and passes full blocks to
 * flushBuffer, which writes them at an offset the output tracks on its own. The first errno from a
 * failed create, write or close goes into a counter shared by the directory and its outputs. The
 * forwarding methods go through fs_, which close() clears, so they must be called before it.
 */
#include "indexing/writedirectory.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using lucene::store::BufferedIndexOutput;
using lucene::store::FSDirectory;

namespace {

using Failure = std::shared_ptr<std::atomic<int>>;

// Swaps the error in only while the stored value is 0, so the first failure wins: after ENOSPC, a
// later EIO changes nothing.
void noteFailure(const Failure &failure, int error)
{
    int none = 0;
    failure->compare_exchange_strong(none, error);
}

[[noreturn]] void ioFailure(const char *what, int error)
{
    const std::string text = std::string(what) + ": " + std::strerror(error);
    _CLTHROWA(CL_ERR_IO, text.c_str());
}

// Once a write has failed the file stays failed: a later write could only leave a gap.
// What is still buffered is dropped on close, so the buffer is gone before CLucene's own
// destructor would flush it. The failure is thrown once, and never while an exception is
// already on its way: CLucene closes its files in destructors as it unwinds.
class SafeOutput : public BufferedIndexOutput
{
public:
    SafeOutput(int fd, Failure failure) : fd_(fd), failure_(std::move(failure)) {}
    // Still open here means close() was never called, so the buffered bytes are discarded, not
    // written.
    ~SafeOutput() override
    {
        if (fd_ >= 0)
            drop();
    }
    void close() override
    {
        if (fd_ < 0)
            return;
        try {
            // The base class flushes its last bytes through flushBuffer here, so a write error can
            // surface from this call.
            BufferedIndexOutput::close();
        } catch (...) {
            drop();
            if (std::uncaught_exceptions() == 0)
                throw;
            return;
        }
        // The descriptor is forgotten before it is closed, so neither a second close() nor the
        // destructor can close that number again after it has been reused.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            const int error = errno;
            noteFailure(failure_, error);
            if (std::uncaught_exceptions() == 0)
                ioFailure("close failed", error);
        }
    }
    void seek(const int64_t pos) override
    {
        // The base class flushes the buffer first, and those bytes belong at the old pos_, so pos_
        // may move only afterwards.
        BufferedIndexOutput::seek(pos);
        pos_ = pos;
    }
    int64_t length() const override
    {
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return pos_;
        return st.st_size;
    }

protected:
    void flushBuffer(const uint8_t *b, const int32_t len) override
    {
        if (dropping_ || error_)
            return;
        int32_t done = 0;
        while (done < len) {
            // A short write continues where it stopped: with len 1024 and 1000 bytes written, the
            // next call writes 24 bytes at pos_ + 1000.
            const ssize_t n = ::pwrite(fd_, b + done, size_t(len - done), off_t(pos_ + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno and would loop forever, so it counts as a full
                // disk.
                error_ = n < 0 ? errno : ENOSPC;
                noteFailure(failure_, error_);
                if (std::uncaught_exceptions() == 0)
                    ioFailure("write failed", error_);
                return;
            }
            done += int32_t(n);
        }
        pos_ += len;
    }

private:
    void drop()
    {
        // Must be set before the base close, whose flush then returns without writing.
        dropping_ = true;
        try {
            BufferedIndexOutput::close();
        } catch (...) {
        }
        ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    Failure failure_;
    // File offset of the next flushed block; it advances only once a whole block is written.
    int64_t pos_ = 0;
    int error_ = 0;
    bool dropping_ = false;
};

} // namespace

WriteDirectory::WriteDirectory(const char *path) : path_(path)
{
    fs_ = FSDirectory::getDirectory(path);
    // It counts our hold twice (see LuceneModule::openReader).
    _CL_LDECREF(fs_);
}

WriteDirectory::~WriteDirectory()
{
    close();
}

bool WriteDirectory::list(std::vector<std::string> *names) const
{
    return fs_->list(names);
}

bool WriteDirectory::fileExists(const char *name) const
{
    return fs_->fileExists(name);
}

int64_t WriteDirectory::fileModified(const char *name) const
{
    return fs_->fileModified(name);
}

int64_t WriteDirectory::fileLength(const char *name) const
{
    return fs_->fileLength(name);
}

bool WriteDirectory::openInput(const char *name, lucene::store::IndexInput *&ret, CLuceneError &error,
                               int32_t bufferSize)
{
    return fs_->openInput(name, ret, error, bufferSize);
}

void WriteDirectory::touchFile(const char *name)
{
    fs_->touchFile(name);
}

void WriteDirectory::renameFile(const char *from, const char *to)
{
    fs_->renameFile(from, to);
}

bool WriteDirectory::doDeleteFile(const char *name)
{
    // With false, a failed delete is returned as false rather than thrown.
    return fs_->deleteFile(name, false);
}

lucene::store::IndexOutput *WriteDirectory::createOutput(const char *name)
{
    const std::string file = path_ + "/" + name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        noteFailure(failure_, error);
        ioFailure("cannot create index file", error);
    }
    return _CLNEW SafeOutput(fd, failure_);
}

lucene::store::LuceneLock *WriteDirectory::makeLock(const char *name)
{
    return fs_->makeLock(name);
}

void WriteDirectory::clearLock(const char *name)
{
    fs_->clearLock(name);
}

std::string WriteDirectory::getLockID()
{
    return fs_->getLockID();
}

void WriteDirectory::close()
{
    if (!fs_)
        return;
    // Cleared before the call, so that a second close(), such as the destructor's, does nothing.
    FSDirectory *fs = fs_;
    fs_ = nullptr;
    fs->close();
}

std::string WriteDirectory::toString() const
{
    return "WriteDirectory@" + path_;
}

const char *WriteDirectory::getObjectName() const
{
    return getClassName();
}

const char *WriteDirectory::getClassName()
{
    return "WriteDirectory";
}
