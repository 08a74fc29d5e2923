#include "formats/registerformats.h"
#include "formats/rtf/rtfparser.h"
#include "formats/rtf/rtfplugin.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <memory>

using formathelp::HostNode;
using formathelp::ScriptedStream;

namespace {

// Collects the parser's blocks as they are written.
class Collect : public RTFOutputStream
{
public:
    void write(const ushort *units, int count) override
    {
        text += QString::fromUtf16(units, count);
        ++blocks;
    }
    QString text;
    int blocks = 0;
};

struct Parsed
{
    int result;
    QString text;
};

Parsed parse(const QByteArray &rtf, VFSNode *node = nullptr)
{
    Collect out;
    RtfParser parser(SBStreamHolder(new SBMemoryStream_(rtf)), &out);
    const int r = parser.run(node);
    return {r, out.text};
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(RtfParser, Examples)
{
    struct
    {
        const char *rtf;
        QString text;
    } cases[] = {
        // Code page 1251 from \ansicpg and a font with character set 204.
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0 \'e0\'e1})", u("аб")},
        // Without them the bytes are Windows-1252; a bad second digit outputs nothing.
        {R"({\rtf1 caf\'e9 \'4g!})", u("café !")},
        // An optional destination with an unknown word, and skipped destinations.
        {R"({\rtf1 A{\*\unknownthing hidden}B{\title Title}C{\info{\author Me}}D})", u("ABCD")},
        // An optional destination with a known word is read.
        {R"({\rtf1 A{\*\par}B})", u("A\nB")},
        // Unknown words without an asterisk are ignored, their group's text is kept.
        {R"({\rtf1 A{\foo kept}B})", u("AkeptB")},
        // \uN: the fallback character is dropped; negative values wrap.
        {R"({\rtf1 \u1085?x\u-3913?})", u("нx") + QChar(0xF0B7)},
        // Inside a skipped destination a Unicode escape writes nothing.
        {R"({\rtf1{\title \u1085?}Z})", u("Z")},
        // Character words.
        {R"({\rtf1 a\par b\tab c\cell d\~e\_f\ldblquote g\rdblquote\{\}\\})", u("a\nb\tc d e-f\"g\"{}\\")},
        // A backslash before a line end is a paragraph; bare line ends are ignored.
        {"{\\rtf1 a\\\nb\r\nc}", u("a\nbc")},
        // The space after a word is its delimiter; other delimiters are text.
        {R"({\rtf1\b bold\b0, plain})", u("bold, plain")},
        // Style sheet names are not text.
        {R"({\rtf1{\stylesheet{\s1\snext1 Heading;}}Body})", u("Body")},
        // Binary data inside a picture is skipped whatever its bytes.
        {"{\\rtf1 A{\\pict\\bin4 }{\\}}B}", u("AB")},
        // \mac selects Apple Roman until the next word selects the group's page again.
        {"{\\rtf1\\mac \x8e}", u("é")},
        // A control word of more than 63 letters and a long parameter are read safely.
        {"{\\rtf1 "
         "\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz12 x}",
         u("x")},
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.rtf);
        EXPECT_EQ(p.result, RtfParser::Done) << c.rtf;
        EXPECT_EQ(p.text, c.text) << c.rtf;
    }
}

// \ucN says how many characters follow a \uN for readers without Unicode; a hex
// escape counts as one. Nothing of the fallback may reach the text.
TEST(RtfParser, UnicodeFallbacksFollowUc)
{
    struct
    {
        const char *rtf;
        QString text;
    } cases[] = {
        {R"({\rtf1 \u1057\'3f\u1098\'3f!})", u("Съ!")},        // what Word and LibreOffice write
        {R"({\rtf1\uc2 \u1085\'3f\'3fX})", u("нX")},           // two escapes
        {R"({\rtf1\uc2 \u1085??X})", u("нX")},                 // two bytes
        {R"({\rtf1\uc0 \u1085 X})", u("нX")},                  // no fallback at all
        {R"({\rtf1{\uc2\u1085??}\u1086?A})", u("ноA")},        // \uc ends with its group
        {R"({\rtf1\uc3 \u1085?}Z)", u("нZ")},                  // a group end stops the skipping
        {R"({\rtf1\uc1 \u1085\par X})", u("нX")},              // a control word counts as one
        {R"({\rtf1\ansicpg1251\uc1\u1078\'e6\'e7})", u("жз")}, // only the first escape goes
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.rtf);
        EXPECT_EQ(p.text, c.text) << c.rtf;
    }
}

TEST(RtfParser, EndingsKeepTheDecodedText)
{
    struct
    {
        QByteArray rtf;
        int result;
        QString text;
    } cases[] = {
        {R"({\rtf1 AB}})", RtfParser::Stopped, u("AB")},         // one "}" too many
        {R"({\rtf1 AB{\b C})", RtfParser::OpenGroups, u("ABC")}, // final "}" missing
        {"{\\rtf1 AB\\", RtfParser::CutShort, u("AB")},          // ends after a backslash
        {"{\\rtf1 AB\\'e", RtfParser::CutShort, u("AB")},        // ends inside a hex escape
        {"{\\rtf1 AB\\fs" + QByteArray(31, '9') + " C}", RtfParser::BadParameter, u("AB")},
        {"{\\rtf1 AB\\par", RtfParser::OpenGroups, u("AB\n")}, // a word may end the input
        // \bin with a length of 0 or less reads no data and text goes on.
        {R"({\rtf1 a\bin-5 bc\bin0 d})", RtfParser::Done, u("abcd")},
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.rtf);
        EXPECT_EQ(p.result, c.result) << c.rtf.constData();
        EXPECT_EQ(p.text, c.text) << c.rtf.constData();
    }
}

