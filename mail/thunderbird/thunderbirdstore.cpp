/*
 * Turns Thunderbird's files on disk into a tree of folder records and lets callers walk it. The
 * constructor of the store reads "profiles.ini", then each profile's "prefs.js", then walks the
 * summary files below each account folder, so the tree is complete before the first folder is
 * asked for. The store owns the records; ThunderbirdFolder objects only point into them and must
 * not outlive it. Messages are fetched from a record's list when nextItem is called.
 */
#include "mail/thunderbird/thunderbirdstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Sub-folders nest no deeper than this, whatever the disk holds.
constexpr int MaxFolderDepth = 64;

// A static inside the function is built at first use, whatever the order of other static objects.
// It is returned by reference so that the setter can write to it; while it is empty, the default
// folder applies.
QString &rootOverride()
{
    static QString root;
    return root;
}

// Summary files of a directory, in name order.
QStringList summaryFiles(const QString &directory)
{
    QStringList out;
    // A directory that does not exist gives an empty list, which is how the walk ends at folders
    // without sub-folders.
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries)
        if (info.isReadable() && info.suffix().compare(QLatin1String("msf"), Qt::CaseInsensitive) == 0)
            out.append(info.fileName());
    return out;
}

// The folder name of a summary file: only the final ".msf" goes ("Archive.2010.msf" is
// the folder "Archive.2010").
QString folderNameOf(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".msf"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4);
    return fileName;
}

} // namespace

QString thunderbirdDataRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QDir::homePath() + QLatin1String("/.thunderbird");
}

void setThunderbirdDataRoot(const QString &root)
{
    rootOverride() = root;
}

ThunderbirdStore::ThunderbirdStore(const QString &root, std::function<bool()> stop)
    : m_root(root), m_stop(std::move(stop))
{
    m_profiles = readProfiles(m_root);
    for (const ThunderbirdProfile &profile : qAsConst(m_profiles))
        addProfile(profile);
}

// Pairs each "Name=" line with the next "Path=" line after it, and drops a name that no path
// follows. A missing or unreadable file gives an empty list.
QVector<ThunderbirdProfile> ThunderbirdStore::readProfiles(const QString &root)
{
    QVector<ThunderbirdProfile> profiles;
    if (root.isEmpty())
        return profiles;
    QFile file(root + QLatin1String("/profiles.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return profiles;
    auto readLine = [&file]() { return file.readLine(64 * 1024); };
    bool found = false;
    // Everything before the first profile section is skipped, so a "Name=" line up there is not
    // taken for a profile.
    while (!file.atEnd())
        if (readLine().contains("[Profile")) {
            found = true;
            break;
        }
    if (!found)
        return profiles;
    for (;;) {
        QByteArray line;
        bool named = false;
        while (!file.atEnd()) {
            line = readLine();
            if (line.contains("Name=")) {
                named = true;
                break;
            }
        }
        if (!named || file.atEnd())
            break;
        ThunderbirdProfile profile;
        // The text is cut at the first equals sign, so "Name=a=b" gives "a=b"; simplified() also
        // removes the line end.
        profile.name = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).simplified();
        bool pathFound = false;
        while (!file.atEnd()) {
            line = readLine();
            if (line.contains("Path=")) {
                pathFound = true;
                break;
            }
        }
        if (!pathFound)
            break;
        // Relative paths ("abcd.default", "Profiles/abcd.default") lie in the data folder.
        const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).simplified();
        // With the root "/home/u/.thunderbird", the value "Profiles/abcd.default" becomes
        // "/home/u/.thunderbird/Profiles/abcd.default".
        profile.path =
            QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::cleanPath(root + '/' + value);
        profiles.append(profile);
    }
    return profiles;
}

QVector<ThunderbirdAccount> ThunderbirdStore::readAccounts(const QString &prefsPath)
{
    QVector<ThunderbirdAccount> accounts;
    QFile file(prefsPath);
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    // The patterns must cover the whole line, and readLine keeps the line feed at its end: without
    // DotMatchesEverythingOption the final ".*" would stop before it and nothing would match.
    static const QRegularExpression directoryPattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(.*)\"mail.server.server(\\d).directory\", \"(.*)\".*")),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression namePattern(QRegularExpression::anchoredPattern(QStringLiteral(
                                                    "(.*)\"mail.server.server(\\d).name\", \"(.*)\".*")),
                                                QRegularExpression::DotMatchesEverythingOption);
    ThunderbirdAccount account;
    QString server = QStringLiteral("0");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(64 * 1024));
        QRegularExpressionMatch m = directoryPattern.match(line);
        if (m.hasMatch()) {
            // Kept across lines until a name line appends the account, so a server's directory has
            // to stand before its name in the file.
            account.directory = m.captured(3);
            server = m.captured(2);
        }
        m = namePattern.match(line);
        if (m.hasMatch()) {
            if (m.captured(2) == server)
                account.name = m.captured(3);
            // An empty directory must not get into the list: QDir takes an empty path for the
            // current directory, and the walk would list that.
            if (!account.directory.isEmpty())
                accounts.append(account);
        }
    }
    // A profile that was moved keeps its old folders in prefs.js: find them below the
    // profile's current folder by the part after the profile folder's name.
    const QString profileDir = QFileInfo(prefsPath).absolutePath();
    const QString tail = QLatin1Char('/') + QFileInfo(profileDir).fileName();
    for (ThunderbirdAccount &a : accounts) {
        if (QFileInfo(a.directory).isDir())
            continue;
        // For a profile now in "/new/abcd.default", the old "/old/abcd.default/Mail/pop" is cut
        // after "/abcd.default", and "/Mail/pop" is put behind the new folder. A directory without
        // that part stays as it was.
        const int at = a.directory.lastIndexOf(tail);
        if (at >= 0)
            a.directory = profileDir + a.directory.mid(at + tail.size());
    }
    return accounts;
}

