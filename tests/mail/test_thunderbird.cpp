// Thunderbird mailboxes, summaries, profiles and the plug-in. Mailboxes with edge cases are
// written by the tests; the profile comes from tests/fixtures/mail/thunderbird/make_thunderbird.py.

#include "mail/attachmentfile.h"
#include "mail/mime/mimemessage.h"
#include "mail/thunderbird/mbox.h"
#include "mail/thunderbird/thunderbirdmessages.h"
#include "mail/thunderbird/thunderbirdplugin.h"
#include "mail/thunderbird/thunderbirdstore.h"
#include "tests/common/testutil.h"
#include "tests/mail/storefixtures.h"
#include "tests/mail/storewalk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small mailboxes byte by byte, lists them, and checks identity, deletion, message
// boundaries, line ends, attachments and large offsets. A list is given the path of a summary and
// reads the mailbox beside it, falling back on the summary's own entries when the mailbox is gone.
// The mailbox tests write both files into a temporary directory, while the profile tests run a
// script that lays out a whole data root and go from the profile list down to single items. The
// data root is a process-wide setting, reset after each profile test.
QByteArray mboxMessage(const QByteArray &id, const QByteArray &subject, const QByteArray &body,
                       const QByteArray &status = "0001", const QByteArray &extraHeader = {})
{
    QByteArray m = "From - Thu Dec 17 00:00:00 2026\n";
    // An empty id leaves the header out altogether, which is how the tests get a message without
    // identity.
    if (!id.isEmpty())
        m += "Message-Id: " + id + "\n";
    m += "Subject: " + subject + "\nFrom: a@example.org\nTo: b@example.org\n";
    // The status header is written even when its value is empty. An extra header must bring its
    // own line feed, because the one added after it makes the blank line that ends the headers.
    m += "Date: Tue, 11 Sep 2001 00:05:05 +0000\nX-Mozilla-Status: " + status + "\n" + extraHeader + "\n";
    // The closing line feed puts the next message's "From " at the start of a line, so results can
    // simply be joined into a mailbox.
    return m + body + "\n";
}

class ThunderbirdMailbox : public ::testing::Test
{
protected:
    // Writes the mailbox and its summary; gives the summary path.
    QString write(const QByteArray &mailbox, const QString &name = QStringLiteral("Inbox"))
    {
        const QString path = dir.path() + '/' + name;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that gives one back.
        EXPECT_TRUE(testutil::writeFile(path, mailbox));
        // The summary holds a heading and no messages, so whatever a list yields in these tests
        // was read from the mailbox.
        EXPECT_TRUE(testutil::writeFile(path + ".msf", "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n"));
        return path + ".msf";
    }
    static QList<ThunderbirdMessagePtr> all(ThunderbirdMessageList &list)
    {
        QList<ThunderbirdMessagePtr> out;
        // Calling first() begins the listing again, so one list can be walked several times; a
        // null pointer marks its end.
        for (ThunderbirdMessagePtr m = list.first(); m; m = list.next())
            out << m;
        return out;
    }
    static QStringList subjects(ThunderbirdMessageList &list)
    {
        QStringList out;
        for (const auto &m : all(list))
            out << m->subject;
        return out;
    }

    QTemporaryDir dir;
};

// True for exactly 32 lower-case hexadecimal digits. QByteArray::fromHex skips characters that are
// not digits and toHex writes lower case, so "AB" comes back as "ab" and "zz" as nothing, and the
// round trip no longer matches.
bool isHexIdentifier(const QByteArray &id)
{
    return id.size() == 32 && QByteArray::fromHex(id).toHex() == id;
}

} // namespace

