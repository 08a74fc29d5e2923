#pragma once
// Plain text of Word binary documents (Word 6 to Word 2003): the file information
// block, the piece table of Word 97 and later, the character runs, styles and fonts of
// Word 6 and Word 95, and a plain scan of the text area when none of them can be used.

#include "formats/frame/formatnodes.h"
#include "vfs/sbstream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class QTextCodec;
class TextSink;
class VFSNode;

// Raised by the reads of WordHelper when the stream ends early.
class WordReadError : public std::runtime_error
{
public:
    WordReadError() : std::runtime_error("WordHelper: Read out of stream.") {}
};

struct WordPiece
{
    int64_t byteLength = 0; // negative when the table's positions run backwards
    bool unicode = false;
    uint32_t fileOffset = 0;
    uint8_t charset = 0;
};

// A character run of Word 6 and Word 95.
struct WordRun
{
    uint32_t first = 0;
    uint32_t last = 0;
    uint16_t font = 0;
    bool special = false;
};

// A style of the Word 6 and Word 95 style sheet.
struct WordStyle
{
    uint16_t sti = 0;
    uint8_t flags = 0;
    uint8_t sgc = 0; // 1 paragraph style, 2 character style
    uint16_t baseStyle = 4095;
    uint8_t upxCount = 0;
    uint16_t nextStyle = 0;
    uint16_t bchUpe = 0;
    QString name;
    uint16_t paragraphStyle = 0;
    QByteArray charProps;
    int font = -1; // resolved font index, -1 none
};

class WordHelper
{
public:
    // Reads the file information block (and for Word 6 and Word 95 the styles, fonts
    // and character runs); false when it cannot be used. Throws WordReadError.
    bool readFib(SBStream_ *wordDocument);
    // Reads the pieces of the "0Table" or "1Table" stream; false when the table is
    // broken. Without the table stream there are simply no pieces.
    bool readPieceTable(SBStream_ *table0, SBStream_ *table1);
    // Pieces from the runs (Word 6 and Word 95) or from the text range, when the table
    // gave none.
    void piecesWithoutTable();

    // The decoder of a font character set, or null.
    static QTextCodec *decoderFor(uint8_t charset);

    bool isEncrypted() const { return flags & 0x0100; }

    uint16_t nFib = 0;
    uint16_t lid = 0;
    uint16_t flags = 0;
    uint32_t fcMin = 0;
    uint32_t fcMac = 0;
    std::vector<uint32_t> fc;
    std::vector<uint32_t> lcb;

    uint16_t chpxFirstPage = 0;
    uint16_t chpxPageCount = 0;
    uint32_t styleSheetOffset = 0;
    uint32_t styleSheetLength = 0;
    uint32_t fontTableOffset = 0;
    uint32_t fontTableLength = 0;
    std::vector<WordStyle> styles;
    std::vector<uint8_t> fontCharsets;
    std::vector<WordRun> runs;
    uint16_t defaultFont = 0;

    std::vector<WordPiece> pieces;

private:
    bool readStyleSheet(SBStream_ *s);
    bool readStyle(SBStream_ *s, qint64 pos, WordStyle &style);
    void readFontTable(SBStream_ *s);
    void resolveStyleFont(size_t index, std::vector<char> &busy);
    bool readChpxPages(SBStream_ *s);
};

// Writes the text of one Word document into a sink.
class WordTextProvider : public MultiSinkNodeTextProvider
{
public:
    WordTextProvider(const SBStreamHolder &wordDocument, const SBStreamHolder &table0,
                     const SBStreamHolder &table1);

    // 0, or 5 for an encrypted document, whose text cannot be read. The stop test is
    // asked now and then; when it answers true the text ends where it stands.
    int writeText(TextSink *sink, const std::function<bool()> &stopRequested = {});
    // The same, with the node's stop test (stop or time-out of its task).
    int writeText(TextSink *sink, VFSNode *node) override;

private:
    void writePieces(WordHelper &helper, TextSink *sink, const std::function<bool()> &stop);
    int fallback(TextSink *sink);

    SBStreamHolder m_wordDocument;
    SBStreamHolder m_table0;
    SBStreamHolder m_table1;
};
