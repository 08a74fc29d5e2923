#pragma once
// An in-memory location plug-in for the location-tree tests, under the "wa" slot of the
// registry's fixed order: folders by path, a listing delay, folders whose listing fails
// after writing a child, and folders whose listing hangs until released (as on a dead
// network mount).

#include "gui/browse/browsetask.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <QDeadlineTimer>

namespace fakebrowse {

struct Tree
{
    QMutex lock;
    QHash<QString, QStringList> folders; // path ("" is the root) -> child names
    QSet<QString> failing;
    QSet<QString> blocking; // listings wait while their path is here (a minute at most)
    QWaitCondition released;
    int blockedNow = 0;
    int delayMs = 0;

    static Tree &instance()
    {
        static Tree t;
        return t;
    }
    void add(const QString &path)
    {
        const int up = path.lastIndexOf(QLatin1Char('/'));
        if (up > 0)
            add(path.left(up));
        QMutexLocker l(&lock);
        const int at = up;
        const QString parent = at < 0 ? QString() : path.left(at);
        const QString name = path.mid(at + 1);
        if (!folders[parent].contains(name))
            folders[parent].append(name);
        folders[path];
    }
    void release()
    {
        QMutexLocker l(&lock);
        blocking.clear();
        released.wakeAll();
    }
    int blockedCount()
    {
        QMutexLocker l(&lock);
        return blockedNow;
    }
    void remove(const QString &path)
    {
        QMutexLocker l(&lock);
        const int at = path.lastIndexOf(QLatin1Char('/'));
        folders[at < 0 ? QString() : path.left(at)].removeAll(path.mid(at + 1));
        folders.remove(path);
    }
};

class Node : public VFSNode
{
public:
    Node(VFSProvider *p, VFSNode *parent, const QString &path)
        : VFSNode(p, parent, parent, nullptr), m_path(path)
    {
    }
    int nextItem(const char **) override { return 0; }
    int selectItem(int kind, const char *name) override
    {
        Tree &t = Tree::instance();
        QMutexLocker l(&t.lock);
        if (kind != VFS_ITEM_CHILD || !t.folders.value(m_path).contains(QString::fromUtf8(name)))
            return VFS_CANNOT_OPEN;
        m_selected = QString::fromUtf8(name);
        return VFS_OK;
    }
    int openChild(VFSNode **child) override
    {
        *child = new Node(provider, this, m_path.isEmpty() ? m_selected : m_path + "/" + m_selected);
        return VFS_OK;
    }
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override
    {
        Tree &t = Tree::instance();
        QStringList names;
        bool fail;
        int delay;
        {
            QMutexLocker l(&t.lock);
            names = t.folders.value(m_path);
            fail = t.failing.contains(m_path);
            delay = t.delayMs;
            QDeadlineTimer limit(60000);
            if (t.blocking.contains(m_path)) {
                ++t.blockedNow;
                while (t.blocking.contains(m_path) && t.released.wait(&t.lock, limit))
                    ;
                --t.blockedNow;
            }
        }
        if (delay > 0)
            QThread::msleep(delay);
        for (const QString &n : names) {
            if (limit >= 0 && children.size() >= limit)
                break;
            children.append(new vfs::VFSTypedRef{vfs::VFSLocElement(QByteArray(), n.toUtf8()), "inode/directory"});
            if (fail)
                return VFS_READ_ERROR;
        }
        return VFS_OK;
    }

private:
    QString m_path;
    QString m_selected;
};

class Provider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *, VFSNode **root) override
    {
        *root = new Node(this, nullptr, QString());
        return VFS_OK;
    }
};

class Plugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "wa"; }
    const char *displayName() const override { return "Fake folders"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new Provider(this); }
};

inline VFSPlugin *create()
{
    return new Plugin;
}

// Puts the fake plug-in into a fresh registry for the test's life.
struct Scope
{
    Scope()
    {
        BrowseTask::shutdown();
        registerPluginFactory("wa", &create);
        VFSPluginRegistry::destroyInstance();
        Tree &t = Tree::instance();
        QMutexLocker l(&t.lock);
        t.folders.clear();
        t.failing.clear();
        t.blocking.clear();
        t.delayMs = 0;
        t.folders[QString()];
    }
    ~Scope()
    {
        Tree::instance().release();
        BrowseTask::shutdown();
        BrowseTask::waitForLeftListings(60000);
        registerPluginFactory("wa", nullptr);
        VFSPluginRegistry::destroyInstance();
    }
};

inline vfs::VFSLoc root()
{
    return vfs::VFSLoc(QStringLiteral("wa"), QString());
}

// The location of a folder of the tree ("a/b") below the root.
inline vfs::VFSLoc loc(const QString &path)
{
    vfs::VFSLoc l = root();
    for (const QString &p : path.split('/', Qt::SkipEmptyParts))
        l.append(vfs::VFSLocElement(QByteArray(), p.toUtf8()));
    return l;
}

// The child of a tree item by its name; null when there is none.
inline VFSBrowseItem *child(VFSBrowseItem *parent, const QString &name)
{
    for (VFSBrowseItem *c : parent->children())
        if (c->name() == name)
            return c;
    return nullptr;
}

} // namespace fakebrowse
