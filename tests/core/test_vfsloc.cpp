/*
 * Pins down how a location, a list of elements with scheme, id and name, is stored, written as
 * text, compared and turned into a file path. Most tests are tables: small helpers build a
 * location from raw elements or from a path, and dump turns the result into one comparable string.
 * Stream and escaped text are checked in both directions, and the key is checked as the basis of
 * equality and order. Paths on removable media depend on the shared RdStorage, so tests that
 * register drives there must take them out again.
 */
#include "core/rdstorage.h"
#include "core/vfsloc.h"
#include "platform/volumes.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <initializer_list>
#include <string>

using vfs::VFSLoc;
using vfs::VFSLocElement;

namespace {

// nullptr stands for a null byte string, "" for an empty one.
struct E
{
    const char *scheme;
    const char *id;
    const char *name;
};

QByteArray bytes(const char *s)
{
    // QByteArray("") is empty but not null, which keeps the two cases apart. The text ends at its
    // first zero byte, so ids made here cannot contain one.
    return s ? QByteArray(s) : QByteArray();
}

VFSLoc loc(std::initializer_list<E> elements)
{
    VFSLoc l;
    for (const E &e : elements)
        l.append(VFSLocElement(bytes(e.scheme), bytes(e.id), bytes(e.name)));
    return l;
}

// Goes through setPath and so depends on its splitting rules, whereas loc places the elements
// exactly as given.
VFSLoc path(const char *plugin, const char *p)
{
    VFSLoc l;
    l.setPath(QString::fromUtf8(plugin), QString::fromUtf8(p));
    return l;
}

// "scheme|id|name" per element, "~" for a null string, elements joined by " ; ".
std::string dump(const VFSLoc &l)
{
    // Null and empty strings would print alike, and many tables below are about just that
    // difference, so null gets a mark of its own.
    const auto one = [](const QByteArray &b) { return b.isNull() ? std::string("~") : b.toStdString(); };
    std::string out;
    for (int i = 0; i < l.count(); ++i) {
        if (i)
            out += " ; ";
        out += one(l.at(i).scheme) + "|" + one(l.at(i).id) + "|" + one(l.at(i).name);
    }
    return out;
}

std::string s(const QString &t)
{
    return t.toStdString();
}

// Plugs a medium in (as the agent does on arrival) and out again at the end of a scope.
struct Medium
{
    QString root;
    // Locations find their medium through the shared instance, so a local RdStorage would have no
    // effect. An entry left behind would change the file paths in later tests.
    Medium(const QString &r, quint32 serial) : root(r) { RdStorage::instance().addDrive(root, serial); }
    ~Medium() { RdStorage::instance().removeDrive(root); }
};

// ---- stream form

TEST(VFSLocStream, WritesTheByteLayout)
{
    // The layout is one byte 00, a big-endian 32-bit count, then for each element a byte 01 and
    // the scheme, id and name. Each string is its length in bytes followed by the bytes: "file" is
    // 00000004 66696c65. Length ffffffff means null and 00000000 means empty, so both survive a
    // round trip.
    struct Case
    {
        const char *what;
        VFSLoc loc;
        const char *hex;
    } cases[] = {
        {"empty", VFSLoc(), "00 00000000"},
        {"null and empty strings differ", loc({{"file", nullptr, ""}, {nullptr, "C:", nullptr}}),
         "00 00000002"
         " 01 00000004 66696c65 ffffffff 00000000"
         " 01 ffffffff 00000002 433a ffffffff"},
        {"utf-8 id and a name", loc({{"file", nullptr, nullptr}, {"", "\xc3\xa9t\xc3\xa9", "S"}}),
         "00 00000002"
         " 01 00000004 66696c65 ffffffff ffffffff"
         " 01 00000000 00000005 c3a974c3a9 00000001 53"},
    };
    for (const Case &c : cases) {
        const QByteArray got = c.loc.toByteArray();
        // The expected text has spaces for reading; passing it through fromHex and toHex brings
        // both sides to the same form.
        EXPECT_EQ(s(testutil::toHex(got)), s(testutil::toHex(testutil::fromHex(c.hex)))) << c.what;
        VFSLoc back;
        back.fromByteArray(got);
        EXPECT_EQ(dump(back), dump(c.loc)) << c.what;
    }
}

TEST(VFSLocStream, ReadsDamagedAndOlderData)
{
    // Reading stops where the data ends and keeps what was complete. A count of 3 with one whole
    // element gives that one, but a count of 1 with nothing behind it still gives one element of
    // null strings. A string whose length exceeds the remaining bytes becomes null, as with
    // 7fffffff before a single byte.
    struct Case
    {
        const char *what;
        const char *hex;
        const char *elements;
    } cases[] = {
        {"no bytes at all", "", ""},
        {"ends right after the count", "00 00000001", "~|~|~"},
        {"ends right after a zero count", "00 00000000", ""},
        {"count larger than the data", "00 00000003 01 00000001 61 00000001 62 00000000", "a|b|"},
        {"negative count reads to the end",
         "00 ffffffff 01 00000001 61 ffffffff ffffffff 01 00000001 62 ffffffff ffffffff", "a|~|~ ; b|~|~"},
        {"element version 0 has no name",
         "00 00000002 00 00000001 61 00000001 62 01 00000001 63 00000001 64 00000001 65", "a|b|~ ; c|d|e"},
        {"id cut short", "00 00000002 01 00000004 66696c65 00000010 6162", "file|~|~"},
        {"string length far beyond the data", "00 00000001 01 7fffffff 61", "~|~|~"},
    };
    for (const Case &c : cases) {
        // The location starts with content, so the cases that expect nothing prove that reading
        // replaces the old elements even when there is no data.
        VFSLoc l = loc({{"old", "content", nullptr}});
        l.fromByteArray(testutil::fromHex(c.hex));
        EXPECT_EQ(dump(l), c.elements) << c.what;
    }
}

TEST(VFSLocStream, NulPairs)
{
    // The form is a run of zero-ended strings taken in pairs, scheme then id. The ten bytes of the
    // first case are "file" with an empty id, then an empty scheme with "C:"; empty strings come
    // out as null. A last scheme without its id is dropped. The lengths are passed explicitly
    // because the literals contain zero bytes.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *elements;
    } cases[] = {
        {"scheme with null id, then a drive", QByteArray("file\0\0\0C:\0", 10), "file|~|~ ; ~|C:|~"},
        {"trailing scheme without its id", QByteArray("file\0a\0unc\0", 11), "file|a|~"},
        {"scheme at the very end", QByteArray("file\0", 5), ""},
        {"no zero byte", QByteArray("file"), ""},
        {"empty", QByteArray(), ""},
    };
    for (const Case &c : cases) {
        VFSLoc l = loc({{"old", "x", nullptr}});
        // The old element must be gone afterwards, also when the bytes hold no complete pair.
        vfs::readLocNulPairs(c.bytes, l);
        EXPECT_EQ(dump(l), c.elements) << c.what;
    }
}

