/*
 * Checks FsDirIterator against a real folder tree and against a fake server that hands out share
 * names. A test builds its fixture, usually runs the iterator to its end through drain, and
 * compares sorted names, since a directory gives no fixed order. The folder tests cover masks,
 * single-name lookup, limits, cancelling and bases that cannot be read. The share tests install a
 * process-wide share source, which has to be taken out again before it is destroyed. The working
 * folder is process-wide too, and one test changes it and puts it back.
 */
#include "vfs/fsdiriterator.h"

#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// a.txt, B.TXT, c.doc, .hidden.txt, sub/, .secret/, and the things a Linux folder may
// hold that a walk must not take as folders or files: a link to the folder itself, a
// link to a file, a dangling link and a FIFO.
struct Tree
{
    // QTemporaryDir deletes the folder and its contents on destruction, so path is usable just as
    // long as the Tree lives.
    QTemporaryDir dir;
    QString path;
    Tree()
    {
        path = dir.path();
        for (const char *f : {"a.txt", "B.TXT", "c.doc", ".hidden.txt", "sub/inner.txt"})
            testutil::writeFile(path + "/" + f, "x");
        QDir(path).mkdir(".secret");
        // The link points back at its own folder: a walk that followed it would meet the same
        // entries again under loop/loop and so on.
        QFile::link(path, path + "/loop");
        QFile::link(path + "/a.txt", path + "/link.txt");
        QFile::link(path + "/nowhere", path + "/dangling");
        ::mkfifo(QFile::encodeName(path + "/fifo").constData(), 0600);
    }
};

// isValid() must tell, before next(), whether another entry is waiting; the loop checks that the
// two agree and that next() still fails after the last entry. Names come back sorted, while paths
// keep the order of delivery, so several paths can be compared as a list only where that order is
// known.
QStringList drain(FsDirIterator &it, QStringList *paths = nullptr)
{
    QStringList names;
    while (it.isValid()) {
        EXPECT_TRUE(it.next());
        names << it.currentName();
        if (paths)
            *paths << it.currentPath();
    }
    EXPECT_FALSE(it.next());
    names.sort();
    return names;
}

// Cancel callback: the opaque pointer is the test's int counter, and returning true asks for a
// stop at the first poll. The counter then shows how often the iterator polled.
bool cancelAtOnce(void *calls)
{
    ++*static_cast<int *>(calls);
    return true;
}

} // namespace

TEST(FsDirIterator, FiltersTable)
{
    Tree t;
    const QSet<int> hidden{FsDirIterator::SkipHiddenFolders};
    // The expected lists are in the order QStringList::sort gives, by character code: the dot,
    // then capitals, then small letters. loop, dangling and fifo are in none of them, while
    // link.txt counts as a file and is subject to the masks.
    struct Case
    {
        const char *what;
        QStringList include, exclude;
        bool foldersOnly;
        QSet<int> skip;
        QStringList expected;
    } cases[] = {
        {"no masks: every file; hidden entries too",
         {},
         {},
         false,
         {},
         {".hidden.txt", ".secret", "B.TXT", "a.txt", "c.doc", "link.txt", "sub"}},
        {"upper-case mask matches lower-case names; folders are not masked",
         {"*.TXT"},
         {},
         false,
         {},
         {".hidden.txt", ".secret", "B.TXT", "a.txt", "link.txt", "sub"}},
        {"\"*\" with an exclude; hidden folders passed over, hidden files kept",
         {"*"},
         {"*.DOC"},
         false,
         hidden,
         {".hidden.txt", "B.TXT", "a.txt", "link.txt", "sub"}},
        {"\"*.*\" is every file",
         {"*.*"},
         {},
         false,
         hidden,
         {".hidden.txt", "B.TXT", "a.txt", "c.doc", "link.txt", "sub"}},
        {"several masks", {"b.*", "?.doc"}, {}, false, hidden, {"B.TXT", "c.doc", "sub"}},
        {"folders only", {}, {}, true, hidden, {"sub"}},
    };
    for (const Case &c : cases) {
        FsDirIterator it(t.path, c.foldersOnly, c.include, c.exclude, c.skip);
        EXPECT_EQ(drain(it), c.expected) << c.what;
    }
}

