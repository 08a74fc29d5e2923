/*
 * Lists a folder's messages and turns them into mail items and attachments. refresh fills
 * m_entries from the mailbox or, failing that, from the summary; next then builds one message at a
 * time through materialise. An entry with an offset is parsed from the mailbox at once; one
 * without gets its summary fields, and loadFromMailbox supplies the rest when attachments are
 * asked for. Items and attachments share the message, so it lasts as long as the last of them.
 */
#include "mail/thunderbird/thunderbirdmessages.h"

#include "mail/attachmentfile.h"
#include "mail/mailcharset.h"
#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"
#include "mail/stores/mailrecord.h"
#include "mail/thunderbird/mbox.h"
#include "mail/thunderbird/morkreader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

QString parameterText(const MimeParameter &p)
{
    return charsetToQString(p.charset, p.value);
}

// A header value as it stands in a summary: encoded words decoded, then its character set.
QString summaryValue(const QByteArray &raw)
{
    CMimeHeaderField field;
    // The field parser is given a whole header line, so the value gets a dummy name and a line
    // end.
    const QByteArray line = "X: " + raw + "\r\n";
    if (field.Load(line.constData(), line.size()) <= 0)
        return charsetToQString(QByteArray(), raw);
    return charsetToQString(field.GetCharset(), field.GetValue());
}

QByteArray titleOf(QString text)
{
    // CR LF goes first so that it becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text.toUtf8();
}

// Counts messages per key so that repeated Message-Ids get distinct identifiers.
class DuplicateCounter
{
public:
    // Returns how many earlier messages had the same key: 0, then 1, then 2. The leading \x01
    // keeps a subject from matching a Message-Id, which starts with '<' here.
    int take(const QByteArray &messageId, const QString &subject)
    {
        const QByteArray key = messageId.isEmpty() ? "\x01" + subject.toUtf8() : messageId;
        return m_seen[key]++;
    }

private:
    QHash<QByteArray, int> m_seen;
};

} // namespace

// Hashes "id:<a@b>_0", for instance, and "id:<a@b>_1" for the next message with that id. The
// prefixes keep ids and subjects apart; changing any piece changes the identifiers.
QByteArray thunderbirdMessageIdentifier(const QByteArray &messageId, const QString &subject, int duplicate)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (messageId.isEmpty()) {
        hash.addData("subject:");
        hash.addData(subject.toUtf8());
    } else {
        hash.addData("id:");
        hash.addData(messageId);
    }
    hash.addData("_" + QByteArray::number(duplicate));
    return hash.result().toHex();
}

// --- ThunderbirdMessage ---

int ThunderbirdMessage::attachmentCount()
{
    if (!loaded)
        loadFromMailbox();
    return int(attachments.size());
}

bool ThunderbirdMessage::loadFromMailbox()
{
    if (messageId.isEmpty() || folder.size() < 4)
        return false;
    QFile file(folder.left(folder.size() - 4));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int seen = 0;
    // The scan is complete before the loop body first runs, so the seeks in readHeader and
    // readMessage cannot disturb it.
    for (const mbox::Span &span : mbox::scanMessages(file)) {
        CMimeHeader header;
        const QByteArray head = mbox::normaliseLineEnds(mbox::readHeader(file, span));
        header.Load(head.constData(), head.size());
        if (mbox::normaliseMessageId(header.GetFieldValue("Message-Id")) != messageId)
            continue;
        // Passes over as many matches as the duplicate number says: with duplicate 2 the third
        // match is taken.
        if (seen++ < duplicate)
            continue;
        const QByteArray bytes = mbox::normaliseLineEnds(mbox::readMessage(file, span));
        CMimeMessage mime;
        mime.Load(bytes.constData(), bytes.size());
        fill(mime);
        size = bytes.size();
        return true;
    }
    return false;
}

