#pragma once
// The mail of every Outlook Express identity of the user: identities and their store
// folders from the registry, each identity's folder tree from its "Folders.dbx", each
// folder's messages from its own .dbx file.

#include "mail/mailmodel.h"
#include "mail/stores/mailrecord.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

struct OutlookExpressIdentity
{
    QString id; // the identity's registry sub-key (a GUID)
    QString displayName;
    QString storeRoot;
};

class OutlookExpressMessageList
{
public:
    explicit OutlookExpressMessageList(const QString &dbxPath) : m_path(dbxPath) {}
    // Reads the folder file again unless it was read and has not changed since.
    void reloadIfChanged();
    const QString &path() const { return m_path; }

    std::vector<std::shared_ptr<MailMessageRecord>> messages;
    size_t position = 0;

private:
    void load();

    QString m_path;
    QDateTime m_loadedTime;
    bool m_loaded = false;
};

struct OutlookExpressFolderRecord
{
    QString identifier;
    QString displayName;
    std::vector<std::unique_ptr<OutlookExpressFolderRecord>> subFolders;
    size_t subFolderPosition = 0;
    OutlookExpressMessageList messages;

    OutlookExpressFolderRecord(const QString &id, const QString &name, const QString &dbxPath)
        : identifier(id), displayName(name), messages(dbxPath)
    {
    }
};

class OutlookExpressStore
{
public:
    OutlookExpressStore();
    bool hasRoots() const { return !m_roots.empty(); }
    const std::vector<OutlookExpressIdentity> &identities() const { return m_identities; }
    std::vector<std::unique_ptr<OutlookExpressFolderRecord>> &roots() { return m_roots; }
    size_t rootPosition = 0;

    // The folder list of one identity's "Folders.dbx"; null when it cannot be read.
    static std::unique_ptr<OutlookExpressFolderRecord> readFolderList(const OutlookExpressIdentity &identity);

private:
    void readIdentities();

    std::vector<OutlookExpressIdentity> m_identities;
    std::vector<std::unique_ptr<OutlookExpressFolderRecord>> m_roots;
};

class OutlookExpressFolder : public MailFolderInterface
{
public:
    // The store level (its sub-folders are the identity roots).
    explicit OutlookExpressFolder(OutlookExpressStore *store) : m_store(store) {}
    explicit OutlookExpressFolder(OutlookExpressFolderRecord *record) : m_record(record) {}

    const char *identifier() override;
    const char *displayName() override;
    MailFolderInterface *nextSubFolder(bool first) override;
    MailItemInterface *nextItem(bool first) override;
    bool isValid() override { return m_store || m_record; }

private:
    OutlookExpressStore *m_store = nullptr;
    OutlookExpressFolderRecord *m_record = nullptr;
    QByteArray m_identifier;
    QByteArray m_displayName;
};

class OutlookExpressMailItem : public MailItemInterface
{
public:
    explicit OutlookExpressMailItem(std::shared_ptr<MailMessageRecord> record);
    MailAttachmentInterface *nextAttachment(bool first) override;
    qint64 time() override { return m_record->time; }
    qint64 size() override { return m_record->size; }

protected:
    void fillProperties() override;

private:
    std::shared_ptr<MailMessageRecord> m_record;
    int m_attachment = 0;
};

// Folder names read from a store file name folders only when they are one plain name.
bool isPlainFileName(const QString &name);
