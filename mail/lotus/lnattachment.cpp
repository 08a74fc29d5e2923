#include "mail/lotus/lnattachment.h"

#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"

#include <QFile>
#include <QFileInfo>

namespace lotus {

LNAttachment::LNAttachment(LNItem *item, const QString &name) : item_(item), name_(name)
{
    if (!item_)
        return;
    for (const char *n : {"Date", "From", "ReceivedTime", "Subject", "To"}) {
        if (auto *a = item_->findAttribute(QLatin1String(n)))
            linked_ << a->name();
    }
}

bool LNAttachment::hasAttribute(const QString &name) const
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &n : linked_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant LNAttachment::value(const QString &name)
{
    if (item_ && item_->base())
        item_->base()->waitMutex();
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return name_;
    for (const QString &n : linked_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return item_->value(n);
    return QVariant();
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
                written = false;
            }
        }
    } catch (const nx::ComError &e) {
        handleComError(base, e);
    }
    return written;
}

} // namespace lotus
