#pragma once
// Coders of MIME transfer encodings (RFC 2045) and of RFC 2047 encoded words, and the
// registry that picks one by encoding name or header field name. Decoding serves the
// readers of stored mail; encoding serves composing (mail/mime/mimemessage.h).

#include <QByteArray>
#include <QtGlobal>
#include <memory>

// The identity coder; base of every other one. A coder is made for one input and used once.
class CMimeCodeBase
{
public:
    CMimeCodeBase() = default;
    virtual ~CMimeCodeBase() = default;
    CMimeCodeBase(const CMimeCodeBase &) = delete;
    CMimeCodeBase &operator=(const CMimeCodeBase &) = delete;

    // The bytes to decode; they must outlive the coder's use.
    void setInput(const char *data, qint64 length);

    // Upper bound of what encode() writes for the current input.
    virtual qint64 encodedLength() const;
    // Upper bound of what decode() writes for the current input.
    virtual qint64 decodedLength() const;
    // Encodes into out, never writing more than capacity bytes; gives the bytes written.
    virtual qint64 encode(char *out, qint64 capacity) const;
    // Decodes into out, never writing more than capacity bytes; gives the bytes written.
    virtual qint64 decode(char *out, qint64 capacity) const;

    // The whole input encoded (or decoded), as bytes.
    QByteArray encoded() const;
    QByteArray decoded() const;

protected:
    const unsigned char *m_input = nullptr;
    qint64 m_length = 0;
};

// Decodes as the identity; encodes with line wrapping: a line longer than 75 characters
// is broken before its last blank, which begins the continuation line.
class CMimeCode7bit : public CMimeCodeBase
{
public:
    static constexpr int MaxLine = 75;
    qint64 encodedLength() const override;
    qint64 encode(char *out, qint64 capacity) const override;
};

// Quoted-printable. In header mode CR and LF are escaped too; in content mode they end
// lines. Encoded lines hold at most 76 characters, a soft break's "=" included.
class CMimeCodeQP : public CMimeCodeBase
{
public:
    static constexpr int MaxLine = 75;
    explicit CMimeCodeQP(bool headerMode = false) : m_headerMode(headerMode) {}
    qint64 encodedLength() const override;
    qint64 encode(char *out, qint64 capacity) const override;
    qint64 decode(char *out, qint64 capacity) const override;
    bool headerMode() const { return m_headerMode; }

    // The decoding step itself, shared with the "Q" encoded words.
    static qint64 decodeQP(const unsigned char *in, qint64 length, char *out, qint64 capacity,
                           bool underscoreIsSpace);

private:
    bool m_headerMode;
};

class CMimeCodeBase64 : public CMimeCodeBase
{
public:
    static constexpr int LineLength = 76;
    explicit CMimeCodeBase64(bool lineBreaks = true) : m_lineBreaks(lineBreaks) {}
    qint64 encodedLength() const override;
    qint64 encode(char *out, qint64 capacity) const override;
    qint64 decodedLength() const override;
    qint64 decode(char *out, qint64 capacity) const override;
    bool lineBreaks() const { return m_lineBreaks; }

    static qint64 decodeBase64(const unsigned char *in, qint64 length, char *out, qint64 capacity);

private:
    bool m_lineBreaks;
};

// RFC 2047 encoded words inside a header value. The character set is the one the first
// encoded word named; every word is decoded to bytes alike, whatever set it names.
// Encoding writes the whole input as words of the set and letter given ("B" or "Q"),
// each at most 75 characters long, separated by a blank.
class CMimeEncodedWord : public CMimeCodeBase
{
public:
    static constexpr int MaxWord = 75;
    void setEncoding(const QByteArray &charset, char letter);
    qint64 encodedLength() const override;
    qint64 encode(char *out, qint64 capacity) const override;
    qint64 decode(char *out, qint64 capacity) const override;
    const QByteArray &charset() const { return m_charset; }
    char encoding() const { return m_encoding; }

private:
    QByteArray encodeAll() const;

    mutable QByteArray m_charset;
    mutable char m_encoding = 0;
};

// Header field coders: decode encoded words and remember the character set they named;
// encode a value token by token, writing the tokens that hold bytes beyond ASCII (and the
// blanks between such tokens) as encoded words of the coder's character set, or of the
// registry's default when it has none; with neither the value is copied unchanged.
class CFieldCodeBase : public CMimeCodeBase
{
public:
    qint64 encodedLength() const override;
    qint64 encode(char *out, qint64 capacity) const override;
    qint64 decode(char *out, qint64 capacity) const override;
    const QByteArray &charset() const { return m_charset; }
    void setCharset(const QByteArray &charset) { m_charset = charset; }
    // Characters after which a header line may be folded when composing.
    virtual bool isFoldPoint(char) const { return false; }
    // 255 makes the whole value one token when encoding.
    virtual int initialQuoteState() const { return 0; }

private:
    QByteArray encodeAll() const;
    mutable QByteArray m_charset;
};

class CFieldCodeText : public CFieldCodeBase
{
public:
    int initialQuoteState() const override { return 255; }
};

class CFieldCodeAddress : public CFieldCodeBase
{
public:
    bool isFoldPoint(char c) const override { return c == ',' || c == ':'; }
};

class CFieldCodeParameter : public CFieldCodeBase
{
public:
    bool isFoldPoint(char c) const override { return c == ';'; }
};

// Chooses coders by name. Its tables are constant, so any thread may ask.
class MimeCoderRegistry
{
public:
    // Coder for a Content-Transfer-Encoding value (null or empty: "7bit").
    static std::unique_ptr<CMimeCodeBase> transferCoder(const char *encoding);
    // Coder for the value of the named header field.
    static std::unique_ptr<CFieldCodeBase> headerCoder(const char *fieldName);

    // The coders' settings: no default character set, no folding.
    static const char *defaultCharset() { return ""; }
    static bool folding() { return false; }
};
