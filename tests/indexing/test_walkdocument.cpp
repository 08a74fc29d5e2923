// The walk and its document builder over real folders (the "file" and "text" plug-ins)
// and over scripted trees (walkfakes.h).

#include "indexing/lucenemodule.h"
#include "support/walkindex.h"
#include "walkfakes.h"

#include "vfs/textsink.h"

#include "tests/common/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <CLucene.h>

#include <fcntl.h>
#include <sys/time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using lucene::document::Document;
using walktest::fileLocation;

namespace {

// A field's text as it stands (fromWCharArray() drops a leading byte-order mark).
QString exactText(const TCHAR *value)
{
    // On this platform a TCHAR is a wide character that holds a whole code point, while QString
    // stores UTF-16, so a code point from U+10000 up is split in two: U+1F600 becomes D83D DE00.
    // The loop stops at the first zero, so the value must be zero-terminated.
    QString text;
    text.reserve(int(wcslen(value)));
    for (const TCHAR *c = value; *c; ++c) {
        const uint cp = uint(*c);
        if (QChar::requiresSurrogates(cp)) {
            text += QChar(QChar::highSurrogate(cp));
            text += QChar(QChar::lowSurrogate(cp));
        } else {
            text += QChar(cp);
        }
    }
    return text;
}

// A walk that keeps every document it is handed, for looking at the fields.
class CollectingWalk : public WalkingTask
{
public:
    explicit CollectingWalk(int key = VFS_TASK_DIRECT_SEARCH) : WalkingTask(key) {}
    ~CollectingWalk() override
    {
        // The running walk calls the overrides of this class and fills its containers, so it has
        // to be over before they are destroyed. After run() it has already ended; this covers a
        // walk that is still going.
        stopWalking();
        wait();
    }

    // Takes ownership of the document: copies out the text and the flags of its fields, then
    // deletes it. Field pointers must not be used after that.
    int addDocument(Document *doc) override
    {
        std::map<QString, QString> fields;
        for (lucene::document::Field *f : *doc->getFields()) {
            const QString name = QString::fromWCharArray(f->name());
            const TCHAR *v = f->stringValue();
            // With several fields of one name the first value is kept. A field without a string
            // value is still entered, with a null string, so count() tells "present but without
            // text" from "absent".
            if (!fields.count(name))
                fields[name] = v ? exactText(v) : QString();
        }
        configs[fields["loc"]] = {};
        // Packs the storage and index settings into one number that the tests compare with the
        // walkfield constants. Stored and tokenized gives 0x21, stored and indexed as one piece
        // 0x41, stored but not indexed 0x11. Unlike the values above, a repeated name keeps the
        // flags of its last field.
        for (lucene::document::Field *f : *doc->getFields())
            configs[fields["loc"]][QString::fromWCharArray(f->name())] =
                (f->isStored() ? 0x1 : 0x2) | (f->isIndexed() ? (f->isTokenized() ? 0x20 : 0x40) : 0x10);
        docs[fields["loc"]] = fields;
        // A location handed over twice is replaced in the maps but listed twice here, so the list
        // is the full sequence of calls.
        order.append(fields["loc"]);
        _CLDELETE(doc);
        return 0;
    }
    // Reports each item as changed, so that nothing is passed over as already up to date.
    bool isUnchanged(WalkLink *) override { return false; }
    void throttle(WalkLink *, int) override {}
    void writeIndexingLoc(const QString &) override {}

    // Walks the locations and waits for the end.
    void run(const vfs::VFSLocQList &locations)
    {
        // The filter lives in the shared plug-in registry under this task's key, so it has to be
        // in place before the walk starts. The mask "*" lets names with and without an extension
        // through.
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        VFSPluginRegistry::instance()->setIndexFilter(all, taskKey());
        addLocations(locations);
        startWalking();
        // The containers are filled while the walk runs; waiting here lets the caller read them
        // afterwards without a lock.
        wait();
    }

