/*
 * Presents one attachment of a Notes item: its attributes, its size and its extraction to a file.
 * The attributes are built once in the constructor; those taken from the item are links, so the
 * item must outlive their use. size and saveTo ask the item for the document afresh, find the
 * attachment by name and run under the attachment's mutex. Failed Notes calls there end as 0 or
 * false.
 */
#include "mail/lotus/lnattachment.h"

#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"

#include <QFile>
#include <QFileInfo>

namespace lotus {

LNAttachment::LNAttachment(LNItem *item, const QString &name) : item_(item), name_(name), attributes_(true)
{
    attributes_.append(new Attribute(QStringLiteral("Name"), QVariant(name)));
    if (item_) {
        for (const char *n : {"From", "Subject", "To", "Date", "ReceivedTime"}) {
            if (auto *a = item_->findAttribute(QLatin1String(n)))
                attributes_.append(new Attribute(a));
        }
    }
    // findAttribute searches by key in name order, so the sort has to come after the last append.
    attributes_.sort(1);
}

LNAttachment::Attribute *LNAttachment::findAttribute(const QString &name) const
{
    Attribute key(name, QVariant());
    return attributes_.find(&key);
}

bool LNAttachment::hasAttribute(const QString &name) const
{
    return findAttribute(name) != nullptr;
}

QVariant LNAttachment::value(const QString &name)
{
    if (item_ && item_->base())
        item_->base()->waitMutex();
    Attribute *a = findAttribute(name);
    return a ? a->value() : QVariant();
}

qint64 LNAttachment::size()
{
    LotusNotesBase *base = item_ ? item_->base() : nullptr;
    if (!item_ || (base && base->failed()))
        return 0;
    QMutexLocker lock(&mutex_);
    try {
        nx::NRef<nx::Document> doc = item_->document();
        if (!doc)
            return 0;
        nx::NRef<nx::Attachment> attachment = doc->getAttachment(name_);
        if (!attachment)
            return 0;
        return qint64(attachment->getAttachmentSize());
    } catch (const nx::ComError &e) {
        handleComError(base, e);
    }
    return 0;
}

bool LNAttachment::saveTo(const QString &path)
{
    LotusNotesBase *base = item_ ? item_->base() : nullptr;
    if (!item_ || (base && base->failed()))
        return false;
    if (base)
        base->waitMutex();
    QMutexLocker lock(&mutex_);
    // exists follows links and is false for a dangling one, so isSymLink is asked too; remove then
    // takes away the link, not its target.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (!QFile::remove(path))
            return false;
    }
    // Only a file that was actually written counts: a document or attachment that is
    // gone gives false, not a path with nothing behind it.
    bool written = false;
    try {
        nx::NRef<nx::Document> doc = item_->document();
        nx::NRef<nx::Attachment> attachment = doc ? doc->getAttachment(name_) : nullptr;
        if (attachment) {
            try {
                attachment->extractTo(path);
                written = QFileInfo(path).isFile();
            } catch (...) {
                // An extraction error means only that this file failed: it is caught here and does
                // not reach handleComError.
                written = false;
            }
        }
    } catch (const nx::ComError &e) {
        handleComError(base, e);
    }
    return written;
}

} // namespace lotus
