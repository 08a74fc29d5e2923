#pragma once
// One attachment of a Notes document, as its item lists it: the file name, the item's
// "From", "Subject", "To", "Date" and "ReceivedTime" seen through the attachment, its
// size, and its bytes written to a file the caller names. Nothing of Notes is kept
// between calls: every size read and extraction opens the document again.

#include "core/lists.h"
#include "mail/lotus/mailattribute.h"

#include <QMutex>
#include <QString>
#include <QVariant>

namespace lotus {

class LNItem;

class LNAttachment
{
public:
    using Attribute = MailAttribute<LNAttachment>;

    // "Name" holds the file name; "Date", "From", "ReceivedTime", "Subject" and "To"
    // forward to the item's attributes of those names, when it has them.
    LNAttachment(LNItem *item, const QString &name);
    LNAttachment(const LNAttachment &) = delete;
    LNAttachment &operator=(const LNAttachment &) = delete;
    LNItem *item() const { return item_; }
    const QString &name() const { return name_; }

    // The attribute of that name, ignoring case: "Name", or one of the item's linked
    // attributes the item has; invalid otherwise.
    QVariant value(const QString &name);
    bool hasAttribute(const QString &name) const;
    // The size Notes reports, or 0.
    qint64 size();
    // Writes the bytes to path, replacing a file there. False when the reader has
    // failed, the old file cannot be removed, or nothing was written.
    bool saveTo(const QString &path);

private:
    Attribute *findAttribute(const QString &name) const;

    LNItem *item_;
    QString name_;
    lst::List<Attribute, MailAttributeCompare> attributes_; // sorted by name
    QMutex mutex_;
};

} // namespace lotus