    // Both maps have the escaped location text as outer key and the field name as inner key.
    // Reading with [] inserts a missing entry, so tests check absence with count().
    std::map<QString, std::map<QString, QString>> docs;
    std::map<QString, std::map<QString, int>> configs;
    QStringList order;
};

QString locOf(const QString &path)
{
    // Gives the same text as a document's "loc" field, which makes it the key for CollectingWalk's
    // maps and the expected value of searches.
    return fileLocation(path).toEscapedText();
}

void setMtime(const QString &path, time_t seconds)
{
    const QByteArray p = QFile::encodeName(path);
    // The first entry is the access time, the second the modification time, both in whole seconds.
    // A failed assertion here is recorded and leaves only this helper; the calling test goes on.
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(p.constData(), times), 0);
}

} // namespace

TEST(WalkDocument, FixedFieldsOfFilesAndFolders)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/docs";
    ASSERT_TRUE(testutil::writeFile(dir + "/Report.Final.PDF", "quarterly numbers"));
    ASSERT_TRUE(testutil::writeFile(dir + "/README", "read me first"));
    ASSERT_TRUE(testutil::writeFile(dir + "/sub/.profile", "export PATH"));
    // A fixed time makes the "mtime" text predictable: 1210000000 seconds are 14004 days and 54400
    // seconds after the epoch, which is 15:06:40 UTC on 5 May 2008.
    setMtime(dir + "/README", 1210000000);

    CollectingWalk walk;
    walk.run({fileLocation(dir)});
    ASSERT_EQ(walk.finishStatus(), WalkFinishStatus::Completed);

    struct Case
    {
        const char *file;
        const char *base;
        const char *ext;
    };
    // The name is split at its last dot and both halves are lowercased. Without a dot the
    // extension is empty; with only a leading dot the base is empty and the rest counts as the
    // extension.
    const Case cases[] = {
        {"Report.Final.PDF", "report.final", "pdf"},
        {"README", "readme", ""},
        {"sub/.profile", "", "profile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString loc = locOf(dir + "/" + c.file);
        // Has to come before the lookup below, which would otherwise insert an empty document and
        // turn one missing file into a row of misleading failures.
        ASSERT_TRUE(walk.docs.count(loc));
        auto &f = walk.docs[loc];
        EXPECT_EQ(f["base"], c.base);
        EXPECT_EQ(f["ext"], c.ext);
        EXPECT_EQ(f["loc"], loc);
        // Holds for the .PDF name too, because its content is plain text: the extension alone does
        // not decide the type.
        EXPECT_EQ(f["mimetype"], "text/plain");
        EXPECT_EQ(f["size"], QString::number(QFileInfo(dir + "/" + c.file).size()));
        EXPECT_EQ(f["crc"], "0");
        EXPECT_EQ(f.count("folderloc"), 0u);
        // The name as a file-system node and the text of its content.
        EXPECT_EQ(f["file:File"], QFileInfo(c.file).fileName());
        EXPECT_TRUE(f.count("text:"));
        // One key per location element: the plug-in, then the path's parts.
        const vfs::VFSLoc l = fileLocation(dir + "/" + c.file);
        EXPECT_EQ(f["loc0"], "file");
        EXPECT_EQ(f["loc" + QString::number(l.count() - 1)], vfs::escapeLocPart(l.at(l.count() - 1).id));
        auto &cfg = walk.configs[loc];
        EXPECT_EQ(cfg["base"], walkfield::Key);
        EXPECT_EQ(cfg["loc"], walkfield::Key);
        EXPECT_EQ(cfg["path"], walkfield::Words);
        EXPECT_EQ(cfg["text:"], walkfield::Text);
        EXPECT_EQ(cfg["mtime"], walkfield::Value);
    }
    // "path" is the name with its dots as blanks.
    EXPECT_EQ(walk.docs[locOf(dir + "/Report.Final.PDF")]["path"], "Report Final PDF");
    EXPECT_EQ(walk.docs[locOf(dir + "/README")]["mtime"], "2008-05-05T15:06:40Z");

    // Folders become folder documents, after the documents of what they hold.
    const QString folderLoc = locOf(dir);
    ASSERT_TRUE(walk.docs.count(folderLoc));
    EXPECT_EQ(walk.docs[folderLoc]["folderloc"], folderLoc);
    // The expected folder name ends in a zero-width space, which is invisible in printed output; a
    // comparison with plain "docs" fails.
    EXPECT_EQ(walk.docs[folderLoc]["file:Folder"], QStringLiteral("docs\u200B"));
    EXPECT_EQ(walk.docs[folderLoc]["mimetype"], "inode/directory");
    // indexOf() gives -1 for a missing entry. The files were found in the loop above, so a folder
    // that is missing or comes too early fails these comparisons.
    EXPECT_GT(walk.order.indexOf(folderLoc), walk.order.indexOf(locOf(dir + "/README")));
    EXPECT_GT(walk.order.indexOf(locOf(dir + "/sub")), walk.order.indexOf(locOf(dir + "/sub/.profile")));
}