TEST_F(ThunderbirdMailbox, DuplicateMessageIdsGetDistinctIdentifiers)
{
    ThunderbirdMessageList list;
    // The third message repeats the first one's id with spaces around it, and the fourth has none.
    list.setSummaryPath(write(mboxMessage("<same@x>", "one", "a") + mboxMessage("<other@x>", "two", "b") +
                              mboxMessage(" <same@x> ", "three", "c") + mboxMessage("", "four", "d")));
    const auto messages = all(list);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0]->identifier, thunderbirdMessageIdentifier("<same@x>", QString(), 0));
    // The spaces do not make it another id: it counts as the second occurrence, number 1, and that
    // number enters the identifier. Without it the first and third messages would be the same
    // item.
    EXPECT_EQ(messages[2]->identifier, thunderbirdMessageIdentifier("<same@x>", QString(), 1));
    EXPECT_EQ(messages[2]->duplicate, 1);
    QSet<QByteArray> ids;
    for (const auto &m : messages) {
        EXPECT_TRUE(isHexIdentifier(m->identifier)) << m->identifier.constData();
        ids.insert(m->identifier);
    }
    EXPECT_EQ(ids.size(), 4);
}

TEST_F(ThunderbirdMailbox, DeletedFlagOfTheStatus)
{
    // The value is a hexadecimal bit mask in which 0x0008 means deleted. 0009, 000B and 000f
    // contain that bit whatever the letter case; 0010 and 8000 do not. A value that is no number,
    // or is empty, keeps the message.
    const struct
    {
        QByteArray status;
        bool kept;
    } cases[] = {
        {"0001", true}, {"0008", false}, {"0009", false}, {"000B", false}, {"000f", false},
        {"0010", true}, {"8000", true},  {"zz", true},    {"", true},
    };
    QByteArray mailbox;
    QStringList expected;
    int n = 0;
    for (const auto &c : cases) {
        // The subject carries the case number and the status, so a failed comparison names the
        // case. The number is advanced in the next statement, after both have used it.
        const QByteArray subject = "s" + QByteArray::number(n) + "-" + c.status;
        mailbox += mboxMessage("<m" + QByteArray::number(n++) + "@x>", subject, "body", c.status);
        if (c.kept)
            expected << QString::fromLatin1(subject);
    }
    // The flag counts for a message without Message-Id too.
    mailbox += mboxMessage("", "no id, deleted", "body", "0009");
    ThunderbirdMessageList list;
    list.setSummaryPath(write(mailbox));
    EXPECT_EQ(subjects(list), expected);
}

TEST_F(ThunderbirdMailbox, FromLineAcrossTheBlockEdge)
{
    // The second message's "From " starts a few bytes before, at and after the 10,000-byte
    // edge, so the line feed before it or its letters are split between two blocks.
    for (int start = 9995; start <= 10003; ++start) {
        // At 9995 the five letters fill the last bytes before the edge, at 9998 they are split as
        // "Fr" and "om ", and at 10000 the line feed is the last byte of one block and the "F" the
        // first of the next.
        SCOPED_TRACE(start);
        const QByteArray head = mboxMessage("<first@x>", "first", QByteArray());
        QByteArray first = head;
        first.chop(1); // the body's own line end comes last
        // Pads the body so that the first message is exactly start bytes long: its headers, then
        // start - size - 1 letters, then one line feed. The second message's "From " thus begins
        // at that offset.
        first += QByteArray(start - first.size() - 1, 'x') + '\n';
        ASSERT_EQ(first.size(), start);
        ThunderbirdMessageList list;
        list.setSummaryPath(write(first + mboxMessage("<second@x>", "second", "tail")));
        EXPECT_EQ(subjects(list), (QStringList{"first", "second"}));
    }
    // "From " inside a line is no boundary; at the start of a body line it is one.
    ThunderbirdMessageList list;
    // The body's second line begins with "From ", so it opens a second message, with "junk" as the
    // line after it.
    list.setSummaryPath(write(mboxMessage("<a@x>", "a", "say From here\nFrom the body") + "junk"));
    EXPECT_EQ(all(list).size(), 2);
}

