/*
 * Checks how a code page is found by name or number and how its table turns single bytes into code
 * points. A name is normalised to a key, the key finds a lookup result, and a mapper writes bytes
 * through the page it has selected into a sink, which here just records the code points. The
 * registry behind the lookups is shared by the whole process and exists only while some mapper
 * does, so a test that uses it must keep a mapper alive. Tests that expect no registry also need
 * mappers from earlier tests to be gone.
 */
#include "formats/ole/codepages.h"
#include "vfs/textsink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Collects code points; U+200B marks a separator.
class RecordingSink : public TextSinkTmpl<RecordingSink>
{
public:
    void emit(uint cp) { points.push_back(cp); }
    std::vector<uint> points;
};

const uint sep = 0x200B;

TEST(CodePageRegistry, NamesNormalise)
{
    // Spellings that differ in case, spaces, hyphens or underscores must meet in one key.
    // Punctuation and bytes outside ASCII are dropped, so "-._ " leaves an empty key.
    struct
    {
        const char *name;
        const char *key;
    } cases[] = {
        {"Windows-1251", "WINDOWS1251"},
        {"windows_1251", "WINDOWS1251"},
        {"WINDOWS 1251", "WINDOWS1251"},
        {"ISO-IR-111", "ISOIR111"},
        {"-._ ", ""},
        {"macRoman", "MACROMAN"},
        {"cp-1251\xC3\xA9", "CP1251"},
    };
    for (auto c : cases)
        EXPECT_EQ(CodePageRegistry::normalise(c.name), c.key) << c.name;
    EXPECT_EQ(CodePageRegistry::normalise(nullptr), "");
    // Keys are capped at 1024 characters: the 5000 letters given here are cut, not refused.
    EXPECT_EQ(CodePageRegistry::normalise(std::string(5000, 'a').c_str()).size(), 1024u);
}

TEST(CodePageRegistry, LookupByAnyUsualName)
{
    RecordingSink sink;
    // Nothing is written through this mapper; it is here to keep the registry alive for the
    // lookups below.
    CodePageMapper mapper(&sink);
    CodePageRegistry *reg = CodePageRegistry::current();
    ASSERT_TRUE(reg);

    // Identity names, the empty name and names of punctuation only.
    for (const char *name : {"latin1", "ISO-8859-1", "us-ascii", "ASCII", "", "--", (const char *)nullptr})
        EXPECT_EQ(reg->lookup(name).kind, CodePageLookup::Identity) << (name ? name : "(null)");

    // name, byte, expected code point (0 = undefined in that set)
    struct
    {
        const char *name;
        uint8_t byte;
        uint32_t cp;
    } cases[] = {
        {"cp-855", 0x80, 0x0452},       {"IBM855", 0x80, 0x0452},       {"cp857", 0x8D, 0x0131},
        {"windows-1250", 0x81, 0},      {"Windows-1251", 0xC0, 0x0410}, {"cp-1252", 0x80, 0x20AC},
        {"koi8-r", 0xC1, 0x0430},       {"KOI8", 0xA3, 0x0451},         {"koi8-u", 0xA4, 0x0454},
        {"ISO-IR-111", 0xBD, 0x0490},   {"koi8-ru", 0x90, 0x2591},      {"iso-8859-2", 0xA1, 0x0104},
        {"8859-5", 0xB0, 0x0410},       {"iso-8859-2", 0x85, 0x0085},   {"latin5", 0xDE, 0x015E},
        {"iso-latin9", 0xA4, 0x20AC},   {"latin0", 0xA4, 0x20AC},       {"latin7", 0xA1, 0x201D},
        {"ibm-866", 0x80, 0x0410},      {"cp-437", 0x80, 0x00C7},       {"cp-874", 0xA1, 0x0E01},
        {"macroman", 0xBD, 0x2126},     {"cp10000", 0xDB, 0x00A4},      {"macroman", 0xF0, 0},
        {"macicelandic", 0xDB, 0x00A4}, {"macgreek", 0x9C, 0x00AD},     {"cp10006", 0xAF, 0x0387},
        {"macgreek", 0xFF, 0},          {"maccyrillic", 0xA2, 0x00A2},  {"cp10007", 0xB6, 0x2202},
        {"maccyrillic", 0xFF, 0x00A4},  {"macturkish", 0xF5, 0},        {"cp10081", 0xBD, 0x2126},
        {"maclatin2", 0x81, 0x0100},    {"iso-8859-11", 0xA1, 0x0E01},
    };
    for (auto c : cases) {
        CodePageLookup l = reg->lookup(c.name);
        ASSERT_EQ(l.kind, CodePageLookup::Table) << c.name;
        // A table covers the upper half only, so byte 0x80 is entry 0. For "koi8-r", byte 0xC1
        // reads entry 0x41 and gives U+0430.
        EXPECT_EQ(l.table[c.byte - 0x80], c.cp) << c.name << " byte " << int(c.byte);
    }

    // An unknown name is reported as Unmapped, unlike an empty one, which counts as Identity.
    for (const char *name : {"cp-932", "utf-8", "latin10", "iso-8859-12", "koi8-z"})
        EXPECT_EQ(reg->lookup(name).kind, CodePageLookup::Unmapped) << name;
}

