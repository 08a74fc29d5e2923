#pragma once
// Mail stores walked as nodes: every mail folder, item and attachment becomes a node of
// the virtual file system wrapping one object of the mail model. The walk and the preview
// recognise mail items and attachments by the two base classes below. The three
// file-based stores share one set of node templates; a small traits table holds the few
// places where they differ.

#include "mail/mailmodel.h"
#include "vfs/sbstream.h"
#include "vfs/textextractor.h"
#include "vfs/vfsplugin.h"

#include <QDirIterator>
#include <QVector>

// Base of every mail node; mail nodes have no owner.
class VFSSMNode : public VFSNode
{
public:
    VFSSMNode(VFSProvider *provider, VFSNode *parent, const char *name);
    // Steps through the node's own items until one of that kind and name comes (0), or
    // the items end (1). Starts at the current position.
    int selectItem(int kind, const char *name) override;
};

// The mark lets the preview find the mail that encloses what it shows.
class VFSSMNodeMailItem : public VFSSMNode, public VFSMailItemMark
{
public:
    using VFSSMNode::VFSSMNode;
};

class VFSSMNodeMailAttachment : public VFSSMNode
{
public:
    using VFSSMNode::VFSSMNode;
};

// A file of attachment content that goes with the stream. Only files this process made
// for attachments (mail/attachmentfile.h) are deleted; any other path is only read.
class QTempFileSBStream_ : public QFileSBStream_
{
public:
    explicit QTempFileSBStream_(const QString &path);
    ~QTempFileSBStream_() override;
};

// A directory scan that, when dropped early, still reads the listing to its end first.
class AutoclosingDirIterator : public QDirIterator
{
public:
    using QDirIterator::QDirIterator;
    ~AutoclosingDirIterator();
};

// The name under which an item node hands out its n-th attachment.
QByteArray mailAttachmentItemName(int n);

// --- The store-specific tables ---

struct ThunderbirdNodeTraits
{
    static constexpr const char *rootTitle = "Thunderbird";
    static constexpr const char *prefix = "thunderbird";
    static constexpr bool folderNameIsDisplayName = false;
    static constexpr bool itemNameIsTitle = true;
    static constexpr bool itemTextSeparator = false;
    static constexpr bool filterAttachmentsByName = false;
};

struct WindowsMailNodeTraits
{
    static constexpr const char *rootTitle = "Windows mail";
    static constexpr const char *prefix = "windowsmail";
    static constexpr bool folderNameIsDisplayName = true;
    static constexpr bool itemNameIsTitle = true;
    static constexpr bool itemTextSeparator = true;
    static constexpr bool filterAttachmentsByName = false;
};

struct OutlookExpressNodeTraits
{
    static constexpr const char *rootTitle = "Outlook Express";
    static constexpr const char *prefix = "outlookexpress";
    static constexpr bool folderNameIsDisplayName = false;
    static constexpr bool itemNameIsTitle = false;
    static constexpr bool itemTextSeparator = false;
    static constexpr bool filterAttachmentsByName = false;
};

// MIME types by node and item kind; null for an item kind outside the five.
const char *mailFolderMime(const char *prefix);
const char *mailItemMime(const char *prefix, const char *kind);
const char *mailAttachmentMime(const char *prefix);

// --- The nodes ---

// A folder: its sub-folders, then its items, as children; then its text "Folder".
class MailFolderNodeBase : public VFSSMNode
{
public:
    // Takes over the folder object unless ownsFolder is false (a root folder that the
    // provider keeps for all its root nodes).
    MailFolderNodeBase(VFSProvider *provider, VFSNode *parent, MailFolderInterface *folder, const char *name,
                       const char *rootTitle, bool ownsFolder);
    ~MailFolderNodeBase() override;

    int nextItem(const char **name) override;
    int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit) override;
    bool isContainer() override { return true; }
    int openChild(VFSNode **child) override;
    int readText(TextSink *sink) override;

protected:
    virtual VFSNode *makeFolderNode(MailFolderInterface *folder, const char *name) = 0;
    virtual VFSNode *makeItemNode(MailItemInterface *item, const char *name) = 0;
    // The name of the folder's own text part; empty for a part without a name.
    virtual const char *textPartName() const { return "Folder"; }
    MailFolderInterface *folder() const { return m_folder; }

private:
    void releasePending();

    MailFolderInterface *m_folder;
    QVector<vfs::VFSTypedRef> m_children;
    MailFolderInterface *m_pendingFolder = nullptr;
    MailItemInterface *m_pendingItem = nullptr;
    bool m_firstSubFolder = true;
    bool m_firstItem = true;
    bool m_textPending = true;
    QByteArray m_text;
    bool m_ownsFolder;
};

// An item: its properties as texts, then each attachment the index filter accepts as a
// child "#mailattachment:N" (N counts every attachment offered, accepted or not).
class MailItemNodeBase : public VFSSMNodeMailItem
{
public:
    MailItemNodeBase(VFSProvider *provider, VFSNode *parent, MailItemInterface *item, const char *name);
    ~MailItemNodeBase() override;

