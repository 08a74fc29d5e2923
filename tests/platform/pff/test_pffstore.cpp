// Outlook data files read into the message-store layer's in-memory form.

#include "platform/app/mapipff/pffstore.h"
#include "tests/common/pstfixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mapi;
using namespace mapi::mem;

namespace {

// The folder of that name below f, with its contents read.
std::shared_ptr<FolderData> childNamed(const std::shared_ptr<FolderData> &f, const QString &name)
{
    // Only direct children are searched, and null means no child has that name. Contents are
    // loaded before the folder is handed out, because readStore builds just the folder tree and
    // the callers look at messages and contentsFails straight away.
    for (const auto &sub : f->folders)
        if (sub->name == name) {
            sub->loadContents();
            return sub;
        }
    return nullptr;
}

} // namespace

TEST(PffStore, EightBitTextFollowsItsCodePage)
{
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), 1251), QString::fromUtf8("Привет"));
    // Bytes 0x93 and 0x94 are curly quotes in code page 1252 but control characters in ISO 8859-1,
    // so this case tells the two apart.
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("caf\xe9 \x93quoted\x94"), 1252), QString::fromUtf8("café “quoted”"));
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("\xe4\xf6\xfc"), 28591), QString::fromUtf8("äöü"));
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("caf\xc3\xa9"), 65001), QString::fromUtf8("café"));
    // No code page, or one nobody knows: Western European.
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("\xe9t\xe9"), 0), QString::fromUtf8("été"));
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("\xe9t\xe9"), 61234), QString::fromUtf8("été"));
    // The explicit length 7 keeps the zero byte and "def" in the array. Decoding ends at the first
    // zero byte, so 7 bytes give 3 characters.
    EXPECT_EQ(pffstore::decode8Bit(QByteArray("abc\0def", 7), 1252), QStringLiteral("abc"));
}

TEST(PffStore, NotADataFile)
{
    QTemporaryDir tmp;
    QFile f(tmp.path() + "/junk.pst");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QString error;
    EXPECT_EQ(pffstore::readStore(f.fileName(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pffstore::readStore(tmp.path() + "/missing.pst", &error), nullptr);
}

TEST(PffStore, AnsiFileIsReadWithItsCodePage)
{
    SKIP_WITHOUT_PST_FIXTURES();
    QString error;
    auto store = pffstore::readStore(pstFixturesDir() + "/pstsdk_sample2_ansi.pst", &error);
    ASSERT_TRUE(store) << error.toStdString();
    auto sample = childNamed(store->root, QStringLiteral("Sample2"));
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->messages.size(), 1u);
    MessageData &m = *sample->messages[0];
    ASSERT_TRUE(m.loader(m));
    // Stored as 8-bit text, handed out as Unicode; the subject's prefix marker is gone.
    EXPECT_EQ(m.props.value(0x0037).str, QStringLiteral("Here is a sample message"));
    // The map is keyed by the property id alone; the type is the low half of the full tag and has
    // to be checked separately.
    EXPECT_EQ(propType(m.props.value(0x0037).ulPropTag), PT_UNICODE);
    EXPECT_EQ(m.props.value(0x3FFD).l, 1252);
    EXPECT_TRUE(m.props.value(0x1000).str.startsWith(QStringLiteral("With a sample attachment.")));
    EXPECT_EQ(m.props.value(0x0C1A).str, QStringLiteral("Terry Mahaffey"));
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_EQ(m.attachments[0].longName, QStringLiteral("leah_thumper.jpg"));
    QByteArray data;
    // The attachment's bytes come through a loader of its own into the caller's buffer, while its
    // name is already there without that call.
    ASSERT_TRUE(m.attachments[0].loader(data));
    EXPECT_EQ(data.size(), 93142);
    EXPECT_TRUE(data.startsWith("\xff\xd8")) << "a JPEG";
}

TEST(PffStore, AFolderLibpffCannotReadFailsAlone)
{
    SKIP_WITHOUT_PST_FIXTURES();
    QString error;
    auto store = pffstore::readStore(pstFixturesDir() + "/aspose_Outlook_part2_unicode.pst", &error);
    ASSERT_TRUE(store) << error.toStdString();
    auto journal = childNamed(store->root, QStringLiteral("Journal"));
    ASSERT_TRUE(journal);
    // The failure shows as a flag on the folder once its contents were asked for; the store still
    // opens and the folder is still found by name.
    EXPECT_TRUE(journal->contentsFails);
    for (const char *name : {"Sent Items", "Calendar", "Contacts"}) {
        auto f = childNamed(store->root, QString::fromLatin1(name));
        ASSERT_TRUE(f) << name;
        EXPECT_FALSE(f->contentsFails) << name;
        EXPECT_EQ(f->messages.size(), 1u) << name;
    }
    auto sent = childNamed(store->root, QStringLiteral("Sent Items"));
    MessageData &m = *sent->messages[0];
    ASSERT_TRUE(m.loader(m));
    EXPECT_EQ(m.props.value(0x0037).str, QStringLiteral("Multiple attachments"));
    QStringList names;
    for (const AttachmentData &a : m.attachments)
        names << a.longName;
    EXPECT_EQ(names, (QStringList{"text file.txt", "Sunset.jpg", "Blue hills.jpg"}));
    QByteArray text;
    ASSERT_TRUE(m.attachments[0].loader(text));
    EXPECT_EQ(text, QByteArray("hello\r\n\r\nthis is a text file."));
}

TEST(PffStore, EntryIdentifiersNameTheStoreAndTheNode)
{
    SKIP_WITHOUT_PST_FIXTURES();
    QString error;
    const QString path = pstFixturesDir() + "/aspose_MapiNoteToPST_out.pst";
    auto a = pffstore::readStore(path, &error);
    auto b = pffstore::readStore(path, &error);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->root->entryId, b->root->entryId) << "stable across readings";
    EXPECT_EQ(a->root->entryId.size(), 24);
    EXPECT_EQ(a->instanceKey, pffstore::instanceKeyOf(path));
    // Two readings of an unchanged file must give equal signatures, or changedFolders would report
    // folders in which nothing happened.
    EXPECT_EQ(pffstore::folderSignatures(*a), pffstore::folderSignatures(*b));
    auto notes = childNamed(a->root, QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->messages.size(), 3u);
    // Both sides are shared pointers, so equality means the very same folder object, not a copy
    // with equal contents.
    EXPECT_EQ(a->findFolder(notes->entryId), notes);
}

