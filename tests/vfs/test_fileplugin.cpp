/*
 * Exercises the file provider, its folder and root nodes and the agent that announces drives, on
 * real temporary folders and a faked list of volumes. Files resolves a location into a chain of
 * nodes and hands out the last one; walk() steps through it and its children and turns them into
 * text lines to compare. A node from Files lives until the next resolve or release, so it must not
 * be used after that. Volumes swaps the process-wide volume source and fills the shared RdStorage,
 * undoing both at its end. Heard gathers the agents' signals under a lock, since they can come
 * from other threads.
 */
#include "vfs/fileplugin.h"

#include "core/rdstorage.h"
#include "platform/volumes.h"
#include "tests/common/testutil.h"
#include "vfs/textplugin.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages for the lists of events and lines.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Folder names come back with a zero-width space (U+200B) after them, which would be invisible in
// a failure message. It is shown as a bar here, so a folder "top" reads "top|" in the expected
// lines.
QString text(const QByteArray &utf8)
{
    QString s = QString::fromUtf8(utf8);
    s.replace(QChar(0x200B), '|');
    return s;
}

// The file plug-in in a registry of its own, with a provider set whose index filter
// the test chooses.
struct Files
{
    // Must stay declared before set, whose initializer calls into it: members are initialized in
    // the order of their declaration.
    VFSPluginRegistry registry{QVector<VFSPluginFactory>{&createFilePlugin, &createTextPlugin}};
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    HSNode *root = nullptr, *leaf = nullptr;

    // By default the include mask "*" and the empty exclude list let names of any kind through; a
    // test passes its own lists to narrow what the nodes show.
    explicit Files(const QStringList &include = {"*"}, const QStringList &exclude = {})
    {
        FileFilterMask mask(FileFilterMask::Custom);
        mask.setIncludeMasks(include);
        mask.setExcludeMasks(exclude);
        set->setIndexFilter(mask);
    }
    ~Files() { release(); }
    // Frees the chain through its leaf and clears both pointers, so that a second call, or the
    // destructor after it, does not free the same nodes again. The first resolve() comes here with
    // a null leaf.
    void release()
    {
        VFSProviders::releaseChain(leaf);
        root = leaf = nullptr;
    }
    // Drops the previous chain before building the new one, so any node pointer from an earlier
    // call dangles from here on. The return value is the provider set's own code; the failure
    // position it also reports is not passed on.
    int resolve(const vfs::VFSLoc &loc)
    {
        release();
        int failed = 0;
        return set->resolve(loc, &root, &leaf, &failed);
    }
    // Gives the leaf's node, or null when the path does not resolve. The node still belongs to the
    // chain held here, so the caller must not delete it.
    VFSNode *resolvePath(const QString &path)
    {
        vfs::VFSLoc loc;
        loc.setPath("file", path);
        return resolve(loc) == VFS_OK ? leaf->node : nullptr;
    }
    VFSProvider *provider() { return set->providerForScheme("file"); }
};

// Walks a node as the indexing walk does and records one line per step:
// "path mime" for a child, "path stream rc size" and "path text name=text".
void walk(VFSNode *node, const QString &path, QStringList &out, int &budget)
{
    // The budget is shared by reference through the whole recursion. A failed ASSERT only leaves
    // the current call, but as the budget is then used up, the callers' next step fails too and
    // the walk ends even on an endless tree.
    const char *name = nullptr;
    bool textSeen = false;
    for (int kind; (kind = node->nextItem(&name)) != VFS_ITEM_NONE;) {
        ASSERT_GT(--budget, 0) << "the walk does not end";
        EXPECT_FALSE(textSeen) << path.toStdString() << ": nothing after the text item";
        // For the starting node path is empty, so its children appear as plain names and its own
        // text line starts with a blank, as in " text Folder=top|". A stream item has no name; its
        // line uses path instead.
        const QString here = path.isEmpty() ? QString::fromUtf8(name) : path + "/" + QString::fromUtf8(name);
        if (kind == VFS_ITEM_CHILD) {
            VFSNode *child = nullptr;
            ASSERT_EQ(node->openChild(&child), VFS_OK) << here.toStdString();
            // openChild() hands the child over to the caller, so it is freed here once its own
            // walk is done.
            std::unique_ptr<VFSNode> owned(child);
            out << here + " " + child->mimeType();
            walk(child, here, out, budget);
        } else if (kind == VFS_ITEM_STREAM) {
            SBStream_ *s = nullptr;
            qint64 size = -1;
            // The stream has to be opened even though its content is not read: an item left
            // unopened ends a file's iteration, and the text item after it would not be seen. A
            // failed open is recorded with its code and size -1 instead of stopping the walk.
            const int rc = node->openStream(&s, &size);
            delete s;
            out << QString("%1 stream %2 %3").arg(path).arg(rc).arg(rc == VFS_OK ? size : -1);
        } else {
            QByteArray got;
            TextAccumSink sink(&got);
            const QString itemName = QString::fromUtf8(name);
            EXPECT_EQ(node->readText(&sink), VFS_OK);
            out << QString("%1 text %2=%3").arg(path, itemName, text(got));
            textSeen = true;
        }
    }
    // Asking once more after the end must give the same answer, so a caller that steps too far
    // does not start over.
    EXPECT_EQ(node->nextItem(&name), VFS_ITEM_NONE) << "the end stays the end";
}

