/*
 * Reads the nested blocks of a version resource in place, without copying them. A block parses
 * itself when it is made; firstChild and nextSibling make further blocks by handing on a start, an
 * offset and the bytes left in the parent, then parsing again. A block that fails to parse is
 * invalid and gives no child and no sibling, which is what ends a caller's loop. The blocks point
 * into the caller's buffer, so that must outlive them.
 */
#include "formats/exe/versioninfoblock.h"

#include "platform/codec.h"

namespace {

int word(const uchar *p)
{
    return p[0] | (p[1] << 8);
}

int align4(int offset)
{
    return (offset + 3) & ~3;
}

QString cleaned(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text.trimmed();
}

} // namespace

VersionInfoBlock::VersionInfoBlock(const char *buffer, int size)
    : m_start(reinterpret_cast<const uchar *>(buffer)), m_available(size)
{
    parse();
}

void VersionInfoBlock::parse()
{
    m_valid = false;
    m_key = m_value = nullptr;
    m_length = m_valueLength = m_valueBytes = m_type = m_keyLength = m_firstChild = 0;
    if (!m_start || m_available < 8)
        return;
    m_length = word(m_start);
    // A zero length would make nextSibling return the same block for ever, so it is refused here.
    if (m_length == 0 || m_length > m_available)
        return;
    m_valueLength = word(m_start + 2);
    m_type = word(m_start + 4);
    // The 32-bit form has type 0 or 1 here. A larger word is already the first two key characters
    // of the 16-bit form, whose header is therefore 4 bytes.
    m_narrow = m_type >= 2;
    m_headerSize = m_narrow ? 4 : 6;
    const int charSize = m_narrow ? 1 : 2;

    // The key's terminator must lie inside the block's room.
    int pos = m_headerSize;
    m_keyLength = 0;
    for (;;) {
        if (pos + charSize > m_available)
            return;
        const bool end = m_narrow ? m_start[pos] == 0 : word(m_start + pos) == 0;
        pos += charSize;
        ++m_keyLength;
        if (end)
            break;
    }
    m_key = m_start + m_headerSize;

    // Text values of the 32-bit form count characters; everything else counts bytes.
    m_valueBytes = (!m_narrow && m_type == 1) ? m_valueLength * 2 : m_valueLength;
    // Padding counts from the parent's start, hence the detour over m_offset. For a root with the
    // key VS_VERSION_INFO, 6 + 32 = 38 is padded to 40, and a 52-byte value then puts the first
    // child at 92.
    const int valuePos = align4(m_offset + pos) - m_offset;
    if (valuePos + m_valueBytes > m_available) {
        m_key = nullptr;
        return;
    }
    m_value = m_valueLength ? m_start + valuePos : nullptr;
    m_firstChild = align4(m_offset + valuePos + m_valueBytes) - m_offset;
    m_valid = true;
}

VersionInfoBlock VersionInfoBlock::firstChild() const
{
    VersionInfoBlock child;
    if (!m_valid || m_firstChild >= m_length)
        return child;
    child.m_parentStart = m_start;
    child.m_parentLength = m_length;
    child.m_start = m_start + m_firstChild;
    child.m_offset = m_firstChild;
    child.m_available = m_length - m_firstChild;
    child.parse();
    return child;
}

VersionInfoBlock VersionInfoBlock::nextSibling() const
{
    VersionInfoBlock next;
    // The root has no parent start and so no sibling.
    if (!m_valid || !m_parentStart)
        return next;
    const int offset = align4(m_offset + m_length);
    if (offset >= m_parentLength)
        return next;
    next.m_parentStart = m_parentStart;
    next.m_parentLength = m_parentLength;
    next.m_start = m_parentStart + offset;
    next.m_offset = offset;
    next.m_available = m_parentLength - offset;
    next.parse();
    return next;
}

QString VersionInfoBlock::keyText() const
{
    if (!m_key || m_keyLength < 1)
        return QString();
    if (m_narrow)
        return cleaned(plat::fromCString(QByteArray(reinterpret_cast<const char *>(m_key), m_keyLength - 1)));
    QString text;
    for (int i = 0; i < m_keyLength - 1; ++i)
        text.append(QChar(ushort(word(m_key + 2 * i))));
    return cleaned(text);
}

QString VersionInfoBlock::valueText() const
{
    if (!m_value)
        return QString();
    if (m_narrow)
        return cleaned(
            plat::fromCString(QByteArray(reinterpret_cast<const char *>(m_value), m_valueBytes - 1)));
    QString text;
    // A text value's count includes its terminator, dropped here: a length of 4 is 8 bytes and 3
    // units.
    const int units = m_valueBytes / 2 - (m_type == 1 ? 1 : 0);
    for (int i = 0; i < units; ++i)
        text.append(QChar(ushort(word(m_value + 2 * i))));
    return cleaned(text);
}

const uchar *VersionInfoBlock::fixedInfo() const
{
    return m_value && m_valueBytes >= 52 ? m_value : nullptr;
}
