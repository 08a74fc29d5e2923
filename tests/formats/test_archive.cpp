/*
 * Tests the archive plug-in with the system's library: loading it, recognising bytes, reading
 * archive and entry nodes, and finding further volumes. Fixture bytes go into an Opened, which
 * lets a provider recognise them and keeps the node; walkItems and itemNames list that node, child
 * selects one entry by path and entryContent reads it. An entry's bytes can go into a second
 * Opened with the entry as parent, which is how archives inside archives are reached. The tests
 * share one plug-in made on first use, and simple fake nodes take the place of files and folders
 * on disk.
 */
#include "formats/archive/archiveplugin.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>

#include <memory>

namespace {

using formathelp::readItems;

// A stand-in for the node that gives an archive's stream: a file with a name and a time.
class FileLike : public VFSNode
{
public:
    explicit FileLike(const char *name, VFSNode *parent = nullptr, qint64 time = 0)
        : VFSNode(nullptr, parent, nullptr, name), time(time)
    {
    }
    qint64 mtime() override { return time; }
    // The node offers neither items nor streams, so the bytes reach recognition only through the
    // holder passed beside it.
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
    // Milliseconds since the epoch, the unit in which entry nodes give their own time.
    qint64 time;
};

// A folder of named byte arrays, for the volume lookups of the open callback.
class FakeFolder : public VFSNode
{
public:
    FakeFolder() : VFSNode(nullptr, nullptr, nullptr, "folder") {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    // Keeps the name only if it is a key of files, compared byte for byte. A refused name also
    // clears the earlier selection, so a failed lookup cannot lead openChild to the previous file.
    int selectItem(int kind, const char *name) override
    {
        selected = kind == VFS_ITEM_CHILD && name && files.contains(name) ? QByteArray(name) : QByteArray();
        return selected.isEmpty() ? VFS_NOT_APPLICABLE : VFS_OK;
    }
    int openChild(VFSNode **child) override;
    // The two counters let a test check that each save of the iteration is matched by a restore.
    bool saveIteration() override
    {
        ++saves;
        return true;
    }
    bool restoreIteration() override
    {
        ++restores;
        return true;
    }
    QMap<QByteArray, QByteArray> files;
    QByteArray selected;
    int saves = 0, restores = 0;
};

// A child of FakeFolder that holds its content in memory. Each openStream makes a new stream, so
// two readers do not share a position.
class FakeFile : public VFSNode
{
public:
    FakeFile(VFSNode *parent, const QByteArray &name, const QByteArray &bytes)
        : VFSNode(nullptr, parent, nullptr, name.constData()), bytes(bytes)
    {
    }
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int kind, const char *) override
    {
        return kind == VFS_ITEM_STREAM ? VFS_OK : VFS_UNSUPPORTED;
    }
    // The last argument is left unwritten; a reader has to take the size from the stream itself.
    int openStream(SBStream_ **stream, qint64 *) override
    {
        *stream = new SBMemoryStream_(bytes);
        return VFS_OK;
    }
    QByteArray bytes;
};

// Defined here because it needs the complete FakeFile. Call it only after selectItem gave VFS_OK:
// with nothing selected it would make a nameless, empty file. The folder keeps no pointer to the
// child, so the caller has to delete it.
int FakeFolder::openChild(VFSNode **child)
{
    *child = new FakeFile(this, selected, files.value(selected));
    return VFS_OK;
}

QByteArray fixtureBytes(const char *name)
{
    return testutil::readFile(testutil::fixture(QStringLiteral("archive/") + QLatin1String(name)));
}

// The plug-in over the system's library, once for the process.
C7ZipPlugin &plugin()
{
    // Made on first use and never deleted, so the providers and nodes of every test can rely on it
    // until the process ends. The result of init is checked in the first library test, which calls
    // it again.
    static C7ZipPlugin *p = [] {
        auto *made = new C7ZipPlugin;
        made->init();
        return made;
    }();
    return *p;
}

struct Recognised
{
    int result = -1;
    std::unique_ptr<VFSNode> node;
};

// Recognises bytes given by a node with the name, below the optional parent.
struct Opened
{
    Opened(const QByteArray &bytes, const char *name, VFSNode *parent = nullptr, qint64 time = 0)
        : file(name, parent, time), provider(&plugin())
    {
        SBStreamHolder holder(new SBMemoryStream_(bytes));
        // Starts as null so that node stays empty when recognition fails without writing to it.
        VFSNode *out = nullptr;
        result = provider.recognise(holder, &file, &file, name, &out);
        node.reset(out);
    }
    // Null when recognition failed, and also when the node is of another type, such as one made by
    // an installed document reader.
    C7ZipArchiveNode *archive() const { return dynamic_cast<C7ZipArchiveNode *>(node.get()); }

