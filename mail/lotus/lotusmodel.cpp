/*
 * Presents the base's records through the cursor-style mail interfaces and gives the nodes their
 * types, text and streams. A folder object hands out new sub-folder and item objects, an item
 * object its attachments; the cursors start over when first is true and give null past the end. A
 * folder's items are loaded by the first nextItem() and then read one by one under the list mutex.
 * The text getters return pointers into byte arrays of the object, so those arrays must outlive
 * the use of the text.
 */
#include "mail/lotus/lotusmodel.h"

#include "mail/attachmentfile.h"
#include "mail/lotus/lnattachment.h"
#include "mail/lotus/lnfolder.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QUuid>

#include <cstring>

namespace lotus {

// --- LotusNotesFolder ---

LotusNotesFolder::LotusNotesFolder(LotusNotesBase *base, StopTest stopped)
    : base_(base), stopped_(std::move(stopped))
{
}

LotusNotesFolder::LotusNotesFolder(LNFolder *folder, StopTest stopped)
    : folder_(folder), stopped_(std::move(stopped))
{
}

const char *LotusNotesFolder::identifier()
{
    if (!folder_)
        return nullptr;
    // The bytes are kept in a member because the caller gets a bare pointer; it holds until the
    // next call of identifier() or the end of this object.
    name_ = folder_->viewName.toUtf8();
    return name_.constData();
}

const char *LotusNotesFolder::displayName()
{
    if (!folder_)
        return nullptr;
    path_ = folder_->label.toUtf8();
    return path_.constData();
}

MailFolderInterface *LotusNotesFolder::nextSubFolder(bool first)
{
    // The index is moved before it is used, so -1 here gives record 0. With two sub-folders, calls
    // with first set to true, false and false use 0, 1 and 2, and the third returns null.
    if (first)
        subIndex_ = -1;
    ++subIndex_;
    LNFolder *next = nullptr;
    if (base_) {
        const std::vector<LNFolder *> roots = base_->rootFolders();
        if (subIndex_ < int(roots.size()))
            next = roots[size_t(subIndex_)];
    } else if (folder_) {
        // A null base leaves the locker without a mutex, and the list is then read unlocked.
        LotusNotesBase *base = folder_->base();
        // The check may add user folders meanwhile.
        QMutexLocker lock(base ? &base->listMutex() : nullptr);
        if (subIndex_ < int(folder_->subFolders.size()))
            next = folder_->subFolders[size_t(subIndex_)].get();
    }
    // The child shares the stop test, so a stop request reaches item loading at any depth of the
    // tree. The caller receives a new object, not the record itself.
    return next ? new LotusNotesFolder(next, stopped_) : nullptr;
}

MailItemInterface *LotusNotesFolder::nextItem(bool first)
{
    if (!folder_)
        return nullptr;
    if (!itemsFetched_) {
        // Set before the load, so this object asks for it once, even when the load is stopped or
        // throws. A new object for the same folder asks again.
        itemsFetched_ = true;
        itemIndex_ = -1;
        if (LotusNotesBase *base = folder_->base())
            base->loadItems(folder_, stopped_);
    }
    if (first)
        itemIndex_ = -1;
    ++itemIndex_;
    LNItem *item = nullptr;
    {
        LotusNotesBase *base = folder_->base();
        QMutexLocker lock(base ? &base->listMutex() : nullptr);
        // The count is read anew under the lock at every call, since items can be moved between
        // folders during a walk. A list that has become shorter ends the walk here instead of
        // giving an index out of range.
        if (itemIndex_ < 0 || itemIndex_ >= folder_->items.count())
            return nullptr;
        item = folder_->items.at(itemIndex_);
    }
    // Made outside the list lock: the item waits for the base mutex, which the change
    // check holds while it takes the list lock. Records live as long as the base.
    return new LotusNotesItem(item);
}

// --- LotusNotesItem ---

LotusNotesItem::LotusNotesItem(LNItem *item)
    : item_(item), busy_(item->base(), true), attachments_(item->attachments())
{
    // Members are initialised in their declaration order, so the busy count was raised before the
    // attachment list was copied and before these texts are read. Moving busy_ below attachments_
    // in the class would let a change check run during that copy.
    m_identifier = item_->identifier().toUtf8();
    m_kind = QByteArray(item_->kind() ? item_->kind() : "");
}

LotusNotesItem::~LotusNotesItem() = default;

MailAttachmentInterface *LotusNotesItem::nextAttachment(bool first)
{
    if (first)
        attachmentIndex_ = -1;
    ++attachmentIndex_;
    if (attachmentIndex_ < 0 || attachmentIndex_ >= int(attachments_.size()))
        return nullptr;
    return new LotusNotesAttachment(attachments_[size_t(attachmentIndex_)]);
}

qint64 LotusNotesItem::time()
{
    return item_->value(QStringLiteral("ReceivedTime")).toLongLong();
}

qint64 LotusNotesItem::size()
{
    return item_->value(QStringLiteral("Size")).toLongLong();
}

void LotusNotesItem::fillProperties()
{
    const auto text = [this](const char *name) { return item_->value(QLatin1String(name)).toString(); };
    // Items of this category get four fixed properties, added even when empty. The others list
    // their visible attributes under their labels and leave out blank values.
    if (item_->category() == QLatin1String("MailOutline")) {
        for (const char *name : {"From", "To", "Subject"})
            addProperty(QLatin1String(name), text(name));
        addProperty(QStringLiteral("Date"), text("ReceivedTime"));
    } else {
        for (int i = 0; i < item_->attributeCount(); ++i) {
            LNItem::Attribute *a = item_->attributeAt(i);
            if (!a || a->isHidden())
                continue;
            // The date is taken from ReceivedTime, the value time() also reads, and is added
            // without the blank test below.
            if (a->name() == QLatin1String("Date")) {
                addProperty(QStringLiteral("Date"), text("ReceivedTime"));
                continue;
            }
            const QString value = item_->value(a->name()).toString();
            if (!value.trimmed().isEmpty())
                addProperty(a->label(), value);
        }
    }
    // The body is read as HTML, and the text document reduces it to plain text, without tags and
    // with entities turned into characters.
    QTextDocument body;
    body.setHtml(item_->bodyText());
    addProperty(QString(), body.toPlainText());
}

// --- LotusNotesAttachment ---

LotusNotesAttachment::LotusNotesAttachment(std::shared_ptr<LNAttachment> attachment)
    : attachment_(std::move(attachment)), busy_(attachment_->item() ? attachment_->item()->base() : nullptr, true)
{
}

LotusNotesAttachment::~LotusNotesAttachment()
{
    removeFile();
}

void LotusNotesAttachment::removeFile()
{
    // An empty path or a file that is already gone is passed over. Clearing the path makes a
    // second call harmless, as when the destructor follows a failed save.
    if (!path_.isEmpty() && QFileInfo::exists(path_))
        mailtemp::removeAttachmentFile(path_);
    path_.clear();
}

const char *LotusNotesAttachment::name()
{
    name_ = attachment_->name().toUtf8();
    return name_.constData();
}

const char *LotusNotesAttachment::saveToTempFile()
{
    // An object keeps at most one extracted file, so a path returned by an earlier call names a
    // deleted file from here on.
    removeFile();
    // A fresh UUID name in this process's private folder; the attachment's own name
    // never becomes part of a path.
    path_ = mailtemp::writeAttachmentFile(QUuid::createUuid().toString(), QByteArray());
    // The empty file made above fixes the path, and saveTo() then fills it. When that fails, the
    // file is removed again, so no empty or partial one stays behind.
    if (path_.isEmpty() || !attachment_->saveTo(path_)) {
        removeFile();
        return nullptr;
    }
    file_ = path_.toUtf8();
    return file_.constData();
}

qint64 LotusNotesAttachment::time()
{
    return attachment_->value(QStringLiteral("ReceivedTime")).toLongLong();
}

qint64 LotusNotesAttachment::size()
{
    return attachment_->size();
}

void LotusNotesAttachment::fillProperties()
{
    for (const char *name : {"Name", "From", "To", "Subject"})
        addProperty(QLatin1String(name), attachment_->value(QLatin1String(name)).toString());
    // A missing time converts to 0 and is added as the text "0", not left out.
    addProperty(QStringLiteral("Date"),
                QString::number(attachment_->value(QStringLiteral("ReceivedTime")).toLongLong()));
}

// --- The nodes ---

const char *lotusItemMime(const char *kind)
{
    static const char *const table[][2] = {
        {"MailItem", "lotusnotes/message"}, {"ContactItem", "lotusnotes/contact"},
        {"TaskItem", "lotusnotes/task"},    {"AppointmentItem", "lotusnotes/appointment"},
        {"NoteItem", "lotusnotes/note"},    {"JournalItem", "lotusnotes/journal"},
    };
    if (!kind)
        return nullptr;
    // The comparison is exact and case-sensitive: "TaskItem" gives "lotusnotes/task", while
    // "taskitem" runs through the table and ends at null.
    for (const auto &row : table)
        if (std::strcmp(kind, row[0]) == 0)
            return row[1];
    return nullptr;
}

int LotusItemAttachment::openStream(SBStream_ **stream, qint64 *size)
{
    // Held through the base class call as well, so two threads opening the same node cannot
    // overlap between finding the path and opening the file.
    QMutexLocker lock(&streamMutex_);
    const char *path = contentPath();
    // The file is checked only when a stream is wanted; a call with a null stream goes straight to
    // the base class. On this early return size is left untouched.
    if (stream && (!path || !QFileInfo::exists(QString::fromUtf8(path)))) {
        *stream = nullptr;
        return VFS_NOT_APPLICABLE;
    }
    return MailAttachmentNodeBase::openStream(stream, size);
}

const char *LotusItemNode::mimeType()
{
    return item() ? lotusItemMime(item()->kind()) : nullptr;
}

int LotusItemNode::readText(TextSink *sink)
{
    const char *value = currentValue();
    if (!value || !sink)
        return VFS_NOT_APPLICABLE;
    // The length is counted in UTF-8 bytes, not characters: one accented letter such as é counts
    // as 2.
    sink->putUtf8(value, int(qstrlen(value)));
    return VFS_OK;
}

} // namespace lotus
