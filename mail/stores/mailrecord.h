#pragma once
// A parsed message as the Outlook Express and Windows Mail stores keep it: its time,
// "From", "Subject" and "To", the readable body and the named parts as attachments; and
// the mail-model objects that hand a record's content out.

#include "mail/htmltext.h"
#include "mail/mailmodel.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class CMimeMessage;

struct MailAttachmentRecord
{
    QMap<QString, QString> properties; // "Name", "From", "Subject", "To"
    QByteArray data;
    qint64 time = 0;
};

struct MailMessageRecord
{
    QString identifier;
    qint64 time = 0;
    qint64 size = 0;
    QMap<QString, QString> properties; // "From", "Subject", "To"
    QString contentType;
    QString bodyText;
    std::vector<std::shared_ptr<MailAttachmentRecord>> attachments;

    // Fills time, properties, body and attachments from a parsed message.
    void build(CMimeMessage &message);
    // Drops what build filled in.
    void clearContent();
};

// The body as readable text: line feeds stay line breaks, HTML mark-up and entities of an
// HTML body are already resolved, a plain body's "<" and "&" stay text.
QString readableBodyText(const QString &body);

// An attachment of a record. It keeps its record alive, and removes the file it wrote when
// released.
class RecordAttachment : public MailAttachmentInterface
{
public:
    // withMessageFields: also offer "From", "To" and "Subject" among the properties.
    RecordAttachment(std::shared_ptr<MailAttachmentRecord> record, bool withMessageFields);
    const char *name() override;
    const char *saveToTempFile() override;
    qint64 time() override;
    qint64 size() override;

protected:
    ~RecordAttachment() override;
    void fillProperties() override;

private:
    std::shared_ptr<MailAttachmentRecord> m_record;
    bool m_withMessageFields;
    qint64 m_time;
    QString m_tempPath;
    QByteArray m_name;
    QByteArray m_path;
};
