#pragma once
// Internet messages (RFC 2822 header fields, MIME bodies of RFC 2045/2046) parsed into
// header fields, decoded contents and parts, and composed back into message text. Values
// are bytes in their character set; mail/mailcharset.h turns them into text.
//
// Composing: GetLength() gives an upper bound of the text, Store() writes it into a
// buffer of that size and gives the bytes written (0 or less on failure, never writing
// past the buffer). A field's value is written with its header coder and charset (RFC
// 2047 encoded words), an entity's content with the coder of its transfer encoding.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// One header field. The value is decoded from encoded words and keeps its line folds.
class CMimeHeaderField
{
public:
    CMimeHeaderField() = default;
    CMimeHeaderField(const QByteArray &name, const QByteArray &value, const QByteArray &charset = {});

    // Parses one field from data; gives the bytes consumed up to and including its final
    // CR LF, 0 when the field is incomplete within size.
    qint64 Load(const char *data, qint64 size);

    const QByteArray &GetName() const { return m_name; }
    const QByteArray &GetValue() const { return m_value; }
    const QByteArray &GetCharset() const { return m_charset; }
    void SetValue(const QByteArray &value, const QByteArray &charset = {});

    // "name: " encoded value CR LF; Store fails (0) when the buffer is shorter than the
    // name and 4 bytes, or than the whole field.
    qint64 GetLength() const;
    qint64 Store(char *buffer, qint64 size) const;

    // A parameter of the value ("name" in `text/plain; name="a.txt"`); empty when missing.
    QByteArray GetParameter(const char *name) const;

private:
    QByteArray m_name;
    QByteArray m_value;
    QByteArray m_charset;
};

// A parameter with the character set it was written in (RFC 2231 "name*" forms name one).
struct MimeParameter
{
    QByteArray value;
    QByteArray charset;
};

class CMimeHeader
{
public:
    enum MediaType { Text, Image, Audio, Video, Application, Multipart, Message, Other };

    CMimeHeader() = default;
    virtual ~CMimeHeader();
    CMimeHeader(const CMimeHeader &) = delete;
    CMimeHeader &operator=(const CMimeHeader &) = delete;

    virtual void Clear();
    // Every field, then the blank line; Store stops at the first field that fails.
    virtual qint64 GetLength() const;
    virtual qint64 Store(char *buffer, qint64 size) const;
    // Parses the fields up to the blank line; gives the header's length with that line,
    // or 0 when a field is incomplete (the fields before it stay).
    virtual qint64 Load(const char *data, qint64 size);
    // The whole text Store writes; empty when it fails.
    QByteArray StoreToBytes() const;

    const std::vector<CMimeHeaderField> &fields() const { return m_fields; }
    const CMimeHeaderField *GetField(const char *name) const;
    const char *GetFieldValue(const char *name) const;
    QByteArray GetParameter(const char *fieldName, const char *paramName) const;
    // The parameter also when written in the RFC 2231 forms ("name*", "name*0*", ...).
    MimeParameter GetExtendedParameter(const char *fieldName, const char *paramName) const;

    void SetField(const CMimeHeaderField &field);
    void SetFieldValue(const char *name, const char *value, const char *charset = nullptr);

    QByteArray GetContentType() const;
    QByteArray GetCharset() const { return GetParameter("Content-Type", "charset"); }
    QByteArray GetName() const { return GetParameter("Content-Type", "name"); }
    QByteArray GetFilename() const { return GetParameter("Content-Disposition", "filename"); }
    QByteArray GetDate() const;
    QByteArray GetBoundary() const { return GetParameter("Content-Type", "boundary"); }
    QByteArray GetTransferEncoding() const;
    bool HasName() const { return !GetName().isEmpty(); }

    MediaType GetMediaType() const;
    QByteArray GetMainType() const;

    // Composing.
    // The "charset" parameter of Content-Type; without that field, "text/plain" with it.
    void SetCharset(const char *charset);
    void SetContentType(const char *type, const char *charset = nullptr);
    // The "name" parameter of Content-Type; without that field, a type chosen by the
    // name's extension with it.
    void SetName(const char *name);
    // The "boundary" parameter of Content-Type, which becomes "multipart/mixed" unless it
    // is multipart already; a null boundary is generated.
    void SetBoundary(const char *boundary = nullptr);
    // The "Date" field, "Thu, 29 Feb 2024 13:05:09 +0100", in the local time zone.
    void SetDate(int year, int month, int day, int hour, int minute, int second);
    void SetDate();

private:
    void setContentTypeParameter(const char *parameter, const QByteArray &value, const char *defaultType);

    std::vector<CMimeHeaderField> m_fields;
};

// An entity: a header, its decoded content and, when multipart, its parts.
class CMimeBody : public CMimeHeader
{
public:
    // Multipart entities deeper than this keep their body as content instead of parts.
    static constexpr int MaxNesting = 32;

    CMimeBody() = default;
    ~CMimeBody() override;

    void Clear() override;
    // Header, encoded content and, with parts, each part after a delimiter line and the
    // closing delimiter; Store fails with -1 for parts without a boundary.
    qint64 GetLength() const override;
    qint64 Store(char *buffer, qint64 size) const override;
    // Parses header, content and parts; gives the bytes consumed, 0 for an incomplete
    // header, -1 when the content cannot be allocated.
    qint64 Load(const char *data, qint64 size) override;

    qint64 GetContent(QByteArray &out) const;
    const QByteArray &content() const { return m_content; }
    qint64 GetContentLength() const { return m_content.size(); }
    qint64 SetContent(const char *data, qint64 length = 0);

    const std::vector<std::unique_ptr<CMimeBody>> &parts() const { return m_parts; }
    // Appends every entity below this one that is not split into parts, depth first;
    // gives the number appended.
    int GetLeafParts(std::vector<CMimeBody *> &list);
    void DeletePart(CMimeBody *part);
    // A new empty part, owned by this entity.
    CMimeBody *AddPart();

    // Composing.
    // The content becomes the message's text; Content-Type "message/rfc822" unless it is
    // a message type already. False when the message cannot be written.
    bool SetMessage(const CMimeBody &message);
    // The content becomes the file's bytes and the name its last path component.
    bool ReadContentFromFile(const QString &path);
    // Writes the content unchanged, creating or truncating the file (never through a
    // link); an empty content writes nothing and succeeds.
    bool WriteContentToFile(const QString &path) const;

protected:
    qint64 loadEntity(const char *data, qint64 size, int depth);

private:
    QByteArray m_content;
    std::vector<std::unique_ptr<CMimeBody>> m_parts;
};

class CMimeMessage : public CMimeBody
{
};
