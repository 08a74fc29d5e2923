#pragma once
// Reader of the Outlook Express store files: "Folders.dbx" (the folder list of one
// identity) and the one file per folder that holds its messages. A file is a fixed
// header, index trees whose values are file addresses, indexed-info records of up to 32
// numbered fields, and chains of message-text blocks. Every object starts with its own
// address as a marker.
//
// The files come from outside: every length, offset and count is checked against the
// file's size in 64-bit arithmetic before anything is allocated or read, chains stop at
// a repeated address and tree recursion is bounded. Every failure is a DbxException.

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <exception>
#include <istream>
#include <string>
#include <vector>

class DbxException : public std::exception
{
public:
    explicit DbxException(const char *text) : m_text(text) {}
    const char *what() const noexcept override { return m_text.c_str(); }
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

class DbxFileHeader
{
public:
    static constexpr int Size = 0x24BC;
    // Word offsets the store reads.
    static constexpr int MessageCount = 0xC4;
    static constexpr int FolderCount = 0xCC;
    static constexpr int MessageRoot = 0xE4;
    static constexpr int FolderRoot = 0xEC;

    explicit DbxFileHeader(std::istream &stream);
    // The 32-bit word at a byte offset of the header; 0 outside it.
    quint32 word(int offset) const;

private:
    std::array<char, Size> m_bytes;
};

// The values of one tree, in order.
class DbxTree
{
public:
    static constexpr int NodeSize = 636;
    static constexpr int MaxEntries = 51;
    // Deeper trees than this are refused; real files stay a few levels deep.
    static constexpr int MaxDepth = 64;

    DbxTree(std::istream &stream, quint32 root, quint32 count);
    quint32 count() const { return quint32(m_values.size()); }
    quint32 valueAt(quint32 i) const;

private:
    void readNode(std::istream &stream, quint32 address, quint32 parent, quint64 start, quint64 count,
                  int depth);

    std::vector<quint32> m_values;
    quint64 m_fileSize = 0;
    quint64 m_nodesLeft = 0;
};

class DbxIndexedInfo
{
public:
    static constexpr int Indexes = 32;

    DbxIndexedInfo(std::istream &stream, quint32 address);
    virtual ~DbxIndexedInfo() = default;

    quint32 address() const { return m_address; }
    quint32 bodyLength() const { return m_bodyLength; }
    quint32 presentMask() const { return m_present; }
    bool has(int index) const;
    // The value as a number: 0 when absent; the 32-bit word at its start when it is 4
    // bytes or longer; else the little-endian number of its bytes.
    quint32 value(int index) const;
    // The value as text: up to its first zero byte, never beyond its length; empty when
    // absent.
    QByteArray text(int index) const;
    // The value's bytes.
    QByteArray raw(int index) const;

    // Descriptions of the indexes, for diagnostics only.
    virtual const char *indexName(int index) const;
    // 1 number, 2 time (FILETIME), 4 zero-terminated text, 0 or 8 raw bytes.
    virtual int indexKind(int index) const;

protected:
    static void checkIndex(int index);
    static void checkDescribedIndex(int index);

private:
    struct Value
    {
        qint64 offset = -1; // into m_body, or -1 for a direct value
        qint64 length = 0;
        std::array<char, 3> direct{};
    };

    quint32 m_address;
    quint32 m_bodyLength = 0;
    quint16 m_word = 0;
    quint8 m_entries = 0;
    quint8 m_counter = 0;
    QByteArray m_body;
    quint32 m_present = 0;
    std::array<Value, Indexes> m_values{};
};

class DbxFolderInfo : public DbxIndexedInfo
{
public:
    enum { FolderIndex = 0, ParentIndex = 1, Name = 2, FileName = 3 };
    using DbxIndexedInfo::DbxIndexedInfo;
    const char *indexName(int index) const override;
    int indexKind(int index) const override;
};

class DbxMessageInfo : public DbxIndexedInfo
{
public:
    enum { MessageIndex = 0, Created = 2, TextAddress = 4, MessageId = 7 };
    using DbxIndexedInfo::DbxIndexedInfo;
    const char *indexName(int index) const override;
    int indexKind(int index) const override;
};

// The raw message (header lines and body) stored in a chain of text blocks.
class DbxMessageText
{
public:
    DbxMessageText(std::istream &stream, quint32 first);
    qint64 length() const { return m_text.size(); }
    // Zero-terminated.
    const char *text() const { return m_text.constData(); }
    const QByteArray &bytes() const { return m_text; }

private:
    QByteArray m_text;
};

// The size of a seekable stream; the stream's position is left unspecified.
quint64 dbxStreamSize(std::istream &stream);