    // The order of these members matters. They are destroyed from last to first, so the node goes
    // while the provider and the file it was made from still exist.
    FileLike file;
    C7ZipProvider provider;
    int result;
    std::unique_ptr<VFSNode> node;
};

// The items of an archive node as the walk takes them: every announced child is
// opened (and dropped here) before the next item is asked for.
QList<formathelp::Item> walkItems(VFSNode *node)
{
    QList<formathelp::Item> items;
    // The guard ends the loop after 1,000 items, so a node that never reports VFS_ITEM_NONE fails
    // a test instead of hanging it.
    for (int guard = 0; guard < 1000; ++guard) {
        const char *name = nullptr;
        const int kind = node->nextItem(&name);
        if (kind == VFS_ITEM_NONE)
            break;
        // An item without a name is recorded as "<null>", which keeps it apart from one with an
        // empty name. The result stays -1 unless readText replaces it.
        formathelp::Item item{name ? QByteArray(name) : QByteArray("<null>"), -1, QByteArray()};
        if (kind == VFS_ITEM_TEXT) {
            TextAccumSink sink(&item.text);
            item.result = node->readText(&sink);
        } else if (kind == VFS_ITEM_CHILD) {
            VFSNode *child = nullptr;
            node->openChild(&child);
            delete child;
        }
        items.append(item);
    }
    return items;
}

// The names the node's items give, in order; texts as "text:<text>".
QStringList itemNames(VFSNode *node)
{
    QStringList out;
    for (const formathelp::Item &item : walkItems(node)) {
        // Children keep the -1 set by walkItems and are listed by name; a text that was read has
        // its result, 0 for the comment of notes.zip. A text whose reading gave a negative result
        // would be listed by name too.
        if (item.result >= 0) {
            QString text = QString::fromUtf8(item.text);
            // Texts can end in a zero-width space, as the file name item of an entry does.
            // Removing it lets the expected lists hold plain text.
            text.remove(QChar(0x200B));
            out << QStringLiteral("text:") + text;
        } else {
            out << QString::fromUtf8(item.name);
        }
    }
    return out;
}

// Opens the stream of an entry node; empty with the result when it fails.
QByteArray entryContent(VFSNode *entry, int *result = nullptr)
{
    // An open uses up the selection, so the stream is selected anew for each call.
    entry->selectItem(VFS_ITEM_STREAM, "binary");
    SBStream_ *raw = nullptr;
    const int r = entry->openStream(&raw, nullptr);
    if (result)
        *result = r;
    // The result has already been passed on here, so a caller can tell a failed open from an entry
    // that really is empty.
    if (r != VFS_OK || !raw)
        return QByteArray();
    SBStreamHolder holder(raw);
    QByteArray out(int(holder->size()), '\0');
    // The buffer has the stream's full size and is cut to what read delivered. A negative return
    // counts as 0 and gives an empty array.
    out.resize(int(qMax<qint64>(0, holder->read(out.data(), out.size()))));
    return out;
}

// Gives null when the archive has no entry with exactly this path. The caller owns the entry and
// should declare it after the archive, so that it is destroyed first.
std::unique_ptr<VFSNode> child(VFSNode *archive, const char *path)
{
    if (archive->selectItem(VFS_ITEM_CHILD, path) != VFS_OK)
        return nullptr;
    VFSNode *out = nullptr;
    archive->openChild(&out);
    return std::unique_ptr<VFSNode>(out);
}

// ---- the library and its formats

TEST(ArchiveLibrary, SystemLibraryLoadsWithTheFormatsUnderTheirCurrentNames)
{
    // plugin() has already called init, so this is a second call, which must succeed as well.
    ASSERT_TRUE(plugin().init()) << plugin().loadError();
    EXPECT_TRUE(plugin().loaded);
    // Keys in lower case let the names below match whatever capitals the library uses.
    QMap<QString, const ArchiveFormat *> byName;
    for (const ArchiveFormat &f : plugin().backend()->formats())
        byName.insert(f.name.toLower(), &f);
    const struct
    {
        const char *name;
        const char *mime;
    } expected[] = {
        {"zip", "application/zip"},
        {"gzip", "application/x-gzip"},
        {"7z", "application/x-7zip-compressed"},
        {"rar5", "application/x-rar-compressed"},
        {"tar", "application/x-tar"},
        {"split", "application/x-split"},
        {"iso", "application/x-iso-image"},
        {"bzip2", "application/x-bzip"},
    };
    for (const auto &e : expected) {
        ASSERT_TRUE(byName.contains(e.name)) << e.name;
        EXPECT_STREQ(byName.value(e.name)->mimeType, e.mime) << e.name;
    }
    // zip has no single signature, only alternatives; ISO's stands at 32,769.
    EXPECT_TRUE(byName.value("zip")->signatures.contains(QByteArray("PK\x03\x04")));
    // An ISO image has its first descriptor in sector 16, at 16 * 2048 = 32768, and one type byte
    // stands before the identifier.
    EXPECT_EQ(byName.value("iso")->signatureOffset, 32769u);
    EXPECT_FALSE(byName.value("iso")->signatures.isEmpty());
    // The library picks an archive handler by its class ID, so each format needs one that was
    // really filled in.
    for (const ArchiveFormat &f : plugin().backend()->formats())
        EXPECT_NE(f.classId, sz::Guid{}) << f.name;
}

TEST(ArchiveLibrary, FormatNamesMapToMimeTypesIgnoringCase)
{
    const struct
    {
        const char *name;
        const char *mime;
    } cases[] = {
        {"Zip", "application/zip"},
        {"zip", "application/zip"},
        {"GZIP", "application/x-gzip"},
        {"Rar", "application/x-rar-compressed"},
        {"Rar5", "application/x-rar-compressed"},
        {"Cpio", nullptr},
        {"", nullptr},
    };
    // EXPECT_STREQ takes two null pointers as equal and null as different from any string, so the
    // names without a MIME type need no check of their own.
    for (const auto &c : cases)
        EXPECT_STREQ(archivelib::mimeTypeOfFormat(QLatin1String(c.name)), c.mime) << c.name;
    // Each signature follows a byte with its length: 4 gives PK\x03\x04 and 2 gives ab. The next
    // byte announces 9, but the 13 bytes end after 4 more, so this last piece is dropped and the
    // two before it are kept.
    EXPECT_EQ(archivelib::parseMultiSignature(QByteArray("\x04PK\x03\x04\x02"
                                                         "ab\x09short",
                                                         13)),
              (QList<QByteArray>{QByteArray("PK\x03\x04"), QByteArray("ab")}));
}

TEST(ArchiveLibrary, LibraryThatFailsACheckLeavesThePluginUnloaded)
{
    const QByteArray dir = TRX_FAKE7Z_DIR;
    const struct
    {
        QByteArray path;
        bool loads;
    } cases[] = {
        {dir + "/fake7z_ok.so", true},
        {dir + "/fake7z_virtdtor.so", false}, // interfaces with a virtual destructor
        {dir + "/fake7z_old.so", false},      // a version the declarations do not follow
        {dir + "/fake7z_nocreate.so", false}, // an entry point missing
        {dir + "/absent.so", false},
        {"fake7z_ok.so", false}, // never through the loader's search
    };
    for (const auto &c : cases) {
        C7ZipPlugin p(c.path);
        // The return value and the loaded flag are compared separately, since a failed init must
        // leave the flag false as well.
        EXPECT_EQ(p.init(), c.loads) << c.path.constData() << ": " << p.loadError();
        EXPECT_EQ(p.loaded, c.loads) << c.path.constData();
    }
}

// The path is absolute, so loading fails because the file is missing and not because bare names
// are refused.
VFSPlugin *createMissingLibraryPlugin()
{
    return new C7ZipPlugin("/nonexistent/7z.so");
}

TEST(ArchiveLibrary, WithoutTheLibraryNoArchiveProviderIsMade)
{
    VFSPluginRegistry registry({&createMissingLibraryPlugin});
    // The plug-in stays registered although its library is missing; only its provider is left out.
    // The set is still made and simply holds nothing.
    ASSERT_EQ(registry.pluginCount(), 1);
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    EXPECT_EQ(set->providerCount(), 0);
    EXPECT_TRUE(set->recognitionOrder().isEmpty());
}

// ---- recognition

TEST(ArchiveRecognition, SignaturesAndNamesDecide)
{
    // The results are 0 for a node, 1 when no format fits and 2 when a format is tried but cannot
    // open the bytes. The text "not gzip" has no signature, so it is the name fake.gz that gets it
    // tried and gives 2 rather than 1.
    const QByteArray zip = fixtureBytes("notes.zip");
    const struct
    {
        QByteArray bytes;
        const char *name;
        int result;
        const char *mime;
    } cases[] = {
        {zip, "notes.bin", 0, "application/zip"}, // by content, whatever the name
        {fixtureBytes("pack.7z"), "pack", 0, "application/x-7zip-compressed"},
        {fixtureBytes("report.txt.gz"), "report.txt.GZ", 0, "application/x-gzip"},
        {zip.left(3), "short.zip", 1, nullptr}, // shorter than the signature
        {QByteArray("plain words, no archive at all"), "data.bin", 1,
         nullptr},                                                  // no format matches everything
        {fixtureBytes("truncated.7z"), "truncated.7z", 2, nullptr}, // signature, but the library refuses it
        {QByteArray("not gzip"), "fake.gz", 2, nullptr},
    };
    for (const auto &c : cases) {
        Opened opened(c.bytes, c.name);
        EXPECT_EQ(opened.result, c.result) << c.name;
        EXPECT_STREQ(opened.node ? opened.node->mimeType() : nullptr, c.mime) << c.name;
    }
}

TEST(ArchiveRecognition, OfficePackageNamedInCapitalsGoesToItsReader)
{
    // Static because the reader below captures nothing and could not reach an ordinary local. The
    // assignment after it starts the count at 0 again when the test is repeated in one process.
    static int made = 0;
    made = 0;
    archivedocs::install(archivedocs::Word,
                         [](COpenVolumeCallback_ *, IInArchive *, const ArchiveBackendPtr &, VFSProvider *,
                            VFSNode *parent, VFSNode *, const char *name) -> VFSNode * {
                             ++made;
                             // A FileLike is no archive node, so archive() gives null below and
                             // shows that the reader's node was the one returned.
                             return new FileLike(name, parent);
                         });
    {
        Opened opened(fixtureBytes("wordcaps.zip"), "letter.docx");
        EXPECT_EQ(opened.result, 0);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(opened.archive(), nullptr);
    }
    // The reader would otherwise stay installed for whatever is opened next. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even when one of them fails.
    archivedocs::install(archivedocs::Word, nullptr);
    // Without a reader the package is a plain archive.
    Opened plain(fixtureBytes("wordcaps.zip"), "letter.docx");
    ASSERT_NE(plain.archive(), nullptr);
    EXPECT_EQ(itemNames(plain.node.get()), (QStringList{"Word/Document.XML", "beta.txt"}));
}

// ---- archive and entry nodes

TEST(ArchiveNodes, CompressedSingleFilesNameTheirEntryAfterTheFile)
{
    {
        Opened gz(fixtureBytes("report.txt.gz"), "report.txt.gz");
        ASSERT_NE(gz.archive(), nullptr);
        EXPECT_EQ(itemNames(gz.node.get()), QStringList{"report.txt"});
        auto entry = child(gz.node.get(), "report.txt");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entryContent(entry.get()), QByteArray("pangolin report entry\n"));
    }
    // backup.tgz holds backup.tar, which is recognised again as a tar archive.
    Opened tgz(fixtureBytes("backup.tgz"), "backup.tgz");
    ASSERT_NE(tgz.archive(), nullptr);
    auto tarEntry = child(tgz.node.get(), "backup.tar");
    ASSERT_TRUE(tarEntry);
    // The tar is recognised from bytes extracted to memory. Passing tarEntry as the parent is what
    // places it inside the outer archive and makes depth() 2.
    Opened tar(entryContent(tarEntry.get()), "backup.tar", tarEntry.get());
    ASSERT_NE(tar.archive(), nullptr);
    EXPECT_STREQ(tar.node->mimeType(), "application/x-tar");
    EXPECT_EQ(tar.archive()->depth(), 2);
    EXPECT_EQ(itemNames(tar.node.get()), QStringList{"epsilon.txt"});

