/*
 * Feeds text in several encodings through the sinks and compares what comes out, from the decoders
 * up to the markup filter. CodePoints records bare decoder output, TextAccumSink and its
 * lower-casing variant append UTF-8 to a byte array owned by the caller, and XMLFilterSink sits in
 * front of another sink and forwards what is not markup. Sinks keep state between calls, such as a
 * half-read sequence, a full flag or an open tag, so most checks start from a fresh sink and the
 * order of calls within a check matters.
 */
#include "vfs/textsink.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace {

// Collects the code points a decoder emits.
class CodePoints : public TextSinkTmpl<CodePoints>
{
public:
    // Called by the template base for each decoded code point, after bad input has already become
    // U+FFFD, so the vector shows exactly where a replacement was made.
    void emit(uint cp) { out.append(cp); }
    QVector<uint> out;
};

using Feed = std::function<void(TextSink &)>;

// Takes ints so that bytes above 0x7F can be written without a narrowing error. The length is
// passed explicitly, which lets a zero byte reach the decoder instead of ending the input.
void utf8(TextSink &s, std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    s.putUtf8(b.constData(), b.size());
}

void utf16(TextSink &s, std::initializer_list<ushort> units)
{
    QVector<ushort> u(units);
    s.putUtf16(u.constData(), u.size());
}

} // namespace

