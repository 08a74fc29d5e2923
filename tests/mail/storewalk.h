#pragma once
// Walks mail-model folders and plug-in nodes into plain values for the store tests, and
// sets the user settings the plug-ins read.

#include "core/settingsfiles.h"
#include "mail/mailmodel.h"
#include "vfs/vfsplugin.h"

#include <QMap>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QVariant>

// Every item of a node as "kind:name".
inline QStringList itemsOf(VFSNode &node)
{
    QStringList out;
    const char *name = nullptr;
    for (int kind = node.nextItem(&name); kind != VFS_ITEM_NONE; kind = node.nextItem(&name))
        out << QStringLiteral("%1:%2").arg(kind).arg(QString::fromUtf8(name ? name : ""));
    return out;
}

// Sets one user setting, or removes it for a null value, and writes the file.
inline void setUserSetting(const QString &key, const QVariant &value)
{
    SettingsPtr settings = userSettings();
    QMutexLocker lock(&settings->mutex());
    if (value.isNull())
        settings->remove(key);
    else
        settings->setValue(key, value);
    settings->sync();
}

// "Parent/Child" paths of every folder below folder, by identifier.
inline void collectFolders(MailFolderInterface *folder, const QString &prefix, QStringList &out)
{
    for (MailFolderInterface *sub = folder->nextSubFolder(true); sub; sub = folder->nextSubFolder(false)) {
        const QString path = prefix + QString::fromUtf8(sub->identifier());
        out << path;
        collectFolders(sub, path + QLatin1Char('/'), out);
        sub->release();
    }
}

// The sub-folder with the given identifier, or null; the caller releases it.
inline MailFolderInterface *findSubFolder(MailFolderInterface *folder, const QString &identifier)
{
    for (MailFolderInterface *sub = folder->nextSubFolder(true); sub; sub = folder->nextSubFolder(false)) {
        if (QString::fromUtf8(sub->identifier()) == identifier)
            return sub;
        sub->release();
    }
    return nullptr;
}

// Properties in order, as "name=value" pairs.
template <class T> QList<QPair<QString, QString>> properties(T *object)
{
    QList<QPair<QString, QString>> out;
    const char *name = nullptr;
    const char *value = nullptr;
    for (bool more = object->nextProperty(true, &name, &value); more;
         more = object->nextProperty(false, &name, &value))
        out.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    return out;
}

template <class T> QString property(T *object, const QString &name)
{
    for (const auto &p : properties(object)) {
        if (p.first == name)
            return p.second;
    }
    return QStringLiteral("(missing)");
}

struct WalkedItem
{
    QString identifier;
    QString title;
    qint64 time = 0;
    qint64 size = 0;
    QMap<QString, QString> properties;
    QStringList attachments;
    QList<QByteArray> attachmentContents;
};

// Every item of folder with its properties and attachments (saved and read back).
QList<WalkedItem> walkItems(MailFolderInterface *folder);