    // The MIME type decides which endings are replaced, and capitals do not matter: a.TBZ2 as bzip
    // gives a.tar and a.gz as gzip gives a. As a zip, a.gz keeps its whole name, since .gz is no
    // ending of that type.
    const struct
    {
        const char *parent;
        const char *mime;
        const char *entry;
    } names[] = {
        {"a.txt.bz2", "application/x-bzip", "a.txt"}, {"a.TBZ2", "application/x-bzip", "a.tar"},
        {"a.gz", "application/x-gzip", "a"},          {"a.tgz", "application/x-gzip", "a.tar"},
        {"a.tar", "application/x-tar", "a"},          {"a.Z", "application/x-compressed", "a"},
        {"a.gz", "application/zip", "a.gz"},
    };
    for (const auto &n : names)
        EXPECT_EQ(singleEntryName(QLatin1String(n.parent), n.mime), QLatin1String(n.entry)) << n.parent;
}

TEST(ArchiveNodes, CommentComesFirstThenTheEntries)
{
    Opened zip(fixtureBytes("notes.zip"), "notes.zip");
    ASSERT_NE(zip.archive(), nullptr);
    const QList<formathelp::Item> items = walkItems(zip.node.get());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, QByteArray("<null>"));
    EXPECT_EQ(items[0].result, 0);
    // Only the start is compared, because more may follow the comment in the text, such as a
    // zero-width space.
    EXPECT_TRUE(QString::fromUtf8(items[0].text).startsWith("quokka archive comment"));
    EXPECT_EQ(items[1].name, QByteArray("docs/alpha.txt"));
    EXPECT_EQ(items[2].name, QByteArray("beta.txt"));

    Opened sevenZip(fixtureBytes("pack.7z"), "pack.7z");
    EXPECT_EQ(itemNames(sevenZip.node.get()), QStringList{"gamma.txt"});
}

