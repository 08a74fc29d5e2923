#pragma once
// A small RTF reader: follows groups, skips destinations without body text, decodes
// code pages, font character sets, hex and Unicode escapes, and writes the body text
// as UTF-16 in blocks.

#include "vfs/sbstream.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QVector>

#include <memory>

class QTextCodec;
class QTextDecoder;
class TextSink;
class VFSNode;

// Where the parser's text goes.
class RTFOutputStream
{
public:
    virtual ~RTFOutputStream();
    virtual void write(const ushort *units, int count) = 0;
    virtual bool good() { return true; }
};

class RTFOutputTextSinkStream : public RTFOutputStream
{
public:
    explicit RTFOutputTextSinkStream(TextSink *sink) : m_sink(sink) {}
    void write(const ushort *units, int count) override;

private:
    TextSink *m_sink;
};

class RtfParser
{
public:
    enum Result {
        Done = 0,
        Stopped = 1, // a stop request, or a "}" without an open group
        OpenGroups = 3,
        UnknownKind = 5,
        BadParameter = 6,
        CutShort = 7, // input ended inside a control word or hex escape
        ReadError = 8,
    };

    static constexpr int inputBlock = 1024;
    static constexpr int outputBlock = 1024;
    // Deeper groups are counted but share the state of the deepest kept one.
    static constexpr int maxGroupDepth = 1024;

    RtfParser(const SBStreamHolder &input, RTFOutputStream *output);
    ~RtfParser();
    RtfParser(const RtfParser &) = delete;
    RtfParser &operator=(const RtfParser &) = delete;

    // Reads from the stream's current position to its end. The node, when given,
    // answers whether the task must stop.
    int run(VFSNode *node);

    int depth() const { return m_depth + m_overflowDepth; }

private:
    enum InputState { Normal = 0, Binary = 1, Hex = 2 };
    enum WordKind { CharWord, CodePageWord, UnicodeWord, SpecialWord, SkipWord };
    struct WordInfo
    {
        WordKind kind;
        int value;
    };
    struct GroupState
    {
        bool skip;
        int input;
        QMap<QByteArray, int> map;
        QByteArray codePage;
        int unicodeSkip;
    };

    // -1 at the end of the input.
    int nextByte();
    void unget() { --m_inPos; }
    bool refill();

    int parseControlWord();
    int dispatch(const QByteArray &word, int param);
    int hexEscape(int first);
    void charOut(uchar byte);
    void unitOut(ushort unit);
    void flush();
    void openGroup();
    bool closeGroup();
    void selectCodePage(const QByteArray &name);
    // A fallback character after \uN is dropped here; true when it was.
    bool dropFallback();

    SBStreamHolder m_input;
    RTFOutputStream *m_output;
    char m_in[inputBlock];
    int m_inPos = 0;
    int m_inLen = 0;
    bool m_inEnd = false;
    bool m_readError = false;

    ushort m_out[outputBlock];
    int m_outLen = 0;

    int m_depth = 0;
    int m_overflowDepth = 0;
    bool m_skip = false;
    int m_state = Normal;
    int m_binaryCount = 0;
    bool m_asterisk = false;
    // Characters of a \uN fallback still to drop, and the \ucN in force.
    int m_fallbackLeft = 0;
    int m_unicodeSkip = 1;
    bool m_hexIsFallback = false;

    QMap<QByteArray, int> m_map;
    QHash<int, int> m_fontCharsets;
    QByteArray m_groupCodePage;
    QByteArray m_activeCodePage;
    std::unique_ptr<QTextDecoder> m_decoder;
    QVector<GroupState> m_stack;

    const QHash<int, QByteArray> &m_codePages;
    const QHash<QByteArray, WordInfo> &m_words;
    static const QHash<int, QByteArray> &codePageTable();
    static const QHash<QByteArray, WordInfo> &wordTable();
    static QByteArray charsetCodec(int charset);
};
