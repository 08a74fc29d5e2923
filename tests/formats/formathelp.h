#pragma once
// Helpers of the document-format tests: streams with scripted failures and a driver
// that reads a node's items the way the walk does.

#include "vfs/vfsplugin.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <ostream>

// Lets failing expectations print texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}
inline std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}

namespace formathelp {

// Reads like a memory stream until failAt bytes have been read, then fails. With
// forwardOnly it cannot seek back and does not know its size.
class ScriptedStream : public SBStream_
{
public:
    ScriptedStream(const QByteArray &bytes, qint64 failAt = -1, bool forwardOnly = false)
        : m_bytes(bytes), m_failAt(failAt), m_forwardOnly(forwardOnly)
    {
    }
    bool isRandomAccess() override { return !m_forwardOnly; }
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override { return m_pos; }
    qint64 size() override { return m_forwardOnly || !sizeKnown ? -1 : m_bytes.size(); }
    bool seek(qint64 offset, int whence) override;

    bool sizeKnown = true;

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    bool m_forwardOnly;
    qint64 m_pos = 0;
};

// A node that has nothing of its own: the parent and owner of recognised streams.
class HostNode : public VFSNode
{
public:
    HostNode() : VFSNode(nullptr, nullptr, nullptr, "host") {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

struct Item
{
    QByteArray name; // "<null>" for an item without a name
    int result;
    QByteArray text; // UTF-8 as the walk's sink collects it
};

// nextItem until 0; readText of every text item into a fresh accumulating sink.
QList<Item> readItems(VFSNode *node);

// The text of the first item without its trailing separator.
QString firstText(VFSNode *node, int *result = nullptr);

} // namespace formathelp
