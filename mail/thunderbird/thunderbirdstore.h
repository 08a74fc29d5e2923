#pragma once
// The local mail of every Thunderbird profile as one folder tree: the profiles from
// "profiles.ini" in Thunderbird's data folder, the accounts from each profile's
// "prefs.js", and in each account folder one folder per summary file (".msf") with its
// sub-folders in the directory "<name>.sbd". Only Thunderbird's files are read.

#include "mail/mailmodel.h"
#include "mail/thunderbird/thunderbirdmessages.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// Thunderbird's data folder: "~/.thunderbird", unless set otherwise (tests set their own).
QString thunderbirdDataRoot();
void setThunderbirdDataRoot(const QString &root);

struct ThunderbirdProfile
{
    QString name;
    QString path;
};

struct ThunderbirdAccount
{
    QString directory;
    QString name;
};

struct ThunderbirdFolderRecord
{
    explicit ThunderbirdFolderRecord(const std::function<bool()> &stop) : messages(stop) {}

    QString name;
    QString path;
    std::vector<std::unique_ptr<ThunderbirdFolderRecord>> subFolders;
    ThunderbirdMessageList messages;
};

using ThunderbirdFolderList = std::vector<std::unique_ptr<ThunderbirdFolderRecord>>;

class ThunderbirdStore
{
public:
    // Reads the whole folder tree below root; messages are read folder by folder later.
    // stop is the walk's stop query, asked while a mailbox is listed.
    explicit ThunderbirdStore(const QString &root = thunderbirdDataRoot(), std::function<bool()> stop = {});

    const QVector<ThunderbirdProfile> &profiles() const { return m_profiles; }
    const ThunderbirdFolderList &topLevel() const { return m_topLevel; }

    static QVector<ThunderbirdProfile> readProfiles(const QString &root);
    static QVector<ThunderbirdAccount> readAccounts(const QString &prefsPath);

private:
    void addProfile(const ThunderbirdProfile &profile);
    std::unique_ptr<ThunderbirdFolderRecord> makeFolder(const QString &directory, const QString &fileName);
    void walkSubfolders(const QString &directory, ThunderbirdFolderList &list, int depth);
    std::unique_ptr<ThunderbirdFolderRecord> newRecord() const;

    QString m_root;
    std::function<bool()> m_stop;
    QVector<ThunderbirdProfile> m_profiles;
    ThunderbirdFolderList m_topLevel;
};

// A folder of the tree, or (without a record) the root whose sub-folders are the profiles.
class ThunderbirdFolder : public MailFolderInterface
{
public:
    explicit ThunderbirdFolder(const ThunderbirdFolderList *children,
                               ThunderbirdFolderRecord *record = nullptr);

    const char *identifier() override;
    const char *displayName() override;
    MailFolderInterface *nextSubFolder(bool first) override;
    MailItemInterface *nextItem(bool first) override;
    bool isValid() override { return true; }

private:
    const ThunderbirdFolderList *m_children;
    ThunderbirdFolderRecord *m_record;
    size_t m_cursor = 0;
    QByteArray m_name;
};
