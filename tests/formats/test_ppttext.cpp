// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/olecompoundfile.h"
#include "formats/ole/ppttext.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"

#include <gtest/gtest.h>

namespace {

struct PptRun
{
    bool ok = false;
    QString text;
};

PptRun runFixture(const QString &relative)
{
    const QByteArray bytes = testutil::readFile(testutil::fixture("ole/office/" + relative));
    EXPECT_FALSE(bytes.isEmpty()) << relative;
    OLECompoundFile file(SBStreamHolder(new SBMemoryStream_(bytes)));
    EXPECT_TRUE(file.isValid()) << relative;
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    PptRun out;
    out.ok = PptReader(file.openEntry(file.findEntry("PowerPoint Document"))).run(&sink, nullptr);
    out.text = QString::fromUtf8(utf8);
    return out;
}

} // namespace

TEST(PptText, CraftedAtomsAndContainers)
{
    // A vertical tab becomes a line break, 0xE9 of a text-bytes atom is dropped and its
    // CR becomes a line break, the container of type 1064 is skipped with its atoms, an
    // atom of 1,401 bytes comes out whole but for its odd last byte.
    const PptRun r = runFixture("crafted/crafted.ppt");
    EXPECT_TRUE(r.ok);
    QString longText;
    for (int i = 0; i < 700; ++i)
        longText.append(QChar('a' + i % 26));
    EXPECT_EQ(r.text, "Title\nLine\ncaf noir\nsoir\n" + longText + "\n");
}

TEST(PptText, StreamEndingInsideAHeader)
{
    const PptRun r = runFixture("crafted/ppt-cut.ppt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "kept\n");
}

TEST(PptText, LibreOfficePresentationGivesItsSlideTexts)
{
    const PptRun r = runFixture("slides.ppt");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.text.contains("Pruning schedule\n")) << r.text;
    EXPECT_TRUE(r.text.contains("Grafting walnuts\n")) << r.text;
    EXPECT_LT(r.text.indexOf("Pruning"), r.text.indexOf("Grafting"));
}

// A zero byte in a text-bytes atom separates words like other control characters; the
// words after it are text too.
TEST(PptText, ZeroByteInTextBytesAtomIsASeparator)
{
    const QByteArray chars("alpha\0beta\0\0gamma", 17);
    QByteArray atom("\x00\x00\xa8\x0f", 4);
    const quint32 length = quint32(chars.size());
    atom.append(reinterpret_cast<const char *>(&length), 4); // little-endian, as the file keeps it
    atom += chars;
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    EXPECT_TRUE(PptReader(SBStreamHolder(new SBMemoryStream_(atom))).run(&sink, nullptr));
    EXPECT_EQ(utf8, QByteArray("alpha beta  gamma\n"));
}

TEST(PptText, ProviderAnswersZeroWhateverTheReaderFinds)
{
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    EXPECT_EQ(PptTextProvider(SBStreamHolder()).writeText(&sink, nullptr), 0);
    SBStreamHolder cut(new SBMemoryStream_(QByteArray("\x00\x00\xa0\x0f", 4)));
    EXPECT_EQ(PptTextProvider(cut).writeText(&sink, nullptr), 0);
    SBStreamHolder empty(new SBMemoryStream_(QByteArray()));
    EXPECT_TRUE(PptReader(empty).run(&sink, nullptr));
    EXPECT_TRUE(utf8.isEmpty());
}