// Looking one name up gives exactly what the whole listing gives for it, under every
// filter: the kinds passed over, hidden folders, masks, folders only.
TEST(FsDirIterator, OneEntryLookupAgreesWithTheListing)
{
    Tree t;
    const QByteArray base = QFile::encodeName(t.path);
    // The last five must find nothing: one does not exist, two are the folder itself and its
    // parent, one leads into a subfolder although that file exists, and one is empty.
    const QStringList names{"a.txt", "B.TXT", "c.doc", ".hidden.txt", "sub", ".secret", "loop", "link.txt",
                            "dangling", "fifo", "missing", ".", "..", "sub/inner.txt", ""};
    struct Filter
    {
        QStringList include, exclude;
        bool foldersOnly;
        QSet<int> skip;
    } filters[] = {
        {{}, {}, false, {}},
        {{"*.TXT"}, {}, false, {FsDirIterator::SkipHiddenFolders}},
        {{"*"}, {"*.DOC"}, false, {FsDirIterator::SkipHiddenFolders}},
        {{}, {}, true, {}},
    };
    for (const Filter &f : filters) {
        FsDirIterator all(FsDirIterator::Native, base, f.foldersOnly, f.include, f.exclude, f.skip);
        QStringList allPaths;
        const QStringList listed = drain(all, &allPaths);
        for (const QString &name : names) {
            FsDirIterator one(FsDirIterator::Only, base, QFile::encodeName(name), f.foldersOnly, f.include,
                              f.exclude, f.skip);
            QStringList paths;
            const QStringList found = drain(one, &paths);
            // The listing serves as the expected result, so the lookup is held to it without a
            // second table. With the *.TXT filter a.txt is listed and must be found once, while
            // c.doc is not listed and must give an empty list.
            const bool expected = !name.isEmpty() && listed.contains(name);
            EXPECT_EQ(found, expected ? QStringList{name} : QStringList()) << name.toStdString();
            if (expected) {
                // The path must agree too, not just the name; value(0) gives an empty string
                // instead of failing when the lookup found nothing.
                EXPECT_TRUE(allPaths.contains(paths.value(0))) << name.toStdString();
            }
        }
    }
    int calls = 0;
    FsDirIterator cancelled(FsDirIterator::Only, base, "a.txt", false, {}, {}, {}, &calls, &cancelAtOnce);
    // Cancelling applies to a single lookup as well: a.txt exists, yet one poll answered with true
    // leaves nothing to deliver.
    EXPECT_FALSE(cancelled.isValid());
    EXPECT_EQ(calls, 1);
    FsDirIterator noFolder(FsDirIterator::Only, base + "/nowhere", "a.txt", false, {}, {}, {});
    EXPECT_FALSE(noFolder.isValid());
}

TEST(FsDirIterator, PathsAndAttributes)
{
    Tree t;
    FsDirIterator it(t.path, false, {"*.txt"}, {}, {FsDirIterator::SkipHiddenFolders});
    EXPECT_TRUE(it.currentName().isEmpty()) << "no current entry before next()";
    EXPECT_TRUE(it.currentPath().isEmpty());
    // The base path gains a closing slash, so a full path is this text plus the name.
    EXPECT_EQ(it.basePath(), t.path + "/");
    bool sawFolder = false, sawFile = false;
    while (it.next()) {
        EXPECT_EQ(it.currentPath(), t.path + "/" + it.currentName());
        if (it.currentName() == "sub") {
            EXPECT_TRUE(it.isCurrentFolder());
            sawFolder = true;
        }
        if (it.currentName() == "link.txt") {
            EXPECT_FALSE(it.isCurrentFolder());
            // A link to a file is delivered as a file, and the attribute is what tells that it is
            // a link.
            EXPECT_TRUE(it.currentAttributes() & plat::AttrReparse);
            sawFile = true;
        }
    }
    EXPECT_TRUE(sawFolder && sawFile);
}

TEST(FsDirIterator, LimitsCancelAndUnreadableFolders)
{
    Tree t;
    {
        FsDirIterator it(t.path, false, {}, {}, {}, nullptr, nullptr, 0);
        EXPECT_FALSE(it.isValid()) << "accept limit 0 delivers nothing";
    }
    {
        FsDirIterator it(t.path, false, {}, {}, {}, nullptr, nullptr, 1);
        EXPECT_EQ(drain(it).size(), 1) << "accept limit 1 delivers one entry";
    }
    {
        // "." and ".." are among the reads, so three reads deliver at most one entry.
        FsDirIterator it(t.path, false, {}, {}, {}, nullptr, nullptr, -1, 3);
        EXPECT_LE(drain(it).size(), 1);
        // The last argument bounds the reads, separately from the accept limit before it; with no
        // reads allowed, not even a first entry is fetched.
        FsDirIterator none(t.path, false, {}, {}, {}, nullptr, nullptr, -1, 0);
        EXPECT_FALSE(none.isValid());
    }
    {
        int calls = 0;
        FsDirIterator it(t.path, false, {}, {}, {}, &calls, &cancelAtOnce);
        EXPECT_FALSE(it.isValid());
        EXPECT_EQ(calls, 1) << "polled after the read, which is then not delivered";
    }
    // Three bases that cannot be listed as folders: an absent one, a regular file, and a FIFO
    // reached through the link. The FIFO has no writer, so a plain blocking open of it for reading
    // would hang the test.
    for (const QString &missing : {t.path + "/absent", t.path + "/a.txt", t.path + "/loop/fifo"}) {
        FsDirIterator it(missing, false, {}, {}, {});
        EXPECT_FALSE(it.isValid()) << missing.toStdString();
        EXPECT_FALSE(it.next());
    }
}

