#pragma once
// What the document-format plug-ins share: the two node bases that hand out named
// text items, and a local file path for readers that can only open files by path.

#include "vfs/vfsplugin.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class QTemporaryFile;

// Writes the text of one item of a VFSMultiSinkNode.
class MultiSinkNodeTextProvider
{
public:
    virtual ~MultiSinkNodeTextProvider();
    // May ask the node whether the task must stop; the node ignores the result.
    virtual int writeText(TextSink *sink, VFSNode *node) = 0;
};

// The item loop both bases share: advances with nextItem until an item of that kind
// and name comes (0), or the items end (1). No rewind.
int selectItemByScan(VFSNode *node, int kind, const char *name);

// Named text values known in advance; each becomes one text item, in insertion order.
class VFSFieldCollectionNode : public VFSNode
{
public:
    VFSFieldCollectionNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name);
    ~VFSFieldCollectionNode() override;

    // An empty field name is never added, an empty value only with keepEmpty.
    void addField(const QString &fieldName, const QString &value, bool keepEmpty = false);
    int fieldCount() const { return m_fields.count(); }

    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;

private:
    QList<QPair<QString, QString>> m_fields;
    int m_cursor = -1;
    char *m_current = nullptr;
};

// Text items written on demand by providers the derived node owns.
class VFSMultiSinkNode : public VFSNode
{
public:
    VFSMultiSinkNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name);
    ~VFSMultiSinkNode() override;

    // Not owned. An empty item name gives the field named by the identifier alone.
    void addTextProvider(const QString &itemName, MultiSinkNodeTextProvider *provider);

    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;

private:
    QList<QPair<QString, MultiSinkNodeTextProvider *>> m_providers;
    int m_cursor = -1;
    char *m_current = nullptr;
};

// A path to a stream's content: the stream's own file, or a private temporary copy
// ("kx_temp.XXXXXX" in the temporary folder) that goes when the last copy of this
// object goes. The stream must stand at its start.
class StreamLocalFile
{
public:
    explicit StreamLocalFile(SBStreamHolder &stream);
    ~StreamLocalFile();
    StreamLocalFile(const StreamLocalFile &) = default;
    StreamLocalFile &operator=(const StreamLocalFile &) = default;

    // Empty when no path could be given.
    QString path() const { return m_path; }
    bool isCopy() const { return !m_copy.isNull(); }

private:
    QString m_path;
    QSharedPointer<QTemporaryFile> m_copy;
};