TEST(TextSink, DecodersTable)
{
    // Each row is a sequence of calls on one sink, not just one input, so that state carried from
    // call to call can be tested too.
    struct Case
    {
        const char *what;
        Feed feed;
        QVector<uint> expected;
    } cases[] = {
        {"utf8 split across calls",
         [](TextSink &s) {
             // 0xC3 has to wait inside the sink for the next call: its low bits 0x03 shifted by 6,
             // joined with 0x29 from 0xA9, give 0xE9.
             utf8(s, {0x61, 0xC3});
             utf8(s, {0xA9});
         },
         {0x61, 0xE9}},
        {"utf8 zero byte",
         [](TextSink &s) {
             utf8(s, {0x61, 0x62, 0x00, 0x63, 0x64});
         },
         {0x61, 0x62, 0xFFFD, 0x63, 0x64}},
        {"utf8 broken sequence eats the byte",
         [](TextSink &s) {
             // The byte that breaks a sequence is used up with it, so 0x41 yields no letter of its
             // own and the pair gives a single U+FFFD.
             utf8(s, {0xC3, 0x41});
         },
         {0xFFFD}},
        {"utf8 four bytes",
         [](TextSink &s) {
             utf8(s, {0xF0, 0x9F, 0x98, 0x80});
         },
         {0x1F600}},
        {"utf8 invalid lead bytes",
         [](TextSink &s) {
             // None of the first three can start a sequence, so each is replaced on its own and
             // the 0x41 after them survives.
             utf8(s, {0x80, 0xC1, 0xF5, 0x41});
         },
         {0xFFFD, 0xFFFD, 0xFFFD, 0x41}},
        {"utf8 encoded surrogate",
         [](TextSink &s) {
             // Well-formed as three bytes but decodes to 0xD800, a surrogate, so the whole
             // sequence becomes one U+FFFD rather than three.
             utf8(s, {0xED, 0xA0, 0x80});
         },
         {0xFFFD}},
        {"utf8 noncharacter",
         [](TextSink &s) {
             // Decodes to 0xFDD0, which Unicode reserves as a noncharacter.
             utf8(s, {0xEF, 0xB7, 0x90});
         },
         {0xFFFD}},
        {"utf8 above U+10FFFF",
         [](TextSink &s) {
             // Decodes to 0x110000, one past the last code point; the check needs the complete
             // value, as 0xF4 itself is a valid lead byte.
             utf8(s, {0xF4, 0x90, 0x80, 0x80});
         },
         {0xFFFD}},
        {"utf8 control bytes kept",
         [](TextSink &s) {
             utf8(s, {0x01, 0x7F});
         },
         {0x01, 0x7F}},
        {"utf16 pair",
         [](TextSink &s) {
             // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
             utf16(s, {0xD83D, 0xDE00});
         },
         {0x1F600}},
        {"utf16 pair 2",
         [](TextSink &s) {
             utf16(s, {0xD840, 0xDC00});
         },
         {0x20000}},
        {"utf16 plain", [](TextSink &s) { utf16(s, {0xFF0C}); }, {0xFF0C}},
        {"utf16 noncharacter", [](TextSink &s) { utf16(s, {0xFFFE}); }, {0xFFFD}},
        {"utf16 lone low",
         [](TextSink &s) {
             utf16(s, {0xDC00, 0x41});
         },
         {0xFFFD, 0x41}},
        {"utf16 high then letter",
         [](TextSink &s) {
             // As in UTF-8, the unit that fails to complete the pair is lost with it: 0x41
             // vanishes and output resumes at 0x42.
             utf16(s, {0xD83D, 0x41, 0x42});
         },
         {0xFFFD, 0x42}},
        {"utf16 pair split across calls",
         [](TextSink &s) {
             utf16(s, {0xD83D});
             utf16(s, {0xDE00});
         },
         {0x1F600}},
        {"utf16 zero",
         [](TextSink &s) {
             utf16(s, {0x41, 0, 0x42});
         },
         {0x41, 0xFFFD, 0x42}},
        {"utf16 big endian",
         [](TextSink &s) {
             // The units are written as a little-endian host sees big-endian data: 0x3DD8 stands
             // for 0xD83D and 0x00DE for 0xDE00.
             const ushort u[] = {0x4100, 0x3DD8, 0x00DE};
             s.putUtf16BE(u, 3);
         },
         {0x41, 0x1F600}},
        {"ucs4",
         [](TextSink &s) {
             const uint v[] = {0x41, 0, 0xD800, 0x110000, 0x1F600};
             s.putUcs4(v, 5);
         },
         {0x41, 0xFFFD, 0xFFFD, 0xFFFD, 0x1F600}},
        {"ucs4 big endian",
         [](TextSink &s) {
             const uint v[] = {0x41000000, 0x00F60100};
             s.putUcs4BE(v, 2);
         },
         {0x41, 0x1F600}},
        {"separator after a pending byte",
         [](TextSink &s) {
             // The lead byte can no longer be completed once a separator arrives, so it is flushed
             // as U+FFFD before the U+200B.
             utf8(s, {0xE2});
             s.separator();
         },
         {0xFFFD, 0x200B}},
        {"empty input is a separator",
         [](TextSink &s) {
             // A null pointer counts as empty whatever the length says, so the 3 must not lead to
             // a read.
             s.putUtf8(nullptr, 3);
             s.putUtf16(nullptr, 0);
         },
         {0x200B, 0x200B}},
        {"putChar unchecked", [](TextSink &s) { s.putChar(0xFFFF); }, {0xFFFF}},
        // A zero would end the text for every reader of the collected UTF-8.
        {"putChar zero is a space",
         [](TextSink &s) {
             s.putChar('a');
             s.putChar(0);
             s.putChar('b');
         },
         {'a', ' ', 'b'}},
    };
    for (const Case &c : cases) {
        // A new sink per row keeps a sequence left waiting by one row from leaking into the next.
        CodePoints sink;
        c.feed(sink);
        EXPECT_EQ(sink.out, c.expected) << c.what;
    }
}

TEST(TextAccumSink, WritesUtf8AndLowerCases)
{
    QByteArray text;
    TextAccumSink sink(&text);
    const char in[] = "Ab\xC3\x89\xF0\x9F\x98\x80";
    // The terminating NUL is left out of the length, since it would be decoded to U+FFFD and
    // appended.
    sink.putUtf8(in, int(sizeof in) - 1);
    sink.separator();
    EXPECT_EQ(text, QByteArray("Ab\xC3\x89\xF0\x9F\x98\x80\xE2\x80\x8B"));
    sink.putChar(0x110000); // no UTF-8 form: dropped
    // 2 bytes for "Ab", 2 for E-acute, 4 for the emoji and 3 for the separator.
    EXPECT_EQ(text.size(), 11);

    QByteArray lower;
    TextAccumSinkLowercase lsink(&lower);
    const ushort units[] = {'H', 0x00C9, 0x0416, 0xD801, 0xDC00}; // H, E-acute, Cyrillic Zhe, Deseret Long I
    lsink.putUtf16(units, 5);
    // The surrogate pair is joined to 0x10400 before lower-casing gives 0x10428; folding single
    // units would leave it unchanged.
    EXPECT_EQ(QString::fromUtf8(lower), QString::fromUtf8("h\xC3\xA9\xD0\xB6\xF0\x90\x90\xA8"));
}

