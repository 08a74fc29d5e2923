#pragma once
// Text sinks: where nodes deliver their text. A sink decodes what a reader has
// (code points, UTF-8, UTF-16 or UCS-4 in either byte order), replaces every invalid
// character with U+FFFD and hands clean code points to its output.

#include <QByteArray>

#include <vector>

// Sinks supply emit(code point); Qt's "emit" keyword macro would swallow that name, so
// it is lifted here (and in any file that defines a sink after including QObject).
#pragma push_macro("emit")
#undef emit

class TextSink
{
public:
    virtual ~TextSink();
    // Hands the code point on without any check, but for a zero, which becomes a space.
    virtual void putChar(uint codePoint) = 0;
    virtual void putUtf8(const char *bytes, int count) = 0;
    // Units in the machine's (little-endian) order.
    virtual void putUtf16(const ushort *units, int count) = 0;
    virtual void putUtf16BE(const ushort *units, int count) = 0;
    virtual void putUcs4(const uint *values, int count) = 0;
    virtual void putUcs4BE(const uint *values, int count) = 0;
    // Keeps two texts from running together: U+200B.
    virtual void separator() = 0;

    // Set by an accumulating sink when its cap is reached; readers may stop then.
    bool full = false;

    static constexpr uint replacement = 0xFFFD;
    static constexpr uint zeroWidthSpace = 0x200B;
    static bool isValidCodePoint(uint cp);

protected:
    // Decoder state kept between calls: the value so far and the number of UTF-8
    // continuation bytes still expected; pendingSurrogate marks a high surrogate
    // waiting in decodedValue.
    int decodedValue = 0;
    int pendingBytes = 0;
    static constexpr int pendingSurrogate = -1;
};

// Implements the decoding inputs for a sink that supplies emit(code point).
template <class Derived> class TextSinkTmpl : public TextSink
{
public:
    // A zero would end the text wherever it is read as a C string (the index, the preview):
    // it separates words like the other control characters instead.
    void putChar(uint codePoint) override { out(codePoint ? codePoint : ' '); }

    void putUtf8(const char *bytes, int count) override
    {
        if (!bytes || count <= 0) {
            separator();
            return;
        }
        if (pendingBytes == pendingSurrogate)
            broken();
        for (int i = 0; i < count; ++i)
            utf8Byte(uchar(bytes[i]));
    }

    void putUtf16(const ushort *units, int count) override { utf16(units, count, false); }
    void putUtf16BE(const ushort *units, int count) override { utf16(units, count, true); }
    void putUcs4(const uint *values, int count) override { ucs4(values, count, false); }
    void putUcs4BE(const uint *values, int count) override { ucs4(values, count, true); }

    void separator() override
    {
        if (pendingBytes != 0)
            broken();
        out(zeroWidthSpace);
    }

protected:
    void out(uint cp) { static_cast<Derived *>(this)->emit(cp); }

    void clearState()
    {
        decodedValue = 0;
        pendingBytes = 0;
    }

    // A broken sequence gives one U+FFFD.
    void broken()
    {
        clearState();
        out(replacement);
    }

    void checked(uint cp)
    {
        if (isValidCodePoint(cp)) {
            out(cp);
        } else {
            broken();
        }
    }

    void utf8Byte(uchar b)
    {
        if (b == 0) {
            broken();
            return;
        }
        if (pendingBytes == 0) {
            if (b < 0x80) {
                checked(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                decodedValue = b & 0x1F;
                pendingBytes = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                decodedValue = b & 0x0F;
                pendingBytes = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                decodedValue = b & 0x07;
                pendingBytes = 3;
            } else {
                out(replacement);
            }
            return;
        }
        if (b < 0x80 || b > 0xBF) {
            // The byte goes with the broken sequence.
            broken();
            return;
        }
        decodedValue = (decodedValue << 6) | (b & 0x3F);
        if (--pendingBytes == 0) {
            const uint cp = uint(decodedValue);
            decodedValue = 0;
            if (cp != 0)
                checked(cp);
        }
    }

private:
    void utf16(const ushort *units, int count, bool bigEndian)
    {
        if (!units || count <= 0) {
            separator();
            return;
        }
        if (pendingBytes > 0)
            broken();
        for (int i = 0; i < count; ++i) {
            ushort u = units[i];
            if (bigEndian)
                u = ushort((u >> 8) | (u << 8));
            if (u == 0) {
                broken();
            } else if (pendingBytes == pendingSurrogate) {
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    const uint cp = 0x10000 + (uint(decodedValue) - 0xD800) * 1024 + (u - 0xDC00);
                    clearState();
                    checked(cp);
                } else {
                    broken();
                }
            } else if (u >= 0xD800 && u <= 0xDBFF) {
                decodedValue = u;
                pendingBytes = pendingSurrogate;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                out(replacement);
            } else {
                checked(u);
            }
        }
    }

    void ucs4(const uint *values, int count, bool bigEndian)
    {
        if (!values || count <= 0) {
            separator();
            return;
        }
        for (int i = 0; i < count; ++i) {
            uint v = values[i];
            if (bigEndian)
                v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
            if (v == 0 || !isValidCodePoint(v))
                out(replacement);
            else
                out(v);
        }
    }
};