TEST(PffStore, ChangedFoldersAreThoseWhoseContentsDiffer)
{
    // Each map goes from a folder to a text listing what it holds. "root" and "sent" are equal on
    // both sides, "inbox" gains a line, "gone" exists only before and "new" only after. "new" has
    // an empty text, the same as the default for a missing key, so it is found by the key's
    // absence and not by comparing values.
    const QMap<QByteArray, QByteArray> before{{"root", "F inbox\nF sent\n"}, {"inbox", "M 1\n"}, {"sent", ""},
                                              {"gone", "M 9\n"}};
    const QMap<QByteArray, QByteArray> after{{"root", "F inbox\nF sent\n"}, {"inbox", "M 1\nM 2\n"}, {"sent", ""},
                                             {"new", ""}};
    // The order is part of the result: folders of the later map in key order first, then the
    // vanished ones, so "gone" comes last although it sorts first.
    EXPECT_EQ(pffstore::changedFolders(before, after), (QList<QByteArray>{"inbox", "new", "gone"}));
    EXPECT_TRUE(pffstore::changedFolders(after, after).isEmpty());
}

TEST(PffStore, ContentsAreReadWhenFirstNeeded)
{
    SKIP_WITHOUT_PST_FIXTURES();
    QString error;
    const QString path = pstFixturesDir() + "/aspose_Outlook_part2_unicode.pst";
    auto first = pffstore::readStore(path, &error);
    auto second = pffstore::readStore(path, &error);
    ASSERT_TRUE(first && second);
    QByteArray sentId;
    // The folder is looked up by hand here, since childNamed would load its contents and spoil the
    // check that they are still unread.
    for (const auto &f : second->root->folders)
        if (f->name == QStringLiteral("Sent Items"))
            sentId = f->entryId;
    auto sent = second->findFolder(sentId);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->contentsLoaded) << "only the folder tree is read at first";
    EXPECT_TRUE(sent->messages.empty());
    auto loaded = childNamed(first->root, QStringLiteral("Sent Items"));
    ASSERT_EQ(loaded->messages.size(), 1u);
    // A message asked for by its identifier is found in a store that read no contents yet.
    std::lock_guard<std::recursive_mutex> lock(second->mutex);
    // Identifiers are stable across readings, so the one taken from the first store finds the
    // message in the second. The store's mutex is held while the message is looked up and used;
    // being recursive, it can be locked again on this thread.
    auto m = second->findMessage(loaded->messages[0]->entryId);
    ASSERT_TRUE(m);
    // This property can be read from the found message without calling its loader.
    EXPECT_EQ(m->props.value(0x001A).str, QStringLiteral("IPM.Note"));
}