TEST(WalkDocument, PathWordsAreSearchable)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/docs";
    ASSERT_TRUE(testutil::writeFile(dir + "/Report.Final.PDF", "quarterly numbers"));
    // The index lies beside the walked folder, not in it, so its own files are not picked up by
    // the walk.
    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    ASSERT_GE(indexer.index({dir}), 2);
    // The lowercase word finds "Final" because the path text is split into words at the dots. The
    // exact list also proves that the folder's document does not match.
    EXPECT_EQ(indexer.search("final", "path"), QStringList{locOf(dir + "/Report.Final.PDF")});
    EXPECT_EQ(indexer.search("quarterly"), QStringList{locOf(dir + "/Report.Final.PDF")});
}

// A name that is no UTF-8 (here Latin-1) is opened by its bytes: its content is
// indexed, not only its name, and its location text gives the bytes back.
TEST(WalkDocument, NamesThatAreNoUtf8HaveTheirContentIndexed)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/docs";
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile f;
    // The file is created with the system call because the byte E9 alone is not valid UTF-8 and a
    // QString name could not be relied on to carry it. The descriptor then passes to the QFile,
    // whose close() flushes the text and closes it before indexing begins.
    const int fd = ::open((QFile::encodeName(dir) + "/caf\xe9.txt").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_TRUE(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    f.write("quokkaword");
    f.close();

    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    ASSERT_GE(indexer.index({dir}), 2);
    // The undecodable byte appears percent-escaped in the location text, and setText() below must
    // turn %E9 back into that single byte.
    const QString loc = locOf(dir) + "/caf%E9.txt";
    EXPECT_EQ(indexer.search("quokkaword"), QStringList{loc});
    EXPECT_EQ(indexer.search("caf", "path"), QStringList{loc});
    vfs::VFSLoc back;
    back.setText(loc);
    EXPECT_EQ(back.at(back.count() - 1).id, QByteArray("caf\xe9.txt"));
}

TEST(WalkDocument, TimeZeroGivesNoTimeField)
{
    walkfakes::SpecPtr root = walkfakes::makeSpec("old", {walkfakes::text("body", "ancient text")});
    // Zero stands for an unknown time. The field has to be left out altogether, not written as a
    // date in 1970.
    root->mtime = 0;
    walkfakes::setRoot("epoch", root);
    CollectingWalk walk;
    walk.run({vfs::VFSLoc("Thunderbird", "epoch")});
    ASSERT_EQ(walk.docs.size(), 1u);
    auto &f = walk.docs.begin()->second;
    EXPECT_EQ(f.count("mtime"), 0u);
    // Not the length of the body, which has 12 characters: the size belongs to the scripted node.
    EXPECT_EQ(f["size"], "10");
    EXPECT_EQ(f["Thunderbird:body"], "ancient text");
}

TEST(WalkDocument, CaseSensitiveCopiesOnlyWhenEnabled)
{
    walkfakes::setRoot("csf", walkfakes::makeSpec("doc", {walkfakes::text("body", "Mixed Case"),
                                                          walkfakes::text("title", "Title")}));
    // Both rounds walk the same tree, so the switch alone accounts for the difference: no copies
    // when off, one each for "body" and "title" when on.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        CollectingWalk walk;
        walk.setCaseSensitiveFields(on);
        walk.run({vfs::VFSLoc("Thunderbird", "csf")});
        ASSERT_EQ(walk.docs.size(), 1u);
        auto &f = walk.docs.begin()->second;
        int copies = 0;
        for (const auto &field : f) {
            if (field.first.endsWith("_csf")) {
                ++copies;
                // Cutting the four characters of "_csf" gives the name of the ordinary field,
                // which must hold the same text. Should it be missing, [] inserts an empty one; a
                // std::map allows that during iteration.
                EXPECT_EQ(field.second, f[field.first.chopped(4)]);
            }
        }
        EXPECT_EQ(copies, on ? 2 : 0);
    }
}

