// Every call into poppler's private interface lives in this file: that interface
// changes with each poppler release.
#include "formats/pdf/pdfengine.h"

#include "core/errorjournal.h"
#include "vfs/textsink.h"

#include <poppler/Error.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>
#include <poppler/TextOutputDev.h>
#include <poppler/poppler-config.h>

#include <QString>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>

static_assert(std::string_view(POPPLER_VERSION).substr(0, 6) == "22.12.",
              "pdfengine.cpp is written against poppler 22.12's private interface");

namespace {

std::atomic<ErrorJournal *> g_journal{nullptr};

void journalError(ErrorCategory category, Goffset pos, const char *msg)
{
    ErrorJournal *journal = g_journal.load();
    if (!journal || !msg)
        return;
    static const char *const kinds[] = {"syntax warning",   "syntax error",   "config error",  "I/O error",
                                        "permission error", "internal error", "unimplemented", ""};
    const int k = int(category);
    const char *kind = k >= 0 && k < 7 ? kinds[k] : "error";
    QString line = QStringLiteral("PDF %1").arg(QLatin1String(kind));
    if (pos >= 0)
        line += QStringLiteral(" at %1").arg(pos);
    line += QStringLiteral(": ") + QString::fromUtf8(msg);
    journal->write(line);
}

// The document's bytes, read from one of our byte streams in blocks kept in memory (a
// bounded number of them): poppler makes a sub-stream for every object it fetches, and a
// seek and a buffered read of the stream for each cost more than the text. A block that
// came back short (a stream that grew, a read error) is read again when asked for past
// its end.
class PdfSource
{
public:
    explicit PdfSource(const SBStreamHolder &stream) : m_stream(stream) {}

    Goffset size()
    {
        const qint64 size = m_stream->size();
        return size < 0 ? 0 : size;
    }

    // Copies up to n bytes at pos into out: the number copied, 0 at the end, -1 on error.
    qint64 read(Goffset pos, char *out, qint64 n)
    {
        if (pos < 0 || n <= 0)
            return 0;
        const Goffset start = pos - pos % blockSize;
        Block *block = find(start);
        if (!block || pos - start >= block->length) {
            block = load(start, block);
            if (!block)
                return -1;
        }
        const qint64 offset = pos - start;
        const qint64 taken = qMin<qint64>(n, block->length - offset);
        if (taken <= 0)
            return 0;
        std::memcpy(out, block->bytes.get() + offset, size_t(taken));
        return taken;
    }

private:
    // At most a megabyte per open document.
    static constexpr qint64 blockSize = 32768;
    static constexpr int maxBlocks = 32;
    static constexpr qint64 smallPiece = 256;

    struct Block
    {
        Goffset start = -1;
        qint64 length = 0;
        quint64 lastUse = 0;
        std::unique_ptr<char[]> bytes;
    };

    Block *find(Goffset start)
    {
        for (Block &block : m_blocks) {
            if (block.start == start) {
                block.lastUse = ++m_clock;
                return &block;
            }
        }
        return nullptr;
    }

    // Reads the block at start into the given slot, or into a free or the least used one.
    Block *load(Goffset start, Block *slot)
    {
        if (!slot) {
            if (m_blocks.size() < maxBlocks) {
                m_blocks.emplace_back();
                slot = &m_blocks.back();
                slot->bytes.reset(new char[blockSize]);
            } else {
                slot = &m_blocks.front();
                for (Block &block : m_blocks) {
                    if (block.lastUse < slot->lastUse)
                        slot = &block;
                }
            }
        }
        slot->start = -1;
        slot->length = 0;
        if (m_stream->pos() != start && !m_stream->seek(start, 0))
            return nullptr;
        qint64 filled = 0;
        qint64 piece = blockSize;
        while (filled < blockSize) {
            const qint64 got = m_stream->read(slot->bytes.get() + filled, qMin(piece, blockSize - filled));
            if (got < 0 && piece > smallPiece) {
                // A stream that fails within the block: what comes before the failure stays
                // readable, read in small pieces.
                piece = smallPiece;
                if (m_stream->seek(start + filled, 0))
                    continue;
            }
            if (got < 0 && filled == 0)
                return nullptr;
            if (got <= 0)
                break;
            filled += got;
        }
        slot->start = start;
        slot->length = filled;
        slot->lastUse = ++m_clock;
        return slot;
    }

    SBStreamHolder m_stream;
    std::deque<Block> m_blocks;
    quint64 m_clock = 0;
};

using PdfSourcePtr = std::shared_ptr<PdfSource>;

// A stream of the document as poppler reads it; sub-streams share the source and each
// keeps its own position.
class PdfInputBaseStream : public BaseStream
{
public:
    static constexpr int bufferSize = 256;

    PdfInputBaseStream(const PdfSourcePtr &source, Goffset start, bool limited, Goffset length,
                       Object &&dict)
        : BaseStream(std::move(dict), length), m_source(source), m_start(start), m_limited(limited),
          m_bufPos(start)
    {
    }

    BaseStream *copy() override
    {
        return new PdfInputBaseStream(m_source, m_start, m_limited, length, dict.copy());
    }