TEST(VFSLocStream, ContainersReadOnlyWhatIsThere)
{
    const vfs::VFSLocQList list{path("file", "/a"), path("unc", "//srv/share")};
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << list;
    }
    // Qt's container layout: quint32 count, then each location.
    EXPECT_EQ(data.left(4), testutil::fromHex("00000002"));
    // Inside a container a location has the same bytes as on its own, with no length in front, so
    // the first one starts right after the four bytes of the count.
    EXPECT_EQ(data.mid(4, list[0].toByteArray().size()), list[0].toByteArray());

    // Written as a list and read as a vector: both containers share one stream form.
    vfs::VFSLocQVector vec;
    QDataStream in(data);
    in >> vec;
    ASSERT_EQ(vec.size(), 2);
    EXPECT_EQ(dump(vec[1]), dump(list[1]));

    // A count of two billion over two locations: an error, no huge allocation.
    QByteArray damaged = data;
    // The count becomes 2147483647 while the bytes of both locations stay intact. The reader must
    // report an error and leave the list empty, not hand back the two it could read.
    damaged.replace(0, 4, testutil::fromHex("7fffffff"));
    vfs::VFSLocQList back;
    QDataStream in2(damaged);
    in2 >> back;
    EXPECT_TRUE(back.isEmpty());
    EXPECT_NE(in2.status(), QDataStream::Ok);
}

// ---- escaped text