TEST(CodePageMapper, WritesThroughTheSelectedPage)
{
    RecordingSink sink;
    CodePageMapper mapper(&sink);

    // Identity until a page is chosen.
    EXPECT_EQ(mapper.map(0xE9), 0xE9u);
    const char text[] = "a\xE9";
    mapper.write(text, 2);
    EXPECT_EQ(sink.points, (std::vector<uint>{'a', 0xE9}));

    // Only the low 16 bits of the page number count: 0x10000 + 1252 selects page 1252, where 0x80
    // is the euro sign U+20AC.
    struct
    {
        unsigned page;
        uint8_t byte;
        uint32_t cp;
    } pages[] = {
        {855, 0x80, 0x0452}, {857, 0x8D, 0x0131}, {1251, 0xFF, 0x044F}, {0x10000 + 1252, 0x80, 0x20AC}};
    for (auto p : pages) {
        EXPECT_TRUE(mapper.setCodePage(p.page)) << p.page;
        EXPECT_EQ(mapper.map(p.byte), p.cp) << p.page;
        EXPECT_EQ(mapper.map('A'), uint32_t('A'));
    }

    // 1250 leaves 0x81 undefined: a separator stands in for it, as for a zero byte.
    ASSERT_TRUE(mapper.setCodePage(1250));
    sink.points.clear();
    // The length is passed separately, so the zero byte in the middle does not end the text.
    const char mixed[] = {'x', '\x81', 'y', '\0', '\x8A'};
    mapper.write(mixed, 5);
    EXPECT_EQ(sink.points, (std::vector<uint>{'x', sep, 'y', sep, 0x0160}));

    sink.points.clear();
    // A null text gives one separator whatever the length says, not three.
    mapper.write(nullptr, 3);
    EXPECT_EQ(sink.points, (std::vector<uint>{sep}));
}

TEST(CodePageMapper, UnknownPageKeepsAsciiOnly)
{
    RecordingSink sink;
    CodePageMapper mapper(&sink);
    // A failed choice still changes the mapper: it leaves Identity for Unmapped, where the upper
    // half has no code points and map gives 0.
    EXPECT_FALSE(mapper.setCodePage(932));
    EXPECT_EQ(mapper.current().kind, CodePageLookup::Unmapped);
    EXPECT_EQ(mapper.map(0xC0), 0u);
    const char text[] = "ok\xC0\xFF!";
    mapper.write(text, 5);
    EXPECT_EQ(sink.points, (std::vector<uint>{'o', 'k', sep, sep, '!'}));
}

TEST(CodePageMapper, RegistryLivesWhileMappersDo)
{
    // Holds only if no mapper is alive anywhere in the process, so a static or leaked one would
    // break this test.
    ASSERT_EQ(CodePageRegistry::current(), nullptr);
    RecordingSink sink;
    {
        CodePageMapper first(&sink);
        CodePageRegistry *reg = CodePageRegistry::current();
        ASSERT_TRUE(reg);
        {
            CodePageMapper second(&sink);
            EXPECT_EQ(CodePageRegistry::current(), reg);
        }
        // Destroying the second mapper must not take the registry away from the first.
        EXPECT_EQ(CodePageRegistry::current(), reg);
        EXPECT_TRUE(first.setCodePage(866));
    }
    EXPECT_EQ(CodePageRegistry::current(), nullptr);

    // A new mapper builds it again, in full.
    CodePageMapper again(&sink);
    ASSERT_TRUE(CodePageRegistry::current());
    EXPECT_TRUE(again.setCodePage(855));
    EXPECT_EQ(again.map(0x80), 0x0452u);
}

TEST(CodePageMapper, MappersComeAndGoOnManyThreads)
{
    // Building, counting and tearing down the shared registry is serialised: no thread
    // ever sees a half-built or destroyed table.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // 8 threads make 200 mappers each. With so few alive at once, the count can fall to zero and
    // rise again many times, which exercises teardown against rebuilding.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                RecordingSink sink;
                CodePageMapper mapper(&sink);
                if (!mapper.setCodePage(1251) || mapper.map(0xC0) != 0x0410)
                    ++wrong;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Valid only after the joins: by then each thread's mappers are destroyed and the count must
    // be back at zero.
    EXPECT_EQ(CodePageRegistry::current(), nullptr);
}

} // namespace
