/*
 * Leads from the registry identities through their folder trees to single messages. The
 * constructor builds the trees at once, while a folder's messages are parsed when an enumeration
 * starts with first set. Folder objects are thin wrappers around raw pointers, so the store must
 * outlive them; mail items share ownership of their records instead. The cursors live in the store
 * and its records, so two walks over the same folder move the same position.
 */
#include "mail/stores/oestore.h"

#include "mail/mailcharset.h"
#include "mail/mime/mimemessage.h"
#include "mail/stores/dbx.h"
#include "mail/stores/registrykey.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <fstream>

namespace {

const int kMaxPathUnits = 1023;

QString appendSeparator(const QString &folder)
{
    // An empty folder stays empty, so that adding a file name does not produce a path at the file
    // system root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool openDbx(const QString &path, std::ifstream &stream)
{
    // A directory is refused beforehand because some platforms let a stream open one and fail only
    // on reading. The length limit counts UTF-16 units, as QString::size() does.
    if (path.isEmpty() || path.size() > kMaxPathUnits || QFileInfo(path).isDir())
        return false;
    stream.open(QFile::encodeName(path).constData(), std::ios::in | std::ios::binary);
    return stream.is_open();
}

QString legacyText(const QByteArray &bytes)
{
    return legacyToQString(bytes.constData(), bytes.size());
}

} // namespace

bool isPlainFileName(const QString &name)
{
    // Both separators are refused on every platform, so "sub/a.dbx" and "..\a.dbx" both fail. A
    // zero character would end the path early once it is passed on as a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// --- store ---

OutlookExpressStore::OutlookExpressStore()
{
    readIdentities();
    // An identity without a readable folder list stays in m_identities but gets no root, so the
    // two lists must not be paired by index.
    for (const OutlookExpressIdentity &identity : m_identities) {
        if (auto root = readFolderList(identity))
            m_roots.push_back(std::move(root));
    }
}

void OutlookExpressStore::readIdentities()
{
    m_identities.clear();
    RegistryKey identities;
    if (!identities.open(HKEY_CURRENT_USER_ROOT, QStringLiteral("Identities")))
        return;
    // The value itself is not used; the call is made for wasRead(). Without a readable default
    // user, no identity is listed at all.
    identities.readString(QStringLiteral("Default User ID"));
    if (!identities.wasRead())
        return;
    for (int i = 0;; ++i) {
        const QString id = identities.subKeyName(i);
        if (id.isEmpty())
            break;
        OutlookExpressIdentity identity;
        identity.id = id;
        RegistryKey storeKey;
        if (storeKey.open(identities, id + QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0")))
            identity.storeRoot = storeKey.readString(QStringLiteral("Store Root"));
        // Without a store folder there is nothing to read, so the identity is left out.
        if (identity.storeRoot.isEmpty())
            continue;
        RegistryKey own;
        if (own.open(identities, id))
            identity.displayName = own.readString(QStringLiteral("Username"));
        else
            identity.displayName = QStringLiteral("Outlook Express Identity");
        m_identities.push_back(identity);
    }
}

std::unique_ptr<OutlookExpressFolderRecord>
OutlookExpressStore::readFolderList(const OutlookExpressIdentity &identity)
{
    const QString folder = appendSeparator(identity.storeRoot);
    std::ifstream stream;
    if (!openDbx(folder + QStringLiteral("Folders.dbx"), stream))
        return nullptr;

    struct Entry
    {
        quint32 index;
        quint32 parent;
        QString name;
        QString file;
    };
    std::vector<Entry> entries;
    try {
        DbxFileHeader header(stream);
        const quint32 root = header.word(DbxFileHeader::FolderRoot);
        const quint32 count = header.word(DbxFileHeader::FolderCount);
        if (root == 0 || count == 0)
            return nullptr;
        DbxTree tree(stream, root, count);
        for (quint32 i = 0; i < tree.count(); ++i) {
            DbxFolderInfo info(stream, tree.valueAt(i));
            // Dropping a nameless record also hides the folders below it, because their parent
            // index can no longer be found when the tree is built.
            if (!info.has(DbxFolderInfo::Name))
                continue;
            entries.push_back({info.value(DbxFolderInfo::FolderIndex), info.value(DbxFolderInfo::ParentIndex),
                               legacyText(info.text(DbxFolderInfo::Name)),
                               legacyText(info.text(DbxFolderInfo::FileName))});
        }
    } catch (const DbxException &) {
        // An error halfway drops the whole tree, including the entries already read; load() below
        // keeps its partial list instead.
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }

    // An identity is named by its registry sub-key, so two identities of one display
    // name stay apart.
    auto rootRecord =
        std::make_unique<OutlookExpressFolderRecord>(identity.id, identity.displayName, QString());

    // The first record of a folder index wins; 0 is the identity root.
    QHash<quint32, const Entry *> byIndex;
    // The map points into entries, which must not grow or be reordered from here on.
    for (const Entry &e : entries) {
        if (e.index != 0 && !byIndex.contains(e.index))
            byIndex.insert(e.index, &e);
    }
    // A folder is shown when its parents lead to the root, in whatever order the tree
    // holds them.
    auto reachesRoot = [&](const Entry &e) {
        quint32 parent = e.parent;
        // The limit turns a cycle into an end. With two folders, 5 under 3 and 3 under 5, the
        // passes for folder 5 look at 3, 5 and 3, then the loop stops. A valid chain of two
        // folders needs just two passes, the second finding parent 0.
        for (int steps = 0; steps <= byIndex.size(); ++steps) {
            if (parent == 0)
                return true;
            const Entry *p = byIndex.value(parent);
            if (!p)
                return false;
            parent = p->parent;
        }
        return false; // a cycle
    };
    QHash<quint32, OutlookExpressFolderRecord *> records;
    records.insert(0, rootRecord.get());
    // Places a folder after its parents, which may come later in the tree.
    auto place = [&](const Entry &e) {
        // Climbs to the nearest ancestor already placed, then creates the missing folders from the
        // top down. If 7 (parent 4) comes before 4 (parent 0), the chain is 7, 4: folder 4 goes
        // under the root, then 7 under 4, and the later turn of 4 finds it already placed. Call
        // this only after reachesRoot() has agreed, since an unknown parent would give a null
        // pointer and a cycle would never end.
        std::vector<const Entry *> chain{&e};
        while (!records.contains(chain.back()->parent))
            chain.push_back(byIndex.value(chain.back()->parent));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Entry &c = **it;
            if (records.contains(c.index))
                continue;
            // The folder file is a plain name inside the store folder, never a path.
            const QString dbx = isPlainFileName(c.file) ? folder + c.file : QString();
            // A refused file name leaves the path empty: the folder is still shown and can hold
            // sub-folders, but openDbx() gives it no messages.
            OutlookExpressFolderRecord *parent = records.value(c.parent);
            parent->subFolders.push_back(std::make_unique<OutlookExpressFolderRecord>(c.name, c.name, dbx));
            // The raw pointer stays valid when subFolders grows, because the vector moves its
            // unique_ptrs and not the records they own.
            records.insert(c.index, parent->subFolders.back().get());
        }
    };
    for (const Entry &e : entries) {
        // The address comparison skips later records that repeat a folder index; index 0 is taken
        // by the root itself.
        if (e.index != 0 && byIndex.value(e.index) == &e && reachesRoot(e))
            place(e);
    }
    return rootRecord;
}

// --- messages ---

void OutlookExpressMessageList::reloadIfChanged()
{
    const QDateTime modified = QFileInfo(m_path).lastModified();
    if (m_loaded && modified == m_loadedTime)
        return;
    m_loaded = true;
    // This time was taken before the file is read, so a write during the read can still be noticed
    // at the next check.
    m_loadedTime = modified;
    load();
}

void OutlookExpressMessageList::load()
{
    // Items already handed out hold their own shared pointers and keep their content after this.
    messages.clear();
    position = 0;
    std::ifstream stream;
    if (!openDbx(m_path, stream))
        return;
    QHash<QString, int> seen;
    try {
        DbxFileHeader header(stream);
        const quint32 root = header.word(DbxFileHeader::MessageRoot);
        const quint32 count = header.word(DbxFileHeader::MessageCount);
        if (root == 0 || count == 0)
            return;
        DbxTree tree(stream, root, count);
        for (quint32 i = 0; i < tree.count(); ++i) {
            DbxMessageInfo info(stream, tree.valueAt(i));
            if (!info.has(DbxMessageInfo::TextAddress))
                continue;
            // The inner handlers give up one message and go on. An error in the tree or in a
            // message's info record is raised outside them and ends the list.
            try {
                DbxMessageText text(stream, info.value(DbxMessageInfo::TextAddress));
                CMimeMessage message;
                if (message.Load(text.text(), text.length()) < 0)
                    continue;
                QString base = legacyText(info.text(DbxMessageInfo::MessageId));
                if (base.isEmpty())
                    base = QString::number(info.value(DbxMessageInfo::Created));
                // The counter starts at 0 for each base and keeps repeated message ids apart: two
                // messages with the id "x" become "x_0" and "x_1" in tree order. Messages without
                // an id use their creation value as the base.
                int &n = seen[base];
                auto record = std::make_shared<MailMessageRecord>();
                record->identifier = base + QStringLiteral("_%1").arg(n++);
                record->build(message);
                // The length of the raw message text, not of the decoded body.
                record->size = text.length();
                messages.push_back(std::move(record));
            } catch (const DbxException &) {
                continue; // this message only
            } catch (const std::bad_alloc &) {
                continue;
            }
        }
    } catch (const DbxException &) {
        // The messages read so far stay; the file is read again once it changes.
    } catch (const std::bad_alloc &) {
    }
}

// --- folders ---

const char *OutlookExpressFolder::identifier()
{
    if (!m_record)
        return nullptr;
    m_identifier = m_record->identifier.toUtf8();
    return m_identifier.constData();
}

const char *OutlookExpressFolder::displayName()
{
    if (!m_record)
        return nullptr;
    m_displayName = m_record->displayName.toUtf8();
    return m_displayName.constData();
}

MailFolderInterface *OutlookExpressFolder::nextSubFolder(bool first)
{
    // List and cursor must come from the same level: the record's own, or the store's when this
    // object stands above the identity roots.
    auto &list = m_record ? m_record->subFolders : m_store->roots();
    size_t &position = m_record ? m_record->subFolderPosition : m_store->rootPosition;
    if (first)
        position = 0;
    if (position >= list.size())
        return nullptr;
    return new OutlookExpressFolder(list[position++].get());
}

MailItemInterface *OutlookExpressFolder::nextItem(bool first)
{
    if (!m_record)
        return nullptr;
    OutlookExpressMessageList &list = m_record->messages;
    // Only a restart looks at the file again; later calls continue in the list as it stands. The
    // position is reset here too, since an unchanged file is not loaded again.
    if (first) {
        list.reloadIfChanged();
        list.position = 0;
    }
    if (list.position >= list.messages.size())
        return nullptr;
    return new OutlookExpressMailItem(list.messages[list.position++]);
}

// --- items ---

OutlookExpressMailItem::OutlookExpressMailItem(std::shared_ptr<MailMessageRecord> record)
    : m_record(std::move(record))
{
    m_identifier = m_record->identifier.toUtf8();
    m_kind = "MailItem";
}

MailAttachmentInterface *OutlookExpressMailItem::nextAttachment(bool first)
{
    // A walk has to begin with first set: the index starts at 0 and is raised before use, so a new
    // item asked with first false would give its second attachment.
    m_attachment = first ? 0 : m_attachment + 1;
    if (m_attachment < 0 || size_t(m_attachment) >= m_record->attachments.size())
        return nullptr;
    return new RecordAttachment(m_record->attachments[size_t(m_attachment)], true);
}

void OutlookExpressMailItem::fillProperties()
{
    for (const char *field : {"From", "To", "Subject"})
        addProperty(QString::fromLatin1(field), m_record->properties.value(QString::fromLatin1(field)));
    addProperty(QStringLiteral("Date"), QString::number(m_record->time));
    addProperty(QString(), readableBodyText(m_record->bodyText));
}