TEST_F(ThunderbirdMailbox, LineEndsAreNormalisedOnTheBytes)
{
    // Bare LF, CR LF and bare CR give the same message; the size counts the CR LF form.
    // 0x98 has no character in Windows-1251 and survives because no codec is involved.
    const QByteArray body = "caf\xc3\xa9 \xf0\x9f\x98\x80 one\nline two\n\x98raw";
    const QByteArray lf =
        mboxMessage("<u@x>", "utf8", body, "0001",
                    "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    // Negative until the first form has been measured; the other two are then held to that size.
    qint64 size = -1;
    for (const QByteArray &bytes : {lf, crlf, cr}) {
        ThunderbirdMessageList list;
        list.setSummaryPath(write(bytes));
        const auto messages = all(list);
        ASSERT_EQ(messages.size(), 1);
        const ThunderbirdMessagePtr &m = messages[0];
        // The comparison stops before the third line, whose 0x98 byte is not valid UTF-8 on its
        // own.
        EXPECT_TRUE(m->text.startsWith(QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80 one\r\nline two\r\n")))
            << m->text.toStdString();
        if (size < 0)
            size = m->size;
        EXPECT_EQ(m->size, size);
    }
    QByteArray withoutEnvelope = lf.mid(lf.indexOf('\n') + 1);
    // The envelope line does not count, and each line feed adds one byte for the carriage return
    // put before it: "a\nb\n" has 4 bytes and counts as 6.
    EXPECT_EQ(size, withoutEnvelope.size() + withoutEnvelope.count('\n'));

    // The item hands the text out byte for byte.
    ThunderbirdMessageList list;
    list.setSummaryPath(write(lf));
    // Created with new and ended by release(), never by delete.
    auto *item = new ThunderbirdMailItem(list.first());
    // Twenty bytes end exactly after "line": 5 for the accented word, 1 space, 4 for the emoji, 1
    // space, 3 for "one", 2 for CR LF and 4 for "line".
    EXPECT_EQ(property(item, QString()).toUtf8().left(20),
              QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80 one\r\nline"));
    EXPECT_EQ(QByteArray(item->title()), "utf8");
    item->release();
}

TEST_F(ThunderbirdMailbox, StopRequestEndsTheListingUntilTheSummaryChanges)
{
    QByteArray mailbox;
    for (int i = 0; i < 10; ++i)
        mailbox += mboxMessage("<m" + QByteArray::number(i) + "@x>", "m" + QByteArray::number(i), "body");
    const QString summary = write(mailbox);
    int asked = 0;
    bool stopping = true;
    // Answers yes from the sixth question on while stopping is set. How many questions fall on one
    // message is left open, so the checks below ask only for some messages, but fewer than ten.
    ThunderbirdMessageList list([&]() { return stopping && ++asked > 5; });
    list.setSummaryPath(summary);
    const int listed = all(list).size();
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 10);
    stopping = false;
    EXPECT_EQ(all(list).size(), listed); // counted as listed: not read again
    QFile f(summary);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is moved back, so a summary counts as changed when its time differs, not only when
    // it is newer. A whole hour shows even on file systems with coarse times, and the mailbox
    // itself is not touched.
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(all(list).size(), 10);
}

TEST_F(ThunderbirdMailbox, BodiesAndAttachments)
{
    const QByteArray alternative =
        "Content-Type: multipart/alternative; boundary=\"b1\"\n\n--b1\nContent-Type: text/plain\n\nplain "
        "words\n--b1\nContent-Type: text/html\n\n<p>html words</p>\n--b1--";
    const QByteArray html = "<p>Rendered <b>nebula</b> &amp; co</p>";
    // The first attachment has no disposition header, only a name on its content type, and still
    // counts. Its name contains a directory part.
    const QByteArray attached =
        "Content-Type: multipart/mixed; boundary=\"b2\"\n\n--b2\nContent-Type: text/plain\n\nbody\n--b2\n"
        "Content-Type: application/octet-stream; name=\"..\\x.exe\"\n\nMZ\n--b2\n"
        "Content-Type: text/plain\nContent-Disposition: attachment; filename=\"notes.txt\"\n\nnote "
        "text\n--b2--";
    const QByteArray mailbox = "From - x\nMessage-Id: <alt@x>\nSubject: alt\n" + alternative + "\n" +
                               "From - x\nMessage-Id: <html@x>\nSubject: html\nContent-Type: text/html\n\n" +
                               html + "\n" + "From - x\nMessage-Id: <att@x>\nSubject: att\n" + attached +
                               "\n";
    ThunderbirdMessageList parts;
    parts.setSummaryPath(write(mailbox, QStringLiteral("Parts")));
    const auto messages = all(parts);
    ASSERT_EQ(messages.size(), 3);
    // Of two alternatives the plain text is taken, and the HTML one is not listed as an
    // attachment. A message with HTML alone gives its text with tags removed and entities
    // resolved.
    EXPECT_EQ(messages[0]->text.trimmed(), "plain words");
    EXPECT_TRUE(messages[0]->attachments.empty());
    EXPECT_EQ(messages[1]->text.trimmed(), "Rendered nebula & co");
    ASSERT_EQ(messages[2]->attachments.size(), 2u);

    auto *item = new ThunderbirdMailItem(messages[2]);
    MailAttachmentInterface *exe = item->nextAttachment(true);
    ASSERT_TRUE(exe);
    EXPECT_EQ(QByteArray(exe->name()), "..\\x.exe");
    const QString path = QString::fromUtf8(exe->saveToTempFile());
    // The attachment keeps its full name, but the temporary file takes just the part after the
    // backslash, so it lands directly in the attachment folder.
    EXPECT_EQ(QFileInfo(path).fileName(), "x.exe");
    EXPECT_EQ(QFileInfo(path).absolutePath(), mailtemp::attachmentFolder());
    EXPECT_EQ(testutil::readFile(path), "MZ");
    // Releasing the attachment deletes its temporary file, so the contents are read first and the
    // path is kept as a copy.
    exe->release();
    EXPECT_FALSE(QFileInfo::exists(path));
    // The item keeps its own place in the list, so the enumeration continues although the previous
    // attachment is already released.
    MailAttachmentInterface *notes = item->nextAttachment(false);
    ASSERT_TRUE(notes);
    EXPECT_EQ(property(notes, "Name"), "notes.txt");
    notes->release();
    EXPECT_EQ(item->nextAttachment(false), nullptr);
    item->release();
}

// --- The profile written by the fixture script ---

class ThunderbirdProfileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script writes a fresh tree for each test, so a mailbox renamed in one is back in
        // place for the next. If it fails, the test body does not run.
        ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), dir.path()));
        root = dir.path() + "/dataroot";
        local = root + "/abcd.default/Mail/Local Folders";
    }
    // Done here rather than in the test that sets the root, so that it also happens when an
    // assertion ends that test early.
    void TearDown() override { setThunderbirdDataRoot(QString()); }

    QTemporaryDir dir;
    QString root;
    QString local;
};