// A text's field holds what decoding the collected UTF-8 as a whole gives, whatever the
// characters and however long the text.
TEST(WalkDocument, TextFieldsHoldTheWholeDecodedText)
{
    // Each round of three pieces adds 13 bytes with characters of one to four bytes. As 13 is odd,
    // boundaries at powers of two fall at shifting places, also inside characters.
    QByteArray mixed;
    for (int i = 0; mixed.size() < 300 * 1024; ++i)
        mixed += i % 3 == 0 ? "a\xc3\xa9" : i % 3 == 1 ? "\xe4\xb8\xad b" : "\xf0\x9f\x98\x80\n";
    QByteArray noAscii;
    while (noAscii.size() < 200 * 1024)
        noAscii += "\xe4\xb8\xad\xc3\xa9\xf0\x9f\x98\x80";
    const QByteArray bom("\xef\xbb\xbf");
    // The last text leaves two bytes before the cap and then brings a three-byte character, so the
    // limit falls inside that character.
    const QByteArray texts[] = {
        mixed,
        "start " + noAscii + " end",
        noAscii + "ab" + noAscii + "\xc3\xa9" + QByteArray(70 * 1024, 'x'),
        // Byte-order marks at the start and inside, broken and overlong sequences, a
        // surrogate, noncharacters.
        bom + bom + "one" + bom + "two",
        "bad \xc3 \xe4\xb8 \xff\xfe \xc0\xaf \xed\xa0\x80 \xef\xbf\xbe \xef\xb7\x90 end",
        // Past the cap of collected text: cut where the UTF-8 is.
        QByteArray(kTextAccumCap - 2, 'y') + "\xe4\xb8\xad\xe4\xb8\xad tail",
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(40).toHex().constData());
        // The expected text goes through the same sink as a real text, so the cap applies to both
        // sides and only the decoding is compared.
        QByteArray collected;
        TextAccumSink sink(&collected);
        sink.putUtf8(text.constData(), text.size());
        const QString expected = QString::fromUtf8(collected);

        walkfakes::setRoot("long", walkfakes::makeSpec("doc", {walkfakes::text("body", text)}));
        CollectingWalk walk;
        walk.run({vfs::VFSLoc("Thunderbird", "long")});
        ASSERT_EQ(walk.docs.size(), 1u);
        const QString body = walk.docs.begin()->second["Thunderbird:body"];
        EXPECT_EQ(body.size(), expected.size());
        // Compared as a plain condition so that a failure does not print hundreds of kilobytes;
        // the sizes above give a first hint.
        EXPECT_TRUE(body == expected);
    }
}

