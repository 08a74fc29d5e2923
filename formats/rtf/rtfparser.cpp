/*
 * Turns RTF bytes into UTF-16 text in one forward pass. run takes bytes from a block buffer and
 * passes each to the control-word reader, the group stack, the hex-escape reader or charOut, which
 * decodes it with the current code page. Decoded units collect in an output buffer that flush
 * hands to the sink. For a control word, dispatch first updates the font and code page state of
 * the open group, then looks the word up in a shared table. Opening a group saves that state and
 * closing it brings it back, so up to the depth cap a skipped destination ends with its group.
 */
#include "formats/rtf/rtfparser.h"

#include "vfs/textsink.h"
#include "vfs/vfsplugin.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <cctype>

RTFOutputStream::~RTFOutputStream() = default;

void RTFOutputTextSinkStream::write(const ushort *units, int count)
{
    // An empty block would read as a separator in the sink.
    if (m_sink && units && count > 0)
        m_sink->putUtf16(units, count);
}

// ---- tables ----

const QHash<int, QByteArray> &RtfParser::codePageTable()
{
    static const QHash<int, QByteArray> table = [] {
        QHash<int, QByteArray> t{
            {437, "IBM 437"}, {708, "ISO 8859-6"}, {819, "ISO 8859-1"},    {850, "IBM 850"},
            {866, "IBM 866"}, {874, "IBM 874"},    {10000, "Apple Roman"},
        };
        for (int cp = 1250; cp <= 1258; ++cp)
            t.insert(cp, "Windows-" + QByteArray::number(cp));
        return t;
    }();
    return table;
}

QByteArray RtfParser::charsetCodec(int charset)
{
    switch (charset) {
    case 0:
        return "Windows-1252";
    case 77:
        return "Apple Roman";
    case 128:
        return "Shift-JIS";
    case 129:
        return "EUC-KR";
    case 130:
        return "Hangeul";
    case 134:
        return "GB2312";
    case 136:
        return "Big5";
    case 161:
        return "Windows-1253";
    case 162:
        return "Windows-1254";
    case 163:
        return "Windows-1258";
    case 177:
        return "Windows-1255";
    case 178:
        return "Windows-1256";
    case 186:
        return "Windows-1257";
    case 204:
        return "Windows-1251";
    case 222:
        return "IBM 874";
    case 238:
        return "Windows-1250";
    case 255:
        return "IBM 866";
    default:
        return QByteArray(); // 2 (symbol) and the rest have none
    }
}

const QHash<QByteArray, RtfParser::WordInfo> &RtfParser::wordTable()
{
    // Built on first use and then shared by the parsers. Keys that are not letters are control
    // symbols: parseControlWord passes the byte after the backslash as a one-byte word, so a
    // backslash at a line end finds "\n" or "\r" and gives a line break.
    static const QHash<QByteArray, WordInfo> table = [] {
        QHash<QByteArray, WordInfo> t;
        for (const char *w : {"par", "row", "\n", "\r"})
            t.insert(w, {CharWord, '\n'});
        t.insert("tab", {CharWord, '\t'});
        t.insert("cell", {CharWord, ' '});
        t.insert("~", {CharWord, ' '});
        t.insert("_", {CharWord, '-'});
        t.insert("ldblquote", {CharWord, '"'});
        t.insert("rdblquote", {CharWord, '"'});
        t.insert("{", {CharWord, '{'});
        t.insert("}", {CharWord, '}'});
        t.insert("\\", {CharWord, '\\'});
        t.insert("ansicpg", {CodePageWord, 0});
        t.insert("ansi", {CodePageWord, 1252});
        t.insert("mac", {CodePageWord, 10000});
        t.insert("pc", {CodePageWord, 437});
        t.insert("pca", {CodePageWord, 850});
        t.insert("u", {UnicodeWord, 0});
        t.insert("bin", {SpecialWord, 0});
        t.insert("'", {SpecialWord, 0});
        t.insert("*", {SpecialWord, 0});
        for (const char *w :
             {"author",   "buptim",  "colortbl", "comment",  "creatim",  "doccomm", "fonttbl",
              "footer",   "footerf", "footerl",  "footerr",  "footnote", "ftncn",   "ftnsep",
              "ftnsepc",  "header",  "headerf",  "headerl",  "headerr",  "info",    "keywords",
              "operator", "pict",    "printim",  "private1", "revtim",   "rxe",     "stylesheet",
              "subject",  "tc",      "title",    "txe",      "xe"})
            t.insert(w, {SkipWord, 0});
        return t;
    }();
    return table;
}

// ---- parser ----

