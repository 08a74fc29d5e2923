// Bytes in a named character set to text.

#include "mail/mailcharset.h"
#include "mail/mime/mimemessage.h"

#include <gtest/gtest.h>

TEST(MailCharset, NamedSetsAndFallbacks)
{
    struct Case
    {
        const char *charset;
        QByteArray bytes;
        QString want;
    };
    const QByteArray utf16 = QByteArray("\xff\xfe"
                                        "a\0b\0\0\0c\0\x16\x04",
                                        12); // BOM, "ab", U+0000, "c", "Ж"
    const Case cases[] = {
        {"koi8-r", "\xf0\xd2\xc9\xd7\xc5\xd4", QString::fromUtf8("Привет")},
        {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", QString::fromUtf8("Привет")},
        {"windows-1252", "\x80 caf\xe9", QString::fromUtf8("€ café")},
        {"utf-8", "caf\xc3\xa9", QString::fromUtf8("café")},
        {"utf-16", utf16, QString::fromUtf16(u"ab\0c\u0416", 5)},
        // An unknown set falls back to the 8-bit legacy codec (Windows-1251).
        {"x-no-such-charset", "\xcf\xf0\xe8\xe2\xe5\xf2", QString::fromUtf8("Привет")},
        // No set named: valid UTF-8 is UTF-8, anything else the legacy codec.
        {"", "caf\xc3\xa9", QString::fromUtf8("café")},
        {"", "\xcf\xf0\xe8\xe2\xe5\xf2", QString::fromUtf8("Привет")},
        {nullptr, "plain", "plain"},
        {"utf-8", "", ""},
        {"koi8-r", QByteArray(), ""},
    };
    for (const Case &c : cases) {
        const QString got = charsetToQString(c.charset, c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(got, c.want) << (c.charset ? c.charset : "(null)") << ": " << got.toStdString();
    }
    // The zero-terminated form stops at the zero byte.
    EXPECT_EQ(charsetToQString("utf-8", "ab\0cd"), "ab");
    EXPECT_EQ(charsetToQString(QByteArray("utf-16le"), QByteArray("a\0b\0", 4)), "ab");
}

TEST(MailCharset, HeaderFields)
{
    const QByteArray data = "Subject: =?koi8-r?b?8NLJ18XU?=\r\n"
                            "From: =?utf-8?q?Zo=C3=AB?= <z@example.org>\r\n"
                            "X-Raw: caf\xc3\xa9\r\n\r\n";
    CMimeHeader h;
    ASSERT_GT(h.Load(data.constData(), data.size()), 0);
    EXPECT_EQ(fieldToQString(h, "Subject"), QString::fromUtf8("Привет"));
    EXPECT_EQ(fieldToQString(h, "from"), QString::fromUtf8("Zoë <z@example.org>"));
    EXPECT_EQ(fieldToQString(h, "X-Raw"), QString::fromUtf8("café"));
    EXPECT_EQ(fieldToQString(h, "X-Missing"), "");
    EXPECT_EQ(fieldToQString(h, nullptr), "");
}