TEST(VFSLocText, EscapedTextRoundTrips)
{
    // '/' separates elements and ':' separates scheme from id, so the colon of "C:" has to be
    // written as %3A. In the next line the second slash comes from the element with an empty id
    // that stands for the leading "/".
    EXPECT_EQ(s(path("file", "C:\\Dir\\a.txt").toEscapedText()), "file:/C%3A/Dir/a.txt");
    EXPECT_EQ(s(path("file", "/home/u/a.txt").toEscapedText()), "file://home/u/a.txt");

    const VFSLoc odd = loc({{"file", nullptr, nullptr},
                            {nullptr, "", nullptr},
                            {nullptr, "50%:off/2F%3A", "Sale"},
                            {"7zip", "dir/in:%25.txt", "in"},
                            {nullptr, "\xd0\x96", nullptr}});
    const QString text = odd.toEscapedText();
    // The "%3A" that is part of the id is written as "%253A": its percent sign is escaped too, so
    // reading gives back those three characters and not a colon.
    EXPECT_EQ(s(text), "file://50%25%3Aoff%2F2F%253A/7zip:dir%2Fin%3A%2525.txt/\xd0\x96");
    VFSLoc back;
    back.setText(text);
    ASSERT_EQ(back.count(), odd.count());
    for (int i = 0; i < odd.count(); ++i) {
        // compare treats a null scheme and an empty one as equal, so this check does not depend on
        // which of them the text gives back.
        EXPECT_EQ(back.at(i).compare(odd.at(i)), 0) << i;
        EXPECT_TRUE(back.at(i).name.isEmpty()); // names are not kept
    }
    EXPECT_EQ(back, odd);

    // Only the first colon splits, so "a:b:c" has the id "b:c". Without a colon the scheme is
    // null, while in ":x" it is empty. Each slash starts a new element: a doubled one leaves an
    // element of nulls, and the empty text still gives one such element.
    struct Case
    {
        const char *text;
        const char *elements;
    } cases[] = {
        {"", "~|~|~"},
        {"file:", "file|~|~"},
        {"a:b:c", "a|b:c|~"},
        {":x", "|x|~"},
        {"unc:/srv//x", "unc|~|~ ; ~|srv|~ ; ~|~|~ ; ~|x|~"},
    };
    for (const Case &c : cases) {
        VFSLoc l;
        l.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dump(l), c.elements) << c.text;
    }
}

// File names on Linux may be any bytes: the escaped text gives them back exactly, and
// two names that differ only in such bytes never share a key.
TEST(VFSLocText, BytesThatAreNoUtf8RoundTrip)
{
    // Well-formed UTF-8 stays readable and each byte outside it becomes %XX. In "caf\xe9.txt" the
    // E9 announces a longer sequence, but a dot follows, so it is written as %E9. A name that
    // really contains the characters "%E9" gets "%25E9", which keeps the two apart.
    struct Case
    {
        QByteArray id;
        const char *escaped;
    } cases[] = {
        {"caf\xe9.txt", "caf%E9.txt"},
        {"\xff\xfe", "%FF%FE"},
        {"ok \xc3\xa9 \xc3", "ok \xc3\xa9 %C3"},  // a cut sequence at the end
        {"\xc0\xaf", "%C0%AF"},                   // an overlong "/"
        {"\xed\xa0\x80", "%ED%A0%80"},            // an encoded surrogate
        {"\xf4\x90\x80\x80", "%F4%90%80%80"},     // above U+10FFFF
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"}, // four bytes, well formed
        {"%E9 kept", "%25E9 kept"},               // a written "%E9" is no byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        const VFSLoc l =
            loc({{"file", nullptr, nullptr}, {nullptr, "", nullptr}, {nullptr, c.id.constData(), nullptr}});
        const QString text = l.toEscapedText();
        EXPECT_EQ(text, "file://" + QString::fromUtf8(c.escaped));
        VFSLoc back;
        back.setText(text);
        ASSERT_EQ(back.count(), 3);
        EXPECT_EQ(back.at(2).id, c.id);
        EXPECT_EQ(back, l);
    }
    // A "%" with anything but the escapes stays as written.
    EXPECT_EQ(vfs::unescapeLocPart("50%-%4"), QByteArray("50%-%4"));
    // Two valid hex digits are not enough: 41 is the letter A, which escaping leaves as it is, so
    // "%41" is not decoded.
    EXPECT_EQ(vfs::unescapeLocPart("%41%zz%"), QByteArray("%41%zz%"));

    const VFSLoc e9 = loc({{"file", nullptr, nullptr}, {nullptr, "caf\xe9", nullptr}});
    const VFSLoc e8 = loc({{"file", nullptr, nullptr}, {nullptr, "caf\xe8", nullptr}});
    // Decoded as UTF-8, both names would end in U+FFFD and look the same. The key must therefore
    // not be built from the decoded text.
    EXPECT_NE(e9.key(), e8.key());
    EXPECT_NE(e9, e8);
    // For people the name stays readable.
    EXPECT_EQ(e9.toString(0), QStringLiteral("\\caf\uFFFD"));
}

