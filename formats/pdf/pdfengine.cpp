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

// Reads a document out of one of our byte streams. Sub-streams share the holder and
// each keeps its own position, so the underlying stream is sought before every read.
class PdfInputBaseStream : public BaseStream
{
public:
    static constexpr int bufferSize = 256;

    PdfInputBaseStream(const SBStreamHolder &stream, Goffset start, bool limited, Goffset length,
                       Object &&dict)
        : BaseStream(std::move(dict), length), m_stream(stream), m_start(start), m_limited(limited),
          m_bufPos(start)
    {
    }

    ~PdfInputBaseStream() override { close(); }

    BaseStream *copy() override
    {
        return new PdfInputBaseStream(m_stream, m_start, m_limited, length, dict.copy());
    }

    Stream *makeSubStream(Goffset start, bool limited, Goffset lengthA, Object &&dictA) override
    {
        return new PdfInputBaseStream(m_stream, start, limited, lengthA, std::move(dictA));
    }

    // poppler's own seekable input streams report this kind too; the file kind
    // would invite casts to its file stream class.
    StreamKind getKind() const override { return strWeird; }

    void reset() override
    {
        m_savedPos = m_stream->pos();
        m_saved = true;
        m_stream->seek(m_start, 0);
        m_bufPtr = m_bufEnd = m_buf;
        m_bufPos = m_start;
    }

    void close() override
    {
        if (m_saved) {
            m_stream->seek(m_savedPos, 0);
            m_saved = false;
        }
    }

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
            const Goffset size = streamSize();
            if (pos > size)
                pos = size;
            m_bufPos = size - qMax<Goffset>(pos, 0);
        }
        m_stream->seek(m_bufPos, 0);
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
    Goffset streamSize()
    {
        const qint64 size = m_stream->size();
        return size < 0 ? 0 : size;
    }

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
        if (m_stream->pos() != m_bufPos && !m_stream->seek(m_bufPos, 0))
            return false;
        const qint64 got = m_stream->read(m_buf, n);
        if (got <= 0)
            return false;
        m_bufEnd = m_buf + got;
        return true;
    }

    SBStreamHolder m_stream;
    Goffset m_start;
    bool m_limited;
    Goffset m_savedPos = 0;
    bool m_saved = false;
    char m_buf[bufferSize];
    char *m_bufPtr = m_buf;
    char *m_bufEnd = m_buf;
    Goffset m_bufPos;
};

struct TextTarget
{
    TextSink *sink;
};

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
    auto *base = new PdfInputBaseStream(stream, 0, false, size < 0 ? 0 : size, Object(objNull));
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

bool writeText(Document *document, TextSink *sink)
{
    if (!isOk(document) || !sink)
        return false;
    TextTarget target{sink};
    TextOutputDev device(&writeTextPiece, &target, false, 0, false);
    if (!device.isOk())
        return false;
    device.setTextPageBreaks(false);
    const int pages = document->doc->getNumPages();
    for (int page = 1; page <= pages; ++page)
        document->doc->displayPage(&device, page, 72, 72, 0, false, true, false);
    return true;
}

} // namespace pdfengine