TEST(RtfParser, TextAcrossInputAndOutputBlocks)
{
    // 3,000 escapes of 7 bytes straddle the 1,024-byte input blocks; the 3,000 units
    // fill several output blocks.
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 3000; ++i)
        rtf += "\\u1085?";
    rtf += "\\'e9}";
    Collect out;
    RtfParser parser(SBStreamHolder(new SBMemoryStream_(rtf)), &out);
    EXPECT_EQ(parser.run(nullptr), RtfParser::Done);
    EXPECT_EQ(out.text, QString(3000, QChar(0x043D)) + u("é"));
    EXPECT_EQ(out.blocks, 3);
}

TEST(RtfParser, DeepNestingIsCapped)
{
    const int n = 100000;
    const QByteArray open(n, '{'), close(n, '}');
    Parsed p = parse("{\\rtf1 " + open + "deep" + close + "}");
    EXPECT_EQ(p.result, RtfParser::Done);
    EXPECT_EQ(p.text, u("deep"));

    p = parse("{\\rtf1 " + open + "deep");
    EXPECT_EQ(p.result, RtfParser::OpenGroups);
    EXPECT_EQ(p.text, u("deep"));

    // State set in a group past the cap ends with the kept group that holds it.
    const QByteArray past(RtfParser::maxGroupDepth + 10, '{');
    const QByteArray pastEnd(RtfParser::maxGroupDepth + 10, '}');
    p = parse("{\\rtf1 " + past + "{\\title hidden}" + pastEnd + "shown}");
    EXPECT_EQ(p.result, RtfParser::Done);
    EXPECT_EQ(p.text, u("shown"));
}

TEST(RtfParser, ReadErrorGivesEight)
{
    Collect out;
    QByteArray rtf = "{\\rtf1 " + QByteArray(3000, 'a') + "}";
    RtfParser parser(SBStreamHolder(new ScriptedStream(rtf, 2048)), &out);
    EXPECT_EQ(parser.run(nullptr), RtfParser::ReadError);
    EXPECT_EQ(out.text, QString(2041, QLatin1Char('a')));
}

class StopNow : public TaskState
{
public:
    bool isStopped() override { return true; }
};

struct RtfPluginTest : ::testing::Test
{
    RtfPluginTest() : registry(QVector<VFSPluginFactory>{&createRtfPlugin}) {}

    int recognise(VFSProviders *set, const QByteArray &bytes, std::unique_ptr<VFSNode> &node)
    {
        SBStreamHolder h(new SBMemoryStream_(bytes));
        VFSNode *raw = nullptr;
        const int r = set->recognise(h, &host, &host, "doc.rtf", &raw);
        node.reset(raw);
        return r;
    }

    VFSPluginRegistry registry;
    HostNode host;
    StopNow stop;
};

TEST_F(RtfPluginTest, Recognition)
{
    VFSPlugin *plugin = registry.pluginById("rtf");
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->displayName(), "RichText Parser");
    EXPECT_EQ(plugin->priority(), 200);
    EXPECT_FALSE(plugin->isLocationPlugin());
    EXPECT_EQ(plugin->mainExtensions(), QStringLiteral("rtf"));
    EXPECT_EQ(plugin->officeExtensions(), QStringLiteral("rtf"));
    EXPECT_TRUE(plugin->imageExtensions().isEmpty());

    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    struct
    {
        QByteArray bytes;
        int result;
    } cases[] = {
        {"{\\rtf1 x}", VFS_OK},
        {"{\\rtf1", VFS_OK},
        {" {\\rtf1 x}", VFS_NOT_APPLICABLE},
        {"{\\RTF1 x}", VFS_NOT_APPLICABLE},
        {"{\\rtf", VFS_NOT_APPLICABLE},
        {"", VFS_NOT_APPLICABLE},
    };
    for (const auto &c : cases) {
        std::unique_ptr<VFSNode> node;
        EXPECT_EQ(recognise(set, c.bytes, node), c.result) << c.bytes.constData();
        EXPECT_EQ(node != nullptr, c.result == VFS_OK);
    }

    VFSProvider *provider = set->providerForScheme("rtf");
    VFSNode *raw = reinterpret_cast<VFSNode *>(1);
    SBStreamHolder empty;
    EXPECT_EQ(provider->recognise(empty, &host, &host, "x", &raw), VFS_NOT_APPLICABLE);
    EXPECT_EQ(raw, nullptr);
    SBStreamHolder h(new SBMemoryStream_("{\\rtf1 x}"));
    EXPECT_EQ(provider->recognise(h, nullptr, &host, "x", &raw), VFS_NOT_APPLICABLE);
    SBStreamHolder failing(new ScriptedStream("{\\rtf1 x}", 0));
    EXPECT_EQ(provider->recognise(failing, &host, &host, "x", &raw), VFS_READ_ERROR);
}