TEST_F(ThunderbirdProfileFixture, FolderTree)
{
    const auto profiles = ThunderbirdStore::readProfiles(root);
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0].name, "default");
    EXPECT_EQ(profiles[0].path, root + "/abcd.default");

    // The stored folders are below /home/olduser: found below the current profile.
    const auto accounts = ThunderbirdStore::readAccounts(root + "/abcd.default/prefs.js");
    ASSERT_EQ(accounts.size(), 2); // server 12 is not read
    EXPECT_EQ(accounts[0].name, "Local Folders");
    EXPECT_EQ(accounts[0].directory, local);
    EXPECT_EQ(accounts[1].name, "bob@example.net");

    // Declared before the top folder, which holds a pointer to the store's top level; the store
    // must outlive it.
    ThunderbirdStore store(root);
    ThunderbirdFolder top(&store.topLevel());
    // The top folder is a mere container: it has no identifier, no name and no items, just the
    // profiles below it.
    EXPECT_EQ(top.identifier(), nullptr);
    EXPECT_EQ(top.displayName(), nullptr);
    EXPECT_EQ(top.nextItem(true), nullptr);
    QStringList folders;
    collectFolders(&top, QString(), folders);
    // The dot in "Archive.2010" belongs to the name and does not split the folder, while "Q1" and
    // "Sub" are nested below the mailboxes they belong to.
    EXPECT_EQ(folders, (QStringList{"default", "default/Local Folders", "default/Local Folders/Archive.2010",
                                    "default/Local Folders/Archive.2010/Q1", "default/Local Folders/Inbox",
                                    "default/Local Folders/Inbox/Sub", "default/bob@example.net",
                                    "default/bob@example.net/Inbox"}));

    MailFolderInterface *profile = findSubFolder(&top, "default");
    ASSERT_TRUE(profile);
    MailFolderInterface *account = findSubFolder(profile, "Local Folders");
    ASSERT_TRUE(account);
    MailFolderInterface *inbox = findSubFolder(account, "Inbox");
    ASSERT_TRUE(inbox);
    const QList<WalkedItem> items = walkItems(inbox);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "Quarterly figures");
    EXPECT_EQ(items[0].properties.value("From"), "Alice Example <alice@example.org>");
    EXPECT_EQ(items[0].attachments, QStringList{"figures.txt"});
    EXPECT_TRUE(items[0].attachmentContents.value(0).contains("marmalade"));
    // The literal is cut in two because a hexadecimal escape takes all digits that follow: the "e"
    // would otherwise be read as part of \x9f.
    EXPECT_EQ(items[1].title, QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                "e aus K\xc3\xb6ln"));
    // The folders found belong to the caller and are released from the innermost outwards.
    for (MailFolderInterface *f : {inbox, account, profile})
        f->release();
}

