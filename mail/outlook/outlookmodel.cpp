/*
 * Presents Outlook data as the folder, item and attachment objects that the mail model walks. A
 * root built on the store list yields the store folders, a folder yields its subfolders and items,
 * and an item yields its attachments. Each folder object made during the walk carries the same
 * lock as its parent and reads the shared records under it. Texts are held as UTF-8 in the object,
 * because callers receive bare pointers into them.
 */
#include "mail/outlook/outlookmodel.h"

#include "mail/attachmentfile.h"
#include "mail/outlook/mapistorelist.h"

// --- OutlookMAPIFolder ---

OutlookMAPIFolder::OutlookMAPIFolder(MAPIStoreList *stores)
    : m_stores(stores), m_lock(stores ? stores->lock() : std::make_shared<std::recursive_mutex>())
{
}

// Neither argument may be null: the lock and the folder are both used at once.
OutlookMAPIFolder::OutlookMAPIFolder(std::shared_ptr<MAPIFolderData> folder, std::shared_ptr<std::recursive_mutex> lock)
    : m_folder(std::move(folder)), m_lock(std::move(lock))
{
    std::lock_guard<std::recursive_mutex> guard(*m_lock);
    m_identifier = m_folder->identifier().toUtf8();
    m_name = m_folder->name().toUtf8();
}

OutlookMAPIFolder::~OutlookMAPIFolder() = default;

const char *OutlookMAPIFolder::identifier()
{
    return m_folder ? m_identifier.constData() : nullptr;
}

const char *OutlookMAPIFolder::displayName()
{
    if (!m_folder)
        return nullptr;
    // A store folder may have been renamed since.
    std::lock_guard<std::recursive_mutex> guard(*m_lock);
    // The refresh replaces the buffer, so a pointer from an earlier call must not be used after
    // this one.
    m_name = m_folder->name().toUtf8();
    return m_name.constData();
}

MailFolderInterface *OutlookMAPIFolder::nextSubFolder(bool first)
{
    std::lock_guard<std::recursive_mutex> guard(*m_lock);
    std::shared_ptr<MAPIFolderData> sub;
    if (m_folder)
        sub = m_folder->subFolders().next(first);
    else if (m_stores)
        sub = m_stores->storeFolders().next(first);
    // The new object's constructor takes the same lock while it is still held here, which works
    // only because the mutex is recursive. Nothing here keeps the new object.
    return sub ? new OutlookMAPIFolder(sub, m_lock) : nullptr;
}

MailItemInterface *OutlookMAPIFolder::nextItem(bool first)
{
    if (!m_folder)
        return nullptr;
    std::shared_ptr<MAPIItemData> item;
    {
        std::lock_guard<std::recursive_mutex> guard(*m_lock);
        // The shared pointer keeps the item alive once the lock is dropped, so the wrapper can be
        // built outside it.
        item = m_folder->items()->next(first);
    }
    return item ? new OutlookMAPIMailItem(item) : nullptr;
}

bool OutlookMAPIFolder::isValid()
{
    return m_folder || m_stores;
}

// --- OutlookMAPIMailItem ---

OutlookMAPIMailItem::OutlookMAPIMailItem(std::shared_ptr<MAPIItemData> item) : m_item(std::move(item))
{
    m_identifier = m_item->identifier().toUtf8();
    m_title = m_item->title().toUtf8();
    m_kind = "MailItem";
}

void OutlookMAPIMailItem::fillProperties()
{
    QString name;
    QString value;
    for (bool more = m_item->firstPair(name, value); more; more = m_item->nextPair(name, value))
        addProperty(name, value);
}

MailAttachmentInterface *OutlookMAPIMailItem::nextAttachment(bool first)
{
    std::shared_ptr<MAPIAttachmentData> a = first ? m_item->firstAttachment() : m_item->nextAttachment();
    return a ? new OutlookMAPIAttachment(a, m_identifier) : nullptr;
}

qint64 OutlookMAPIMailItem::time()
{
    return m_item->time();
}

qint64 OutlookMAPIMailItem::size()
{
    return m_item->size();
}

// --- OutlookMAPIAttachment ---

OutlookMAPIAttachment::OutlookMAPIAttachment(std::shared_ptr<MAPIAttachmentData> attachment,
                                             const QByteArray &itemText)
    : m_attachment(std::move(attachment)), m_itemText(itemText)
{
    m_name = m_attachment->property(QStringLiteral("Name")).toUtf8();
}

OutlookMAPIAttachment::~OutlookMAPIAttachment()
{
    // The path is empty when nothing was saved or the save failed, so there is nothing to remove.
    // A path handed out by saveToTempFile() must not be used after this point.
    if (!m_path.isEmpty())
        mailtemp::removeAttachmentFile(QString::fromUtf8(m_path));
}

const char *OutlookMAPIAttachment::name()
{
    return m_name.constData();
}

const char *OutlookMAPIAttachment::saveToTempFile()
{
    if (!m_written) {
        // Set before the attempt, so a failed read or write is not repeated: later calls return
        // null again.
        m_written = true;
        QByteArray content;
        if (m_attachment->readContent(content))
            m_path = mailtemp::writeAttachmentFile(QString::fromUtf8(m_name), content).toUtf8();
    }
    return m_path.isEmpty() ? nullptr : m_path.constData();
}

qint64 OutlookMAPIAttachment::time()
{
    return m_attachment->time();
}

void OutlookMAPIAttachment::fillProperties()
{
    addProperty(QStringLiteral("Name"), QString::fromUtf8(m_name));
    addProperty(QStringLiteral("Date"), QString::number(m_attachment->time()));
}