TEST(FsDirIterator, EmptyBaseListsTheWorkingFolder)
{
    Tree t;
    const QString old = QDir::currentPath();
    // The working folder belongs to the whole process. The checks after this one are EXPECT, not
    // ASSERT, so a mismatch still reaches the last line, which restores the old folder for later
    // tests.
    ASSERT_TRUE(QDir::setCurrent(t.path + "/sub"));
    FsDirIterator it(QString(), false, {}, {}, {});
    QStringList paths;
    EXPECT_EQ(drain(it, &paths), QStringList{"inner.txt"});
    // An empty base puts no slash or dot in front, so the path equals the bare name.
    EXPECT_EQ(paths, QStringList{"inner.txt"});
    QDir::setCurrent(old);
}

namespace {

class FakeShares : public plat::ShareSource
{
public:
    // Gives the same list whatever the server, and records the server text as it was passed. The
    // result is separate from the list, so a test can report failure while names are still filled
    // in.
    bool diskShares(const QString &server, QStringList *shares) override
    {
        asked << server;
        *shares = list;
        return ok;
    }
    QStringList list;
    QStringList asked;
    bool ok = true;
};

// Installs the fake for one scope. The destructor body runs before shares is destroyed, so the
// platform drops its pointer while the object still exists.
struct ShareScope
{
    FakeShares shares;
    ShareScope() { plat::setShareSource(&shares); }
    ~ShareScope() { plat::setShareSource(nullptr); }
};

} // namespace

TEST(FsDirIterator, ServerRootListsItsSharesAsFolders)
{
    ShareScope s;
    // One character over the limit: the name must be dropped, not cut short.
    const QString longName(FsDirIterator::MaxShareName + 1, QChar('n'));
    s.shares.list = QStringList{"docs", longName, "a/b", "..", "", "pub"};
    // Three spellings of one server root, with and without a closing separator and with
    // backslashes; the paths must begin with //srv/ for all three.
    for (const QString &base : {QString("//srv"), QString("//srv/"), QString("\\\\srv\\")}) {
        FsDirIterator it(base, false, {"*.none"}, {"*"}, {FsDirIterator::SkipHiddenFolders});
        QStringList paths;
        // Names that do not fit or do not name one folder are dropped; masks do not apply.
        EXPECT_EQ(drain(it, &paths), QStringList({"docs", "pub"})) << base.toStdString();
        EXPECT_EQ(paths, QStringList({"//srv/docs", "//srv/pub"}));
    }
    EXPECT_EQ(s.shares.asked.first(), "//srv");
    {
        // The accept limit counts shares as well, taken in the order of the source, where docs
        // comes first.
        FsDirIterator it("//srv", false, {}, {}, {}, nullptr, nullptr, 1);
        EXPECT_EQ(drain(it), QStringList{"docs"});
    }
    {
        FsDirIterator it("//srv", true, {}, {}, {});
        ASSERT_TRUE(it.next());
        EXPECT_TRUE(it.isCurrentFolder());
    }
    // Cleared so that the check below sees just the queries made for //srv/docs/, of which there
    // must be none.
    s.shares.asked.clear();
    {
        FsDirIterator share("//srv/docs/", false, {}, {}, {});
        EXPECT_FALSE(share.isValid()) << "a share that cannot be read lists nothing";
        EXPECT_TRUE(s.shares.asked.isEmpty()) << "only a server root asks for shares";
    }
    // The list still holds docs and pub, so the empty result has to come from the failed return
    // value.
    s.shares.ok = false;
    FsDirIterator failing("//srv", false, {}, {}, {});
    EXPECT_FALSE(failing.isValid());
    // Without a source of its own the platform lists no shares.
    plat::setShareSource(nullptr);
    FsDirIterator system("//srv", false, {}, {}, {});
    EXPECT_FALSE(system.isValid());
}

TEST(FsDirIterator, KernelInterfacesAreNotEntered)
{
    // Whatever this machine mounts at /proc and /sys, they are kernel interfaces when
    // the mount table says so; other folders of "/" are listed as usual.
    const QByteArray table = testutil::readFile("/proc/self/mountinfo");
    // In mountinfo a lone hyphen stands before the file system type, which is what the searches
    // for " - proc " and " - sysfs " rely on. Where the table does not show such a mount, the
    // check is skipped.
    FsDirIterator it("/", true, {}, {}, {});
    const QStringList names = drain(it);
    if (table.contains(" /proc ") && table.contains(" - proc ")) {
        EXPECT_FALSE(names.contains("proc"));
    }
    if (table.contains(" /sys ") && table.contains(" - sysfs ")) {
        EXPECT_FALSE(names.contains("sys"));
    }
    // Either name is enough, which keeps the test independent of the machine's layout. Without
    // this line an empty listing would pass.
    EXPECT_TRUE(names.contains("usr") || names.contains("etc"));
}