TEST_F(ThunderbirdProfileFixture, SummaryFallbackThenAttachmentsByMessageId)
{
    const QString summary = local + "/Inbox.msf";
    QStringList fromMailbox;
    {
        // This list ends with its scope, before the mailbox is moved; the one used afterwards
        // starts with no memory of it.
        ThunderbirdMessageList list;
        list.setSummaryPath(summary);
        for (auto m = list.first(); m; m = list.next())
            fromMailbox << QString::fromLatin1(m->identifier);
    }
    const QString mailbox = local + "/Inbox";
    // With the mailbox out of reach, the new list has just the summary to go by.
    ASSERT_TRUE(QFile::rename(mailbox, mailbox + ".away"));

    ThunderbirdMessageList list;
    list.setSummaryPath(summary);
    QList<ThunderbirdMessagePtr> messages;
    for (auto m = list.first(); m; m = list.next())
        messages << m;
    ASSERT_EQ(messages.size(), 2);
    QStringList fromSummary;
    for (const auto &m : messages) {
        fromSummary << QString::fromLatin1(m->identifier);
        // The size stays 0 and the message is not loaded, because the text has not been read.
        EXPECT_EQ(m->size, 0);
        // Multiplied as qint64: the constant is 1,000,166,817, and a thousand times that does not
        // fit into 32 bits.
        EXPECT_EQ(m->time, qint64(0x3B9D55A1) * 1000);
        EXPECT_FALSE(m->loaded);
    }
    EXPECT_EQ(fromSummary, fromMailbox); // one identity, however the message was listed
    EXPECT_EQ(messages[0]->subject, "Quarterly figures");
    EXPECT_EQ(messages[0]->from, "<alice@example.org>");
    EXPECT_EQ(messages[1]->subject, QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                      "e aus K\xc3\xb6ln"));

    // Without the mailbox there is nothing to load; once it is back, the attachment is.
    EXPECT_EQ(messages[0]->attachmentCount(), 0);
    EXPECT_FALSE(messages[0]->loaded);
    ASSERT_TRUE(QFile::rename(mailbox + ".away", mailbox));
    ASSERT_EQ(messages[0]->attachmentCount(), 1);
    EXPECT_TRUE(messages[0]->loaded);
    EXPECT_EQ(messages[0]->attachments[0].name, "figures.txt");
    EXPECT_TRUE(messages[0]->attachments[0].data.contains("marmalade"));
    EXPECT_TRUE(messages[0]->text.contains("zeppelin"));
}

