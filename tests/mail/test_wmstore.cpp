// The Windows Mail store over a tree written by tests/fixtures/oe/make_winmail.py.

#include "mail/attachmentfile.h"
#include "mail/stores/wmstore.h"
#include "platform/registry.h"
#include "tests/mail/storefixtures.h"
#include "tests/mail/storewalk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class WindowsMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_winmail.py"), dir.path()));
        registry = std::make_shared<plat::MemoryRegistry>();
        plat::setRegistry(registry);
    }
    void TearDown() override { plat::setRegistry(nullptr); }
    void storeRoot(const QString &value)
    {
        registry->setValue(plat::Hive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows Mail"),
                           QStringLiteral("Store Root"), value);
    }

    QTemporaryDir dir;
    std::shared_ptr<plat::MemoryRegistry> registry;
};

} // namespace

TEST_F(WindowsMail, NoStoreRootNoRoot)
{
    WindowsMailStore s;
    EXPECT_FALSE(s.hasRoot());
}

TEST_F(WindowsMail, FoldersAndTheirNames)
{
    // An expandable root without a final separator: "Local Folders" is still a folder
    // inside it.
    qputenv("TRX_WM_TEST_ROOT", dir.path().toUtf8());
    storeRoot(QStringLiteral("REG_EXPAND_SZ:%TRX_WM_TEST_ROOT%"));
    WindowsMailStore s;
    ASSERT_TRUE(s.hasRoot());
    WindowsMailFolder top(&s);
    EXPECT_EQ(top.identifier(), nullptr);
    EXPECT_EQ(top.nextItem(true), nullptr); // top.eml lies in no folder
    QStringList folders;
    collectFolders(&top, QString(), folders);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"Inbox", "Inbox/Deep", "Inbox/d.eml", "Sent"}));

    MailFolderInterface *inbox = findSubFolder(&top, QStringLiteral("Inbox"));
    ASSERT_TRUE(inbox);
    EXPECT_EQ(QString::fromUtf8(inbox->displayName()), QString::fromUtf8("Posteingang \xc3\xbc"));
    inbox->release();
    MailFolderInterface *sent = findSubFolder(&top, QStringLiteral("Sent"));
    ASSERT_TRUE(sent);
    EXPECT_STREQ(sent->displayName(), ""); // a winmail.fol of 45 bytes or less
    sent->release();
    MailFolderInterface *outer = findSubFolder(&top, QStringLiteral("Inbox"));
    MailFolderInterface *deep = findSubFolder(outer, QStringLiteral("Deep"));
    ASSERT_TRUE(deep);
    EXPECT_STREQ(deep->displayName(), "Deep"); // no winmail.fol: the directory name
    deep->release();
    outer->release();
}

TEST_F(WindowsMail, MessagesOfAFolder)
{
    storeRoot(dir.path() + QLatin1Char('/'));
    WindowsMailStore s;
    WindowsMailFolder top(&s);
    MailFolderInterface *inbox = findSubFolder(&top, QStringLiteral("Inbox"));
    ASSERT_TRUE(inbox);
    QMap<QString, WalkedItem> items;
    for (const WalkedItem &w : walkItems(inbox))
        items.insert(w.identifier, w);
    // c.eml.bak and the directory d.eml are not messages.
    EXPECT_EQ(items.keys(), (QStringList{"a.EML", "b.Eml", "e.eml", "f.eml", "g.eml"}));

    const WalkedItem a = items.value("a.EML");
    EXPECT_EQ(a.title, QStringLiteral("Report with attachment"));
    // The first Received field's date wins over Date.
    EXPECT_EQ(a.time, 1000281600000LL);
    EXPECT_EQ(a.attachments, QStringList{"../report.txt"});
    EXPECT_EQ(a.attachmentContents.value(0), QByteArray("Attachment word marmalade.\n"));
    EXPECT_TRUE(a.properties.value(QString()).contains(QStringLiteral("zeppelin")));
    EXPECT_EQ(a.properties.value("Date"), QStringLiteral("1000281600000"));

    EXPECT_EQ(items.value("g.eml").title,
              QStringLiteral("A very long subject line that the writer folds onto a "
                             "second line of the header"));

    // Bare LF line ends parse; without a subject the sender is the title.
    const WalkedItem b = items.value("b.Eml");
    EXPECT_EQ(b.title, QStringLiteral("Ann Sender <ann@example.org>"));
    EXPECT_EQ(b.time, 1000202705000LL);
    EXPECT_TRUE(b.properties.value(QString()).contains(QStringLiteral("quasar")));

    EXPECT_EQ(items.value("e.eml").properties.value(QString()).trimmed(),
              QStringLiteral("if a<b and c>d & x"));
    const QString html = items.value("f.eml").properties.value(QString()).trimmed();
    EXPECT_EQ(html, QStringLiteral("Rendered nebula & co"));

    // An attachment offers only its name and date. Its file is saved under the last
    // part of its name in our private folder, and goes when it is released.
    for (MailItemInterface *item = inbox->nextItem(true); item; item = inbox->nextItem(false)) {
        if (MailAttachmentInterface *att = item->nextAttachment(true)) {
            const auto props = properties(att);
            ASSERT_EQ(props.size(), 2);
            EXPECT_EQ(props[0].first, QStringLiteral("Name"));
            EXPECT_EQ(props[1].first, QStringLiteral("Date"));
            const QString saved = QString::fromUtf8(att->saveToTempFile());
            EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("report.txt"));
            EXPECT_EQ(QFileInfo(saved).absolutePath(),
                      QFileInfo(mailtemp::attachmentFolder()).absoluteFilePath());
            att->release();
            EXPECT_FALSE(QFile::exists(saved));
        }
        item->release();
    }
    inbox->release();
}