TEST(ArchiveNodes, EntriesAreSelectedByExactPathAndGiveTheirPathAndContent)
{
    Opened zip(fixtureBytes("notes.zip"), "notes.zip");
    ASSERT_NE(zip.archive(), nullptr);
    // Paths are matched with their case. An archive node offers its entries as children only, so
    // asking for an existing path as a stream is refused too.
    EXPECT_EQ(zip.node->selectItem(VFS_ITEM_CHILD, "BETA.TXT"), VFS_NOT_APPLICABLE);
    EXPECT_EQ(zip.node->selectItem(VFS_ITEM_STREAM, "beta.txt"), VFS_NOT_APPLICABLE);
    auto entry = child(zip.node.get(), "docs/alpha.txt");
    ASSERT_TRUE(entry);
    EXPECT_NE(dynamic_cast<VFSArchiveEntryNode *>(entry.get()), nullptr);
    // The content is "zebrafinch alpha entry" with a line feed: 10 + 1 + 5 + 1 + 5 + 1 = 23 bytes.
    EXPECT_EQ(entry->size(), 23);
    const QList<formathelp::Item> items = readItems(entry.get());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QByteArray("filename"));
    EXPECT_EQ(items[0].text, QByteArray("docs/alpha.txt\xE2\x80\x8B"));
    EXPECT_EQ(items[1].name, QByteArray("<null>")); // the content
    EXPECT_EQ(entryContent(entry.get()), QByteArray("zebrafinch alpha entry\n"));
    // Changed when the time differs, whatever size and check value say.
    EXPECT_EQ(entry->compareState(entry->size(), entry->mtime(), entry->crc()), 0);
    EXPECT_EQ(entry->compareState(entry->size(), entry->mtime() + 1000, entry->crc()), 2);
    EXPECT_EQ(entry->compareState(entry->size() + 1, entry->mtime(), entry->crc()), 2);
}

