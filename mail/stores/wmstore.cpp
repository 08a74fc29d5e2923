/*
 * Presents the directories below "Local Folders" as mail folders and their .eml files as messages.
 * Sub-folders and files are listed at the first enumeration and not listed again, while a message
 * is read and parsed when its item is created. Each folder remembers the message it last handed
 * out and unloads it at the next step; the item holds its own reference to the parsed record.
 * Folder and item objects point into the store's records, so the store must outlive them.
 */
#include "mail/stores/wmstore.h"

#include "mail/mailnodes.h"
#include "mail/mime/mimemessage.h"
#include "mail/stores/registrykey.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Every line of the result ends in CR LF, whatever the file used.
QByteArray crlfLines(const QByteArray &bytes)
{
    QByteArray out;
    // Leaves room for one added byte per 16, so 1600 bytes reserve 1700; a file with more short
    // lines just makes the array grow.
    out.reserve(bytes.size() + bytes.size() / 16);
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            // Takes the line feed of a CR LF pair along with its CR, or the pair would come out as
            // two line breaks.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// A title on one line: a folded header is unfolded, other line breaks and tabs become
// blanks.
QString oneLine(QString text)
{
    // The folded forms must go first. A line break followed by a blank becomes one blank here; the
    // general replacement below would leave two. A fold with a tab keeps the tab until the last
    // step turns it into a blank.
    text.replace(QLatin1String("\r\n "), QLatin1String(" "));
    text.replace(QLatin1String("\r\n\t"), QLatin1String("\t"));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

// --- store ---

WindowsMailStore::WindowsMailStore()
{
    RegistryKey key;
    if (!key.open(HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Microsoft\\Windows Mail")))
        return;
    QString root = key.readString(QStringLiteral("Store Root"));
    if (!key.wasRead())
        return;
    // An empty root gets no separator, which would otherwise turn the path into "/Local Folders".
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    m_root = std::make_unique<WindowsMailFolderRecord>(root + QStringLiteral("Local Folders"));
}

QString WindowsMailStore::folderFileName(const QByteArray &content)
{
    QString name;
    // The name is read from byte 45 on as UTF-16 with the low byte first, up to a zero unit or the
    // end; an odd last byte is ignored. The bytes 0x41 0x04 give 0x0441. The casts to quint8 keep
    // bytes from 0x80 up from being sign-extended into the upper half. Content shorter than 47
    // bytes gives an empty name.
    for (int at = 45; at + 1 < content.size(); at += 2) {
        const ushort unit = ushort(quint8(content[at]) | quint8(content[at + 1]) << 8);
        if (unit == 0)
            break;
        name += QChar(unit);
    }
    return name;
}

WindowsMailFolderRecord::WindowsMailFolderRecord(const QString &directory) : path(directory)
{
    directoryName = QFileInfo(path).fileName();
    // Stays in use when "winmail.fol" is missing or cannot be opened.
    displayName = directoryName;
    QFile fol(path + QStringLiteral("/winmail.fol"));
    if (!QFileInfo(fol.fileName()).isDir() && fol.open(QIODevice::ReadOnly)) {
        // A display name is short; a huge file is not read whole.
        displayName = WindowsMailStore::folderFileName(fol.read(64 * 1024));
    }
}

void WindowsMailFolderRecord::listSubFolders()
{
    if (subFoldersListed)
        return;
    // Set before reading, so even an empty or unreadable directory is tried once, and folders
    // added later do not appear. Only one level is listed; each child lists its own when asked.
    subFoldersListed = true;
    AutoclosingDirIterator it(path);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Following "." or ".." would make the folder its own descendant and give a tree without
        // end.
        if (info.isDir() && info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String(".."))
            subFolders.push_back(std::make_unique<WindowsMailFolderRecord>(info.filePath()));
    }
}

void WindowsMailFolderRecord::listMessages()
{
    if (messages.listed)
        return;
    messages.listed = true;
    AutoclosingDirIterator it(path);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() || !info.isReadable())
            continue;
        // Compares what follows the last dot, so "1.EML" counts as well. Only path, name and size
        // are noted here; the file is not opened.
        if (info.suffix().compare(QLatin1String("eml"), Qt::CaseInsensitive) != 0)
            continue;
        auto message = std::make_unique<WindowsMailMessage>();
        message->path = info.filePath();
        message->fileName = info.fileName();
        message->fileSize = info.size();
        messages.messages.push_back(std::move(message));
    }
}

// --- messages ---

std::shared_ptr<MailMessageRecord> WindowsMailMessage::load()
{
    if (record)
        return record;
    // The record is stored before the file is opened. An unreadable file therefore still yields an
    // item with identifier and size but no content, and repeated calls return that record without
    // a new attempt while it is held.
    record = std::make_shared<MailMessageRecord>();
    record->identifier = fileName;
    // The size seen when the folder was listed, not the length after the line ends are converted.
    record->size = fileSize;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return record;
    const QByteArray bytes = crlfLines(file.readAll());
    CMimeMessage message;
    message.Load(bytes.constData(), bytes.size());
    record->build(message);
    return record;
}

// --- folders ---

const char *WindowsMailFolder::identifier()
{
    if (!m_record)
        return nullptr;
    m_identifier = m_record->directoryName.toUtf8();
    return m_identifier.constData();
}

const char *WindowsMailFolder::displayName()
{
    if (!m_record)
        return nullptr;
    m_displayName = m_record->displayName.toUtf8();
    return m_displayName.constData();
}

MailFolderInterface *WindowsMailFolder::nextSubFolder(bool first)
{
    // At the store level the walk goes straight to the root's sub-folders, so "Local Folders"
    // itself is not handed out. The root is null when the registry named no store.
    WindowsMailFolderRecord *record = m_record ? m_record : m_store->root();
    if (!record)
        return nullptr;
    if (first) {
        record->listSubFolders();
        record->subFolderPosition = 0;
    }
    if (record->subFolderPosition >= record->subFolders.size())
        return nullptr;
    return new WindowsMailFolder(record->subFolders[record->subFolderPosition++].get());
}

MailItemInterface *WindowsMailFolder::nextItem(bool first)
{
    if (!m_record)
        return nullptr;
    WindowsMailMessageList &list = m_record->messages;
    if (first) {
        m_record->listMessages();
        list.position = 0;
    }
    // One parsed message per folder at a time.
    if (list.current) {
        // Comes before the end test below, so the last message is released too when the walk runs
        // out.
        list.current->unload();
        list.current = nullptr;
    }
    if (list.position >= list.messages.size())
        return nullptr;
    list.current = list.messages[list.position++].get();
    return new WindowsMailMailItem(list.current);
}

// --- items ---

WindowsMailMailItem::WindowsMailMailItem(WindowsMailMessage *message)
    : m_message(message), m_size(message->fileSize)
{
    // Loaded at once because the title needs the parsed header fields. From here on the item
    // shares the record, whatever the folder unloads.
    m_record = m_message->load();
    m_identifier = m_message->fileName.toUtf8();
    m_kind = "MailItem";
    const QString subject = m_record->properties.value(QStringLiteral("Subject"));
    // A message without a subject is titled by its sender.
    m_title =
        oneLine(subject.isEmpty() ? m_record->properties.value(QStringLiteral("From")) : subject).toUtf8();
}

std::shared_ptr<MailMessageRecord> WindowsMailMailItem::content()
{
    // The item keeps the content it loaded, even when the folder moved on.
    if (!m_record)
        m_record = m_message->load();
    return m_record;
}

qint64 WindowsMailMailItem::time()
{
    return content()->time;
}

MailAttachmentInterface *WindowsMailMailItem::nextAttachment(bool first)
{
    m_attachment = first ? 0 : m_attachment + 1;
    const auto record = content();
    if (m_attachment < 0 || size_t(m_attachment) >= record->attachments.size())
        return nullptr;
    // Passing false leaves "From", "To" and "Subject" out of the attachment's properties, though
    // build() copied them into its record.
    return new RecordAttachment(record->attachments[size_t(m_attachment)], false);
}

void WindowsMailMailItem::fillProperties()
{
    const auto record = content();
    for (const char *field : {"From", "To", "Subject"})
        addProperty(QString::fromLatin1(field), record->properties.value(QString::fromLatin1(field)));
    addProperty(QStringLiteral("Date"), QString::number(record->time));
    addProperty(QString(), readableBodyText(record->bodyText));
}
