#pragma once
// One block of a version resource: 16-bit total length, 16-bit value length, in the
// 32-bit form a 16-bit type, a zero-terminated key, padding to 4 bytes, the value,
// padding, then the child blocks. Every position is checked in bytes against what the
// enclosing block leaves, so a damaged resource ends its level's walk at the first
// bad block.

#include <QString>

class VersionInfoBlock
{
public:
    // The root block over the whole buffer.
    VersionInfoBlock(const char *buffer, int size);

    bool isValid() const { return m_valid; }
    VersionInfoBlock firstChild() const;
    VersionInfoBlock nextSibling() const;

    // Without terminator, trailing zero characters and surrounding white space.
    QString keyText() const;
    QString valueText() const;
    // The fixed version record when the value holds one (52 bytes or more), else null.
    const uchar *fixedInfo() const;

private:
    VersionInfoBlock() = default;
    void parse();

    const uchar *m_parentStart = nullptr;
    int m_parentLength = 0;
    const uchar *m_start = nullptr;
    int m_offset = 0;    // from the parent's start
    int m_available = 0; // bytes from this block's start to the parent's end
    int m_length = 0;
    int m_headerSize = 0;
    int m_keyLength = 0; // characters, terminator included
    int m_valueLength = 0;
    int m_valueBytes = 0;
    int m_type = 0;
    bool m_narrow = false; // the 16-bit resource form: no type word, 8-bit key
    const uchar *m_key = nullptr;
    const uchar *m_value = nullptr;
    int m_firstChild = 0; // from this block's start
    bool m_valid = false;
};