RtfParser::RtfParser(const SBStreamHolder &input, RTFOutputStream *output)
    : m_input(input), m_output(output), m_codePages(codePageTable()), m_words(wordTable())
{
    m_activeCodePage = "windows-1252";
    QTextCodec *codec = QTextCodec::codecForName(m_activeCodePage);
    if (!codec)
        codec = QTextCodec::codecForLocale();
    m_decoder.reset(codec->makeDecoder());
}

RtfParser::~RtfParser() = default;

// A read shorter than a full block marks the end of the input, so the stream has to fill the block
// whenever more data follows. The bytes of that last block are still handed out; the next call
// returns false without reading.
bool RtfParser::refill()
{
    m_inPos = 0;
    m_inLen = 0;
    if (m_inEnd || m_input.isNull()) {
        m_inEnd = true;
        return false;
    }
    const qint64 n = m_input->read(m_in, inputBlock);
    if (n < 0) {
        m_readError = true;
        m_inEnd = true;
        return false;
    }
    m_inLen = int(n);
    if (n < inputBlock)
        m_inEnd = true;
    return m_inLen > 0;
}

int RtfParser::nextByte()
{
    if (m_inPos >= m_inLen && !refill())
        return -1;
    // The cast keeps bytes from 0x80 up apart from the -1 for the end. After a successful call
    // m_inPos is at least 1, even just after a refill, so one unget can follow.
    return uchar(m_in[m_inPos++]);
}

void RtfParser::flush()
{
    if (m_outLen > 0 && m_output)
        m_output->write(m_out, m_outLen);
    m_outLen = 0;
}

void RtfParser::unitOut(ushort unit)
{
    m_out[m_outLen++] = unit;
    if (m_outLen == outputBlock)
        flush();
}

void RtfParser::charOut(uchar byte)
{
    // Counted before the skip test, so that a picture in a skipped group still uses up its length.
    // With \bin3 the count goes 2, 1, 0, and the third byte is the last one taken as data.
    if (m_state == Binary && --m_binaryCount <= 0)
        m_state = Normal;
    if (m_skip || byte == 0)
        return;
    const char c = char(byte);
    // The decoder keeps state between calls: the lead byte of a two-byte Shift-JIS character
    // yields an empty string, and the trail byte then yields the character.
    const QString text = m_decoder->toUnicode(&c, 1);
    if (!text.isEmpty())
        unitOut(text.at(0).unicode());
}

bool RtfParser::dropFallback()
{
    if (m_fallbackLeft <= 0)
        return false;
    --m_fallbackLeft;
    return true;
}

void RtfParser::selectCodePage(const QByteArray &name)
{
    // Hex escapes are control words too, so dispatch comes here between the two halves of a
    // double-byte character. A new decoder for an unchanged name would lose the lead byte already
    // taken in. The name compared is the requested one, even when a fallback codec serves it.
    if (name == m_activeCodePage)
        return;
    m_decoder.reset();
    m_activeCodePage = name;
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
    if (!codec)
        codec = QTextCodec::codecForName("windows-1252");
    if (!codec)
        codec = QTextCodec::codecForLocale();
    m_decoder.reset(codec->makeDecoder());
}

void RtfParser::openGroup()
{
    m_fallbackLeft = 0;
    if (m_depth >= maxGroupDepth) {
        // Each kept level copies the group's state; past the cap only count.
        ++m_overflowDepth;
        m_state = Normal;
        return;
    }
    // m_fontCharsets is left out of the saved state on purpose of use: the font table is a group
    // of its own, and its charsets must outlast it.
    m_stack.append(GroupState{m_skip, m_state, m_map, m_groupCodePage, m_unicodeSkip});
    ++m_depth;
    m_state = Normal;
}

bool RtfParser::closeGroup()
{
    m_fallbackLeft = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return true;
    }
    if (m_stack.isEmpty())
        return false;
    GroupState s = m_stack.takeLast();
    m_skip = s.skip;
    m_state = s.input;
    m_map = s.map;
    m_groupCodePage = s.codePage;
    m_unicodeSkip = s.unicodeSkip;
    --m_depth;
    return true;
}

// run passes the first digit; the second is read here and may come from the next block. For \'e9
// the value is 14 * 16 + 9 = 233, which charOut decodes. If the second byte is no hex digit both
// are dropped; if only the first is not, the value is 0, which charOut ignores.
int RtfParser::hexEscape(int first)
{
    const int second = nextByte();
    if (second < 0)
        return CutShort;
    m_state = Normal;
    if (m_hexIsFallback) {
        m_hexIsFallback = false;
        return Done;
    }
    if (first < '0' || second < '0' || !isxdigit(second))
        return Done;
    const auto nibble = [](int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    const int value = isxdigit(first) ? nibble(first) * 16 + nibble(second) : 0;
    charOut(uchar(value));
    return Done;
}

int RtfParser::parseControlWord()
{
    int c = nextByte();
    if (c < 0)
        return CutShort;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter)
        return dispatch(QByteArray(1, char(c)), 0);

    QByteArray word;
    while (c >= 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        if (word.size() < 63)
            word.append(char(c));
        c = nextByte();
    }
    QByteArray digits;
    if (c == '-') {
        digits.append('-');
        c = nextByte();
    }
    for (int n = 0; c >= '0' && c <= '9' && n < 31; ++n) {
        digits.append(char(c));
        c = nextByte();
    }
    int param = 0;
    if (!digits.isEmpty() && digits != "-") {
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok)
            return BadParameter;
        param = qint16(value);
    }
    // A space ends the word; any other delimiter is input again.
    if (c >= 0 && c != ' ')
        unget();
    return dispatch(word, param);
}