TEST(TextAccumSink, StopsAtTheCap)
{
    // Exactly at the cap still counts as room, so the next code point goes in whole and the text
    // may end up to 4 bytes over. The full flag is set by the first one refused, not by the one
    // that crosses the cap.
    QByteArray text(kTextAccumCap, 'x');
    TextAccumSink sink(&text);
    sink.putChar(0x1F600); // the cap is tested before each code point
    EXPECT_FALSE(sink.full);
    EXPECT_EQ(text.size(), kTextAccumCap + 4);
    sink.putChar('a');
    EXPECT_TRUE(sink.full);
    EXPECT_EQ(text.size(), kTextAccumCap + 4);

    QByteArray over(kTextAccumCap + 1, 'x');
    TextAccumSink sink2(&over);
    sink2.putUtf8("abc", 3);
    EXPECT_TRUE(sink2.full);
    EXPECT_EQ(over.size(), kTextAccumCap + 1);
}

// Plain ASCII is appended in whole runs: the text is the decoder's, byte for byte, however
// the input is cut into calls, broken sequences, NULs and a waiting surrogate included.
TEST(TextAccumSink, AsciiRunsGiveTheDecodersText)
{
    // The explicit 13 keeps the embedded NULs, which would otherwise cut the array short.
    const QByteArray inputs[] = {
        QByteArray("Plain ASCII, Mixed Case 123"),
        QByteArray("caf\xC3\xA9 na\xC3\xAFve \xF0\x9F\x98\x80 End"),
        QByteArray("broken \xC3 then A, \xE2\x82 B, lone \x80\xBF, \xFF\xC0 Z"),
        QByteArray("nul\0inside\0\0Q", 13),
        QByteArray("\xEF\xBF\xBE\xF4\x90\x80\x80 Non-characters AND too high"),
    };
    for (const QByteArray &in : inputs) {
        for (int lower = 0; lower < 2; ++lower) {
            // Both ends are included, so one of the two calls gets length zero at cut 0 and at the
            // full size.
            for (int cut = 0; cut <= in.size(); ++cut) {
                CodePoints ref;
                QByteArray got;
                std::unique_ptr<TextSink> sink;
                if (lower)
                    sink.reset(new TextAccumSinkLowercase(&got));
                else
                    sink.reset(new TextAccumSink(&got));
                // The reference and the tested sink get identical calls; the cast gives both list
                // elements the same pointer type.
                for (TextSink *s : {static_cast<TextSink *>(&ref), sink.get()}) {
                    const ushort high = 0xD801;
                    s->putUtf16(&high, 1); // waits for its pair, which never comes
                    s->putUtf8(in.constData(), cut);
                    s->putUtf8(in.constData() + cut, in.size() - cut);
                }
                QByteArray expected;
                // CodePoints keeps the case, so folding is applied here, one code point at a time,
                // before encoding.
                for (uint cp : ref.out)
                    textSinkAppendUtf8(expected, lower ? textSinkLowerCase(cp) : cp);
                ASSERT_EQ(got, expected) << in.toStdString() << " cut " << cut << " lower " << lower;
            }
        }
    }
}

TEST(TextAccumSink, AsciiRunStopsAtTheCap)
{
    QByteArray text(kTextAccumCap - 2, 'x');
    TextAccumSinkLowercase sink(&text);
    // A, B and C go in at lengths cap - 2, cap - 1 and cap; D finds cap + 1 and sets full.
    sink.putUtf8("ABCDEF", 6); // appended while the text is at most the cap long
    EXPECT_TRUE(sink.full);
    EXPECT_EQ(text.size(), kTextAccumCap + 1);
    EXPECT_TRUE(text.endsWith("xabc"));

    QByteArray exact(kTextAccumCap - 2, 'x');
    TextAccumSink sink2(&exact);
    // Ends at the same length as above, but with nothing left to refuse full stays false.
    sink2.putUtf8("abc", 3);
    EXPECT_FALSE(sink2.full);
    EXPECT_EQ(exact.size(), kTextAccumCap + 1);
}