// Copies what is needed out of mime, which the callers drop soon after. The first text leaf
// becomes the body even if it names a file; other leaves become attachments if they have a name
// and are left out otherwise. time is set first because each attachment takes it over.
void ThunderbirdMessage::fill(CMimeMessage &mime)
{
    time = mailDateOf(mime);
    std::vector<CMimeBody *> leaves;
    mime.GetLeafParts(leaves);
    bool textTaken = false;
    attachments.clear();
    for (CMimeBody *leaf : leaves) {
        if (!textTaken && leaf->GetMediaType() == CMimeHeader::Text) {
            textTaken = true;
            const QByteArray &content = leaf->content();
            text = charsetToQString(leaf->GetCharset().constData(), content.constData(), content.size());
            contentType = leaf->GetFieldValue("Content-Type");
            if (contentType.trimmed().toLower().startsWith("text/html"))
                text = htmlToPlainText(text);
            continue;
        }
        // Named by the disposition's file name, else by the type's name; a part that
        // names a file either way is an attachment.
        QString name = parameterText(leaf->GetExtendedParameter("Content-Disposition", "filename"));
        if (name.isEmpty())
            name = parameterText(leaf->GetExtendedParameter("Content-Type", "name"));
        if (name.isEmpty())
            continue;
        attachments.push_back({leaf->content(), time, name});
    }
    from = fieldToQString(mime, "From");
    subject = fieldToQString(mime, "Subject");
    to = fieldToQString(mime, "To");
    loaded = true;
}

// --- ThunderbirdMessageList ---

ThunderbirdMessageList::ThunderbirdMessageList(std::function<bool()> stop) : m_stop(std::move(stop)) {}

// "Inbox.msf" gives "Inbox". The last four characters go whatever they are; a shorter path gives
// an empty one.
QString ThunderbirdMessageList::mailboxPath() const
{
    return m_summaryPath.size() < 4 ? QString() : m_summaryPath.left(m_summaryPath.size() - 4);
}

void ThunderbirdMessageList::refresh()
{
    const QDateTime modified = QFileInfo(m_summaryPath).lastModified();
    if (m_loaded && modified == m_lastModified)
        return;
    // Set before reading, so a listing that comes out empty is not repeated until the summary's
    // time changes.
    m_loaded = true;
    m_lastModified = modified;
    m_entries.clear();
    m_cursor = 0;
    readMailbox();
}

void ThunderbirdMessageList::readMailbox()
{
    if (m_summaryPath.size() < 4)
        return;
    QFile file(mailboxPath());
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
        readSummary();
        return;
    }
    DuplicateCounter counter;
    for (const mbox::Span &span : mbox::scanMessages(file, m_stop)) {
        if (m_stop && m_stop())
            break;
        CMimeHeader header;
        const QByteArray head = mbox::normaliseLineEnds(mbox::readHeader(file, span));
        header.Load(head.constData(), head.size());
        // Deleted messages are skipped before the counter sees them, so they take no duplicate
        // number.
        if (mbox::isDeletedStatus(header.GetFieldValue("X-Mozilla-Status")))
            continue;
        Entry e;
        e.messageId = mbox::normaliseMessageId(header.GetFieldValue("Message-Id"));
        e.subject = fieldToQString(header, "Subject");
        e.duplicate = counter.take(e.messageId, e.subject);
        e.identifier = thunderbirdMessageIdentifier(e.messageId, e.subject, e.duplicate);
        e.offset = span.offset;
        e.length = span.length;
        m_entries.append(e);
    }
}

void ThunderbirdMessageList::readSummary()
{
    if (!m_entries.isEmpty())
        return;
    // The default scope equals the scope asked for below, so tables and rows written without one
    // are found too.
    MorkReader mork(0x80);
    const QString path =
        m_summaryPath.contains(QLatin1String(".msf")) ? m_summaryPath : m_summaryPath + QLatin1String(".msf");
    if (!QFileInfo(path).isFile() || !mork.open(path))
        return;
    const MorkReader::TableMap *tables = mork.tablesOfScope(0x80);
    if (!tables)
        return;
    DuplicateCounter counter;
    for (const auto &table : *tables) {
        if (table.first == 0)
            continue;
        const MorkReader::RowMap *rows = mork.rowsOfScope(0x80, table.second);
        if (!rows)
            continue;
        for (const auto &row : *rows) {
            if (row.first == 0)
                continue;
            QByteArray subject, sender, id, recipients, date;
            for (const auto &cell : row.second) {
                const QByteArray &column = mork.columnName(cell.first);
                const QByteArray &value = mork.atomText(cell.second);
                if (column == "subject")
                    subject = value;
                else if (column == "sender")
                    sender = '<' + value + '>';
                else if (column == "message-id")
                    id = value;
                else if (column == "recipients")
                    recipients = '<' + value + '>';
                else if (column == "date")
                    date = value;
            }
            Entry e;
            // Brackets are added if missing, so the id can equal the one loadFromMailbox takes
            // from the message header.
            e.messageId = mbox::normaliseMessageId(id);
            e.subject = summaryValue(subject);
            e.from = summaryValue(sender);
            e.to = summaryValue(recipients);
            bool ok = false;
            // The date is hexadecimal seconds: "5f000000" is 1593835520, kept as 1593835520000
            // milliseconds. Widening to 64 bits first keeps the product from overflowing. Text
            // that is not hexadecimal gives 0.
            const qint32 seconds = qint32(date.toUInt(&ok, 16));
            e.time = ok ? qint64(seconds) * 1000 : 0;
            e.duplicate = counter.take(e.messageId, e.subject);
            e.identifier = thunderbirdMessageIdentifier(e.messageId, e.subject, e.duplicate);
            m_entries.append(e);
        }
    }
}