// The order in which a folder lists its entries depends on the file system, so the lines are
// sorted and tests compare them with a sorted list.
QStringList walkAll(VFSNode *node)
{
    QStringList out;
    int budget = 1000;
    walk(node, QString(), out, budget);
    out.sort();
    return out;
}

// A tree with what a Linux folder may hold: hidden entries, a link looping back to the
// folder, a link to a sub-folder, a link to a file, a dangling link and a FIFO.
struct Tree
{
    // Removes the whole tree when the struct goes, so the tree must outlive the nodes that read
    // from it.
    QTemporaryDir dir;
    QString path;
    Tree()
    {
        path = dir.path() + "/top";
        for (const char *f : {"a.txt", "B.TXT", "c.doc", ".hidden.txt", "notes.md", "sub/inner.txt",
                              "sub/deep/z.txt", ".secret/x.txt"})
            testutil::writeFile(path + "/" + f, "alpha");
        // QDir::mkdir() does not create missing parents, so this has to come after the files,
        // whose writing made the top folder.
        QDir(path).mkdir("empty");
        // A walk that followed this link would enter the same folder again without end; the budget
        // in walk() would then stop it.
        QFile::link(path, path + "/loop");
        QFile::link(path + "/sub", path + "/dirlink");
        QFile::link(path + "/a.txt", path + "/link.txt");
        QFile::link(path + "/nowhere", path + "/dangling");
        ::mkfifo(QFile::encodeName(path + "/fifo").constData(), 0600);
    }
};

} // namespace

// Masks ignore case: "*.TXT" lets a.txt in, and the exclude mask "b*" removes B.TXT although the
// include mask matches it. notes.md matches no include mask. Folders are walked whatever the masks
// say, so "sub" and "empty" appear. Hidden files are listed but the hidden folder .secret is not
// entered, and a link to a file counts as a file while links to folders, the dangling link and the
// FIFO are left out.
TEST(FilePlugin, WalkFollowsMasksHiddenRulesAndNeverLinkedFolders)
{
    Tree t;
    Files files({"*.TXT", "*.doc"}, {"b*"});
    VFSNode *top = files.resolvePath(t.path);
    ASSERT_TRUE(top);
    EXPECT_STREQ(top->mimeType(), "inode/directory");
    // Each file holds the five bytes "alpha", hence "stream 0 5": the code VFS_OK printed as 0,
    // then the size. Folders give a text line but no stream line.
    const QStringList expected = {
        " text Folder=top|",
        ".hidden.txt text/plain",
        ".hidden.txt stream 0 5",
        ".hidden.txt text File=.hidden.txt",
        "a.txt text/plain",
        "a.txt stream 0 5",
        "a.txt text File=a.txt",
        "c.doc application/msword",
        "c.doc stream 0 5",
        "c.doc text File=c.doc",
        "empty inode/directory",
        "empty text Folder=empty|",
        "link.txt text/plain",
        "link.txt stream 0 5",
        "link.txt text File=link.txt",
        "sub inode/directory",
        "sub text Folder=sub|",
        "sub/deep inode/directory",
        "sub/deep text Folder=deep|",
        "sub/deep/z.txt text/plain",
        "sub/deep/z.txt stream 0 5",
        "sub/deep/z.txt text File=z.txt",
        "sub/inner.txt text/plain",
        "sub/inner.txt stream 0 5",
        "sub/inner.txt text File=inner.txt",
    };
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(walkAll(top), sortedExpected);

    // Sub-folder references: hidden and linked folders left out, the limit obeyed.
    QVector<vfs::VFSTypedRef *> refs;
    // The first node has been walked to its end, so the listing starts on a fresh one. This call
    // also frees the node behind top.
    VFSNode *again = files.resolvePath(t.path);
    ASSERT_TRUE(again);
    // A negative limit asks for all sub-folders; a positive one, as in the call further down, caps
    // the count.
    EXPECT_EQ(again->listChildren(refs, -1), VFS_OK);
    QStringList names;
    for (vfs::VFSTypedRef *r : refs) {
        names << QString::fromUtf8(r->element.id);
        EXPECT_EQ(r->type, "inode/directory");
        // A folder reference carries its name in the id alone. Scheme and name stay empty, which
        // the locations built from these references rely on when they are compared as text.
        EXPECT_TRUE(r->element.scheme.isEmpty() && r->element.name.isEmpty());
    }
    qDeleteAll(refs);
    names.sort();
    EXPECT_EQ(names, QStringList({"empty", "sub"}));
    // The vector still holds the two pointers just deleted. A size of 1 afterwards means that
    // listChildren() replaces the content rather than adding to it, and that a folder node can be
    // listed more than once.
    EXPECT_EQ(again->listChildren(refs, 1), VFS_OK);
    EXPECT_EQ(refs.size(), 1);
    qDeleteAll(refs);
}

// Resolving a path has to apply the same rules as walking does: what the walk leaves out cannot be
// reached by naming it either, even where the operating system itself would open the path.
TEST(FilePlugin, SelectionFindsEntriesByTheirExactName)
{
    Tree t;
    Files files;
    struct Case
    {
        const char *path;
        int rc;
    } cases[] = {
        {"/a.txt", VFS_OK},
        {"/sub/deep/z.txt", VFS_OK},
        {"/.hidden.txt", VFS_OK},
        {"/A.TXT", VFS_NOT_APPLICABLE},         // Linux names are case-sensitive
        {"/.secret/x.txt", VFS_NOT_APPLICABLE}, // hidden folders are not entered
        {"/loop/a.txt", VFS_NOT_APPLICABLE},    // nor folder links
        {"/fifo", VFS_NOT_APPLICABLE},
        {"/missing", VFS_NOT_APPLICABLE},
    };
    for (const Case &c : cases) {
        vfs::VFSLoc loc;
        loc.setPath("file", t.path + c.path);
        EXPECT_EQ(files.resolve(loc), c.rc) << c.path;
    }
    // An index filter that refuses the name refuses the selection too.
    Files docsOnly({"*.doc"});
    EXPECT_FALSE(docsOnly.resolvePath(t.path + "/a.txt"));
    EXPECT_TRUE(docsOnly.resolvePath(t.path + "/c.doc"));
}