std::unique_ptr<ThunderbirdFolderRecord> ThunderbirdStore::newRecord() const
{
    return std::make_unique<ThunderbirdFolderRecord>(m_stop);
}

// Adds one top-level record for the profile, with one sub-folder per account. A profile without
// readable preferences still appears, just empty.
void ThunderbirdStore::addProfile(const ThunderbirdProfile &profile)
{
    auto record = newRecord();
    record->name = profile.name;
    record->path = profile.path;
    record->messages.setSummaryPath(profile.path);
    for (const ThunderbirdAccount &account : readAccounts(profile.path + QLatin1String("/prefs.js"))) {
        auto accountRecord = newRecord();
        accountRecord->name = account.name;
        accountRecord->path = account.directory;
        accountRecord->messages.setSummaryPath(account.directory);
        walkSubfolders(account.directory, accountRecord->subFolders, 0);
        record->subFolders.push_back(std::move(accountRecord));
    }
    m_topLevel.push_back(std::move(record));
}

std::unique_ptr<ThunderbirdFolderRecord> ThunderbirdStore::makeFolder(const QString &directory,
                                                                      const QString &fileName)
{
    const QString summary = directory + QLatin1Char('/') + fileName;
    QFile file(summary);
    // Opened only to find out whether it can be read; the caller leaves out a folder for which
    // this returns null.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    file.close();
    auto record = newRecord();
    record->name = folderNameOf(fileName);
    record->path = summary;
    record->messages.setSummaryPath(summary);
    return record;
}

void ThunderbirdStore::walkSubfolders(const QString &directory, ThunderbirdFolderList &list, int depth)
{
    // Bounds the recursion when a ".sbd" directory links back to a directory above it. The account
    // folder itself is depth 0.
    if (depth > MaxFolderDepth)
        return;
    for (const QString &fileName : summaryFiles(directory)) {
        auto folder = makeFolder(directory, fileName);
        if (!folder)
            continue;
        // The sub-folders of "Inbox.msf" are looked for in "Inbox.sbd" beside it.
        walkSubfolders(directory + QLatin1Char('/') + folder->name + QLatin1String(".sbd"),
                       folder->subFolders, depth + 1);
        list.push_back(std::move(folder));
    }
}

// --- ThunderbirdFolder ---

ThunderbirdFolder::ThunderbirdFolder(const ThunderbirdFolderList *children, ThunderbirdFolderRecord *record)
    : m_children(children), m_record(record)
{
}

// The pointer leads into m_name, because the UTF-8 copy must outlive this call. It is good until
// the next call of identifier() or displayName() on this object, or until the object goes. The
// root has no record and gives null.
const char *ThunderbirdFolder::identifier()
{
    if (!m_record)
        return nullptr;
    m_name = m_record->name.toUtf8();
    return m_name.constData();
}

const char *ThunderbirdFolder::displayName()
{
    return identifier();
}

// Passing true starts over. The cursor belongs to this object, so two walks over the same object
// disturb each other. Each call makes a new object that the caller has to release.
MailFolderInterface *ThunderbirdFolder::nextSubFolder(bool first)
{
    if (first)
        m_cursor = 0;
    if (!m_children || m_cursor >= m_children->size())
        return nullptr;
    ThunderbirdFolderRecord *child = (*m_children)[m_cursor++].get();
    return new ThunderbirdFolder(&child->subFolders, child);
}

MailItemInterface *ThunderbirdFolder::nextItem(bool first)
{
    if (!m_record)
        return nullptr;
    // The position is kept by the record's message list, not here, so folder objects made for the
    // same record share it.
    ThunderbirdMessagePtr message = first ? m_record->messages.first() : m_record->messages.next();
    return message ? new ThunderbirdMailItem(std::move(message)) : nullptr;
}