TEST(VFSLocText, SetPath)
{
    // Both kinds of slash split, outer spaces are trimmed and one separator at the end is dropped.
    // With "file" a leading slash leaves an element with an empty id, and a doubled one inside
    // leaves another; a lone "/" gives only the scheme. With "unc" and "unca" the two leading
    // slashes vanish, while "file" keeps them as two empty elements.
    struct Case
    {
        const char *plugin, *path, *elements;
    } cases[] = {
        {"file", "C:\\Dir\\a.txt", "file|~|~ ; ~|C:|~ ; ~|Dir|~ ; ~|a.txt|~"},
        {"file", "  /home/u/  ", "file|~|~ ; ~||~ ; ~|home|~ ; ~|u|~"},
        {"file", "C:\\\\x", "file|~|~ ; ~|C:|~ ; ~||~ ; ~|x|~"},
        {"file", "/", "file|~|~"},
        {"unc", "\\\\srv\\share", "unc|~|~ ; ~|srv|~ ; ~|share|~"},
        {"unca", "//srv/share/", "unca|~|~ ; ~|srv|~ ; ~|share|~"},
        {"file", "//srv/share", "file|~|~ ; ~||~ ; ~||~ ; ~|srv|~ ; ~|share|~"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dump(path(c.plugin, c.path)), c.elements) << c.plugin << " " << c.path;
}

// ---- key, order, text modes and file paths

TEST(VFSLocText, KeyModesAndFilePathTable)
{
    const quint32 serial = 3735928559u; // 0xDEADBEEF
    // A removable medium is identified by its serial, written as a decimal id; the name "STICK" is
    // only for show.
    const VFSLoc stick =
        loc({{"file", nullptr, nullptr}, {nullptr, "3735928559", "STICK"}, {nullptr, "photos", nullptr}});
    // An element with a scheme in the middle is a step into the content of the file before it,
    // here into A.zip.
    const VFSLoc hop = loc({{"file", nullptr, nullptr},
                            {nullptr, "", nullptr},
                            {nullptr, "home", nullptr},
                            {nullptr, "A.zip", nullptr},
                            {"7zip", "dir\\B.TXT", "B.TXT"},
                            {nullptr, "Sheet1", nullptr}});
    // In the key each element gives its scheme, its id and a slash, so "file" and the empty id
    // start "file//". Shares are lower-cased throughout; local paths only from the content hop on,
    // hence "A.zip" but "b.txt" and "sheet1". Mode 3 marks the hop with "#7zip:", and mode 4 also
    // shows ids in place of names. An absent medium has ":" for its root in the file path.
    struct Case
    {
        const char *what;
        VFSLoc loc;
        const char *key, *mode0, *mode2, *mode3, *mode4, *filePath;
    } cases[] = {
        {"local path", path("file", "/home/u/Docs"), "file//home/u/Docs/", "\\home\\u\\Docs",
         "file:\\\\\\home\\u\\Docs", "file:\\\\\\home\\u\\Docs", "file:\\\\\\home\\u\\Docs", "/home/u/Docs"},
        {"share keeps its names' case out of the key", path("unc", "\\\\Srv\\Share\\x"), "unc/srv/share/x/",
         "\\Srv\\Share\\x", "unc:\\\\\\Srv\\Share\\x", "unc:\\\\\\Srv\\Share\\x", "unc:\\\\\\Srv\\Share\\x",
         "//Srv/Share/x"},
        {"removable medium, absent", stick, "file/3735928559/photos/", "\\STICK\\photos",
         "file:\\\\\\STICK\\photos", "file:\\\\\\STICK\\photos", "file:\\\\\\3735928559\\photos", ":/photos"},
        {"content hop", hop, "file//home/A.zip/7zipdir/b.txt/sheet1/", "\\home\\A.zip\\B.TXT\\Sheet1",
         "file:\\\\\\home\\A.zip\\B.TXT\\Sheet1", "file:\\\\\\home\\A.zip\\B.TXT#7zip:Sheet1",
         "file:\\\\\\home\\A.zip\\dir\\B.TXT#7zip:Sheet1", "/home/A.zip//Sheet1"},
        {"root id shown, first id \"/\" skipped",
         loc({{"wa", "me", nullptr}, {nullptr, "/", nullptr}, {nullptr, "x", nullptr}}), "wame///x/", "x",
         "wa:\\\\me\\x", "wa:\\\\me\\x", "wa:\\\\me\\x", "//x"},
        {"empty", VFSLoc(), "", "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(c.loc.key()), c.key) << c.what;
        EXPECT_EQ(s(c.loc.toString(0)), c.mode0) << c.what;
        // Modes 1 and 2 give the same text in all these cases and share a column.
        EXPECT_EQ(s(c.loc.toString(1)), c.mode2) << c.what;
        EXPECT_EQ(s(c.loc.toString(2)), c.mode2) << c.what;
        EXPECT_EQ(s(c.loc.toString(3)), c.mode3) << c.what;
        EXPECT_EQ(s(c.loc.toString(4)), c.mode4) << c.what;
        EXPECT_EQ(c.loc.toFilePath().toStdString(), c.filePath) << c.what;
    }

    // Text for people on Linux: file-system paths as the shell writes them.
    const struct { VFSLoc loc; const char *shown; } display[] = {
        {path("file", "/home/u/Docs"), "/home/u/Docs"},
        {hop, "/home/A.zip/B.TXT#7zip:Sheet1"},
        {stick, "/STICK/photos"},
        {path("unc", "\\\\Srv\\Share\\x"), "unc:///Srv/Share/x"},
        {VFSLoc(), ""},
    };
    for (const auto &d : display)
        EXPECT_EQ(s(d.loc.toDisplayText()), d.shown);
    // displayText works on text that was already made by toString(2), without the location it came
    // from.
    EXPECT_EQ(s(VFSLoc::displayText(path("file", "/tmp/a b.txt").toString(2))), "/tmp/a b.txt");

    // The same medium plugged in, registered from the volume list as the agent does:
    // its mount root stands for it, wherever the system put it.
    plat::FakeVolumeSource volumes;
    // The fake lives on this test's stack, so the source has to be reset before the test ends.
    plat::setVolumeSource(&volumes);
    const auto registerVolumes = [] {
        for (const plat::Volume &v : plat::listVolumes()) {
            // The fixed volume reports 77 but is registered with 0, so a folder named "77" is not
            // taken for a medium.
            const bool removable = v.kind == plat::VolumeKind::Removable || v.kind == plat::VolumeKind::CdRom;
            RdStorage::instance().addDrive(v.root, removable ? v.serial : 0);
        }
    };
    volumes.add({"/", "/dev/vda", "ext4", plat::VolumeKind::Fixed, 77});
    volumes.add({"/run/media/u/STICK", "/dev/sdb1", "vfat", plat::VolumeKind::Removable, serial});
    registerVolumes();
    EXPECT_EQ(stick.toFilePath().toStdString(), "/run/media/u/STICK/photos");
    // The old root has to go first: with two roots for one serial, the lookup gives the one
    // registered earlier.
    RdStorage::instance().removeDrive("/run/media/u/STICK");
    volumes.remove("/run/media/u/STICK");
    volumes.add({"/media/other", "/dev/sdc1", "vfat", plat::VolumeKind::Removable, serial});
    registerVolumes();
    EXPECT_EQ(stick.toFilePath().toStdString(), "/media/other/photos");
    // This loop still reads the volumes from the fake, so it must run before the source is reset.
    for (const plat::Volume &v : plat::listVolumes())
        RdStorage::instance().removeDrive(v.root);
    plat::setVolumeSource(nullptr);
    EXPECT_EQ(stick.toFilePath().toStdString(), ":/photos");

    // A share's server part, as the change watcher asks for it.
    const auto afterServer = [](const VFSLoc &, int pos) { return pos > 1; };
    EXPECT_EQ(path("unc", "//srv/share/x").toFilePath(afterServer).toStdString(), "//srv");
}

TEST(VFSLocText, SerialRuleOnlyForFileLocationsAndNonZeroSerials)
{
    // Fixed volumes are registered with serial 0; a folder named "0" must not become one.
    Medium fixed("/", 0);
    Medium removable("/media/cd", 42);
    // 4294967338 is 2^32 + 42: cut to 32 bits it would be 42 and lead to "/media/cd", so the range
    // has to be checked before the lookup. Without the rule for zero, "0" would find the fixed
    // root "/". Digits in "unc" or "wa" locations are plain names even though a medium with that
    // serial is registered.
    struct Case
    {
        const char *what;
        VFSLoc loc;
        const char *filePath;
    } cases[] = {
        {"file serial", loc({{"file", nullptr, nullptr}, {nullptr, "42", nullptr}, {nullptr, "a", nullptr}}),
         "/media/cd/a"},
        {"file id 0 is a name",
         loc({{"file", nullptr, nullptr}, {nullptr, "0", nullptr}, {nullptr, "a", nullptr}}), "0/a"},
        {"beyond 32 bits is a name",
         loc({{"file", nullptr, nullptr}, {nullptr, "4294967338", nullptr}, {nullptr, "a", nullptr}}),
         "4294967338/a"},
        {"not all digits", loc({{"file", nullptr, nullptr}, {nullptr, "42a", nullptr}}), "42a"},
        {"share named by digits",
         loc({{"unc", nullptr, nullptr}, {nullptr, "42", nullptr}, {nullptr, "s", nullptr}}), "//42/s"},
        {"other plug-in", loc({{"wa", nullptr, nullptr}, {nullptr, "42", nullptr}}), "42"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.loc.toFilePath().toStdString(), c.filePath) << c.what;
}

TEST(VFSLocOrder, CompareTable)
{
    const VFSLoc dir = path("file", "/home/u");
    // The result is 0 for equal, -2 when the first location is an ancestor of the second, 2 for a
    // descendant, and -1 or 1 for plain order. The slash that ends each element in the key keeps
    // "/home/u/a" from passing as an ancestor of "/home/u/ab"; there 'b' is compared with '/',
    // which gives 1. The same slash makes the single id "srv\share" equal to two separate
    // elements.
    struct Case
    {
        const char *what;
        VFSLoc a, b;
        int expected;
    } cases[] = {
        {"equal", dir, path("file", "/home/u/"), 0},
        {"ancestor", dir, path("file", "/home/u/x"), -2},
        {"descendant", path("file", "/home/u/x"), dir, 2},
        {"siblings", path("file", "/home/u/a"), path("file", "/home/u/b"), -1},
        {"siblings reversed", path("file", "/home/u/b"), path("file", "/home/u/a"), 1},
        {"sibling that shares a prefix of the name", path("file", "/home/u/ab"), path("file", "/home/u/a"),
         1},
        {"local names differ in case", path("file", "/home/u/A.txt"), path("file", "/home/u/a.txt"), -1},
        {"personal-documents names differ in case",
         loc({{"wa", "", nullptr}, {nullptr, "/home/u/Doc", nullptr}}),
         loc({{"wa", "", nullptr}, {nullptr, "/home/u/doc", nullptr}}), -1},
        {"share names ignore case", path("unc", "//SRV/Share"), path("unc", "//srv/share"), 0},
        {"entries after a content hop ignore case",
         loc({{"file", nullptr, nullptr}, {nullptr, "a.zip", nullptr}, {"7zip", "X.txt", nullptr}}),
         loc({{"file", nullptr, nullptr}, {nullptr, "a.zip", nullptr}, {"7zip", "x.txt", nullptr}}), 0},
        {"backslash and slash are one", loc({{"unc", nullptr, nullptr}, {nullptr, "srv\\share", nullptr}}),
         path("unc", "//srv/share"), 0},
        {"display names do not count", loc({{"file", nullptr, "A"}}), loc({{"file", nullptr, "B"}}), 0},
        {"empty before anything", VFSLoc(), dir, -2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.expected) << c.what;
        // Comparing with a ready-made key must agree with comparing locations, so callers may keep
        // the key alone.
        EXPECT_EQ(c.a.compare(c.b.key()), c.expected) << c.what;
        EXPECT_EQ(c.a == c.b, c.expected == 0) << c.what;
        EXPECT_EQ(c.a != c.b, c.expected != 0) << c.what;
        // Both negative results count as less, so an ancestor sorts before what lies below it.
        EXPECT_EQ(c.a < c.b, c.expected == -1 || c.expected == -2) << c.what;
    }

    // The key follows every change.
    VFSLoc l = dir;
    // The key is read between the changes on purpose: one kept from an earlier call would show up
    // in the next check.
    EXPECT_EQ(s(l.key()), "file//home/u/");
    l.appendElement(QString(), "x");
    EXPECT_EQ(s(l.key()), "file//home/u/x/");
    l.prependElement("top", QString());
    EXPECT_EQ(s(l.key()), "top/file//home/u/x/");
    l.clear();
    EXPECT_EQ(s(l.key()), "");
}

TEST(VFSLocOrder, PrefixAndHashedComparison)
{
    const VFSLoc a = path("file", "/home/u/x");
    VFSLoc prefix;
    a.copyPrefix(prefix, 3);
    EXPECT_EQ(dump(prefix), "file|~|~ ; ~||~ ; ~|home|~");
    // A negative count copies everything, and one beyond the end is cut to the real length.
    a.copyPrefix(prefix, -1);
    EXPECT_EQ(prefix, a);
    a.copyPrefix(prefix, 99);
    EXPECT_EQ(prefix.count(), a.count());
    EXPECT_EQ(VFSLoc(prefix, VFSLocElement("", "y")).count(), a.count() + 1);

    EXPECT_EQ(a.commonPrefixLength(a), a.count());
    // The scheme, the empty id and "home" agree, which makes 3. In the next line the first element
    // already differs, so the equal rest does not count.
    EXPECT_EQ(a.commonPrefixLength(path("file", "/home/v")), 3);
    EXPECT_EQ(a.commonPrefixLength(path("unc", "/home/u/x")), 0);

    // Unlike compare, 3 here only says that the locations are unrelated and gives no order. An
    // empty location is unrelated to the others rather than their ancestor, for which compare
    // gives -2.
    struct Case
    {
        const char *what;
        VFSLoc a, b;
        int expected;
    } cases[] = {
        {"both empty", VFSLoc(), VFSLoc(), 0},
        {"trailing separator ignored", loc({{"file", nullptr, nullptr}, {nullptr, "Dir", nullptr}}),
         loc({{"file", nullptr, nullptr}, {nullptr, "Dir\\", nullptr}}), 0},
        {"backslash equals slash", loc({{"unc", nullptr, nullptr}, {nullptr, "a\\b", nullptr}}),
         loc({{"unc", nullptr, nullptr}, {nullptr, "a/b", nullptr}}), 0},
        {"case counts", loc({{"file", nullptr, nullptr}, {nullptr, "dir", nullptr}}),
         loc({{"file", nullptr, nullptr}, {nullptr, "Dir", nullptr}}), 3},
        {"roots differ", path("file", "/a"), path("unc", "/a"), 3},
        {"one empty", VFSLoc(), path("file", "/a"), 3},
        {"ancestor", path("file", "/a"), path("file", "/a/b"), -2},
        {"descendant", path("file", "/a/b"), path("file", "/a"), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.a.compareHashed(c.b), c.expected) << c.what;

    // Hashes are rebuilt after an assignment.
    VFSLocElement e("", "one");
    // This call makes the element work out its hashes before the assignment, so stale ones would
    // be noticed. Afterwards there are two, one for each segment, and the hash of "one" is the
    // same as before.
    const QVector<quint32> first = e.segmentHashes();
    e = VFSLocElement("", "one/two");
    EXPECT_EQ(e.segmentHashes().size(), 2);
    EXPECT_EQ(e.segmentHashes()[0], first[0]);
}

TEST(VFSLocOrder, ElementCompare)
{
    EXPECT_EQ(VFSLocElement("a", "x").compare(VFSLocElement("a", "x", "name")), 0);
    EXPECT_EQ(VFSLocElement(QByteArray(), "x").compare(VFSLocElement("", "x")), 0);
    // The scheme decides before the id: "a" comes before "b" although "x" comes after "a". Case
    // counts at this level, and lower-case letters sort after capitals.
    EXPECT_LT(VFSLocElement("a", "x").compare("b", "a"), 0);
    EXPECT_GT(VFSLocElement("a", "y").compare("a", "x"), 0);
    EXPECT_GT(VFSLocElement("a", "x").compare("A", "x"), 0);
}

} // namespace
