#pragma once
// The Lotus Notes tree through the store-neutral mail model, and its nodes. Folders are
// named in locations by their view names ("($UserName)", "($Mail)", "($Inbox)", ...),
// items by their documents' primary identifiers, attachments as "#mailattachment:N".
// The objects hold only cursors and texts; the records belong to the base.

#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/mailmodel.h"
#include "mail/mailnodes.h"

#include <QByteArray>
#include <QMutex>
#include <functional>
#include <vector>

namespace lotus {

class LotusNotesBase;
class LNFolder;
class LNItem;
class LNAttachment;

class LotusNotesFolder : public MailFolderInterface
{
public:
    using StopTest = std::function<bool()>;
    // The root form: its sub-folders are the base's root folders, it has no items.
    LotusNotesFolder(LotusNotesBase *base, StopTest stopped);
    LotusNotesFolder(LNFolder *folder, StopTest stopped);

    const char *identifier() override;
    const char *displayName() override;
    MailFolderInterface *nextSubFolder(bool first) override;
    MailItemInterface *nextItem(bool first) override;
    bool isValid() override { return true; }

private:
    LotusNotesBase *base_ = nullptr;
    LNFolder *folder_ = nullptr;
    StopTest stopped_;
    int subIndex_ = -1;
    int itemIndex_ = -1;
    bool itemsFetched_ = false;
    QByteArray name_;
    QByteArray path_;
};

// While an item or attachment object lives, the base counts as busy, so that no change
// check runs while a walk reads it; the attachments it reads are its own to keep, should
// a reset or a cleared index drop them from the record meanwhile.
class LotusNotesItem : public MailItemInterface
{
public:
    explicit LotusNotesItem(LNItem *item);
    ~LotusNotesItem() override;

    MailAttachmentInterface *nextAttachment(bool first) override;
    qint64 time() override;
    qint64 size() override;

protected:
    void fillProperties() override;

private:
    LNItem *item_;
    BusyGuard busy_; // lowered on every way out, the constructor's too
    LNItem::AttachmentList attachments_;
    int attachmentIndex_ = -1;
};

class LotusNotesAttachment : public MailAttachmentInterface
{
public:
    explicit LotusNotesAttachment(std::shared_ptr<LNAttachment> attachment);
    ~LotusNotesAttachment() override;

    const char *name() override;
    // Extracted into the private attachment folder under a new UUID name; removed
    // when the attachment is released.
    const char *saveToTempFile() override;
    qint64 time() override;
    qint64 size() override;

protected:
    void fillProperties() override;

private:
    void removeFile();

    std::shared_ptr<LNAttachment> attachment_;
    BusyGuard busy_;
    QString path_;
    QByteArray name_;
    QByteArray file_;
};

// --- The nodes ---

class LotusItemAttachment : public MailAttachmentNodeBase
{
public:
    using MailAttachmentNodeBase::MailAttachmentNodeBase;
    const char *mimeType() override { return "lotusnotes/attachment"; }
    // Serialised per node; an extracted file that is gone is not applicable, not a
    // read error.
    int openStream(SBStream_ **stream, qint64 *size) override;

private:
    QMutex streamMutex_;
};

class LotusItemNode : public MailItemNodeBase
{
public:
    using MailItemNodeBase::MailItemNodeBase;
    const char *mimeType() override;
    int readText(TextSink *sink) override;

protected:
    VFSNode *makeAttachmentNode(MailAttachmentInterface *attachment, const char *name) override
    {
        return new LotusItemAttachment(provider, this, attachment, name);
    }
    bool filterAttachmentsByName() const override { return true; }
};

class LotusFolderNode : public MailFolderNodeBase
{
public:
    LotusFolderNode(VFSProvider *provider, VFSNode *parent, MailFolderInterface *folder, const char *name)
        : MailFolderNodeBase(provider, parent, folder, name, "Lotus Notes", true)
    {
    }
    const char *mimeType() override { return "lotusnotes/folder"; }

protected:
    const char *textPartName() const override { return ""; }
    VFSNode *makeFolderNode(MailFolderInterface *folder, const char *name) override
    {
        return new LotusFolderNode(provider, this, folder, name);
    }
    VFSNode *makeItemNode(MailItemInterface *item, const char *name) override
    {
        return new LotusItemNode(provider, this, item, name);
    }
};

// The MIME type of an item kind text, or null.
const char *lotusItemMime(const char *kind);

} // namespace lotus