// A file whose content is out of reach must remain findable by name. The failed open therefore
// counts as done with the stream item, and iteration goes on to the text instead of ending.
TEST(FilePlugin, FileThatCannotBeOpenedStillGivesItsName)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/f";
    testutil::writeFile(folder + "/gone.txt", "x");
    testutil::writeFile(folder + "/locked.txt", "x");
    ::chmod(QFile::encodeName(folder + "/locked.txt").constData(), 0);
    Files files;

    struct Case
    {
        const char *name;
        bool needsUser; // root reads whatever the mode says
    } cases[] = {{"gone.txt", false}, {"locked.txt", true}};
    for (const Case &c : cases) {
        // Mode 0 does not keep root from reading, so for root the open would succeed and the
        // expectation below would not hold.
        if (c.needsUser && ::geteuid() == 0)
            continue;
        // Has to happen while the file still exists; after the removal below the path would no
        // longer resolve, and openStream() would not be reached.
        VFSNode *node = files.resolvePath(folder + "/" + c.name);
        ASSERT_TRUE(node) << c.name;
        if (QLatin1String(c.name) == QLatin1String("gone.txt"))
            QFile::remove(folder + "/gone.txt"); // vanishes between listing and opening
        const char *item = nullptr;
        ASSERT_EQ(node->nextItem(&item), VFS_ITEM_STREAM);
        // A value that is neither null nor a real stream: the check for null afterwards shows that
        // openStream() itself clears the pointer on failure, so callers may delete it without
        // looking at the code.
        SBStream_ *s = reinterpret_cast<SBStream_ *>(1);
        EXPECT_EQ(node->openStream(&s, nullptr), VFS_CANNOT_OPEN) << c.name;
        EXPECT_EQ(s, nullptr);
        ASSERT_EQ(node->nextItem(&item), VFS_ITEM_TEXT);
        EXPECT_STREQ(item, "File");
        QByteArray got;
        TextAccumSink sink(&got);
        EXPECT_EQ(node->readText(&sink), VFS_OK);
        EXPECT_EQ(got, QByteArray(c.name));
        EXPECT_EQ(node->nextItem(&item), VFS_ITEM_NONE);
    }
}