// Builds a new message on each call. For a summary entry loaded stays false, which later sends
// attachmentCount to the mailbox.
ThunderbirdMessagePtr ThunderbirdMessageList::materialise(const Entry &e) const
{
    auto m = std::make_shared<ThunderbirdMessage>();
    m->identifier = e.identifier;
    m->messageId = e.messageId;
    m->duplicate = e.duplicate;
    m->folder = m_summaryPath;
    if (e.offset < 0) {
        m->subject = e.subject;
        m->from = e.from;
        m->to = e.to;
        m->time = e.time;
        return m;
    }
    QFile file(mailboxPath());
    // The message goes back with its identity alone; a null here would read as the end of the
    // list.
    if (!file.open(QIODevice::ReadOnly))
        return m;
    const QByteArray bytes = mbox::normaliseLineEnds(mbox::readMessage(file, {e.offset, e.length}));
    CMimeMessage mime;
    mime.Load(bytes.constData(), bytes.size());
    m->fill(mime);
    m->size = bytes.size();
    return m;
}

ThunderbirdMessagePtr ThunderbirdMessageList::first()
{
    refresh();
    m_cursor = 0;
    return next();
}

// Does not refresh, so a walk stays on one listing until first or refresh is called.
ThunderbirdMessagePtr ThunderbirdMessageList::next()
{
    if (m_cursor >= m_entries.size())
        return nullptr;
    return materialise(m_entries[m_cursor++]);
}

// --- ThunderbirdMailItem ---

ThunderbirdMailItem::ThunderbirdMailItem(ThunderbirdMessagePtr message) : m_message(std::move(message))
{
    m_identifier = m_message->identifier;
    m_kind = "MailItem";
    m_title = titleOf(m_message->subject.isEmpty() ? m_message->from : m_message->subject);
}

// A walk must begin with first set: otherwise the counter is raised from 0 before use and the
// first attachment is missed.
MailAttachmentInterface *ThunderbirdMailItem::nextAttachment(bool first)
{
    m_attachmentCounter = first ? 0 : m_attachmentCounter + 1;
    // attachmentCount may load the message here. The test also keeps the index in range for the
    // attachment, whose constructor uses record() at once.
    if (m_attachmentCounter < m_message->attachmentCount())
        return new ThunderbirdAttachment(m_message, m_attachmentCounter);
    return nullptr;
}

void ThunderbirdMailItem::fillProperties()
{
    addProperty(QStringLiteral("From"), m_message->from);
    addProperty(QStringLiteral("To"), m_message->to);
    addProperty(QStringLiteral("Subject"), m_message->subject);
    addProperty(QStringLiteral("Date"), QString::number(m_message->time));
    // For a message listed from the summary the text is empty until attachmentCount has loaded it.
    addProperty(QString(), m_message->text);
}

// --- ThunderbirdAttachment ---

ThunderbirdAttachment::ThunderbirdAttachment(ThunderbirdMessagePtr message, int index)
    : m_message(std::move(message)), m_index(index), m_name(record().name.toUtf8())
{
}

ThunderbirdAttachment::~ThunderbirdAttachment()
{
    // The temporary file goes with the object, so a path from saveToTempFile must not be used
    // after that.
    if (!m_path.isEmpty())
        mailtemp::removeAttachmentFile(m_path);
}

const char *ThunderbirdAttachment::saveToTempFile()
{
    // Written once; later calls return the same path. While the path is empty the result is null
    // and the next call tries again. m_pathUtf8 is a member because the caller gets a pointer into
    // it.
    if (m_path.isEmpty()) {
        m_path = mailtemp::writeAttachmentFile(record().name, record().data);
        m_pathUtf8 = m_path.toUtf8();
    }
    return m_path.isEmpty() ? nullptr : m_pathUtf8.constData();
}

void ThunderbirdAttachment::fillProperties()
{
    addProperty(QStringLiteral("Name"), record().name);
    addProperty(QStringLiteral("Date"), QString::number(record().time));
}
