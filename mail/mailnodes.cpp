/*
 * Presents mail folders, items and attachments as nodes of the virtual file system. Callers step
 * with nextItem, then use openChild, readText or openStream on what it found. A child found by
 * nextItem stays pending, held by the node, until openChild passes it to a new node or the next
 * step releases it. Sub-folders come before items, and properties before attachments or content.
 * The tables at the top give the MIME type for a store prefix and item kind.
 */
#include "mail/mailnodes.h"

#include "mail/attachmentfile.h"

#include <QFile>
#include <cstring>

namespace {

struct MimeRow
{
    const char *prefix;
    const char *folder;
    const char *items[5];
    const char *attachment;
};

// The order ties this table to MimeRow::items: mailItemMime uses the index found here to pick the
// type, so "TaskItem" at 2 gives items[2]. A new kind needs the same place in both, and the 5 in
// the array sizes and the loop changed.
const char *const Kinds[5] = {"MailItem", "ContactItem", "TaskItem", "AppointmentItem", "NoteItem"};

const MimeRow MimeRows[] = {
    {"thunderbird",
     "thunderbird/folder",
     {"thunderbird/message", "thunderbird/contact", "thunderbird/task", "thunderbird/appointment",
      "thunderbird/note"},
     "thunderbird/attachment"},
    {"windowsmail",
     "windowsmail/folder",
     {"windowsmail/message", "windowsmail/contact", "windowsmail/task", "windowsmail/appointment",
      "windowsmail/note"},
     "windowsmail/attachment"},
    {"outlookexpress",
     "outlookexpress/folder",
     {"outlookexpress/message", "outlookexpress/contact", "outlookexpress/task", "outlookexpress/appointment",
      "outlookexpress/note"},
     "outlookexpress/attachment"},
    {"outlook",
     "outlook/folder",
     {"outlook/message", "outlook/contact", "outlook/task", "outlook/appointment", "outlook/note"},
     "outlook/attachment"},
};

// Needs a non-null prefix, since strcmp reads it. The match is exact, so "outlookexpress" does not
// stop at "outlook".
const MimeRow *rowOf(const char *prefix)
{
    for (const MimeRow &r : MimeRows)
        if (std::strcmp(r.prefix, prefix) == 0)
            return &r;
    return nullptr;
}

// A missing name matches only a missing name; null and "" are different here.
bool sameItem(int kind, const char *name, int wantedKind, const char *wanted)
{
    if (kind != wantedKind)
        return false;
    if (name && wanted)
        return std::strcmp(name, wanted) == 0;
    return !name && !wanted;
}

} // namespace

const char *mailFolderMime(const char *prefix)
{
    const MimeRow *r = rowOf(prefix);
    return r ? r->folder : nullptr;
}

const char *mailItemMime(const char *prefix, const char *kind)
{
    const MimeRow *r = rowOf(prefix);
    if (!r || !kind)
        return nullptr;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(kind, Kinds[i]) == 0)
            return r->items[i];
    return nullptr;
}

const char *mailAttachmentMime(const char *prefix)
{
    const MimeRow *r = rowOf(prefix);
    return r ? r->attachment : nullptr;
}

QByteArray mailAttachmentItemName(int n)
{
    return "#mailattachment:" + QByteArray::number(n);
}

// --- VFSSMNode ---

VFSSMNode::VFSSMNode(VFSProvider *provider, VFSNode *parent, const char *name)
    : VFSNode(provider, parent, nullptr, name)
{
}

// Searches forward from the current position without rewinding, so an item already passed is not
// found again. On success the node stands on the match, ready for the call that opens or reads it.
int VFSSMNode::selectItem(int kind, const char *name)
{
    for (;;) {
        const char *itemName = nullptr;
        const int k = nextItem(&itemName);
        if (k == VFS_ITEM_NONE)
            return VFS_NOT_APPLICABLE;
        if (sameItem(k, itemName, kind, name))
            return VFS_OK;
    }
}

// --- QTempFileSBStream_, AutoclosingDirIterator ---

QTempFileSBStream_::QTempFileSBStream_(const QString &path) : QFileSBStream_(path) {}

QTempFileSBStream_::~QTempFileSBStream_()
{
    // Closed first, so that the file is not removed while this stream still has it open.
    close();
    mailtemp::removeAttachmentFile(name());
}

AutoclosingDirIterator::~AutoclosingDirIterator()
{
    // Runs the iteration to its end before the base class is destroyed. Dropping an iterator early
    // therefore still costs a walk over the remaining entries.
    while (hasNext())
        next();
}

// --- Folder node ---

