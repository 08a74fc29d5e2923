/*
 * Checks the MP3, executable, audio/video and picture plug-ins at three depths: how the registry
 * orders and describes them, how a provider recognises a single stream, and what a search finds
 * after a whole folder has been indexed. Each test first constructs a WithFormatPlugins object
 * that lives until its body ends. The last test copies fixtures into a temporary folder under new
 * names, so its results are matched by the new locations.
 */
#include "formats/avinfo/avinfoplugin.h"
#include "formats/exe/exeplugin.h"
#include "formats/mp3/mp3plugin.h"
#include "formats/pdf/pdfplugin.h"
#include "formats/picinfo/picinfoplugin.h"
#include "formats/registerformats.h"
#include "formats/rtf/rtfplugin.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "tests/formats/withformatplugins.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/sbstream.h"
#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

TEST(MediaThroughTheWalk, PluginsJoinTheFixedOrder)
{
    WithFormatPlugins plugins;
    VFSPluginRegistry registry(registeredPluginFactories());
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    ASSERT_NE(set, nullptr);
    // The registry makes the plug-ins in its fixed order: ours after the RTF one and
    // around the PDF one.
    const QVector<VFSPluginFactory> factories = registeredPluginFactories();
    // Starting at -1 lets a factory at index 0 pass. A factory that is not registered makes
    // indexOf return -1, which is never greater than last, so this one comparison checks presence
    // as well as order.
    int last = -1;
    for (VFSPluginFactory f : {&createRtfPlugin, &createMP3Plugin, &createExePlugin, &createPdfPlugin,
                               &createAVInfoPlugin, &createPicinfoPlugin}) {
        const int at = factories.indexOf(f);
        EXPECT_GT(at, last);
        last = at;
    }
    const QList<QByteArray> order = set->recognitionOrder();
    for (const char *id : {"mp3", "exe", "AVInfo", "Picinfo"})
        EXPECT_TRUE(order.contains(id)) << id;
    struct
    {
        const char *id;
        const char *name;
        int priority;
    } plugins_[] = {{"mp3", "MP3 ID3-Tags Parser", 230},
                    {"exe", "File version info", 128},
                    {"AVInfo", "AVInfo", 200},
                    {"Picinfo", "Picinfo", 200}};
    for (const auto &p : plugins_) {
        // The lookup must be asserted, not just expected, because the next lines dereference the
        // plug-in.
        VFSPlugin *plugin = registry.pluginById(p.id);
        ASSERT_NE(plugin, nullptr) << p.id;
        EXPECT_STREQ(plugin->displayName(), p.name);
        EXPECT_EQ(plugin->priority(), p.priority);
        EXPECT_FALSE(plugin->isLocationPlugin());
    }
}

TEST(MediaThroughTheWalk, MediaNodesAreWalkedWhateverTheirSize)
{
    WithFormatPlugins plugins;
    formathelp::HostNode host;
    AVInfoPlugin avPlugin;
    AVInfoProvider av(&avPlugin);
    MP3Plugin mp3Plugin;
    MP3Provider mp3(&mp3Plugin);
    struct
    {
        VFSProvider *provider;
        const char *fixture;
        // Whether the node must count as a WholeStreamReader: yes for the AVI clip, no for the MP3
        // file.
        bool whole;
    } cases[] = {{&av, "media/clip.avi", true}, {&mp3, "media/id3v23.mp3", false}};
    for (const auto &c : cases) {
        SBStreamHolder h(new SBMemoryStream_(testutil::readFile(testutil::fixture(c.fixture))));
        VFSNode *raw = nullptr;
        ASSERT_EQ(c.provider->recognise(h, &host, &host, "x", &raw), VFS_OK) << c.fixture;
        // The node arrives as a raw pointer that the caller has to delete. It is declared after h,
        // so it is destroyed first, while the stream holder still exists.
        std::unique_ptr<VFSNode> node(raw);
        EXPECT_EQ(walkkinds::is(walkkinds::WholeStreamReader, node.get()), c.whole) << c.fixture;
    }
}

TEST(MediaThroughTheWalk, TagsOfEachKindAreFound)
{
    WithFormatPlugins plugins;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/media";
    struct
    {
        const char *fixture;
        const char *name;
        const char *word;
        const char *field;
        const char *mime;
    } files[] = {
        {"media/id3v23.mp3", "song.mp3", "quentin", "mp3:", "audio/mpeg"},
        {"media/id3v1.mp3", "old.mp3", "lighthouse", "mp3:", "audio/mpeg"},
        {"media/version.exe", "tool.exe", "quillfeather", "exe:", "application/octet-stream"},
        {"media/clip.mkv", "clip.mkv", "lanternfish", "AVInfo:General/Title", "video/x-matroska"},
        {"media/photo.jpg", "Photo.JPG", "kestrelwick", "Picinfo:Make", "image/jpeg"},
    };
    for (const auto &f : files)
        ASSERT_TRUE(
            testutil::writeFile(dir + "/" + f.name, testutil::readFile(testutil::fixture(f.fixture))));

    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    // Five files were copied, so a result below 5 stops the test before the searches.
    ASSERT_GE(indexer.index({dir}), 5);
    for (const auto &f : files) {
        const QString loc = walktest::fileLocation(dir + "/" + f.name).toEscapedText();
        // The whole result list is compared, so a second hit fails just as a missing one does.
        // Each word must lead to its own file and no other.
        EXPECT_EQ(indexer.search(QLatin1String(f.word), QLatin1String(f.field)), QStringList{loc}) << f.name;
        EXPECT_EQ(indexer.storedField(loc, QStringLiteral("mimetype")), QLatin1String(f.mime)) << f.name;
    }
    // A TXXX value is not text of the file.
    EXPECT_TRUE(indexer.search(QStringLiteral("xylophonic")).isEmpty());
}

} // namespace