TEST(ArchiveNodes, EveryOpenStreamExtractsAnIndependentCopy)
{
    Opened zip(fixtureBytes("notes.zip"), "notes.zip");
    auto entry = child(zip.node.get(), "beta.txt");
    ASSERT_TRUE(entry);
    SBStream_ *a = nullptr, *b = nullptr;
    // A null name selects the content just as "binary" does further down.
    ASSERT_EQ(entry->selectItem(VFS_ITEM_STREAM, nullptr), VFS_OK);
    ASSERT_EQ(entry->openStream(&a, nullptr), VFS_OK);
    SBStreamHolder first(a);
    // Opened once: a second open needs the stream selected again.
    EXPECT_EQ(entry->openStream(&b, nullptr), VFS_UNSUPPORTED);
    ASSERT_EQ(entry->selectItem(VFS_ITEM_STREAM, "binary"), VFS_OK);
    ASSERT_EQ(entry->openStream(&b, nullptr), VFS_OK);
    SBStreamHolder second(b);
    ASSERT_NE(a, b);
    char head[7] = {};
    ASSERT_EQ(first->read(head, 7), 7);
    EXPECT_EQ(QByteArray(head, 7), QByteArray("quetzal"));
    // Seven bytes were read from the first stream; the second must still stand at its start.
    EXPECT_EQ(second->pos(), 0);
    first.clear();
    entry.reset(); // the copy outlives its entry node
    QByteArray all(64, '\0');
    // The buffer is larger than the content, so read returns the 19 bytes there are, although the
    // first stream and the entry are gone.
    EXPECT_EQ(second->read(all.data(), all.size()), 19);
    EXPECT_TRUE(all.startsWith("quetzal beta entry\n"));
}