MailFolderNodeBase::MailFolderNodeBase(VFSProvider *provider, VFSNode *parent, MailFolderInterface *folder,
                                       const char *name, const char *rootTitle, bool ownsFolder)
    : VFSSMNode(provider, parent, name), m_folder(folder), m_ownsFolder(ownsFolder)
{
    // A separate walk that only collects names for listChildren. The QByteArrays copy the strings,
    // which belong to sub and are gone after its release. nextItem later starts its own walk from
    // the first sub-folder.
    if (m_folder) {
        for (MailFolderInterface *sub = m_folder->nextSubFolder(true); sub;
             sub = m_folder->nextSubFolder(false)) {
            m_children.append(vfs::VFSTypedRef{vfs::VFSLocElement(QByteArray(), QByteArray(sub->identifier()),
                                                                  QByteArray(sub->displayName())),
                                               QByteArray()});
            sub->release();
        }
    }
    // The text that readText gives out: the node's own name, or rootTitle for a folder without
    // one.
    const char *own = VFSNode::name();
    m_text = own && *own ? QByteArray(own) : QByteArray(rootTitle);
}

MailFolderNodeBase::~MailFolderNodeBase()
{
    // Pending children go before the folder they came from. When m_ownsFolder is false the folder
    // is left alone, and its owner must keep it alive as long as this node.
    releasePending();
    if (m_ownsFolder)
        mailRelease(m_folder);
}

void MailFolderNodeBase::releasePending()
{
    mailRelease(m_pendingFolder);
    mailRelease(m_pendingItem);
    // Cleared so that the next step or the destructor does not release the same object twice.
    m_pendingFolder = nullptr;
    m_pendingItem = nullptr;
}

int MailFolderNodeBase::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    // Drops a child that was found but not opened. The name handed out with it belonged to that
    // object and ends here too.
    releasePending();
    if (m_folder) {
        // Sub-folders are asked for on each call, even while items are being handed out, so a
        // folder must keep returning null once its sub-folders are used up.
        if (MailFolderInterface *sub = m_folder->nextSubFolder(m_firstSubFolder)) {
            m_firstSubFolder = false;
            m_pendingFolder = sub;
            if (name)
                *name = sub->identifier();
            return VFS_ITEM_CHILD;
        }
        if (MailItemInterface *item = m_folder->nextItem(m_firstItem)) {
            m_firstItem = false;
            m_pendingItem = item;
            if (name)
                *name = item->identifier();
            return VFS_ITEM_CHILD;
        }
    }
    // The folder's own text comes last and is offered once.
    if (m_textPending) {
        m_textPending = false;
        if (name)
            *name = textPartName();
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

// Copies the list made by the constructor, so listing does not disturb the position of nextItem.
int MailFolderNodeBase::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    // The caller owns the references it gets.
    children.clear();
    if (!m_folder)
        return VFS_NOT_APPLICABLE;
    for (const vfs::VFSTypedRef &ref : m_children)
        children.append(new vfs::VFSTypedRef(ref));
    return VFS_OK;
}