int RtfParser::dispatch(const QByteArray &word, int param)
{
    if (m_fallbackLeft > 0) {
        // The fallback of a \uN: a hex escape or any other control word is one character.
        --m_fallbackLeft;
        if (word == "'") {
            m_hexIsFallback = true;
            m_state = Hex;
        }
        return Done;
    }

    // Inside the stylesheet, style numbers are only noted and font words do not change the code
    // page. The key sits in m_map, so it vanishes when closeGroup restores the outer map.
    if (m_map.contains("stylesheet")) {
        if (word == "s" || word == "cs" || word == "ds" || word == "ts")
            m_map.insert("stylesheet", param);
    } else {
        if (word == "ansicpg") {
            m_map.insert("ansicpg", param);
            m_groupCodePage = "Windows-" + QByteArray::number(param);
        } else if (word == "fonttbl") {
            m_map.insert("fonttbl", 1);
        } else if (word == "f" && m_map.contains("fonttbl")) {
            m_map.insert("f", param);
        } else if (word == "fcharset" && m_map.contains("f")) {
            // In the font table "\f1\fcharset204" records charset 204 for font 1. A later \f1 in
            // the text finds it and selects Windows-1251; a font without a record counts as
            // charset 0, Windows-1252.
            m_fontCharsets.insert(m_map.value("f"), param);
        } else if (word == "stylesheet") {
            m_map.insert("stylesheet", 0);
        } else if (word == "f") {
            m_map.insert("f", param);
            m_groupCodePage = charsetCodec(m_fontCharsets.value(param, 0));
        }
        selectCodePage(m_groupCodePage);
    }

    if (word == "uc") {
        m_asterisk = false;
        m_unicodeSkip = qMax(param, 0);
        return Done;
    }

    const auto it = m_words.constFind(word);
    if (it == m_words.constEnd()) {
        // After \* a word that the table lacks is an unknown destination, and the rest of its
        // group is skipped. Without \* the word alone is ignored and the text after it is kept.
        if (m_asterisk)
            m_skip = true;
        m_asterisk = false;
        return Done;
    }
    m_asterisk = false;
    switch (it->kind) {
    case CharWord:
        charOut(uchar(it->value));
        break;
    case SkipWord:
        m_skip = true;
        break;
    case UnicodeWord:
        if (!m_skip)
            unitOut(ushort(param < 0 ? param + 65536 : param));
        m_fallbackLeft = m_unicodeSkip;
        break;
    case CodePageWord: {
        const int number = it->value ? it->value : param;
        selectCodePage(m_codePages.value(number));
        break;
    }
    case SpecialWord:
        if (word == "bin") {
            // A length of 0 or less has no data; binary state would never end.
            if (param > 0) {
                m_state = Binary;
                m_binaryCount = param;
            }
        } else if (!m_skip) {
            if (word == "'")
                m_state = Hex;
            else
                m_asterisk = true;
        }
        break;
    }
    return Done;
}

int RtfParser::run(VFSNode *node)
{
    int result = Done;
    for (;;) {
        if (m_inPos >= m_inLen) {
            // Between blocks: the task may want to stop.
            if (node && node->mustAbort()) {
                result = Stopped;
                break;
            }
            if (!refill())
                break;
        }
        const int c = uchar(m_in[m_inPos++]);
        // Must come before the syntax tests, since binary data may hold braces, backslashes and
        // line ends.
        if (m_state == Binary) {
            charOut(uchar(c));
            continue;
        }
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\\') {
            result = parseControlWord();
        } else if (c == '{') {
            openGroup();
        } else if (c == '}') {
            if (!closeGroup())
                result = Stopped;
        } else if (m_state == Hex) {
            result = hexEscape(c);
        } else if (!dropFallback()) {
            charOut(uchar(c));
        }
        if (result != Done)
            break;
    }
    // Text decoded so far is kept on every ending.
    flush();
    // To the loop a failed read looks like a normal end or a cut-short word, so it is tested
    // before result.
    if (m_readError)
        return ReadError;
    if (result != Done)
        return result;
    if (depth() > 0)
        return OpenGroups;
    return Done;
}
