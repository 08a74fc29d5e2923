#pragma once
// The Windows Mail store: below "Local Folders" of the store root named in the registry,
// every sub-directory is a mail folder and every .eml file in it one message; a
// "winmail.fol" file may give a folder its display name. Folders and messages are listed
// lazily, once; a folder walk keeps one parsed message at a time.

#include "mail/mailmodel.h"
#include "mail/stores/mailrecord.h"

#include <QString>

#include <memory>
#include <vector>

struct WindowsMailMessage
{
    QString path;
    QString fileName;
    qint64 fileSize = 0;
    // The parsed content while loaded; items hold it alive while they use it.
    std::shared_ptr<MailMessageRecord> record;

    std::shared_ptr<MailMessageRecord> load();
    void unload() { record.reset(); }
};

struct WindowsMailMessageList
{
    std::vector<std::unique_ptr<WindowsMailMessage>> messages;
    size_t position = 0;
    bool listed = false;
    WindowsMailMessage *current = nullptr;
};

struct WindowsMailFolderRecord
{
    explicit WindowsMailFolderRecord(const QString &directory);

    QString path;
    QString directoryName;
    QString displayName;
    std::vector<std::unique_ptr<WindowsMailFolderRecord>> subFolders;
    size_t subFolderPosition = 0;
    bool subFoldersListed = false;
    WindowsMailMessageList messages;

    void listSubFolders();
    void listMessages();
};

class WindowsMailStore
{
public:
    WindowsMailStore();
    bool hasRoot() const { return bool(m_root); }
    WindowsMailFolderRecord *root() const { return m_root.get(); }

    // The display name a "winmail.fol" file gives: UTF-16 text from byte 45 to the first
    // zero unit.
    static QString folderFileName(const QByteArray &content);

private:
    std::unique_ptr<WindowsMailFolderRecord> m_root;
};

class WindowsMailFolder : public MailFolderInterface
{
public:
    // The store level: the sub-folders of "Local Folders", no items.
    explicit WindowsMailFolder(WindowsMailStore *store) : m_store(store) {}
    explicit WindowsMailFolder(WindowsMailFolderRecord *record) : m_record(record) {}

    const char *identifier() override;
    const char *displayName() override;
    MailFolderInterface *nextSubFolder(bool first) override;
    MailItemInterface *nextItem(bool first) override;
    bool isValid() override { return m_store || m_record; }

private:
    WindowsMailStore *m_store = nullptr;
    WindowsMailFolderRecord *m_record = nullptr;
    QByteArray m_identifier;
    QByteArray m_displayName;
};

class WindowsMailMailItem : public MailItemInterface
{
public:
    explicit WindowsMailMailItem(WindowsMailMessage *message);
    MailAttachmentInterface *nextAttachment(bool first) override;
    qint64 time() override;
    qint64 size() override { return m_size; }

protected:
    void fillProperties() override;

private:
    std::shared_ptr<MailMessageRecord> content();

    WindowsMailMessage *m_message;
    std::shared_ptr<MailMessageRecord> m_record;
    qint64 m_size;
    int m_attachment = 0;
};
