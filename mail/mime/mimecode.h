#pragma once
// Decoders of MIME transfer encodings (RFC 2045) and of RFC 2047 encoded words, and the
// registry that picks one by encoding name or header field name. Messages are only read
// by this system, so the coders decode only.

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

    // Upper bound of what decode() writes for the current input.
    virtual qint64 decodedLength() const;
    // Decodes into out, never writing more than capacity bytes; gives the bytes written.
    virtual qint64 decode(char *out, qint64 capacity) const;

protected:
    const unsigned char *m_input = nullptr;
    qint64 m_length = 0;
};

// Quoted-printable. Header mode only matters when encoding, which we never do.
class CMimeCodeQP : public CMimeCodeBase
{
public:
    explicit CMimeCodeQP(bool headerMode = false) : m_headerMode(headerMode) {}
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
    explicit CMimeCodeBase64(bool lineBreaks = true) : m_lineBreaks(lineBreaks) {}
    qint64 decodedLength() const override;
    qint64 decode(char *out, qint64 capacity) const override;
    bool lineBreaks() const { return m_lineBreaks; }

    static qint64 decodeBase64(const unsigned char *in, qint64 length, char *out, qint64 capacity);

private:
    bool m_lineBreaks;
};

// RFC 2047 encoded words inside a header value. The character set is the one the first
// encoded word named; every word is decoded to bytes alike, whatever set it names.
class CMimeEncodedWord : public CMimeCodeBase
{
public:
    qint64 decode(char *out, qint64 capacity) const override;
    const QByteArray &charset() const { return m_charset; }
    char encoding() const { return m_encoding; }

private:
    mutable QByteArray m_charset;
    mutable char m_encoding = 0;
};

// Header field coders: decode encoded words and remember the character set they named.
class CFieldCodeBase : public CMimeCodeBase
{
public:
    qint64 decode(char *out, qint64 capacity) const override;
    const QByteArray &charset() const { return m_charset; }
    // Characters after which a header line may be folded when composing.
    virtual bool isFoldPoint(char) const { return false; }

private:
    mutable QByteArray m_charset;
};

class CFieldCodeText : public CFieldCodeBase
{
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