TEST(ArchiveNodes, EntryWithoutTimeTakesTheTimeOfWhatHoldsIt)
{
    const qint64 fileTime = 1600000000000LL;
    Opened noTime(fixtureBytes("notime.7z"), "notime.7z", nullptr, fileTime);
    auto entry = child(noTime.node.get(), "lemur.txt");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->mtime(), fileTime);
    // The same file time is passed here but must not be used, since gamma.txt has a time of its
    // own. As the two times differ, the checks show where each came from.
    Opened timed(fixtureBytes("pack.7z"), "pack.7z", nullptr, fileTime);
    auto gamma = child(timed.node.get(), "gamma.txt");
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->mtime(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC).toMSecsSinceEpoch());
}

TEST(ArchiveNodes, DamagedEntryIsAReadErrorNotEmptyContent)
{
    // The archive opens and lists its entry, so the damage shows only when the content is
    // extracted. A result of VFS_OK with no bytes would look like an entry that is really empty.
    Opened zip(fixtureBytes("corrupt.zip"), "corrupt.zip");
    ASSERT_NE(zip.archive(), nullptr);
    auto entry = child(zip.node.get(), "crc.txt");
    ASSERT_TRUE(entry);
    int result = -1;
    EXPECT_TRUE(entryContent(entry.get(), &result).isEmpty());
    EXPECT_EQ(result, VFS_READ_ERROR);
}

TEST(ArchiveNodes, FirstVolumeInsideAnArchiveIsNotJoined)
{
    Opened outer(fixtureBytes("outer.zip"), "outer.zip");
    auto entry = child(outer.node.get(), "parts.7z.001");
    ASSERT_TRUE(entry);
    // The entry as parent is what marks these bytes as lying inside an archive; the Opened for the
    // file on disk below has no parent.
    Opened inner(entryContent(entry.get()), "parts.7z.001", entry.get());
    EXPECT_NE(inner.result, VFS_OK);
    EXPECT_EQ(inner.node, nullptr);
    // The same bytes on disk are a split archive.
    Opened onDisk(fixtureBytes("volumes.7z.001"), "volumes.7z.001");
    ASSERT_NE(onDisk.node, nullptr);
    EXPECT_STREQ(onDisk.node->mimeType(), "application/x-split");
}

// ---- the open callback's volume lookup