TEST_F(ThunderbirdProfileFixture, PluginFindsProfilesIni)
{
    ThunderbirdPlugin plugin;
    // Without a profiles.ini there is no provider at all, and the plug-in does not count as
    // loaded.
    setThunderbirdDataRoot(dir.path() + "/nowhere");
    EXPECT_EQ(plugin.createProvider(), nullptr);
    EXPECT_FALSE(plugin.loaded);

    // An empty profiles.ini: loaded, and the root has no sub-folders.
    const QString empty = dir.path() + "/empty";
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(testutil::writeFile(empty + "/profiles.ini", QByteArray()));
    setThunderbirdDataRoot(empty);
    // Declared after the plug-in, and therefore destroyed before it.
    std::unique_ptr<VFSProvider> provider(plugin.createProvider());
    ASSERT_TRUE(provider);
    EXPECT_TRUE(plugin.loaded);
    VFSNode *a = nullptr;
    VFSNode *b = nullptr;
    ASSERT_EQ(provider->openRoot("", &a), 0);
    ASSERT_EQ(provider->openRoot("", &b), 0);
    const char *name = nullptr;
    EXPECT_EQ(a->nextItem(&name), VFS_ITEM_TEXT); // only "Folder": no sub-folders
    EXPECT_EQ(QByteArray(a->mimeType()), "thunderbird/folder");
    // Two nodes were opened on one provider to show that neither owns the root folder: if they
    // did, the second delete would free it again.
    delete a;
    delete b; // both borrowed the provider's root folder
    // The provider still answers after its nodes are gone; a null result pointer is refused with
    // 1, where success is 0.
    EXPECT_EQ(provider->openRoot("", nullptr), 1);

    setThunderbirdDataRoot(root);
    // The same plug-in object now finds the fixture's profile, so the data root is looked up when
    // a provider is created and not once for the plug-in.
    std::unique_ptr<VFSProvider> full(plugin.createProvider());
    ASSERT_TRUE(full);
    EXPECT_EQ(static_cast<ThunderbirdProvider *>(full.get())->store().topLevel().size(), 1u);
}

TEST_F(ThunderbirdMailbox, MessageBeyondFourGibibytesIsReadByItsOffset)
{
    // A sparse file: the message lies past every 32-bit offset.
    const qint64 offset = (qint64(1) << 32) + 12345;
    QFile file(dir.path() + "/Big");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Extending the file writes no data, so where sparse files work it takes hardly any space;
    // where the size is refused, the test is skipped.
    if (!file.resize(offset) || !file.seek(offset))
        GTEST_SKIP() << "no sparse files here";
    const QByteArray message = mboxMessage("<far@x>", "far away", "distant body");
    ASSERT_EQ(file.write(message), message.size());
    // The writing left the file position at the end, so both reads below have to go by the span's
    // offset and length.
    const mbox::Span span{offset, message.size()};
    CMimeHeader header;
    const QByteArray head = mbox::readHeader(file, span);
    header.Load(head.constData(), head.size());
    EXPECT_STREQ(header.GetFieldValue("Message-Id"), "<far@x>");
    // The last line feed is the one the builder adds after the body; it comes back as written,
    // with no carriage return.
    EXPECT_TRUE(mbox::readMessage(file, span).endsWith("distant body\n"));
}