int MailFolderNodeBase::openChild(VFSNode **child)
{
    if (!child)
        return VFS_UNSUPPORTED;
    *child = nullptr;
    if (m_pendingFolder) {
        *child = makeFolderNode(m_pendingFolder, m_pendingFolder->identifier());
        // Cleared without a release: the object now goes with the new node, and releasePending
        // must not touch it.
        m_pendingFolder = nullptr;
        return VFS_OK;
    }
    if (m_pendingItem) {
        *child = makeItemNode(m_pendingItem, m_pendingItem->identifier());
        m_pendingItem = nullptr;
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int MailFolderNodeBase::readText(TextSink *sink)
{
    if (m_text.isEmpty() || !sink)
        return VFS_NOT_APPLICABLE;
    sink->putUtf8(m_text.constData(), m_text.size());
    sink->separator();
    // The text is given once; a second call finds it empty and returns VFS_NOT_APPLICABLE.
    m_text.clear();
    return VFS_OK;
}

// --- Item node ---

MailItemNodeBase::MailItemNodeBase(VFSProvider *provider, VFSNode *parent, MailItemInterface *item,
                                   const char *name)
    : VFSSMNodeMailItem(provider, parent, name), m_item(item)
{
}

MailItemNodeBase::~MailItemNodeBase()
{
    releasePending();
    mailRelease(m_item);
}

void MailItemNodeBase::releasePending()
{
    mailRelease(m_pendingAttachment);
    m_pendingAttachment = nullptr;
}

qint64 MailItemNodeBase::size()
{
    if (!m_item)
        return 0;
    // The sum follows the walk: an item of 1000 bytes with a pending attachment of 500 reports
    // 1500, and 1000 again once the attachment is opened or released.
    return m_item->size() + (m_pendingAttachment ? m_pendingAttachment->size() : 0);
}

qint64 MailItemNodeBase::mtime()
{
    return m_item ? m_item->time() : 0;
}

// Only the time is compared: 0 when it is unchanged, 2 when it differs or there is no item. Size
// and the last argument are ignored.
int MailItemNodeBase::compareState(qint64, qint64 mtime, quint32)
{
    return m_item && mtime == m_item->time() ? 0 : 2;
}

int MailItemNodeBase::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    releasePending();
    if (!m_item)
        return VFS_ITEM_NONE;
    // Once the properties are used up, each later call asks for one again, gets false and moves on
    // to the attachments. m_name and m_value point into the item and last until the next property
    // call.
    try {
        m_propertyFound = m_item->nextProperty(m_firstProperty, &m_name, &m_value);
    } catch (...) {
        // A store that fails on its properties ends the item's items.
        m_propertyFound = false;
        return VFS_ITEM_NONE;
    }
    if (m_propertyFound) {
        m_firstProperty = false;
        if (name)
            *name = m_name;
        return VFS_ITEM_TEXT;
    }
    // Passes over attachments the index filter refuses. If number 0 is refused and number 1
    // accepted, the caller sees "#mailattachment:1" first.
    for (;;) {
        MailAttachmentInterface *attachment = m_item->nextAttachment(m_firstAttachment);
        if (!attachment)
            return VFS_ITEM_NONE;
        m_firstAttachment = false;
        m_pendingAttachment = attachment;
        // Every offered attachment takes a number, so a location names it by position.
        m_attachmentName = mailAttachmentItemName(m_attachmentCounter++);
        if (name)
            *name = m_attachmentName.constData();
        // Filtering by name avoids writing the content just to test it. Otherwise the attachment
        // is saved first and its file path is tested, even if the filter then refuses it.
        const char *path = filterAttachmentsByName() ? attachment->name() : attachment->saveToTempFile();
        if (provider->indexFilterAccepts(QString::fromUtf8(path ? path : "")))
            return VFS_ITEM_CHILD;
        releasePending();
    }
}

int MailItemNodeBase::rewindItems()
{
    // Only the properties start over; the attachment walk and its counter keep their place.
    m_firstProperty = true;
    return VFS_OK;
}

int MailItemNodeBase::openChild(VFSNode **child)
{
    if (!child)
        return VFS_UNSUPPORTED;
    *child = nullptr;
    if (!m_pendingAttachment)
        return VFS_NOT_APPLICABLE;
    *child = makeAttachmentNode(m_pendingAttachment, m_attachmentName.constData());
    // The new node has the attachment now, so this one must forget it without releasing it.
    m_pendingAttachment = nullptr;
    return VFS_OK;
}

// --- Attachment node ---

MailAttachmentNodeBase::MailAttachmentNodeBase(VFSProvider *provider, VFSNode *parent,
                                               MailAttachmentInterface *attachment, const char *name)
    : VFSSMNodeMailAttachment(provider, parent, name), m_attachment(attachment),
      m_time(attachment ? attachment->time() : 0)
{
}

MailAttachmentNodeBase::~MailAttachmentNodeBase()
{
    mailRelease(m_attachment);
}

// The attachment's own name, not the "#mailattachment:n" under which the item node offered it.
const char *MailAttachmentNodeBase::name()
{
    return m_attachment ? m_attachment->name() : nullptr;
}

int MailAttachmentNodeBase::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    // Reset on each step, so that readText and openStream cannot answer for an item already left
    // behind.
    m_currentName = nullptr;
    m_currentText = nullptr;
    m_contentCurrent = false;
    if (!m_attachment)
        return VFS_ITEM_NONE;
    try {
        m_propertyFound = m_attachment->nextProperty(m_firstProperty, &m_currentName, &m_currentText);
    } catch (...) {
        m_propertyFound = false;
        return VFS_ITEM_NONE;
    }
    if (m_propertyFound) {
        m_firstProperty = false;
        if (name)
            *name = m_currentName;
        return VFS_ITEM_TEXT;
    }
    if (m_contentPending) {
        // Cleared before the save, so a save that fails is not tried again; the next call ends the
        // walk.
        m_contentPending = false;
        const char *path = m_attachment->saveToTempFile();
        if (!path)
            return VFS_ITEM_NONE;
        // The same pointer holds a property's value or this path. m_contentCurrent lets openStream
        // tell them apart, and m_propertyFound, false by now, keeps readText from giving out the
        // path as text.
        m_currentText = path;
        m_contentCurrent = true;
        if (name)
            *name = "File";
        return VFS_ITEM_STREAM;
    }
    return VFS_ITEM_NONE;
}

int MailAttachmentNodeBase::openStream(SBStream_ **stream, qint64 *size)
{
    if (!stream)
        return VFS_UNSUPPORTED;
    *stream = nullptr;
    // Only the saved content is opened, never a path taken from a property's value.
    if (!m_contentCurrent || !m_currentText)
        return VFS_NOT_APPLICABLE;
    const QString path = QString::fromUtf8(m_currentText);
    // The size comes from a separate short open. If that fails it is 0, and the error is left to
    // the stream's own open below.
    if (size) {
        QFile f(path);
        *size = f.open(QIODevice::ReadOnly) ? f.size() : 0;
    }
    // Not a QTempFileSBStream_, which would remove the file: the file belongs to the attachment
    // and goes when that is released.
    auto *s = new QFileSBStream_(path);
    if (!s->open()) {
        delete s;
        return VFS_READ_ERROR;
    }
    *stream = s;
    return VFS_OK;
}

int MailAttachmentNodeBase::readText(TextSink *sink)
{
    if (!m_propertyFound || !m_currentText || !sink)
        return VFS_NOT_APPLICABLE;
    // Unlike the folder's text, the value is not cleared, so it can be read again until the next
    // step.
    sink->putUtf8(m_currentText, int(qstrlen(m_currentText)));
    return VFS_OK;
}