// Most bytes an accumulating sink collects (the text may end up to 4 bytes above).
constexpr int kTextAccumCap = 20971520;

// UTF-8 of one code point; code points above U+10FFFF are dropped.
void textSinkAppendUtf8(QByteArray &out, uint cp);
// Unicode simple lower-case mapping.
uint textSinkLowerCase(uint cp);

// Appends UTF-8 to a byte array the caller owns, up to kTextAccumCap bytes.
template <class Derived, int LowerCase> class TextAccumSinkTmpl : public TextSinkTmpl<Derived>
{
public:
    explicit TextAccumSinkTmpl(QByteArray *target) : m_target(target) {}

    // The decoder's result, with runs of plain ASCII (bytes 1 to 127, which it passes on
    // unchanged) appended whole instead of byte by byte.
    void putUtf8(const char *bytes, int count) override
    {
        if (!bytes || count <= 0 || this->pendingBytes == TextSink::pendingSurrogate) {
            TextSinkTmpl<Derived>::putUtf8(bytes, count);
            return;
        }
        int i = 0;
        while (i < count) {
            if (this->pendingBytes == 0) {
                int j = i;
                while (j < count && uchar(bytes[j]) - 1u < 0x7Fu)
                    ++j;
                if (j > i) {
                    appendAscii(bytes + i, j - i);
                    i = j;
                    continue;
                }
            }
            this->utf8Byte(uchar(bytes[i++]));
        }
    }

    void emit(uint cp)
    {
        if (m_target->size() > kTextAccumCap) {
            this->full = true;
            return;
        }
        if (LowerCase)
            cp = textSinkLowerCase(cp);
        textSinkAppendUtf8(*m_target, cp);
    }

private:
    // What emit() does for each of the characters, in one step.
    void appendAscii(const char *text, int count)
    {
        // emit() appends while the text is at most the cap long before the character.
        const qint64 room = qint64(kTextAccumCap) - m_target->size() + 1;
        const int taken = room <= 0 ? 0 : int(qMin<qint64>(count, room));
        if (taken > 0) {
            const int from = m_target->size();
            m_target->append(text, taken);
            if (LowerCase) {
                char *p = m_target->data() + from;
                for (int k = 0; k < taken; ++k) {
                    if (p[k] >= 'A' && p[k] <= 'Z')
                        p[k] = char(p[k] + ('a' - 'A'));
                }
            }
        }
        if (taken < count)
            this->full = true;
    }

    QByteArray *m_target;
};

class TextAccumSink : public TextAccumSinkTmpl<TextAccumSink, 0>
{
public:
    using TextAccumSinkTmpl::TextAccumSinkTmpl;
};

class TextAccumSinkLowercase : public TextAccumSinkTmpl<TextAccumSinkLowercase, 1>
{
public:
    using TextAccumSinkTmpl::TextAccumSinkTmpl;
};

// Drops tags, processing instructions, declarations and comments and passes the
// text between them to another sink; every "<" of mark-up becomes one space.
// A "<" opens a tag only when a letter, "/", "!" or "?" follows it and a tag or
// declaration closes within kMaxTagLength characters; any other "<" is text (source
// code and plain text in a file taken for HTML: "i <= 3", "a < b").
class XMLFilterSink : public TextSinkTmpl<XMLFilterSink>
{
public:
    static constexpr int kMaxTagLength = 8192;

    explicit XMLFilterSink(TextSink *inner) : m_inner(inner) {}
    void emit(uint cp);
    // The end of the text: a "<" still waiting for its ">" was text.
    void finish();
    int state() const { return m_state; }

private:
    // The "<" in waiting and what followed it, as text; back to state 0.
    void releasePending();
    // The waiting tag closed: one space for each of its "<".
    void dropPending();

    TextSink *m_inner;
    int m_state = 0;
    std::vector<uint> m_pending; // after the "<" of a tag not yet closed
    int m_pendingOpens = 1;      // "<" in the waiting tag, its own included
};

#pragma pop_macro("emit")
