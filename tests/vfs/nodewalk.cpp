/*
 * Turns a node tree into a sorted list of text lines that tests can compare. walk() starts a
 * recursive descent in which a child is walked to its end before its parent asks for the next
 * item. One step budget is shared by all levels, so neither an endless item list nor endless
 * nesting can keep the walk going.
 */
#include "tests/vfs/nodewalk.h"

#include <gtest/gtest.h>

#include <memory>

namespace nodewalk {

namespace {

void walkInto(VFSNode *node, const QString &path, QStringList &out, int &budget)
{
    const char *name = nullptr;
    for (int kind; (kind = node->nextItem(&name)) != VFS_ITEM_NONE;) {
        // A failed ASSERT returns from this level only; the callers stop at their next item, as
        // the shared budget stays used up.
        ASSERT_GT(--budget, 0) << "the walk does not end";
        const QString here = path.isEmpty() ? QString::fromUtf8(name) : path + "/" + QString::fromUtf8(name);
        if (kind == VFS_ITEM_CHILD) {
            VFSNode *child = nullptr;
            ASSERT_EQ(node->openChild(&child), VFS_OK) << here.toStdString();
            std::unique_ptr<VFSNode> owned(child);
            out << here + " " + QString::fromUtf8(child->mimeType());
            walkInto(child, here, out, budget);
        } else if (kind == VFS_ITEM_STREAM) {
            SBStream_ *s = nullptr;
            const int rc = node->openStream(&s, nullptr);
            delete s;
            out << QString("%1 stream %2").arg(path).arg(rc);
        } else {
            out << QString("%1 text %2=%3").arg(path, QString::fromUtf8(name), readText(node));
        }
    }
    EXPECT_EQ(node->nextItem(&name), VFS_ITEM_NONE) << "the end stays the end";
}

} // namespace

QString readText(VFSNode *node)
{
    QByteArray got;
    TextAccumSink sink(&got);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    QString s = QString::fromUtf8(got);
    s.replace(QChar(0x200B), '|');
    return s;
}

QStringList walk(VFSNode *node, int budget)
{
    QStringList out;
    walkInto(node, QString(), out, budget);
    out.sort();
    return out;
}

} // namespace nodewalk
