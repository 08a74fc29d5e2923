/*
 * Supplies a stream with scripted failures and loops that drain a node's items. firstText goes
 * through readItems, so it reads all items up to the limit there before returning the first.
 */
#include "tests/formats/formathelp.h"

#include <cstring>

namespace formathelp {

qint64 ScriptedStream::read(char *buffer, qint64 length)
{
    // The requested length counts, not the bytes left: at position 8 with failAt 10, a read of 4
    // fails outright instead of returning 2 bytes.
    if (m_failAt >= 0 && m_pos + length > m_failAt)
        return -1;
    const qint64 n = qMin<qint64>(length, m_bytes.size() - m_pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_bytes.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

bool ScriptedStream::seek(qint64 offset, int whence)
{
    const qint64 base = whence == 0 ? 0 : whence == 1 ? m_pos : m_bytes.size();
    const qint64 to = base + offset;
    if (to < 0 || (m_forwardOnly && to < m_pos))
        return false;
    // A target past the end is moved back to the end and still counts as success.
    m_pos = qMin<qint64>(to, m_bytes.size());
    return true;
}

QList<Item> readItems(VFSNode *node)
{
    QList<Item> items;
    // The limit ends the loop for a node that never reports its end.
    for (int guard = 0; guard < 1000; ++guard) {
        const char *name = nullptr;
        const int kind = node->nextItem(&name);
        if (kind == VFS_ITEM_NONE)
            break;
        Item item{name ? QByteArray(name) : QByteArray("<null>"), -1, QByteArray()};
        if (kind == VFS_ITEM_TEXT) {
            TextAccumSink sink(&item.text);
            item.result = node->readText(&sink);
        }
        items.append(item);
    }
    return items;
}

QString firstText(VFSNode *node, int *result)
{
    const QList<Item> items = readItems(node);
    if (result)
        *result = items.isEmpty() ? -1 : items.first().result;
    if (items.isEmpty())
        return QString();
    QString text = QString::fromUtf8(items.first().text);
    if (text.endsWith(QChar(0x200B)))
        text.chop(1);
    return text;
}

} // namespace formathelp
