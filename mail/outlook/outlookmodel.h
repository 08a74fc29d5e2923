#pragma once
// The Outlook data behind the store-neutral mail model, and its nodes. Folders are named
// in locations by their entry identifiers (lower-case hex) and shown by their display
// names; items by their message's identifier; attachments as "#mailattachment:N".

#include "mail/mailmodel.h"
#include "mail/mailnodes.h"
#include "mail/outlook/mapifolderdata.h"
#include "mail/outlook/mapiitemdata.h"

#include <memory>
#include <mutex>

class MAPIStoreList;

class OutlookMAPIFolder : public MailFolderInterface
{
public:
    // The root over the store list (which may be null: then not valid, and empty).
    explicit OutlookMAPIFolder(MAPIStoreList *stores);
    OutlookMAPIFolder(std::shared_ptr<MAPIFolderData> folder, std::shared_ptr<std::recursive_mutex> lock);
    ~OutlookMAPIFolder() override;

    const char *identifier() override;
    const char *displayName() override;
    MailFolderInterface *nextSubFolder(bool first) override;
    MailItemInterface *nextItem(bool first) override;
    bool isValid() override;

private:
    MAPIStoreList *m_stores = nullptr;
    std::shared_ptr<MAPIFolderData> m_folder;
    std::shared_ptr<std::recursive_mutex> m_lock;
    QByteArray m_identifier;
    QByteArray m_name;
};

class OutlookMAPIMailItem : public MailItemInterface
{
public:
    explicit OutlookMAPIMailItem(std::shared_ptr<MAPIItemData> item);

    MailAttachmentInterface *nextAttachment(bool first) override;
    qint64 time() override;
    qint64 size() override;

protected:
    void fillProperties() override;

private:
    std::shared_ptr<MAPIItemData> m_item;
};

class OutlookMAPIAttachment : public MailAttachmentInterface
{
public:
    OutlookMAPIAttachment(std::shared_ptr<MAPIAttachmentData> attachment, const QByteArray &itemText);
    ~OutlookMAPIAttachment() override;

    const char *name() override;
    // Written once into the private attachment folder; removed with the attachment.
    const char *saveToTempFile() override;
    qint64 time() override;
    qint64 size() override { return 0; }

protected:
    void fillProperties() override;

private:
    std::shared_ptr<MAPIAttachmentData> m_attachment;
    QByteArray m_itemText;
    QByteArray m_name;
    QByteArray m_path;
    bool m_written = false;
};

struct OutlookNodeTraits
{
    static constexpr const char *rootTitle = "Outlook";
    static constexpr const char *prefix = "outlook";
    static constexpr bool folderNameIsDisplayName = true;
    static constexpr bool itemNameIsTitle = true;
    static constexpr bool itemTextSeparator = false;
    // Attachments are offered to the index filter by name, before anything is written.
    static constexpr bool filterAttachmentsByName = true;
};

using MAPIFolderNode = MailFolderNode<OutlookNodeTraits>;
using MAPIItemNode = MailItemNode<OutlookNodeTraits>;
using MAPIItemAttachment = MailAttachmentNode<OutlookNodeTraits>;
