/*
 * Flattens a mail folder into plain values: it drains the items, and within each item its
 * attachments, through the interfaces' first/next calls, and releases each object once its values
 * are copied.
 */
#include "tests/mail/storewalk.h"

#include <QFile>

QList<WalkedItem> walkItems(MailFolderInterface *folder)
{
    QList<WalkedItem> out;
    for (MailItemInterface *item = folder->nextItem(true); item; item = folder->nextItem(false)) {
        WalkedItem w;
        w.identifier = QString::fromUtf8(item->identifier());
        w.title = item->title() ? QString::fromUtf8(item->title()) : QStringLiteral("(null)");
        w.time = item->time();
        w.size = item->size();
        for (const auto &p : properties(item))
            w.properties.insert(p.first, p.second);
        for (MailAttachmentInterface *a = item->nextAttachment(true); a; a = item->nextAttachment(false)) {
            w.attachments << QString::fromUtf8(a->name());
            QByteArray content;
            // An attachment that can't be saved or opened still adds an empty entry, so names and
            // contents stay paired by index.
            if (const char *path = a->saveToTempFile()) {
                QFile f(QString::fromUtf8(path));
                if (f.open(QIODevice::ReadOnly))
                    content = f.readAll();
            }
            w.attachmentContents << content;
            a->release();
        }
        out << w;
        item->release();
    }
    return out;
}
