#pragma once
// One Notes document as the reader holds it: its database and two identifiers (the
// document is opened again whenever a value is wanted), its category and mail-model
// kind from its "Form", its named attributes read on first use, and its attachments.

#include "core/lists.h"
#include "mail/lotus/lnattachment.h"
#include "mail/lotus/mailattribute.h"
#include "mail/lotus/nxobjects.h"

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace lotus {

class LotusNotesBase;
class LNFolder;

class LNItem
{
public:
    using Attribute = MailAttribute<LNItem>;
    using AttributeList = lst::List<Attribute, MailAttributeCompare>;
    // Shared: a walk keeps the attachments it reads while a reset or a cleared index
    // drops them from the item.
    using AttachmentList = std::vector<std::shared_ptr<LNAttachment>>;

    // The document is released when construction ends; a non-empty identifier is kept
    // as the primary identifier. Failed calls follow the reader's rule.
    LNItem(LotusNotesBase *base, nx::NRef<nx::Document> document, const QString &identifier = QString());
    ~LNItem();
    LNItem(const LNItem &) = delete;
    LNItem &operator=(const LNItem &) = delete;

    // The value function of every attribute.
    QVariant attributeValue(const QString &name);
    // The attribute of that name (ignoring case), or an invalid value.
    QVariant value(const QString &name);
    qint64 size();
    QString bodyText();
    qint64 receivedTime();

    QString category() const { return category_; }
    QString identifier() const { return primaryId_; }
    QString secondaryIdentifier() const { return secondaryId_; }
    // "MailItem", "ContactItem", "AppointmentItem", "NoteItem", "JournalItem"; null when
    // construction failed before the kind was known.
    const char *kind() const { return kind_; }
    LotusNotesBase *base() const { return base_; }

    // Opens the document again: by the primary identifier, else the secondary one.
    nx::NRef<nx::Document> document();

    int attributeCount() const { return attributes_.count(); }
    Attribute *attributeAt(int i) const { return attributes_.at(i); }
    Attribute *findAttribute(const QString &name) const;

    void loadAttachments();
    // The attachments, loaded on first demand; empty once the reader has failed.
    AttachmentList attachments();
    bool attachmentsLoaded() const;
    void clearAttachments();
    // Forgets the attachments and every kept value.
    void reset();

    LNFolder *folder = nullptr;

private:
    static QVariant valueOf(LNItem *item, const QString &name);
    void addAttribute(const char *name, const QString &label = QString(), bool hidden = false);
    void buildAttributes();

    LotusNotesBase *base_;
    nx::NRef<nx::Database> database_;
    QString primaryId_;
    QString secondaryId_;
    QString category_;
    const char *kind_ = nullptr;
    QRecursiveMutex mutex_;
    AttributeList attributes_;
    // Guards the three below; never held across a Notes call.
    mutable QMutex attachmentsMutex_;
    AttachmentList attachments_;
    bool attachmentsLoaded_ = false;
    quint64 attachmentsGeneration_ = 0;
};

inline QString lnObjectKey(const LNItem &item)
{
    return item.identifier();
}

// Resets every item of a list.
template <class List> void resetItems(List &items)
{
    for (int i = 0; i < items.count(); ++i)
        if (LNItem *item = items.at(i))
            item->reset();
}

} // namespace lotus