// Linux names may be any bytes. A file or folder whose name is no UTF-8 is listed,
// opened and found again by its location, also through the location's escaped text.
TEST(FilePlugin, NamesThatAreNoUtf8OpenByTheirBytes)
{
    QTemporaryDir dir;
    // Paths are put together as bytes and made with POSIX calls, because a QString built from
    // UTF-8 would not keep a byte such as 0xff, which is not valid UTF-8.
    const QByteArray top = QFile::encodeName(dir.path()) + "/top";
    ASSERT_EQ(::mkdir(top.constData(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/d\xff").constData(), 0700), 0);
    // Opens by descriptor to get the name to the system unchanged, then gives the descriptor to
    // the QFile, which closes it. A failed open or a short write yields false, so the test stops
    // before it looks for a file that is not there.
    const auto write = [](const QByteArray &path, const QByteArray &data) {
        QFile f;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
               f.write(data) == data.size();
    };
    ASSERT_TRUE(write(top + "/caf\xe9.txt", "zebraword"));
    ASSERT_TRUE(write(top + "/d\xff/in\xe8.txt", "inner text"));

    Files files;
    // The walk opens every stream.
    VFSNode *node = files.resolvePath(QFile::decodeName(top));
    ASSERT_TRUE(node);
    const QStringList lines = walkAll(node);
    int streams = 0;
    // Counting the stream lines matters as much as checking their codes: if a badly named entry
    // were skipped, no line would show a failure, and just the count of 2 would be wrong.
    for (const QString &line : lines) {
        if (line.contains(" stream ")) {
            ++streams;
            EXPECT_TRUE(line.contains(QStringLiteral(" stream %1 ").arg(VFS_OK))) << line.toStdString();
        }
    }
    EXPECT_EQ(streams, 2) << lines.join('\n').toStdString();

    struct Case
    {
        QList<QByteArray> names;
        QByteArray content;
        // Escaping works byte by byte, not on characters: the single byte 0xe9 becomes "%E9", and
        // "d" followed by 0xff becomes "d%FF". Turning the text back must give the same bytes, or
        // the file would not be found.
        const char *escapedEnd;
    } cases[] = {{{"caf\xe9.txt"}, "zebraword", "/top/caf%E9.txt"},
                 {{"d\xff", "in\xe8.txt"}, "inner text", "/top/d%FF/in%E8.txt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escapedEnd);
        // The folder is set as a path, and the names below it are added one element at a time with
        // their raw bytes as ids, so they never pass through a QString.
        vfs::VFSLoc loc;
        loc.setPath("file", QFile::decodeName(top));
        for (const QByteArray &name : c.names)
            loc.append(vfs::VFSLocElement(QByteArray(), name));
        const QString text = loc.toEscapedText();
        EXPECT_TRUE(text.endsWith(QLatin1String(c.escapedEnd))) << text.toStdString();
        vfs::VFSLoc back;
        back.setText(text);
        // The built location and the one read back from its escaped text go through the same
        // checks. Each resolve frees the nodes of the round before, while the stream is freed at
        // the end of its own round.
        for (const vfs::VFSLoc &l : {loc, back}) {
            ASSERT_EQ(files.resolve(l), VFS_OK);
            VFSNode *file = files.leaf->node;
            EXPECT_EQ(file->size(), c.content.size());
            EXPECT_GT(file->mtime(), 0);
            const char *item = nullptr;
            ASSERT_EQ(file->nextItem(&item), VFS_ITEM_STREAM);
            SBStream_ *s = nullptr;
            qint64 size = -1;
            ASSERT_EQ(file->openStream(&s, &size), VFS_OK);
            std::unique_ptr<SBStream_> owned(s);
            EXPECT_EQ(size, c.content.size());
            char buf[64];
            const qint64 n = s->read(buf, sizeof buf);
            // A read error gives a negative count, which is raised to 0 here, so the comparison
            // fails on empty content instead of using a negative length.
            EXPECT_EQ(QByteArray(buf, int(qMax<qint64>(n, 0))), c.content);
            // The name item shows the name readably.
            ASSERT_EQ(file->nextItem(&item), VFS_ITEM_TEXT);
            QByteArray got;
            TextAccumSink sink(&got);
            EXPECT_EQ(file->readText(&sink), VFS_OK);
            // Both sides are decoded before comparing. The byte that is not UTF-8 becomes the
            // replacement character on the way, so the name is compared as a reader sees it and
            // not by its bytes.
            EXPECT_EQ(QString::fromUtf8(got), QString::fromUtf8(c.names.last()));
        }
    }
}

// Takes a file node and then a folder node through their states: what is current, what may be
// read, and when a rescan would regard them as changed.
TEST(FilePlugin, FileItemsAndStates)
{
    QTemporaryDir dir;
    testutil::writeFile(dir.path() + "/d/a.txt", "hello");
    Files files;
    VFSNode *file = files.resolvePath(dir.path() + "/d/a.txt");
    ASSERT_TRUE(file);
    // A stream item that is not opened ends the iteration.
    const char *item = nullptr;
    EXPECT_EQ(file->nextItem(&item), VFS_ITEM_STREAM);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(file->nextItem(&item), VFS_ITEM_NONE);
    // Selection: the unnamed stream, then the text; reading out of turn is refused.
    EXPECT_EQ(file->selectItem(VFS_ITEM_STREAM, "other"), VFS_NOT_APPLICABLE);
    // With no text item current the call is refused before the sink matters, which is why null can
    // be passed.
    EXPECT_EQ(file->readText(nullptr), VFS_UNSUPPORTED);
    // Selecting works although the iteration has already ended above: it makes the stream current
    // again, and an empty name stands for the unnamed stream.
    EXPECT_EQ(file->selectItem(VFS_ITEM_STREAM, ""), VFS_OK);
    SBStream_ *s = nullptr;
    qint64 size = -1;
    ASSERT_EQ(file->openStream(&s, &size), VFS_OK);
    SBStreamHolder holder(s);
    char buf[16] = {};
    EXPECT_EQ(s->read(buf, sizeof buf), 5);
    EXPECT_EQ(size, 5);
    // The name asked for is not compared for a file's text item, unlike for its stream. Selecting
    // alone does not use the item up, so nextItem() still hands it out.
    EXPECT_EQ(file->selectItem(VFS_ITEM_TEXT, "anything"), VFS_OK);
    EXPECT_EQ(file->nextItem(&item), VFS_ITEM_TEXT);

    // Times are milliseconds cut to whole seconds: a file changed at 12.789 s has the time 12000.
    // The expected value is cut the same way, or the fraction would make it differ.
    const qint64 mtime = QFileInfo(dir.path() + "/d/a.txt").lastModified().toSecsSinceEpoch() * 1000;
    EXPECT_EQ(file->size(), 5);
    EXPECT_EQ(file->mtime(), mtime);
    // 0 means unchanged and 1 changed. Size and time are each varied alone below, by one byte and
    // by one second, so that each must be noticed without the other.
    EXPECT_EQ(file->compareState(5, mtime, 0), 0);
    EXPECT_EQ(file->compareState(5, mtime, 12345), 0) << "the check value is not compared";
    EXPECT_EQ(file->compareState(6, mtime, 0), 1);
    EXPECT_EQ(file->compareState(5, mtime + 1000, 0), 1);
    EXPECT_FALSE(file->isContainer());
    EXPECT_EQ(file->crc(), 0u);

    // Frees the file node checked above; file must not be used from here on.
    VFSNode *folder = files.resolvePath(dir.path() + "/d");
    ASSERT_TRUE(folder);
    // Even the folder's own time reports a change, so a folder is looked into again each time, and
    // changes in files deeper down are not missed.
    EXPECT_EQ(folder->compareState(0, folder->mtime(), 0), 1) << "a folder always reports a change";
    EXPECT_GT(folder->mtime(), 0);
    EXPECT_TRUE(folder->isContainer());
    EXPECT_EQ(folder->selectItem(VFS_ITEM_TEXT, "Folder"), VFS_OK);
    QByteArray got;
    TextAccumSink sink(&got);
    EXPECT_EQ(folder->readText(&sink), VFS_OK);
    EXPECT_EQ(text(got), "d|");
    // Reading uses the text up: a second read without selecting it again is refused.
    EXPECT_EQ(folder->readText(&sink), VFS_UNSUPPORTED);
}

// The files all have the same content, so the differing types can come from the names alone. A
// name without an extension, or with an unknown one, falls back to application/octet-stream.
TEST(FilePlugin, FilesHaveTheirOwnMimeTypes)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name, *mime;
    } cases[] = {
        {"notes.txt", "text/plain"},
        {"page.html", "text/html"},
        {"report.pdf", "application/pdf"},
        {"sheet.ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"no-extension", "application/octet-stream"},
        {"odd.zzqq", "application/octet-stream"},
    };
    Files files;
    for (const Case &c : cases) {
        testutil::writeFile(dir.path() + "/m/" + c.name, "x");
        VFSNode *node = files.resolvePath(dir.path() + "/m/" + c.name);
        ASSERT_TRUE(node) << c.name;
        EXPECT_STREQ(node->mimeType(), c.mime) << c.name;
        EXPECT_STRNE(node->mimeType(), "inode/directory");
    }
}

// Selecting a named entry looks it up alone; stepping on afterwards goes on from there
// through the folder as if it had been read up to that entry.
TEST(FilePlugin, SelectedEntryThenTheRestOfTheFolder)
{
    QTemporaryDir dir;
    for (const char *f : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        testutil::writeFile(dir.path() + "/s/" + f, "x");
    QDir(dir.path() + "/s").mkdir("d");
    Files files;
    // Collects the children still ahead of the node's position and passes over its text item. The
    // limit of 20 steps is well above the seven items of this folder and stops a node that never
    // ends.
    auto children = [](VFSNode *node) {
        QStringList names;
        const char *item = nullptr;
        for (int steps = 0; steps < 20; ++steps) {
            const int kind = node->nextItem(&item);
            if (kind == VFS_ITEM_NONE)
                break;
            if (kind == VFS_ITEM_CHILD)
                names << item;
        }
        return names;
    };
    // Each resolution makes fresh nodes and frees the ones before.
    VFSNode *whole = files.resolvePath(dir.path() + "/s");
    ASSERT_TRUE(whole);
    // The file system decides this order, so the test records it and expects the same order from
    // fresh nodes on the unchanged folder.
    const QStringList order = children(whole);
    ASSERT_EQ(order.size(), 6);
    for (int i = 0; i < order.size(); ++i) {
        VFSNode *folder = files.resolvePath(dir.path() + "/s");
        ASSERT_TRUE(folder);
        ASSERT_EQ(folder->selectItem(VFS_ITEM_CHILD, order[i].toUtf8().constData()), VFS_OK);
        VFSNode *child = nullptr;
        ASSERT_EQ(folder->openChild(&child), VFS_OK);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->isContainer(), order[i] == "d");
        delete child;
        // With six entries and i = 2, the third entry was selected and opened, so the entries from
        // index 3 on must follow, three in number. For i = 5 nothing is left and the list is
        // empty.
        EXPECT_EQ(children(folder), order.mid(i + 1)) << i;
    }
    // A name the folder lacks: nothing is left to step through.
    VFSNode *folder = files.resolvePath(dir.path() + "/s");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->selectItem(VFS_ITEM_CHILD, "none.txt"), VFS_NOT_APPLICABLE);
    EXPECT_TRUE(children(folder).isEmpty());
    // Two look-ups in listing order on one node.
    VFSNode *twice = files.resolvePath(dir.path() + "/s");
    // A look-up searches forward from the current position. Going from index 1 to 3 works, but
    // index 2 then lies behind and is refused, even though the entry exists. Callers must select
    // in listing order or take a fresh node.
    ASSERT_EQ(twice->selectItem(VFS_ITEM_CHILD, order[1].toUtf8().constData()), VFS_OK);
    EXPECT_EQ(twice->selectItem(VFS_ITEM_CHILD, order[3].toUtf8().constData()), VFS_OK);
    EXPECT_EQ(twice->selectItem(VFS_ITEM_CHILD, order[2].toUtf8().constData()), VFS_NOT_APPLICABLE);
}

// A look-up moves the position of the folder node, as the test above shows. Saving before and
// restoring after lets a caller look up a sibling in the middle of a walk without losing its
// place.
TEST(FilePlugin, SaveAndRestoreKeepTheFolderPosition)
{
    QTemporaryDir dir;
    for (const char *f : {"1.txt", "2.txt", "3.txt"})
        testutil::writeFile(dir.path() + "/s/" + f, "x");
    Files files;
    VFSNode *folder = files.resolvePath(dir.path() + "/s");
    ASSERT_TRUE(folder);
    const char *item = nullptr;
    ASSERT_EQ(folder->nextItem(&item), VFS_ITEM_CHILD);
    // Copies the name, since the pointer in item is overwritten by the later steps.
    const QByteArray first = item;
    ASSERT_TRUE(folder->saveIteration());
    // Somebody looks up a sibling meanwhile.
    EXPECT_EQ(folder->selectItem(VFS_ITEM_CHILD, "3.txt"), VFS_OK);
    ASSERT_TRUE(folder->restoreIteration());
    QStringList rest;
    // Ends at the folder's text item, which comes after the children. With three files and one
    // already taken, two must be left, and the first must not come again.
    while (folder->nextItem(&item) == VFS_ITEM_CHILD)
        rest << item;
    EXPECT_EQ(rest.size(), 2);
    EXPECT_FALSE(rest.contains(first));
}

namespace {

// Volumes as the platform would list them, with real folders standing for mount roots,
// and media registered as the agent registers them.
struct Volumes
{
    QTemporaryDir dir;
    // Belongs to this struct while the platform code holds a pointer to it, so the destructor has
    // to take it out of use before the members are destroyed.
    plat::FakeVolumeSource source;
    QStringList registered;
    Volumes()
    {
        plat::setVolumeSource(&source);
        source.add({"/", "/dev/vda", "ext4", plat::VolumeKind::Fixed, 7});
    }
    // RdStorage and the volume source are shared by the whole test program. Drives left behind
    // here would show up in later tests as registered media.
    ~Volumes()
    {
        for (const QString &r : registered)
            RdStorage::instance().removeDrive(r);
        plat::setVolumeSource(nullptr);
    }
    // Makes a volume known in two steps: listed by the source and, unless it is a network share or
    // registerIt is false, registered as a medium. Leaving out the second step gives a volume that
    // is mounted but not counted as a drive.
    QString mount(const char *name, plat::VolumeKind kind, quint32 serial, bool registerIt = true)
    {
        const QString root = dir.path() + "/" + name;
        QDir().mkpath(root);
        source.add({root, "/dev/x", kind == plat::VolumeKind::Network ? "cifs" : "vfat", kind, serial});
        if (registerIt && kind != plat::VolumeKind::Network) {
            RdStorage::instance().addDrive(root, serial);
            registered << root;
        }
        return root;
    }
    // Only the listing and the registration go; the folder and its files stay on disk. Taking the
    // root off the registered list keeps the destructor from removing the drive a second time.
    void unmount(const QString &root)
    {
        RdStorage::instance().removeDrive(root);
        registered.removeAll(root);
        source.remove(root);
    }
};

} // namespace

TEST(FilePlugin, RootListsTheDrives)
{
    Volumes v;
    const QString share = v.mount("share", plat::VolumeKind::Network, 0);
    const QString stick = v.mount("stick", plat::VolumeKind::Removable, 305441741);
    v.mount("unknown", plat::VolumeKind::Removable, 42, false);
    v.mount("boot", plat::VolumeKind::Fixed, 9, false);
    testutil::writeFile(stick + "/photos/a.jpg", "x");
    Files files;

    // A missing or empty host means this machine, as does "localhost" in exactly this spelling.
    // For other hosts openRoot() returns 1.
    struct HostCase
    {
        const char *id;
        int rc;
    } hosts[] = {{nullptr, VFS_OK}, {"", VFS_OK}, {"localhost", VFS_OK}, {"LOCALHOST", 1}, {"srv", 1}};
    for (const HostCase &h : hosts) {
        VFSNode *root = nullptr;
        EXPECT_EQ(files.provider()->openRoot(h.id, &root), h.rc) << (h.id ? h.id : "(null)");
        delete root;
    }

    FileRootNode root(files.provider());
    QStringList names;
    const char *item = nullptr;
    while (root.nextItem(&item) == VFS_ITEM_CHILD)
        names << QString::fromUtf8(item);
    // The root file system, the share and the registered medium; an unregistered medium
    // and other fixed volumes (folders of the root file system) are not drives.
    EXPECT_EQ(names, QStringList({"", share, stick}));
    {
        // Opening a drive moves on by one; a drive returned and not opened is passed over.
        FileRootNode walker(files.provider());
        ASSERT_EQ(walker.nextItem(&item), VFS_ITEM_CHILD);
        VFSNode *child = nullptr;
        ASSERT_EQ(walker.openChild(&child), VFS_OK);
        std::unique_ptr<VFSNode> owned(child);
        EXPECT_STREQ(child->mimeType(), "inode/directory");
        EXPECT_EQ(static_cast<FileDirNode *>(child)->info().absoluteFilePath(), "/");
        // The first child is held by owned, so reusing the variable here neither leaks nor frees
        // it.
        EXPECT_EQ(walker.openChild(&child), VFS_UNSUPPORTED) << "nothing current after opening";
    }

    FileRootNode lister(files.provider());
    QVector<vfs::VFSTypedRef *> refs;
    ASSERT_EQ(lister.listChildren(refs, -1), VFS_OK);
    // Each line reads id|name|type. The root file system has neither id nor name, a share has its
    // mount root as id, and a registered medium has its serial as id with the mount root as name,
    // so it can be recognized again elsewhere.
    QStringList got;
    for (vfs::VFSTypedRef *r : refs)
        got << QString("%1|%2|%3")
                   .arg(QString::fromUtf8(r->element.id), QString::fromUtf8(r->element.name),
                        QString::fromUtf8(r->type));
    qDeleteAll(refs);
    EXPECT_EQ(got, QStringList({"||media/hdd", share + "||media/networkdrive",
                                "305441741|" + stick + "|media/removable-disk"}));
    EXPECT_EQ(lister.listChildren(refs, -1), VFS_UNSUPPORTED) << "listed once";

    // A medium can be selected by its serial or by its mount root, and the root file system by ""
    // or "/". Where childName is null, the name expected below is the mount root of the share or
    // of the stick.
    struct SelectCase
    {
        QString name;
        int rc;
        const char *childName, *mime;
    } selects[] = {
        {"305441741", VFS_OK, nullptr, "inode/removable-directory"},
        {stick, VFS_OK, nullptr, "inode/removable-directory"},
        {"", VFS_OK, "", "inode/directory"},
        {"/", VFS_OK, "", "inode/directory"},
        {share, VFS_OK, nullptr, "inode/directory"},
        {"42", VFS_NOT_APPLICABLE, nullptr, nullptr},
        {v.dir.path() + "/boot", VFS_NOT_APPLICABLE, nullptr, nullptr},
    };
    for (const SelectCase &c : selects) {
        // A fresh node for each case, so that the position left by one selection cannot influence
        // the next.
        FileRootNode r(files.provider());
        ASSERT_EQ(r.selectItem(VFS_ITEM_CHILD, c.name.toUtf8().constData()), c.rc) << c.name.toStdString();
        if (c.rc != VFS_OK)
            continue;
        VFSNode *child = nullptr;
        ASSERT_EQ(r.openChild(&child), VFS_OK);
        std::unique_ptr<VFSNode> owned(child);
        EXPECT_STREQ(child->mimeType(), c.mime);
        EXPECT_EQ(child->mtime(), 0) << "a drive's root folder has no time";
        // Selecting by the serial "305441741" must still give a child named after the mount root,
        // so the name expected is not simply the one asked for.
        const QString expectName = c.childName ? QString(c.childName) : (c.name == share ? share : stick);
        EXPECT_EQ(QString::fromUtf8(child->name()), expectName);
        if (expectName == stick) {
            // Sub-folders of a medium carry the medium's folder type.
            ASSERT_EQ(child->listChildren(refs, -1), VFS_OK);
            ASSERT_EQ(refs.size(), 1);
            EXPECT_EQ(refs[0]->element.id, "photos");
            EXPECT_EQ(refs[0]->type, "inode/removable-directory");
            qDeleteAll(refs);
        }
    }
    // The root node has drives as children and no text of its own, so asking it for a text item is
    // refused.
    FileRootNode wrongKind(files.provider());
    EXPECT_EQ(wrongKind.selectItem(VFS_ITEM_TEXT, ""), VFS_NOT_APPLICABLE);
}

TEST(FilePlugin, RemovableLocationResolvesAfterRemountingElsewhere)
{
    Volumes v;
    // As a decimal id this is "305441741". Both mounts below use the same serial, which is what
    // makes them the same medium.
    const quint32 serial = 0x1234ABCDu;
    const QString first = v.mount("first", plat::VolumeKind::Removable, serial);
    testutil::writeFile(first + "/photos/a.txt", "on the first mount");
    Files files;

    // The location as the walk makes it on the medium: root, serial, folders.
    vfs::VFSLoc loc;
    loc.append(vfs::VFSLocElement("file", ""));
    loc.append(filefs::driveElement(first).element);
    loc.append(vfs::VFSLocElement("", "photos"));
    loc.append(vfs::VFSLocElement("", "a.txt"));
    ASSERT_EQ(loc.at(1).id, QByteArray::number(serial));

    // Resolves the location anew on each call, so the drive is looked up among the volumes mounted
    // at that moment. The bracketed results tell a location that was not found from a file without
    // a readable stream.
    const auto read = [&]() -> QByteArray {
        if (files.resolve(loc) != VFS_OK)
            return "(unresolved)";
        VFSNode *leaf = files.leaf->node;
        SBStream_ *s = nullptr;
        if (leaf->selectItem(VFS_ITEM_STREAM, nullptr) != VFS_OK || leaf->openStream(&s, nullptr) != VFS_OK)
            return "(no stream)";
        SBStreamHolder h(s);
        char buf[64];
        const qint64 n = s->read(buf, sizeof buf);
        return QByteArray(buf, int(qMax<qint64>(n, 0)));
    };
    EXPECT_EQ(read(), "on the first mount");

    v.unmount(first);
    // The first folder and its file are still on disk, so failing here shows that the drive is
    // found through its serial and not through the path it once had.
    EXPECT_EQ(read(), "(unresolved)");

    const QString second = v.mount("second", plat::VolumeKind::Removable, serial);
    testutil::writeFile(second + "/photos/a.txt", "on the second mount");
    EXPECT_EQ(read(), "on the second mount");
    // The element was made from the first mount, yet the file path follows the serial to the place
    // where the medium is now.
    EXPECT_EQ(QString::fromUtf8(loc.toFilePath()), second + "/photos/a.txt");
}

namespace {

// Records each location as one line with its elements written as scheme,id,name and joined by " ;
// ". The root followed by a drive with serial 99 at /x reads "add file,, ; ,99,/x".
struct Heard
{
    QMutex lock;
    QStringList events;
    void add(const QString &what, const vfs::VFSLoc &l)
    {
        QMutexLocker g(&lock);
        QStringList parts;
        for (const vfs::VFSLocElement &e : l.elements())
            parts << QString("%1,%2,%3")
                         .arg(QString::fromUtf8(e.scheme), QString::fromUtf8(e.id),
                              QString::fromUtf8(e.name));
        events << what + " " + parts.join(" ; ");
    }
    // Takes and empties the list in one locked step, so an event arriving at the same time ends up
    // in this batch or the next and is not lost between reading and clearing.
    QStringList take()
    {
        QMutexLocker g(&lock);
        QStringList out;
        out.swap(events);
        return out;
    }
    int count()
    {
        QMutexLocker g(&lock);
        return events.size();
    }
};

// Direct connections run the lambdas in the thread that emits, at the moment of emission, so no
// event loop is needed to see the events. The lambdas refer to heard itself, which must therefore
// exist as long as signals are emitted.
void listen(FileAgent &agent, Heard &heard)
{
    QObject::connect(
        &agent, &FileAgent::addLocation, &agent, [&heard](vfs::VFSLoc l) { heard.add("add", l); },
        Qt::DirectConnection);
    QObject::connect(
        &agent, &FileAgent::deleteLocation, &agent, [&heard](vfs::VFSLoc l) { heard.add("delete", l); },
        Qt::DirectConnection);
}

// updateFiles() works in the agent's own thread. Waiting for that to finish, together with the
// direct connections, means that all announcements are recorded when this returns.
void rescan(FileAgent &agent)
{
    agent.updateFiles();
    agent.wait();
}

} // namespace

TEST(FileAgent, RescanAnnouncesDifferences)
{
    Volumes v;
    const QString e = v.mount("E", plat::VolumeKind::Removable, 1234567);
    FileAgent agent;
    Heard heard;
    listen(agent, heard);

    rescan(agent);
    // A new agent knows no drives, so its first scan announces all of them, the root file system
    // included.
    EXPECT_EQ(heard.take(), QStringList({"add file,, ; ,,", "add file,, ; ,1234567," + e}));
    rescan(agent);
    EXPECT_TRUE(heard.take().isEmpty()) << "no change, no announcement";

    // The same medium under another mount point is the same drive: no announcement,
    // and the element first announced stays.
    v.unmount(e);
    const QString f = v.mount("F", plat::VolumeKind::Removable, 1234567);
    rescan(agent);
    // Unmounting and mounting also made the registry queue notices, but no events are processed in
    // this test, so what is heard comes from the rescans alone.
    EXPECT_TRUE(heard.take().isEmpty());
    ASSERT_EQ(agent.knownDrives().size(), 2);
    EXPECT_EQ(QString::fromUtf8(agent.knownDrives()[1].name), e);

    // Gone for good, and a share mounted.
    v.unmount(f);
    const QString share = v.mount("share", plat::VolumeKind::Network, 0);
    rescan(agent);
    // The deletion names the mount point E, although the medium was last at F: it has to match the
    // location that was announced. New drives are announced before the vanished ones.
    EXPECT_EQ(heard.take(), QStringList({"add file,, ; ," + share + ",", "delete file,, ; ,1234567," + e}));
}

TEST(FileAgent, RegistryNoticesBecomeLocations)
{
    Volumes v;
    // Unlike in the test above, the agent exists before the medium is mounted, so it receives the
    // registry's notices and announces the drive without a rescan.
    FileAgent agent;
    Heard heard;
    listen(agent, heard);
    const QString stick = v.mount("stick", plat::VolumeKind::Removable, 99);
    QCoreApplication::processEvents(); // the registry's notice is queued to the agent
    v.unmount(stick);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.take(), QStringList({"add file,, ; ,99," + stick, "delete file,, ; ,99," + stick}));

    // Removal named by the arguments alone: without a serial the root names the drive.
    agent.removeDrive("/media/E", 0);
    agent.removeDrive("/", 0);
    EXPECT_EQ(heard.take(), QStringList({"delete file,, ; ,/media/E,", "delete file,, ; ,,"}));
}

TEST(FileAgent, RelayKeepsEveryNoticeInOrder)
{
    Heard heard;
    Agent_ *relay = Agent_::instance();
    // Context of both connections, which end when it is destroyed. Declared after heard, it goes
    // first, so the relay, which lives on, is no longer connected to a list that is gone.
    QObject guard;
    QObject::connect(
        relay, &Agent_::addLocationSignal, &guard, [&heard](vfs::VFSLoc l) { heard.add("add", l); },
        Qt::DirectConnection);
    QObject::connect(
        relay, &Agent_::deleteLocationSignal, &guard, [&heard](vfs::VFSLoc l) { heard.add("delete", l); },
        Qt::DirectConnection);
    // The relay hands the notices of the tests before on later, in its own thread: they
    // are drained behind a marker first.
    vfs::VFSLoc marker;
    marker.append(vfs::VFSLocElement("file", ""));
    marker.append(vfs::VFSLocElement("", "marker"));
    relay->addLocationSlot(marker);
    QDeadlineTimer drained(20000);
    // Each round throws away what has arrived so far, until a batch contains the marker. As the
    // relay keeps the order, everything sent before the marker has then been dropped.
    while (!heard.take().contains("add file,, ; ,marker,") && !drained.hasExpired())
        QThread::msleep(10);
    ASSERT_FALSE(drained.hasExpired());
    // Several drives at once, as when a hub with two sticks is plugged in: none is lost.
    const char *const ids[] = {"1", "2", "3"};
    // Adding and deleting alternate without a pause, so notices pile up in the relay. Merging an
    // add with its delete, or keeping just the latest notice, would change the list expected
    // below.
    for (const char *id : ids) {
        vfs::VFSLoc l;
        l.append(vfs::VFSLocElement("file", ""));
        l.append(vfs::VFSLocElement("", id));
        relay->addLocationSlot(l);
        relay->deleteLocationSlot(l);
    }
    QDeadlineTimer deadline(20000);
    // Counts without taking, so the six events are still together for the comparison. If time runs
    // out, the comparison shows which of them are missing.
    while (heard.count() < 6 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(heard.take(), QStringList({"add file,, ; ,1,", "delete file,, ; ,1,", "add file,, ; ,2,",
                                         "delete file,, ; ,2,", "add file,, ; ,3,", "delete file,, ; ,3,"}));
}
