/*
 * Covers the image and audio/video plug-ins from recognition to the fields they yield. A provider
 * is given a stream and a name and either refuses it, fails, or returns a node whose items are
 * read into a map. The image side decides by the file name's extension, the media side by the
 * first bytes of the stream. The name of the MediaInfo library is state shared by the whole
 * process, so a test that changes it must have it restored.
 */
#include "formats/avinfo/avinfoplugin.h"
#include "formats/avinfo/mediainfolib.h"
#include "formats/picinfo/picinfoplugin.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/sbstream.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMultiMap>
#include <QProcess>

#include <memory>

using formathelp::ScriptedStream;

namespace {

// The node that holds a stream: its name is what the image plug-in looks at.
class Owner : public VFSNode
{
public:
    explicit Owner(const char *name) : VFSNode(nullptr, nullptr, nullptr, name) {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

// name -> text of each item, as the walk would store them.
QMultiMap<QString, QString> fields(VFSNode *node)
{
    // A multimap keeps repeated names, so a field that is wrongly given twice shows up in a
    // comparison of whole maps.
    QMultiMap<QString, QString> out;
    for (const auto &item : formathelp::readItems(node)) {
        QString text = QString::fromUtf8(item.text);
        // One character is enough after decoding: the separator is three bytes in UTF-8 but a
        // single unit in a QString.
        text.chop(1); // the separator
        out.insert(QString::fromUtf8(item.name), text);
    }
    return out;
}

QByteArray fixtureBytes(const QString &name)
{
    const QByteArray b = testutil::readFile(testutil::fixture("media/" + name));
    // A missing fixture is reported by name here but does not stop the test; the empty bytes go on
    // to the caller.
    EXPECT_FALSE(b.isEmpty()) << name;
    return b;
}

// The result code and the node together; the node is empty when the provider made none.
struct Recognised
{
    int result;
    std::unique_ptr<VFSNode> node;
};

Recognised recognise(VFSProvider &provider, SBStream_ *stream, const char *ownerName)
{
    Owner owner(ownerName);
    SBStreamHolder holder(stream);
    // Starts as null so that a refusal, which sets no node, gives an empty pointer and not a stray
    // one.
    VFSNode *raw = nullptr;
    const int r = provider.recognise(holder, &owner, &owner, ownerName, &raw);
    return {r, std::unique_ptr<VFSNode>(raw)};
}

TEST(Picinfo, ExifTagsOfJpegTiffAndPng)
{
    PicinfoPlugin plugin;
    PicinfoProvider provider(&plugin);
    struct
    {
        const char *file;
        const char *ownerName;
        const char *mime;
    } cases[] = {
        {"photo.jpg", "PHOTO.JPG", "image/jpeg"}, // the extension test ignores case
        {"scan.tif", "scan.tif", "image/tiff"},
        {"tagged.png", "tagged.png", "image/png"},
    };
    for (const auto &c : cases) {
        Recognised r = recognise(provider, new SBMemoryStream_(fixtureBytes(c.file)), c.ownerName);
        ASSERT_EQ(r.result, VFS_OK) << c.file;
        EXPECT_STREQ(r.node->mimeType(), c.mime);
        // Not the number of fields: size() is 1 although at least five are read below.
        EXPECT_EQ(r.node->size(), 1);
        const auto f = fields(r.node.get());
        EXPECT_EQ(f.value("Make"), "Kestrelwick") << c.file;
        EXPECT_EQ(f.value("Model"), "Heron 7") << c.file;
        EXPECT_EQ(f.value("Artist"), "Quentin Marlowe") << c.file;
        EXPECT_EQ(f.value("ImageDescription"), "Salt marsh at dusk") << c.file;
        EXPECT_EQ(f.value("ExposureTime"), "1/250 s") << c.file;
        // This field is the fallback for images whose data cannot be read, so it must be absent
        // once real tags were found.
        EXPECT_FALSE(f.contains("ImageFormat"));
    }
}

TEST(Picinfo, WhatIsNotTakenAndWhatFails)
{
    PicinfoPlugin plugin;
    PicinfoProvider provider(&plugin);
    const QByteArray jpeg = fixtureBytes("photo.jpg");
    // No EXIF: not this plug-in's; a name that only contains ".jpg"; no name.
    EXPECT_EQ(recognise(provider, new SBMemoryStream_(fixtureBytes("plain.png")), "plain.png").result,
              VFS_NOT_APPLICABLE);
    EXPECT_EQ(recognise(provider, new SBMemoryStream_(jpeg), "photo.jpg.txt").result, VFS_NOT_APPLICABLE);
    // The provider must cope with a null name and refuse the stream, since it has no extension to
    // go by.
    EXPECT_EQ(recognise(provider, new SBMemoryStream_(jpeg), nullptr).result, VFS_NOT_APPLICABLE);

    // Bytes the library cannot read still make a node, with only the format.
    for (SBStream_ *s : {static_cast<SBStream_ *>(new SBMemoryStream_(fixtureBytes("broken.jpg"))),
                         static_cast<SBStream_ *>(new ScriptedStream(jpeg, 100))}) {
        Recognised r = recognise(provider, s, "broken.jpeg");
        ASSERT_EQ(r.result, VFS_OK);
        // The whole map is compared, so tags left over from a partial read would fail the test.
        EXPECT_EQ(fields(r.node.get()), (QMultiMap<QString, QString>{{"ImageFormat", "image/jpeg"}}));
    }

    struct
    {
        const char *name;
        const char *mime;
    } names[] = {{"a.wbmp", "image/vnd.wap.wbpm"},
                 {"a.J2K", "image/jp2"},
                 {"a.dib", "image/x-ms-bmp"},
                 {"a.jfi", "image/jpeg"},
                 {"a.pcx", "image/x-pcx"},
                 {"a.gif", "image/gif"},
                 {"a.raw", nullptr},
                 {"jpg", nullptr}};
    // A bare "jpg" has no dot and so no extension. EXPECT_STREQ takes two null pointers as equal,
    // which is how the unknown names are checked.
    for (const auto &n : names)
        EXPECT_STREQ(picinfoMimeType(n.name), n.mime) << n.name;

    // The adapter follows the fread conventions: element size, then count, with whole elements
    // returned. Of 10 bytes, elements of 4 give 2 and the remaining 2 bytes do not count. An
    // element size of 0 must give 0.
    PicinfoFileAdapter adapter(SBStreamHolder(new SBMemoryStream_("0123456789")));
    char buf[16];
    EXPECT_EQ(adapter.read(buf, 0, 4), 0u);
    EXPECT_EQ(adapter.read(buf, 4, 3), 2u); // whole elements only
    // Origin 2 is the end of the stream: 10 - 3 = 7, whatever position the reads left behind.
    EXPECT_TRUE(adapter.seek(-3, 2));
    EXPECT_EQ(adapter.tell(), 7);
}

struct AVInfoTest : ::testing::Test
{
    // Runs after each test of this fixture, also after a failed assertion, so the bogus library
    // name set by one test cannot reach those that follow.
    ~AVInfoTest() override { mediainfo::setLibraryName("libmediainfo.so.0"); }
};

TEST_F(AVInfoTest, ContainersMadeByFfmpeg)
{
    // These checks need the real library; without it the test stops here and not in a row of
    // unclear field failures.
    ASSERT_NE(mediainfo::library(), nullptr);
    AVInfoPlugin plugin;
    AVInfoProvider provider(&plugin);
    struct
    {
        const char *file;
        const char *mime;
        const char *format;
        QStringList present; // fields that must have a value
    } cases[] = {
        {"clip.avi", "video/x-msvideo", "AVI", {"Video 0/Codec", "Audio 0/Codec", "Audio 0/Codec/Family"}},
        {"clip.mkv", "video/x-matroska", "Matroska", {"Video 0/Codec", "Audio 0/Codec", "Audio 0/Language"}},
        {"clip.mp4", "video/mp4v-es", "MPEG-4", {"Video 0/Codec", "Audio 0/Codec"}},
        {"clip.ogg", "video/ogg", "Ogg", {"Audio 0/Codec"}},
        {"clip.asf", "video/x-ms-asf", "Windows Media", {"Video 0/Codec", "Audio 0/Codec"}},
        // An ASF file without video; its two audio streams give two codec fields.
        {"twotracks.wma", "audio/x-ms-wma", "Windows Media", {"Audio 0/Codec", "Audio 1/Codec"}},
    };
    for (const auto &c : cases) {
        Recognised r = recognise(provider, new SBMemoryStream_(fixtureBytes(c.file)), c.file);
        ASSERT_EQ(r.result, VFS_OK) << c.file;
        EXPECT_STREQ(r.node->mimeType(), c.mime) << c.file;
        // As with images, size() is 1 however many fields there are.
        EXPECT_EQ(r.node->size(), 1);
        const auto f = fields(r.node.get());
        EXPECT_EQ(f.value("General/Title"), "Lanternfish") << c.file;
        EXPECT_EQ(f.value("General/Format"), c.format) << c.file;
        for (const QString &name : c.present)
            EXPECT_FALSE(f.value(name).isEmpty()) << c.file << " " << name;
        // A file reported as audio must not carry a video codec field.
        EXPECT_FALSE(f.contains("Video 0/Codec") && QString(c.mime).startsWith("audio")) << c.file;
    }
    // The copies made for streams that are not files are gone again.
    EXPECT_TRUE(QDir::temp().entryList({"kx_temp.*"}, QDir::Files).isEmpty());

    // A file on disk is read in place.
    auto *file = new QFileSBStream_(testutil::fixture("media/clip.mkv"));
    ASSERT_TRUE(file->open());
    Recognised r = recognise(provider, file, "clip.mkv");
    ASSERT_EQ(r.result, VFS_OK);
    EXPECT_EQ(fields(r.node.get()).value("Audio 0/Language"), "fr");
}

TEST_F(AVInfoTest, SignaturesAndShortStreams)
{
    AVInfoPlugin plugin;
    AVInfoProvider provider(&plugin);
    // 300 bytes that begin with the given ones (a literal, zeros included).
    const auto head = [](const auto &literal) {
        QByteArray b(300, '\0');
        b.replace(0, int(sizeof literal) - 1, QByteArray(literal, int(sizeof literal) - 1));
        return b;
    };
    // The brand sits at byte 8, after a four-byte size and a four-byte box type: "M4A " there is
    // accepted even with "zzzz" as the type, while "heic" is refused even after "ftyp". Some
    // literals are split after \x14 because the "f" of "ftyp" is a hex digit and would be read as
    // part of the escape.
    struct
    {
        const char *what;
        // In the Matroska rows, 0x8b gives a header of 11 bytes: two for the document type's id,
        // one for its length (0x88, so 8), and eight letters. "notroska" has the same length, so
        // only the letters tell the two rows apart.
        QByteArray bytes;
        int kind;
    } cases[] = {
        {"wave audio", fixtureBytes("tone.wav"), AV_NONE},
        {"under 256 bytes", fixtureBytes("clip.avi").left(255), AV_NONE},
        {"QuickTime by its box at 4", head("\0\0\0\x08wide"), AV_QUICKTIME},
        {"brand qt",
         head("\0\0\0\x14"
              "ftypqt  "),
         AV_QUICKTIME},
        {"listed brand whatever is at 4", head("\0\0\0\x14zzzzM4A "), AV_MP4},
        {"file-type box with a brand not listed",
         head("\0\0\0\x14"
              "ftypheic"),
         AV_NONE},
        {"MPEG program stream", head("\0\0\1\xba"), AV_MPEG},
        {"MPEG video", head("\0\0\1\xb3"), AV_MPEG},
        {"another start code", head("\0\0\1\xb9"), AV_NONE},
        {"Matroska with its document type right after the header size",
         head("\x1a\x45\xdf\xa3\x8b\x42\x82\x88matroska"), AV_MATROSKA},
        {"EBML of another document type", head("\x1a\x45\xdf\xa3\x8b\x42\x82\x88notroska"), AV_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(avContainerKind(c.bytes.constData(), c.bytes.size()), c.kind) << c.what;
    EXPECT_EQ(recognise(provider, new SBMemoryStream_(fixtureBytes("tone.wav")), "tone.wav").result,
              VFS_NOT_APPLICABLE);
    // A stream that fails while being read gives an error, kept apart from a stream that is merely
    // of another type.
    EXPECT_EQ(recognise(provider, new ScriptedStream(fixtureBytes("clip.avi"), 100), "clip.avi").result,
              VFS_READ_ERROR);
    // A kind outside the known ones gives a text, not a null pointer.
    EXPECT_STREQ(avMimeType(42), "unknown");
}

TEST_F(AVInfoTest, WithoutTheLibraryLaterProvidersStillSeeOtherStreams)
{
    mediainfo::setLibraryName("libtrovarex-no-such-mediainfo.so.0");
    // The order matters: the media plug-in is asked first, so the image plug-in sees a stream only
    // if the first one lets it pass.
    VFSPluginRegistry registry(QVector<VFSPluginFactory>{&createAVInfoPlugin, &createPicinfoPlugin});
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    ASSERT_NE(set, nullptr);
    const auto through = [&](const QByteArray &bytes, const char *name, std::unique_ptr<VFSNode> *node) {
        Owner owner(name);
        SBStreamHolder h(new SBMemoryStream_(bytes));
        VFSNode *raw = nullptr;
        const int r = set->recognise(h, &owner, &owner, name, &raw);
        // Also drops the node of an earlier call, so the null check below speaks of this call
        // alone.
        node->reset(raw);
        return r;
    };
    std::unique_ptr<VFSNode> node;
    // A media container: the missing library is the answer.
    EXPECT_EQ(through(fixtureBytes("clip.avi"), "clip.avi", &node), VFS_MISSING_COMPONENT);
    // The search ends with the missing component, and no node may come with that result.
    EXPECT_EQ(node, nullptr);
    // An image: the image plug-in after it still takes it.
    ASSERT_EQ(through(fixtureBytes("photo.jpg"), "photo.jpg", &node), VFS_OK);
    // The missing library must not be reported for streams that are no media container, or images
    // would be lost with it.
    EXPECT_STREQ(node->mimeType(), "image/jpeg");
}

} // namespace

// A program whose registry still holds a MediaInfo provider when it ends: the provider
// goes in the static destruction after the library's own objects (the library is loaded
// after the registry is made) and must not call into the library then.
TEST(AVInfoExit, AProviderLeftToTheProcessEndEndsCleanly)
{
    // Without the library the child process would have nothing to unload, and a clean exit would
    // prove nothing.
    ASSERT_NE(mediainfo::library(), nullptr);
    QProcess p;
    // A separate process is needed because the order of static destruction can only be watched by
    // ending one.
    p.start(QStringLiteral(TRX_MEDIAINFOEXIT), QStringList());
    // Bounded to 60 seconds, so a child that hangs while ending fails the test and does not block
    // it.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    // Shows that the child got as far as making its providers; an early exit with code 0 would
    // otherwise pass.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "providers made") << errors.toStdString();
    // A crash during static destruction comes after the expected output, so it is the exit status
    // that reveals it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
}
