#pragma once
// The messages of one Thunderbird folder: listed from its mailbox (mbox) file, or from its
// summary (".msf") when the mailbox cannot be opened, and handed out through the mail
// model. A listing keeps only where each message lies and its identity; a message is read
// and parsed when it is handed out, and lives as long as the item that holds it.

#include "mail/mailmodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class CMimeMessage;

struct ThunderbirdAttachmentRecord
{
    QByteArray data;
    qint64 time = 0;
    QString name;
};

class ThunderbirdMessage
{
public:
    // Hex digest, the same whether the message was listed from the mailbox or the summary.
    QByteArray identifier;
    // "<...>", or empty when the message has none.
    QByteArray messageId;
    // Which of the messages with the same Message-Id (or, without one, the same subject).
    int duplicate = 0;
    // The folder's summary path; the mailbox is that path without ".msf".
    QString folder;
    qint64 time = 0;
    QString subject;
    QString from;
    QString to;
    QString text;
    QByteArray contentType;
    // Bytes of the message with CR LF line ends; 0 when listed from the summary.
    qint64 size = 0;
    bool loaded = false;
    std::vector<ThunderbirdAttachmentRecord> attachments;

    // Loads a message listed from the summary first (from its mailbox, by Message-Id).
    int attachmentCount();
    // Finds the message in the mailbox by its Message-Id and fills it; false when it is
    // not there (it is looked for again at the next ask).
    bool loadFromMailbox();
    // Takes time, text, addresses and attachments from a parsed message.
    void fill(CMimeMessage &mime);
};

using ThunderbirdMessagePtr = std::shared_ptr<ThunderbirdMessage>;

// The identifier of a message: a hex MD5 digest of its Message-Id (or, without one, its
// subject) and the count of earlier messages of the folder with the same one.
QByteArray thunderbirdMessageIdentifier(const QByteArray &messageId, const QString &subject, int duplicate);

class ThunderbirdMessageList
{
public:
    // stop is asked before each message of a listing; a yes ends the listing there.
    explicit ThunderbirdMessageList(std::function<bool()> stop = {});

    void setSummaryPath(const QString &path) { m_summaryPath = path; }
    const QString &summaryPath() const { return m_summaryPath; }

    // Lists again when never listed or when the summary file's time has changed.
    void refresh();
    // Refreshes, then hands out the first message; null when there is none.
    ThunderbirdMessagePtr first();
    ThunderbirdMessagePtr next();
    int count() const { return m_entries.size(); }

private:
    struct Entry
    {
        QByteArray identifier;
        QByteArray messageId;
        int duplicate = 0;
        qint64 offset = -1; // -1: listed from the summary
        qint64 length = 0;
        QString subject, from, to;
        qint64 time = 0;
    };

    void readMailbox();
    void readSummary();
    ThunderbirdMessagePtr materialise(const Entry &entry) const;
    QString mailboxPath() const;

    QString m_summaryPath;
    QVector<Entry> m_entries;
    int m_cursor = 0;
    bool m_loaded = false;
    QDateTime m_lastModified;
    std::function<bool()> m_stop;
};

class ThunderbirdMailItem : public MailItemInterface
{
public:
    explicit ThunderbirdMailItem(ThunderbirdMessagePtr message);

    MailAttachmentInterface *nextAttachment(bool first) override;
    qint64 time() override { return m_message->time; }
    qint64 size() override { return m_message->size; }

protected:
    void fillProperties() override;

private:
    ThunderbirdMessagePtr m_message;
    int m_attachmentCounter = 0;
};

class ThunderbirdAttachment : public MailAttachmentInterface
{
public:
    ThunderbirdAttachment(ThunderbirdMessagePtr message, int index);
    ~ThunderbirdAttachment() override;

    const char *name() override { return m_name.constData(); }
    const char *saveToTempFile() override;
    qint64 time() override { return record().time; }
    qint64 size() override { return record().data.size(); }

protected:
    void fillProperties() override;

private:
    const ThunderbirdAttachmentRecord &record() const { return m_message->attachments[size_t(m_index)]; }

    ThunderbirdMessagePtr m_message;
    int m_index;
    QByteArray m_name;
    QString m_path;
    QByteArray m_pathUtf8;
};
