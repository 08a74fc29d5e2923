#include "formats/registerformats.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "tests/formats/withformatplugins.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

bool copyFixtures(const QString &dir, const QStringList &names)
{
    for (const QString &name : names) {
        const QByteArray bytes = testutil::readFile(testutil::fixture(QStringLiteral("archive/") + name));
        if (bytes.isEmpty() || !testutil::writeFile(dir + '/' + name, bytes))
            return false;
    }
    return true;
}

// The location of an object inside an archive file: the file, then one step per
// element, each a content hop ("#plugin:") or a path inside the archive above it.
vfs::VFSLoc inside(const QString &file, const QList<QPair<QByteArray, QByteArray>> &steps)
{
    vfs::VFSLoc loc = walktest::fileLocation(file);
    for (const auto &step : steps)
        loc.append(vfs::VFSLocElement(step.first, step.second, QByteArray()));
    return loc;
}

TEST(ArchivesThroughTheWalk, EveryEntryIsFoundAtItsLocationInsideItsArchive)
{
    WithFormatPlugins plugins;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/archives";
    ASSERT_TRUE(copyFixtures(dir, {"notes.zip", "pack.7z", "bundle.tar.gz", "backup.tgz", "report.txt.gz",
                                   "outer.zip", "volumes.7z.001", "volumes.7z.002", "corrupt.zip",
                                   "truncated.7z", "nested.zip"}));

    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    ASSERT_GT(indexer.index({dir}), 0);

    const QByteArray hop = "7zip";
    using Step = QPair<QByteArray, QByteArray>;
    const struct
    {
        const char *word;
        vfs::VFSLoc loc;
    } cases[] = {
        {"zebrafinch", inside(dir + "/notes.zip", {Step(hop, ""), Step("", "docs/alpha.txt")})},
        {"quetzal", inside(dir + "/notes.zip", {Step(hop, ""), Step("", "beta.txt")})},
        {"narwhal", inside(dir + "/pack.7z", {Step(hop, ""), Step("", "gamma.txt")})},
        {"ocelot", inside(dir + "/bundle.tar.gz",
                          {Step(hop, ""), Step("", "bundle.tar"), Step(hop, ""), Step("", "delta.txt")})},
        {"tapir", inside(dir + "/backup.tgz",
                         {Step(hop, ""), Step("", "backup.tar"), Step(hop, ""), Step("", "epsilon.txt")})},
        {"pangolin", inside(dir + "/report.txt.gz", {Step(hop, ""), Step("", "report.txt")})},
        {"axolotl", inside(dir + "/outer.zip",
                           {Step(hop, ""), Step("", "inner.zip"), Step(hop, ""), Step("", "deep.txt")})},
        {"kiwibird", inside(dir + "/volumes.7z.001",
                            {Step(hop, ""), Step("", "volumes.7z"), Step(hop, ""), Step("", "kiwi.txt")})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indexer.search(QLatin1String(c.word)), QStringList{c.loc.toEscapedText()}) << c.word;

    // The comment belongs to the archive file's own document.
    EXPECT_EQ(indexer.search(QStringLiteral("quokka"), QStringLiteral("7zip:")),
              QStringList{walktest::fileLocation(dir + "/notes.zip").toEscapedText()});
    // A damaged entry is not indexed as empty, so the next walk tries it again.
    EXPECT_TRUE(indexer.search(QStringLiteral("mongoose")).isEmpty());
    const vfs::VFSLoc damaged = inside(dir + "/corrupt.zip", {Step(hop, ""), Step("", "crc.txt")});
    EXPECT_TRUE(indexer.storedField(damaged.toEscapedText(), QStringLiteral("loc")).isNull());
    // Archives nested deeper than the limit are not opened; the levels above them are.
    EXPECT_EQ(indexer.search(QStringLiteral("benthic")).size(), 1);
    EXPECT_TRUE(indexer.search(QStringLiteral("abyss")).isEmpty());
    // The first volume alone (the second is beside it) is not walked twice as a 7z archive.
    EXPECT_TRUE(indexer.search(QStringLiteral("filler")).size() == 1);
}

TEST(ArchivesThroughTheWalk, MissingVolumeAndBrokenArchivesDoNotStopTheWalk)
{
    WithFormatPlugins plugins;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/broken";
    ASSERT_TRUE(copyFixtures(dir, {"volumes.7z.001", "truncated.7z", "corrupt.zip", "pack.7z"}));

    walktest::FolderIndexer indexer(tmp.path() + "/t.index");
    ASSERT_GE(indexer.index({dir}), 0);
    EXPECT_TRUE(indexer.search(QStringLiteral("kiwibird")).isEmpty());
    EXPECT_TRUE(indexer.search(QStringLiteral("mongoose")).isEmpty());
    EXPECT_EQ(indexer.search(QStringLiteral("narwhal")).size(), 1);
}

} // namespace