TEST(WalkDocument, FirstOfTwoEqualItemsWins)
{
    walkfakes::setRoot("twice", walkfakes::makeSpec("doc", {walkfakes::text("body", "first"),
                                                            walkfakes::text("body", "second")}));
    CollectingWalk walk;
    walk.run({vfs::VFSLoc("Thunderbird", "twice")});
    ASSERT_EQ(walk.docs.size(), 1u);
    EXPECT_EQ(walk.docs.begin()->second["Thunderbird:body"], "first");
}

TEST(WalkDocument, MailItemAndAttachmentFields)
{
    using namespace walkfakes;
    SpecPtr attachment =
        makeSpec("#mailattachment:1", {text("FileName", "plan.txt"), stream("plain attached words")});
    attachment->cls = Spec::MailAttachment;
    attachment->mime = "message/attachment";
    SpecPtr mail = makeSpec("m1", {text("Subject", "Quarterly plan"), text("From", "ann@example.org"),
                                   text("To", "bob@example.org"), text("Name", "plan"), child(attachment)});
    mail->cls = Spec::MailItem;
    mail->mime = "message/rfc822";
    SpecPtr box = makeSpec("inbox", {child(mail), text("Folder", "inbox")}, true);
    setRoot("box", box);

    CollectingWalk walk;
    // Switched on to show that the copies keep the plug-in prefix even for fields such as Subject,
    // whose ordinary form has none.
    walk.setCaseSensitiveFields(true);
    walk.run({vfs::VFSLoc("Thunderbird", "box")});

    vfs::VFSLoc mailLoc = vfs::VFSLoc("Thunderbird", "box");
    mailLoc.append(vfs::VFSLocElement(QByteArray(), "m1"));
    vfs::VFSLoc attLoc = mailLoc;
    attLoc.append(vfs::VFSLocElement(QByteArray(), "#mailattachment:1"));
    ASSERT_TRUE(walk.docs.count(mailLoc.toEscapedText()));
    ASSERT_TRUE(walk.docs.count(attLoc.toEscapedText()));

    auto &m = walk.docs[mailLoc.toEscapedText()];
    EXPECT_EQ(m["Subject"], "Quarterly plan");
    EXPECT_EQ(m["From"], "ann@example.org");
    EXPECT_EQ(m["To"], "bob@example.org");
    EXPECT_EQ(m["Name"], "plan");
    // Subject and From stand only under their bare names, whereas Name is found both bare and with
    // the prefix.
    EXPECT_EQ(m.count("Thunderbird:Subject"), 0u);
    EXPECT_EQ(m.count("Thunderbird:From"), 0u);
    EXPECT_EQ(m["Thunderbird:Name"], "plan");
    EXPECT_EQ(m["Thunderbird:Subject_csf"], "Quarterly plan");
    EXPECT_EQ(walk.configs[mailLoc.toEscapedText()]["Subject"], walkfield::Text);

    // The attachment's own items are just a file name and a stream; sender, recipient and subject
    // come from the mail that holds it. Its Subject is also set up differently: Value here, Text
    // on the mail.
    auto &a = walk.docs[attLoc.toEscapedText()];
    EXPECT_EQ(a["From"], "ann@example.org");
    EXPECT_EQ(a["To"], "bob@example.org");
    EXPECT_EQ(a["Subject"], "Quarterly plan");
    EXPECT_EQ(walk.configs[attLoc.toEscapedText()]["Subject"], walkfield::Value);
    EXPECT_EQ(a["text:"], "plain attached words");
    // The placeholder type gave way to the type of the recognised content.
    EXPECT_EQ(a["mimetype"], "text/plain");

    auto &box_ = walk.docs[vfs::VFSLoc("Thunderbird", "box").toEscapedText()];
    EXPECT_EQ(box_["folderloc"], box_["loc"]);
}