    Stream *makeSubStream(Goffset start, bool limited, Goffset lengthA, Object &&dictA) override
    {
        return new PdfInputBaseStream(m_source, start, limited, lengthA, std::move(dictA));
    }

    // poppler's own seekable input streams report this kind too; the file kind
    // would invite casts to its file stream class.
    StreamKind getKind() const override { return strWeird; }

    void reset() override
    {
        m_bufPtr = m_bufEnd = m_buf;
        m_bufPos = m_start;
    }

    void close() override {}

    int getChar() override { return (m_bufPtr >= m_bufEnd && !fillBuf()) ? EOF : (*m_bufPtr++ & 0xff); }
    int lookChar() override { return (m_bufPtr >= m_bufEnd && !fillBuf()) ? EOF : (*m_bufPtr & 0xff); }
    int getUnfilteredChar() override { return getChar(); }
    void unfilteredReset() override { reset(); }

    Goffset getPos() override { return m_bufPos + (m_bufPtr - m_buf); }

    void setPos(Goffset pos, int dir) override
    {
        if (dir >= 0) {
            m_bufPos = qMax<Goffset>(pos, 0);
        } else {
            const Goffset size = m_source->size();
            if (pos > size)
                pos = size;
            m_bufPos = size - qMax<Goffset>(pos, 0);
        }
        m_bufPtr = m_bufEnd = m_buf;
    }

    Goffset getStart() override { return m_start; }

    void moveStart(Goffset delta) override
    {
        m_start += delta;
        m_bufPtr = m_bufEnd = m_buf;
        m_bufPos = m_start;
    }

private:
    bool fillBuf()
    {
        m_bufPos += m_bufEnd - m_buf;
        m_bufPtr = m_bufEnd = m_buf;
        qint64 n = bufferSize;
        if (m_limited) {
            const Goffset end = m_start + length;
            if (m_bufPos >= end)
                return false;
            if (m_bufPos + n > end)
                n = end - m_bufPos;
        }
        const qint64 got = m_source->read(m_bufPos, m_buf, n);
        if (got <= 0)
            return false;
        m_bufEnd = m_buf + got;
        return true;
    }

    PdfSourcePtr m_source;
    Goffset m_start;
    bool m_limited;
    char m_buf[bufferSize];
    char *m_bufPtr = m_buf;
    char *m_bufEnd = m_buf;
    Goffset m_bufPos;
};

struct TextTarget
{
    TextSink *sink;
};

bool askStop(void *data)
{
    return (*static_cast<const std::function<bool()> *>(data))();
}

void writeTextPiece(void *stream, const char *text, int len)
{
    // A zero length would end the item in the sink.
    if (stream && text && len > 0)
        static_cast<TextTarget *>(stream)->sink->putUtf8(text, len);
}

} // namespace

namespace pdfengine {

class Document
{
public:
    std::unique_ptr<PDFDoc> doc;
};

void DocumentDeleter::operator()(Document *document) const
{
    delete document;
}

bool ensureConfiguration()
{
    // Made once for the process and kept: counting it per provider set would race
    // between tasks that create and destroy their sets at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!globalParams)
            globalParams = std::make_unique<GlobalParams>();
        globalParams->setTextEncoding("UTF-8");
        globalParams->setErrQuiet(false);
        setErrorCallback(&journalError);
    });
    return globalParams != nullptr;
}

void setErrorJournal(ErrorJournal *journal)
{
    g_journal.store(journal);
}

DocumentPtr open(const SBStreamHolder &stream)
{
    if (stream.isNull() || !ensureConfiguration())
        return nullptr;
    DocumentPtr document(new Document);
    const qint64 size = stream->size();
    auto *base = new PdfInputBaseStream(std::make_shared<PdfSource>(stream), 0, false, size < 0 ? 0 : size,
                                        Object(objNull));
    // The document owns the stream from here on, also when it fails to open.
    document->doc = std::make_unique<PDFDoc>(base);
    return document;
}

bool isOk(const Document *document)
{
    return document && document->doc && document->doc->isOk();
}

bool needsPassword(const Document *document)
{
    return document && document->doc && document->doc->getErrorCode() == errEncrypted;
}

int pageCount(Document *document)
{
    return isOk(document) ? document->doc->getNumPages() : 0;
}

bool writeText(Document *document, TextSink *sink, const std::function<bool()> &mustStop)
{
    if (!isOk(document) || !sink)
        return false;
    TextTarget target{sink};
    TextOutputDev device(&writeTextPiece, &target, false, 0, false);
    if (!device.isOk())
        return false;
    device.setTextPageBreaks(false);
    const int pages = document->doc->getNumPages();
    // A page can take minutes (a broken or hostile document): a stop or the object's time
    // limit is also heard inside one, through the library's abort check.
    const bool checked = bool(mustStop);
    for (int page = 1; page <= pages; ++page) {
        if (checked && mustStop())
            break;
        document->doc->displayPage(&device, page, 72, 72, 0, false, true, false, checked ? &askStop : nullptr,
                                   checked ? const_cast<std::function<bool()> *>(&mustStop) : nullptr);
    }
    return true;
}

} // namespace pdfengine