TEST(ArchiveVolumes, VolumesAreLookedUpByPlainNameInTheFolder)
{
    FakeFolder folder;
    folder.files.insert("volumes.7z.002", fixtureBytes("volumes.7z.002"));
    // The folder really has a child of this name, so the refusal of ".." below has to come from
    // the callback's check and not from a failed lookup.
    folder.files.insert("..", "x");
    {
        auto *first =
            new SBStreamInStreamAdapter_(SBStreamHolder(new SBMemoryStream_(fixtureBytes("volumes.7z.001"))),
                                         QStringLiteral("volumes.7z.001"));
        // The test holds one reference to the stream and one to the callback. The two Release
        // calls at the end give them back.
        first->AddRef();
        auto *callback = new COpenVolumeCallback_(plugin().backend(), first, &folder);
        callback->AddRef();
        EXPECT_EQ(folder.saves, 1);

        // Only the bare name of an existing file gives a stream. Names with a separator of either
        // kind, "..", the empty name and a missing volume all give kFalse, which tells the library
        // that there is no such volume.
        const struct
        {
            const wchar_t *name;
            HRESULT result;
        } cases[] = {
            {L"volumes.7z.002", sz::kOk},
            {L"volumes.7z.003", sz::kFalse}, // missing
            {L"..", sz::kFalse},
            {L"../volumes.7z.002", sz::kFalse},
            {L"/etc/passwd", sz::kFalse},
            {L"sub\\volumes.7z.002", sz::kFalse},
            {L"", sz::kFalse},
        };
        for (const auto &c : cases) {
            IInStream *stream = nullptr;
            EXPECT_EQ(callback->GetStream(c.name, &stream), c.result) << QString::fromWCharArray(c.name);
            // A stream comes with kOk and in no other case; it carries a reference that is
            // released here.
            EXPECT_EQ(stream != nullptr, c.result == sz::kOk);
            if (stream)
                stream->Release();
        }
        // The name and size the library asks for; the string is freed by the library's own call.
        sz::PropVariant value{};
        ASSERT_EQ(callback->GetProperty(archivelib::kVolumeName, &value), sz::kOk);
        EXPECT_EQ(archivelib::takeText(*plugin().backend(), value), QStringLiteral("volumes.7z.001"));
        ASSERT_EQ(callback->GetProperty(archivelib::kVolumeSize, &value), sz::kOk);
        EXPECT_EQ(value.vt, sz::VT_UI8);
        // The size is that of volumes.7z.002, the last volume GetStream opened. The six refused
        // names after it must leave this value as it was.
        EXPECT_EQ(value.uhVal, quint64(fixtureBytes("volumes.7z.002").size()));
        callback->Release();
        first->Release();
    }
    // Checked after the callback has been released: its one save must be matched by one restore,
    // or a walk over the folder would lose its place.
    EXPECT_EQ(folder.restores, 1);
}

TEST(ArchiveVolumes, SplitWithItsSecondVolumeMissingListsWhatTheLibraryCan)
{
    FakeFolder folder;
    // The folder is the parent of the file, and that is where further volumes are looked for. Both
    // rounds use the same file, folder and provider, so only the folder's content differs.
    FileLike file("volumes.7z.001", &folder);
    C7ZipProvider provider(&plugin());
    SBStreamHolder holder(new SBMemoryStream_(fixtureBytes("volumes.7z.001")));
    VFSNode *out = nullptr;
    const int r = provider.recognise(holder, &file, &file, "volumes.7z.001", &out);
    std::unique_ptr<VFSNode> node(out);
    // The library is told the volume is missing and lists what it has: the joined
    // archive, which cannot be read whole.
    ASSERT_EQ(r, VFS_OK);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(itemNames(node.get()), QStringList{"volumes.7z"});
    {
        // The braces end the life of the entry before node, from which it came, is replaced in the
        // second round.
        auto entry = child(node.get(), "volumes.7z");
        ASSERT_TRUE(entry);
        int result = -1;
        const QByteArray partial = entryContent(entry.get(), &result);
        // Only the first volume's bytes: the 7z archive in them cannot be opened.
        ASSERT_EQ(result, VFS_OK);
        EXPECT_EQ(partial, fixtureBytes("volumes.7z.001"));
        // A 7z archive keeps its list of entries at the end, so the first volume has the signature
        // but not the list.
        Opened inner(partial, "volumes.7z", entry.get());
        EXPECT_EQ(inner.result, VFS_READ_ERROR);
        EXPECT_EQ(inner.node, nullptr);
    }

    // With the second volume there, the split gives the whole 7z archive.
    folder.files.insert("volumes.7z.002", fixtureBytes("volumes.7z.002"));
    SBStreamHolder again(new SBMemoryStream_(fixtureBytes("volumes.7z.001")));
    // The old value still points to the first archive, which node owns until the reset below.
    out = nullptr;
    ASSERT_EQ(provider.recognise(again, &file, &file, "volumes.7z.001", &out), VFS_OK);
    node.reset(out);
    EXPECT_EQ(itemNames(node.get()), QStringList{"volumes.7z"});
    auto joined = child(node.get(), "volumes.7z");
    ASSERT_TRUE(joined);
    // The second round goes down two levels: the split gives the joined volumes.7z, and that
    // archive gives kiwi.txt.
    Opened sevenZip(entryContent(joined.get()), "volumes.7z", joined.get());
    ASSERT_NE(sevenZip.archive(), nullptr);
    auto kiwi = child(sevenZip.node.get(), "kiwi.txt");
    ASSERT_TRUE(kiwi);
    EXPECT_TRUE(entryContent(kiwi.get()).startsWith("kiwibird volume entry\n"));
}

} // namespace