TEST_F(RtfPluginTest, LibreOfficeDocumentWithCyrillicText)
{
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    std::unique_ptr<VFSNode> node;
    ASSERT_EQ(recognise(set, testutil::readFile(testutil::fixture("rtf/lo_cyr.rtf")), node), VFS_OK);
    EXPECT_STREQ(node->mimeType(), "text/rtf");

    const QList<formathelp::Item> items = formathelp::readItems(node.get());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, "<null>");
    EXPECT_EQ(items[0].result, VFS_OK);
    const QString text = QString::fromUtf8(items[0].text);
    EXPECT_TRUE(text.contains(u("Съешь же ещё этих мягких французских булок, да выпей чаю."))) << text;
    EXPECT_TRUE(text.contains(u("Latin words: zephyr quartz."))) << text;
    EXPECT_TRUE(text.contains(u("Ёлка и щука."))) << text;
    // Nothing of the fallbacks, the font table, the styles or the generator.
    for (const char *stray : {"'3f", "?", "Times New Roman", "Normal", "LibreOffice", "Default Page Style"})
        EXPECT_FALSE(text.contains(QLatin1String(stray))) << stray << "\n" << text;
    // The node writes no separator of its own.
    EXPECT_FALSE(text.contains(QChar(0x200B)));
}

TEST_F(RtfPluginTest, NodeItemStates)
{
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    std::unique_ptr<VFSNode> node;
    ASSERT_EQ(recognise(set, "{\\rtf1 hello}", node), VFS_OK);
    QByteArray out;
    TextAccumSink sink(&out);
    EXPECT_EQ(node->readText(&sink), VFS_UNSUPPORTED); // no current item

    ASSERT_EQ(recognise(set, "{\\rtf1 hello}", node), VFS_OK);
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, "named"), VFS_NOT_APPLICABLE);
    ASSERT_EQ(recognise(set, "{\\rtf1 hello}", node), VFS_OK);
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, nullptr), VFS_OK);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    EXPECT_EQ(out, "hello");
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, nullptr), VFS_UNSUPPORTED); // already taken
    EXPECT_EQ(node->nextItem(nullptr), VFS_ITEM_NONE);
}

TEST_F(RtfPluginTest, ReadErrorAndStop)
{
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    VFSProvider *provider = set->providerForScheme("rtf");
    const QByteArray rtf = "{\\rtf1 " + QByteArray(3000, 'a') + "}";

    SBStreamHolder failing(new ScriptedStream(rtf, 2048));
    VFSNode *raw = nullptr;
    ASSERT_EQ(provider->recognise(failing, &host, &host, "x", &raw), VFS_OK);
    std::unique_ptr<VFSNode> node(raw);
    int result = -1;
    formathelp::firstText(node.get(), &result);
    EXPECT_EQ(result, VFS_READ_ERROR);

    // A stop request ends the run; the node still answers 0.
    VFSProviders *stopped = registry.createProviders(VFS_TASK_BACKGROUND, &stop);
    ASSERT_EQ(recognise(stopped, rtf, node), VFS_OK);
    EXPECT_EQ(formathelp::firstText(node.get(), &result), QString());
    EXPECT_EQ(result, VFS_OK);
    Collect out;
    RtfParser parser(SBStreamHolder(new SBMemoryStream_(rtf)), &out);
    EXPECT_EQ(parser.run(node.get()), RtfParser::Stopped);
}

TEST(FormatRegistration, RtfAndPdfJoinTheFixedOrder)
{
    registerFormatPlugins();
    VFSPluginRegistry registry(registeredPluginFactories());
    for (const char *id : {"rtf", "pdf"}) {
        VFSPlugin *plugin = registry.pluginById(id);
        ASSERT_NE(plugin, nullptr) << id;
        EXPECT_TRUE(plugin->loaded) << id;
        EXPECT_EQ(plugin->interfaceVersion(), 1);
    }
    VFSProviders *set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
    const QList<QByteArray> order = set->recognitionOrder();
    EXPECT_TRUE(order.contains("rtf"));
    EXPECT_TRUE(order.contains("pdf"));

    // Both are found before the plain-text plug-in would take the stream as text.
    HostNode host;
    for (const QString &file : {QStringLiteral("rtf/lo_cyr.rtf"), QStringLiteral("pdf/script_pages.pdf")}) {
        SBStreamHolder h(new SBMemoryStream_(testutil::readFile(testutil::fixture(file))));
        VFSNode *raw = nullptr;
        ASSERT_EQ(set->recognise(h, &host, &host, "doc", &raw), VFS_OK) << file.toStdString();
        std::unique_ptr<VFSNode> node(raw);
        EXPECT_STRNE(node->mimeType(), "text/plain");
    }
    registerPluginFactory("rtf", nullptr);
    registerPluginFactory("pdf", nullptr);
}

} // namespace