TEST(XMLFilterSink, DropsMarkup)
{
    struct Case
    {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a<b>c</b>d", "a c d"},
        {"a<!-- x > y -- z -->b", "a b"},
        {"<?xml version=\"1.0\"?>x", " x"},
        {"<!DOCTYPE html>t", " t"},
        {"1 &lt; 2 &amp; 3 > 0", "1 &lt; 2 &amp; 3 > 0"},
        {"<p class=\"q?\">hi</p>", " hi "},
        {"<!-->x", " "}, // "<!-->" does not close the comment
        {"<a\xE2\x80\x8B>t", " t"},
    };
    // No finish() here: the expected text must already be there when the input ends, even for the
    // comment that is never closed.
    for (const Case &c : cases) {
        QByteArray text;
        TextAccumSink acc(&text);
        XMLFilterSink filter(&acc);
        filter.putUtf8(c.in.constData(), c.in.size());
        EXPECT_EQ(text, c.out) << c.in.constData();
    }

    // A "<" that opens no tag is text: not followed by a letter, "/", "!" or "?", or
    // with no ">" before the text ends.
    const Case textCases[] = {
        {"for (i = 0; i <= 3; i++) alpha", "for (i = 0; i <= 3; i++) alpha"},
        {"a < b and c", "a < b and c"},
        {"x<3 y<-z 1<2>0", "x<3 y<-z 1<2>0"},
        {"while (<P>) { print; } beta", "while ( ) { print; } beta"},
        {"<<b>gamma", "< gamma"},
        {"x <y and no close", "x <y and no close"},
        {"x <!y", "x <!y"},
        {"list</", "list</"},
        {"\xc3\xa9<\xc3\xa9t\xc3\xa9>d", "\xc3\xa9 d"}, // a letter beyond ASCII opens a tag
        {"<a <b>c", "  c"},                             // each "<" of a tag is one space
    };
    for (const Case &c : textCases) {
        QByteArray out;
        TextAccumSink acc(&out);
        XMLFilterSink filter(&acc);
        filter.putUtf8(c.in.constData(), c.in.size());
        // An unfinished "<" is held back because a ">" may still come; finish() releases it as
        // text and returns the filter to state 0.
        filter.finish();
        EXPECT_EQ(out, c.out) << c.in.constData();
        EXPECT_EQ(filter.state(), 0);
    }
    // No ">" within the bound: the "<" and all after it are text, in order.
    {
        const QByteArray longRun = "<b" + QByteArray(XMLFilterSink::kMaxTagLength, 'z') + ">end<i>";
        QByteArray out;
        TextAccumSink acc(&out);
        XMLFilterSink filter(&acc);
        filter.putUtf8(longRun.constData(), longRun.size());
        // Only the closing "<i>", 3 bytes long, is a tag here and turns into a space.
        EXPECT_EQ(out, longRun.left(longRun.size() - 3) + ' ');
        // A long comment stays a comment.
        out.clear();
        // The length bound does not apply to comments, and the same filter is used again to show
        // that giving up on the long run left no state behind.
        const QByteArray comment = "<!--" + QByteArray(3 * XMLFilterSink::kMaxTagLength, 'c') + "-->w";
        filter.putUtf8(comment.constData(), comment.size());
        EXPECT_EQ(out, " w");
    }

    // A tag split across two calls is still dropped; a separator inside a tag is eaten.
    QByteArray text;
    TextAccumSink acc(&text);
    XMLFilterSink filter(&acc);
    filter.putUtf8("x<spa", 5);
    filter.separator();
    // The separator neither closes the tag nor reaches the text, so the "n>" of the next call
    // still belongs to it.
    EXPECT_EQ(filter.state(), 4);
    filter.putUtf8("n>y", 3);
    filter.separator();
    EXPECT_EQ(text, QByteArray("x y\xE2\x80\x8B"));
    EXPECT_FALSE(filter.full);
}