    qint64 size() override;
    qint64 mtime() override;
    int compareState(qint64 size, qint64 mtime, quint32 crc) override;
    int nextItem(const char **name) override;
    int rewindItems() override;
    int openChild(VFSNode **child) override;

protected:
    virtual VFSNode *makeAttachmentNode(MailAttachmentInterface *attachment, const char *name) = 0;
    // True: an attachment is offered to the index filter by its name, and nothing is
    // written for one the filter refuses.
    virtual bool filterAttachmentsByName() const { return false; }
    MailItemInterface *item() const { return m_item; }
    // The value of the property handed out last, when there was one.
    const char *currentValue() const { return m_propertyFound ? m_value : nullptr; }

private:
    void releasePending();

    MailItemInterface *m_item;
    MailAttachmentInterface *m_pendingAttachment = nullptr;
    QByteArray m_attachmentName;
    qint32 m_attachmentCounter = 0;
    bool m_firstAttachment = true;
    bool m_firstProperty = true;
    bool m_propertyFound = false;
    const char *m_name = nullptr;
    const char *m_value = nullptr;
};

// An attachment: its properties as texts, then its content as the stream "File".
class MailAttachmentNodeBase : public VFSSMNodeMailAttachment
{
public:
    MailAttachmentNodeBase(VFSProvider *provider, VFSNode *parent, MailAttachmentInterface *attachment,
                           const char *name);
    ~MailAttachmentNodeBase() override;

    qint64 mtime() override { return m_time; }
    const char *name() override;
    int nextItem(const char **name) override;
    int openStream(SBStream_ **stream, qint64 *size) override;
    int readText(TextSink *sink) override;

protected:
    // The path of the saved content while the stream part is current, else null.
    const char *contentPath() const { return m_contentCurrent ? m_currentText : nullptr; }

private:
    MailAttachmentInterface *m_attachment;
    bool m_propertyFound = false;
    bool m_firstProperty = true;
    bool m_contentPending = true;
    bool m_contentCurrent = false;
    const char *m_currentName = nullptr;
    const char *m_currentText = nullptr;
    qint64 m_time;
};

template <class Traits> class MailAttachmentNode : public MailAttachmentNodeBase
{
public:
    using MailAttachmentNodeBase::MailAttachmentNodeBase;
    const char *mimeType() override { return mailAttachmentMime(Traits::prefix); }
};

template <class Traits> class MailItemNode : public MailItemNodeBase
{
public:
    using MailItemNodeBase::MailItemNodeBase;
    const char *mimeType() override { return mailItemMime(Traits::prefix, item()->kind()); }
    const char *name() override { return Traits::itemNameIsTitle ? item()->title() : VFSNode::name(); }
    bool filterAttachmentsByName() const override { return Traits::filterAttachmentsByName; }
    int readText(TextSink *sink) override
    {
        const char *value = currentValue();
        if (!value)
            return 1;
        sink->putUtf8(value, int(qstrlen(value)));
        if (Traits::itemTextSeparator)
            sink->separator();
        return 0;
    }

protected:
    VFSNode *makeAttachmentNode(MailAttachmentInterface *attachment, const char *name) override
    {
        return new MailAttachmentNode<Traits>(provider, this, attachment, name);
    }
};

template <class Traits> class MailFolderNode : public MailFolderNodeBase
{
public:
    MailFolderNode(VFSProvider *provider, VFSNode *parent, MailFolderInterface *folder, const char *name,
                   bool ownsFolder = true)
        : MailFolderNodeBase(provider, parent, folder, name, Traits::rootTitle, ownsFolder)
    {
    }
    const char *mimeType() override { return mailFolderMime(Traits::prefix); }
    const char *name() override
    {
        if (!Traits::folderNameIsDisplayName)
            return VFSNode::name();
        return folder() ? folder()->displayName() : nullptr;
    }

protected:
    VFSNode *makeFolderNode(MailFolderInterface *folder, const char *name) override
    {
        return new MailFolderNode<Traits>(provider, this, folder, name);
    }
    VFSNode *makeItemNode(MailItemInterface *item, const char *name) override
    {
        return new MailItemNode<Traits>(provider, this, item, name);
    }
};

using ThFolderNode = MailFolderNode<ThunderbirdNodeTraits>;
using ThItemNode = MailItemNode<ThunderbirdNodeTraits>;
using ThItemAttachment = MailAttachmentNode<ThunderbirdNodeTraits>;
using WMFolderNode = MailFolderNode<WindowsMailNodeTraits>;
using WMItemNode = MailItemNode<WindowsMailNodeTraits>;
using WMItemAttachment = MailAttachmentNode<WindowsMailNodeTraits>;
using OEFolderNode = MailFolderNode<OutlookExpressNodeTraits>;
using OEItemNode = MailItemNode<OutlookExpressNodeTraits>;
using OEItemAttachment = MailAttachmentNode<OutlookExpressNodeTraits>;