// A text becomes the field's value straight from UTF-8 when it can: every input must give
// exactly the characters of the general conversion (through QString, of every byte), also
// those that take that path (bad sequences, a byte order mark, surrogates,
// noncharacters, a zero byte, which is a space and no end).
TEST(WalkDocument, FieldTextFromUtf8EqualsTheGeneralConversion)
{
    // The reference result. The explicit size carries the conversion past zero bytes, which then
    // become spaces: "nul\0inside" gives the ten characters of "nul inside".
    const auto general = [](const QByteArray &utf8) {
        std::wstring w = QString::fromUtf8(utf8.constData(), utf8.size()).toStdWString();
        for (wchar_t &c : w) {
            if (c == 0)
                c = L' ';
        }
        return w;
    };
    // Inputs with a zero byte need their length spelled out, or they would end there. One literal
    // is split after \xbf because the "a" that follows would be read as another hex digit.
    std::vector<QByteArray> cases = {
        QByteArray(),
        QByteArray("plain ascii words\nand lines"),
        QByteArray("nul\0inside", 10),
        QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbd"), // 2, 3, 4 bytes, U+10FFFD
        QByteArray("\xef\xbb\xbf" "after a byte order mark"),
        QByteArray("mid \xef\xbb\xbf mark"),
        QByteArray("bad \xff byte"),
        QByteArray("latin-1 caf\xe9 text"),
        QByteArray("cut at the end \xe2\x82"),
        QByteArray("overlong \xc0\xaf and \xe0\x80\xaf"),
        QByteArray("surrogate \xed\xa0\x80 encoded"),
        QByteArray("past the range \xf4\x90\x80\x80"),
        QByteArray("noncharacters \xef\xbf\xbe \xef\xb7\x90 \xf0\x9f\xbf\xbf"),
        QByteArray("lone continuation \x80 byte"),
        // Wider characters just before, at and after eight-byte boundaries.
        QByteArray("abcdefg\xc3\xa9hijklmno\xe2\x82\xacpqrstuvwxyz0123\xf0\x9f\x98\x80"),
    };
    // Longer texts: mostly characters of several bytes (the buffer is given back) and a
    // mix of every width.
    QByteArray cyrillic;
    // Each round is 7 bytes but 4 characters, so 35000 bytes become 20000 characters and a buffer
    // sized by bytes is far too large.
    for (int i = 0; i < 5000; ++i)
        cyrillic += "\xd0\xbf\xd1\x80\xd0\xb8 ";
    cases.push_back(cyrillic);
    QByteArray mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += QByteArray("w") + QByteArray::number(i) + "\xc3\xbc\xe4\xb8\xad\xf0\x90\x8d\x88\n";
    cases.push_back(mixed);

    for (const QByteArray &utf8 : cases) {
        SCOPED_TRACE(utf8.left(40).toHex().toStdString());
        // Starts at a value that no result here has, so that an empty input shows whether the
        // length is really written as 0.
        size_t length = 99;
        // The caller owns the returned buffer and releases it with free(), not delete. Even an
        // empty input must give a buffer, holding just the terminator.
        std::unique_ptr<wchar_t, decltype(&std::free)> value(walkfield::wideValue(utf8, &length), &std::free);
        ASSERT_NE(value.get(), nullptr);
        const std::wstring expected = general(utf8);
        EXPECT_EQ(length, expected.size());
        // Built with the length, so a stray zero inside the value would show up as a difference
        // and not cut the comparison short. The terminator comes after the counted characters.
        EXPECT_EQ(std::wstring(value.get(), length), expected);
        EXPECT_EQ(value.get()[length], L'\0');
    }

    // Zero bytes in the middle and at the very end both become spaces: 16 bytes give 15
    // characters, as the two bytes of U+00E9 make one.
    size_t length = 0;
    std::unique_ptr<wchar_t, decltype(&std::free)> value(
        walkfield::wideValue(QByteArray("before\0after \xc3\xa9\0", 16), &length), &std::free);
    EXPECT_EQ(std::wstring(value.get(), length), L"before after \u00e9 ");
}
