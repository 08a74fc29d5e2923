// The mail model's property lists, ownership, and the private attachment files.

#include "mail/attachmentfile.h"
#include "mail/mailmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Test double that hands the constructor's pairs to the base class through fillProperties() and
// reports through two counters how often it was filled and destroyed. The counters belong to the
// test and must outlive the item, because the destructor still writes to one of them.
class Item : public MailItemInterface
{
public:
    Item(std::initializer_list<std::pair<QString, QString>> props, int *fills, int *released)
        : m_props(props), m_fills(fills), m_released(released)
    {
        m_kind = "MailItem";
    }
    ~Item() override { ++*m_released; }

protected:
    void fillProperties() override
    {
        ++*m_fills;
        for (const auto &p : m_props)
            addProperty(p.first, p.second);
    }

private:
    std::vector<std::pair<QString, QString>> m_props;
    int *m_fills;
    int *m_released;
};

// Walks the whole list: true starts at the first pair, false moves on. Each pair is copied into
// strings, so two walks can be compared by value. This needs non-null pointers for empty names and
// values, since a std::string can't be built from null.
std::vector<std::pair<std::string, std::string>> walk(MailItemInterface &item)
{
    std::vector<std::pair<std::string, std::string>> out;
    const char *name = nullptr, *value = nullptr;
    for (bool more = item.nextProperty(true, &name, &value); more;
         more = item.nextProperty(false, &name, &value))
        out.emplace_back(name, value);
    return out;
}

} // namespace

TEST(MailModel, PropertiesAreHandedOutInOrderAndFilledOnce)
{
    int fills = 0, released = 0;
    Item *item = new Item(
        {{"Subject", QString::fromUtf8("Grüße")}, {"", "body text"}, {"To", ""}, {"Subject", "again"}},
        &fills, &released);
    const auto first = walk(*item);
    // Fatal on a wrong size, because the lines below index up to first[3].
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], std::make_pair(std::string("Subject"), std::string("Grüße")));
    EXPECT_EQ(first[1].first, "");       // an empty name is an empty string
    EXPECT_EQ(first[2].second, "");      // so is an empty value
    EXPECT_EQ(first[3].second, "again"); // names are not unique
    EXPECT_EQ(walk(*item), first);       // first=true walks the same list again
    // Two full walks have run by now, yet the list was filled once: the second walk used the pairs
    // stored by the first.
    EXPECT_EQ(fills, 1);

    // After the last pair, further calls keep answering false with null pointers.
    const char *name = "x", *value = "y";
    // The second walk left the item at its end. Both pointers start out non-null here, so finding
    // null afterwards shows that the failing call itself cleared them.
    EXPECT_FALSE(item->nextProperty(false, &name, &value));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(item->nextProperty(false, &name, &value));

    // A first call with first=false skips the first pair.
    int fills2 = 0;
    Item *other = new Item({{"A", "1"}, {"B", "2"}}, &fills2, &released);
    ASSERT_TRUE(other->nextProperty(false, &name, &value));
    EXPECT_STREQ(name, "B");

    // Item sets m_kind but no title, and it doesn't override time() or nextAttachment(), so apart
    // from the kind these are the base class's defaults.
    EXPECT_EQ(item->title(), nullptr); // no title: null, not ""
    EXPECT_STREQ(item->kind(), "MailItem");
    EXPECT_EQ(item->time(), 0);
    EXPECT_EQ(item->nextAttachment(true), nullptr);
    mailRelease(item);
    mailRelease(other);
    // The type is spelled out because a template can't deduce it from nullptr.
    mailRelease<MailItemInterface>(nullptr);
    // Item and other make two; the null release adds nothing.
    EXPECT_EQ(released, 2);

    int none = 0;
    Item *empty = new Item({}, &none, &released);
    EXPECT_FALSE(empty->nextProperty(true, &name, &value));
    EXPECT_EQ(name, nullptr);
    mailRelease(empty);
}

TEST(AttachmentFiles, NamesFromMailStayInThePrivateFolder)
{
    const QString folder = mailtemp::attachmentFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st;
    // lstat doesn't follow links, so a symbolic link standing in for the folder would fail the
    // directory check below.
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the permission bits only; 0700 gives access to the owner and to nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file of the user's that an attachment name points at must survive.
    const QString victim = QDir::tempPath() + "/report.txt";
    // Opening the temporary QFile creates the file, and its destructor closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));

    const char *const names[] = {"report.txt", "../report.txt", "..\\..\\report.txt", "/etc/passwd", "..",
                                 "",           "dir/.",         "a\nb\x01.pdf"};
    QStringList made;
    for (const char *name : names) {
        const QString path = mailtemp::writeAttachmentFile(QString::fromUtf8(name), "content");
        ASSERT_FALSE(path.isEmpty()) << name;
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << name;
        made << path;
    }
    // The first three names all reduce to report.txt. The first call took that name, so the next
    // two get a number before the extension.
    EXPECT_TRUE(made[1].endsWith("report (1).txt"));
    EXPECT_TRUE(made[2].endsWith("report (2).txt"));
    EXPECT_TRUE(made[3].endsWith("/passwd"));
    // "..", "" and "dir/." leave no usable file name and fall back to "attachment". With no
    // extension, the number goes at the end.
    EXPECT_TRUE(made[4].endsWith("/attachment"));
    EXPECT_TRUE(made[5].endsWith("/attachment (1)"));
    EXPECT_TRUE(made[6].endsWith("/attachment (2)"));
    // The newline and the control character are dropped from the name, the rest stays.
    EXPECT_TRUE(made[7].endsWith("/ab.pdf"));

    // Long names are shortened but keep their extension.
    const QString longName = mailtemp::safeFileName(QString(300, QChar(0x00e4)) + ".docx");
    EXPECT_LE(QFile::encodeName(longName).size(), 200);
    EXPECT_TRUE(longName.endsWith(".docx"));

    for (const QString &p : made) {
        EXPECT_TRUE(QFile::exists(p));
        EXPECT_TRUE(mailtemp::removeAttachmentFile(p));
        EXPECT_FALSE(QFile::exists(p));
        EXPECT_FALSE(mailtemp::removeAttachmentFile(p)); // only once
    }
    // Paths we did not make are never deleted.
    EXPECT_FALSE(mailtemp::removeAttachmentFile(victim));
    // This path begins with the folder's own path but leads out of it, so comparing prefixes alone
    // would not be enough to refuse it.
    EXPECT_FALSE(mailtemp::removeAttachmentFile(folder + "/../report.txt"));
    EXPECT_TRUE(QFile::exists(victim));
    QFile::remove(victim);
}

TEST(AttachmentFiles, ExistingFileOrLinkInTheFolderIsNeverReused)
{
    const QString folder = mailtemp::attachmentFolder();
    const QString outside = QDir::tempPath() + "/target.bin";
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    // Something planted a link under the name we would use.
    ASSERT_TRUE(QFile::link(outside, folder + "/x.bin"));
    // The link already holds x.bin, so the content has to go to the next free name.
    const QString path = mailtemp::writeAttachmentFile("x.bin", "payload");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith("x (1).bin"));
    // Still empty: the payload was not written through the link.
    EXPECT_EQ(QFileInfo(outside).size(), 0);
    EXPECT_TRUE(mailtemp::removeAttachmentFile(path));
    // Removing a link leaves its target in place, so the target needs its own removal.
    QFile::remove(folder + "/x.bin");
    QFile::remove(outside);
}
