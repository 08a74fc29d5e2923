/*
 * Turns a parsed MIME message into a record of decoded text and attachment bytes, then serves
 * those attachments to callers. Building walks the leaf parts once: the first text part becomes
 * the body, other named parts become attachments, and the message's header fields are then copied
 * onto each attachment. An attachment object shares ownership of its record and has at most one
 * temporary file, replaced at each save and removed on destruction.
 */
#include "mail/stores/mailrecord.h"

#include "mail/attachmentfile.h"
#include "mail/mailcharset.h"
#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"


QString readableBodyText(const QString &body)
{
    // The body is text, not mark-up: escape it so "<" and "&" survive the rendering that
    // collapses blanks and keeps the line breaks.
    QString html = body.toHtmlEscaped();
    // The tags go in after the escaping, or they would be escaped as well and show up as text:
    // "a<b", a line feed and "c" become "a&lt;b<br>c".
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return htmlToPlainText(html);
}

namespace {

// A parameter of a part's field as text, in the parameter's own character set or else
// the field's.
QString parameterText(const CMimeHeader &part, const char *field, const char *name)
{
    const MimeParameter parameter = part.GetExtendedParameter(field, name);
    if (parameter.value.isEmpty())
        return QString();
    QByteArray charset = parameter.charset;
    if (charset.isEmpty()) {
        if (const CMimeHeaderField *f = part.GetField(field))
            charset = f->GetCharset();
    }
    return charsetToQString(charset, parameter.value);
}

} // namespace

// Leaves identifier and size alone, so a store may set them before or after build().
void MailMessageRecord::clearContent()
{
    time = 0;
    properties.clear();
    contentType.clear();
    bodyText.clear();
    attachments.clear();
}

void MailMessageRecord::build(CMimeMessage &message)
{
    clearContent();
    time = mailDateOf(message);

    std::vector<CMimeBody *> leaves;
    message.GetLeafParts(leaves);
    bool haveBody = false;
    for (CMimeBody *part : leaves) {
        // Only the first text part is the body, even if it has a name. In a plain-then-HTML
        // alternative the plain part wins, and the HTML part is dropped below unless it is named,
        // in which case it becomes an attachment.
        if (!haveBody && part->GetMediaType() == CMimeHeader::Text) {
            haveBody = true;
            QByteArray content;
            part->GetContent(content);
            bodyText = charsetToQString(part->GetCharset(), content);
            const char *type = part->GetFieldValue("Content-Type");
            contentType = type ? QString::fromUtf8(type) : QString();
            if (contentType.startsWith(QLatin1String("text/html")))
                bodyText = htmlToPlainText(bodyText);
            continue;
        }
        if (!part->HasName())
            continue;
        auto attachment = std::make_shared<MailAttachmentRecord>();
        QString name = parameterText(*part, "Content-Disposition", "filename");
        if (name.isEmpty())
            name = parameterText(*part, "Content-Type", "name");
        attachment->properties.insert(QStringLiteral("Name"), name);
        part->GetContent(attachment->data);
        attachment->time = time;
        attachments.push_back(std::move(attachment));
    }

    for (const char *field : {"From", "Subject", "To"})
        properties.insert(QString::fromLatin1(field), fieldToQString(message, field));
    // A second pass, because the message's fields are read only after the parts. None of their
    // keys is "Name", so each attachment keeps its own.
    for (auto &attachment : attachments) {
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            attachment->properties.insert(it.key(), it.value());
    }
}

// m_time reads through m_record because the parameter is empty once moved from. This needs
// m_record to stay declared before m_time, and the record must not be null.
RecordAttachment::RecordAttachment(std::shared_ptr<MailAttachmentRecord> record, bool withMessageFields)
    : m_record(std::move(record)), m_withMessageFields(withMessageFields), m_time(m_record->time)
{
}

RecordAttachment::~RecordAttachment()
{
    if (!m_tempPath.isEmpty())
        mailtemp::removeAttachmentFile(m_tempPath);
}

const char *RecordAttachment::name()
{
    m_name = m_record->properties.value(QStringLiteral("Name")).toUtf8();
    return m_name.constData();
}

const char *RecordAttachment::saveToTempFile()
{
    // Each save makes a new file of our own in the private folder; the earlier one goes.
    if (!m_tempPath.isEmpty()) {
        mailtemp::removeAttachmentFile(m_tempPath);
        m_tempPath.clear();
    }
    m_tempPath =
        mailtemp::writeAttachmentFile(m_record->properties.value(QStringLiteral("Name")), m_record->data);
    if (m_tempPath.isEmpty())
        return nullptr;
    // The member keeps the returned bytes alive until the next save or the object's end.
    m_path = m_tempPath.toUtf8();
    return m_path.constData();
}

qint64 RecordAttachment::time()
{
    return m_time;
}

qint64 RecordAttachment::size()
{
    return m_record->data.size();
}

void RecordAttachment::fillProperties()
{
    addProperty(QStringLiteral("Name"), m_record->properties.value(QStringLiteral("Name")));
    if (m_withMessageFields) {
        for (const char *field : {"From", "To", "Subject"})
            addProperty(QString::fromLatin1(field), m_record->properties.value(QString::fromLatin1(field)));
    }
    addProperty(QStringLiteral("Date"), QString::number(m_time));
}
