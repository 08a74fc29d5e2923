/*
 * Checks how raw bytes are judged: which text encoding they are in, how text-like they score, and
 * whether they hold HTML or XML markup. The helpers build samples with exact proportions or byte
 * orders, and tables pair each sample with its expected answer. The encoding code is an output of
 * detectTextEncoding() and an input of detectMarkup(), which reads the bytes according to it.
 */
#include "vfs/textdetect.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QByteArray repeat(const QByteArray &unit, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// 1,000 characters: 150 spaces, one control byte, letters.
QByteArray thousandWithOneControl()
{
    QByteArray s(1000, 'x');
    for (int i = 0; i < 150; ++i)
        s[i * 6 + 3] = ' ';
    // The spaces sit at 3, 9, and so on up to 897. 500 is not among them, so the control byte
    // replaces a letter and the count of spaces stays at 150.
    s[500] = '\x01';
    return s;
}

// Writes the low byte of each 16-bit unit first, so "a" becomes 61 00. The byte order mark is
// optional here, while utf16be() always writes one.
QByteArray utf16le(const QString &s, bool mark)
{
    QByteArray out = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray utf16be(const QString &s)
{
    QByteArray out("\xFE\xFF", 2);
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

} // namespace

TEST(DetectTextEncoding, Table)
{
    const QByteArray cyrillic = repeat(QString::fromUtf8("слово ").toUtf8(), 40);
    QByteArray cyrillicBroken = cyrillic;
    // One word takes 11 bytes, so offset 37 is three words and two letters in, between two
    // characters. The stray byte is the only damage, and it is enough to turn the answer from
    // UTF-8 to the local 8-bit encoding.
    cyrillicBroken.insert(37, '\xFF');
    const QByteArray thousand = thousandWithOneControl();
    ASSERT_EQ(thousand.count(' '), 150);
    ASSERT_EQ(thousand.size(), 1000);

    struct Case
    {
        const char *what;
        // Samples containing zero bytes state their length, because the conversion from a plain
        // literal stops at the first zero. Literals are split after an escape such as \xE9 when
        // the next letter is a hex digit, which the escape would otherwise swallow.
        QByteArray sample;
        int code;
        float score; // < 0: not checked
    } cases[] = {
        {"two letters", "ab", Text7Bit, 0.5f},
        {"short with high byte",
         "a\xE9"
         "b",
         TextLocal8Bit, 0.5f},
        {"short with control",
         QByteArray("ab\x01"
                    "c",
                    4),
         TextNotText, 0.0f},
        {"short with line end", "a\r\nb", Text7Bit, 0.5f},
        {"letters and spaces", repeat("xxxxx ", 20), Text7Bit, 1.0f},
        {"one control in 1000", thousand, Text7Bit, 0.68f},
        {"utf16le with mark",
         QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         TextUtf16LE, -1},
        {"utf16be with mark", utf16be(QStringLiteral("hello world")), TextUtf16BE, 1.0f},
        {"utf16le text", utf16le(QString::fromUtf8("Привет, мир! Hello"), true), TextUtf16LE, 1.0f},
        {"utf8 with mark", "\xEF\xBB\xBFhello world", TextUtf8Bom, 1.0f},
        {"cyrillic utf8", cyrillic, TextUtf8, 1.0f},
        {"cyrillic with a stray 0xFF", cyrillicBroken, TextLocal8Bit, -1},
        {"zero after five bytes", QByteArray("hello\0world", 11), TextNotText, -1},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), TextNotText, -1},
    };
    for (const Case &c : cases) {
        // No encoding code expected in the table has this value, so a code that was never written
        // would show.
        int code = -7;
        const float score = detectTextEncoding(reinterpret_cast<const unsigned char *>(c.sample.constData()),
                                               c.sample.size(), &code);
        EXPECT_EQ(code, c.code) << c.what;
        if (c.score >= 0) {
            EXPECT_FLOAT_EQ(score, c.score) << c.what;
        }
    }

    int code = 42;
    // With no data or no length the score is 0 and the code is left untouched, so a caller has to
    // give it a value beforehand.
    EXPECT_EQ(detectTextEncoding(nullptr, 3, &code), 0.0f);
    EXPECT_EQ(detectTextEncoding(reinterpret_cast<const unsigned char *>("ab"), 0, &code), 0.0f);
    EXPECT_EQ(code, 42);
}

TEST(TextScore, Bands)
{
    TextStatistics empty;
    // Nothing counted still scores 0.32, so a score above zero does not prove that there was any
    // text.
    EXPECT_FLOAT_EQ(textScore(empty), 0.32f);
    TextStatistics noSpace;
    for (int i = 0; i < 10; ++i)
        noSpace.count('a');
    EXPECT_FLOAT_EQ(textScore(noSpace), 0.8f); // A = 0
    TextStatistics manySpaces;
    // Every odd step counts a space, 5 of 10, which gives the share of 0.5.
    for (int i = 0; i < 10; ++i)
        manySpaces.count(i % 2 ? ' ' : 'a');
    EXPECT_FLOAT_EQ(textScore(manySpaces), 0.9f); // A = 0.5
}

TEST(DetectMarkup, Table)
{
    // HTML tags are found anywhere in the sample and in either case, while an XML declaration has
    // to come first, with at most a byte order mark before it: one leading space already gives
    // MarkupNone.
    struct Case
    {
        QByteArray sample;
        // Given to the function here, not expected from it. The UTF-16 rows are matched only
        // because the code says how to read them.
        int code;
        int markup;
    } cases[] = {
        {"<HTML><BODY>a", Text7Bit, MarkupHtml},
        {"Some text <P>para", Text7Bit, MarkupHtml},
        {"see <a HREF=\"x\">", Text7Bit, MarkupHtml},
        {"<?xml version=\"1.0\"?><r/>", Text7Bit, MarkupXml},
        {" <?xml version=\"1.0\"?><r/>", Text7Bit, MarkupNone},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>", TextUtf8Bom, MarkupXml},
        {utf16le(QStringLiteral("<title>x</title>"), true), TextUtf16LE, MarkupHtml},
        {utf16be(QStringLiteral("<?xml version='1.0'?><a/>")), TextUtf16BE, MarkupXml},
        {"<\xD2\xC8\xD2\xCB\xC5>", TextLocal8Bit, MarkupNone},
        {"<html>", TextNotText, MarkupNone}, // not text: not looked at
        {"<p>", Text7Bit, MarkupNone},       // too short
    };
    for (const Case &c : cases)
        EXPECT_EQ(detectMarkup(reinterpret_cast<const unsigned char *>(c.sample.constData()), c.sample.size(),
                               c.code),
                  c.markup)
            << c.sample.constData();
}
